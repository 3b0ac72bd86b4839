#pragma once
// The user interface carried inside the executable: every file of ui/dist (or a placeholder
// page while the UI has not been built), each stored zlib-compressed and decompressed when
// served. The table is generated at build time (see cmake/shell.cmake).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrel::shell {

struct EmbeddedAsset {
    std::string_view path;  // "/index.html", "/assets/index-abc.js"
    std::string_view mime;  // "text/html; charset=utf-8"
    const unsigned char* data;
    std::size_t size;           // compressed
    std::size_t original_size;  // decompressed
};

// Defined in the generated file.
std::span<const EmbeddedAsset> embedded_assets();

struct ServedAsset {
    std::string mime;
    std::string body;
};

// Looks up a request path ("/" is "/index.html"; a query or fragment is ignored) and
// decompresses it. nullopt when there is no such asset.
std::optional<ServedAsset> load_asset(std::string_view request_path);

// The page script that hands link clicks to the opener service; both shells inject it.
inline constexpr std::string_view kOpenLinksScriptPath = "/__tavrel/open-links.js";

}  // namespace tavrel::shell
