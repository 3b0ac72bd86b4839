#include "commands/stamps/template_files.hpp"

namespace tavrel {

Result<void> export_stamp_template(const AppContext&, const std::string&) { return make_error("Not available yet in this build"); }
Result<std::optional<StampTemplate>> import_stamp_template(const AppContext&) { return make_error("Not available yet in this build"); }
Result<std::optional<std::string>> import_image_as_base64(const AppContext&) { return make_error("Not available yet in this build"); }

}  // namespace tavrel
