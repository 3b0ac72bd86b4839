// Placeholder until the engine lands; the engine replaces this file.
#include "pdf_engine/stamp_writer.hpp"

namespace tavrel {

Result<void> save_stamped_pdf(const std::string&, const std::string&, const std::vector<SaveStamp>&) {
    return make_error("Not available yet in this build");
}
Result<void> flatten_stamped_pdf(const std::string&, const std::string&, const std::vector<SaveStamp>&) {
    return make_error("Not available yet in this build");
}
bool detect_digital_signatures(const std::string&) { return false; }

}  // namespace tavrel
