// Picture import for image elements: the chosen file, shrunk to fit 200 x 200, as a PNG data
// URL that the template carries inside its JSON.

#include "commands/dialog_answer.hpp"
#include "commands/stamps/picture.hpp"
#include "commands/stamps/store_files.hpp"
#include "commands/stamps/template_files.hpp"
#include "util/base64.hpp"

namespace tavrel {
namespace {

constexpr std::size_t kMaxImageBytes = 500 * 1024;
constexpr std::uint32_t kMaxSide = 200;

}  // namespace

// Returns an empty optional when the dialog is dismissed, an error when reading, decoding or
// encoding fails, and otherwise the data URL.
Result<std::optional<std::string>> import_image_as_base64(const AppContext& app) {
    platform::DialogRequest request;
    request.kind = platform::DialogKind::OpenFile;
    request.filters = {{"Images", {"png", "jpg", "jpeg", "gif", "bmp"}}};
    auto answer = app.dialogs.show(request);
    // Cancelling the dialog is not an error, so the caller gets an empty optional rather than a
    // message.
    if (!answer) return std::optional<std::string>();
    auto path = TRY(dialog_answer_to_path(*answer));

    auto bytes = store::read_file_capped(path, kMaxImageBytes);
    if (!bytes) return make_error("Failed to read image: " + bytes.error());
    // Anything over 500 KiB (512000 bytes) is refused before any decoding work.
    if (bytes->size() > kMaxImageBytes) return make_error("Image too large (max 500KB)");

    auto decoded = picture::decode(bytes.value());
    if (!decoded) return make_error("Failed to decode image: " + decoded.error());
    picture::Picture pic = std::move(decoded).value();
    // Example: 640 x 480 becomes 200 x 150. A picture already within 200 on both sides keeps its
    // size and is not resampled.
    const auto [width, height] = picture::fit_within(pic.width, pic.height, kMaxSide);
    if (width != pic.width || height != pic.height) pic = picture::resize_lanczos3(pic, width, height);

    // The output is always PNG, whatever format came in, so the data URL prefix is fixed.
    auto png = picture::encode_png(pic);
    if (!png) return make_error("Failed to encode image: " + png.error());
    return std::optional<std::string>("data:image/png;base64," + base64_encode(png.value()));
}

}  // namespace tavrel
