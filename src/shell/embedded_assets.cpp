/*
 * Serves request paths from the embedded table by a linear search, inflating the matching entry
 * into a new string.
 */
#include "shell/embedded_assets.hpp"

#include <zlib.h>

namespace tavrel::shell {

std::optional<ServedAsset> load_asset(std::string_view request_path) {
    // "/app.js?v=2#top" becomes "/app.js"; a bare "?x" becomes "", which is then served as
    // "/index.html".
    auto cut = request_path.find_first_of("?#");
    if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);
    if (request_path.empty() || request_path == "/") request_path = "/index.html";
    for (const EmbeddedAsset& asset : embedded_assets()) {
        if (asset.path != request_path) continue;
        // The body is sized to the recorded decompressed length; anything other than exactly that
        // many bytes yields nullopt.
        ServedAsset out{std::string(asset.mime), std::string(asset.original_size, '\0')};
        uLongf out_size = static_cast<uLongf>(asset.original_size);
        if (uncompress(reinterpret_cast<Bytef*>(out.body.data()), &out_size, asset.data,
                       static_cast<uLong>(asset.size)) != Z_OK ||
            out_size != asset.original_size)
            return std::nullopt;  // cannot happen with a table this build wrote
        return out;
    }
    return std::nullopt;
}

}  // namespace tavrel::shell
