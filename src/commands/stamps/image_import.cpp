#include "commands/stamps/template_files.hpp"

namespace tavrel {

Result<std::optional<std::string>> import_image_as_base64(const AppContext&) { return make_error("Not available yet in this build"); }

}  // namespace tavrel
