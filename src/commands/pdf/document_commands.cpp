#include "commands/pdf/document_commands.hpp"

namespace tavrel {

Result<std::optional<PdfDocumentInfo>> open_pdf(const AppContext&) { return make_error("Not available yet in this build"); }
Result<void> save_pdf(const AppContext&, const std::string&, const std::vector<SaveStamp>&) { return make_error("Not available yet in this build"); }
Result<void> flatten_pdf(const AppContext&, const std::string&, const std::vector<SaveStamp>&) { return make_error("Not available yet in this build"); }
Result<std::vector<std::string>> batch_stamp(const AppContext&, const std::vector<std::string>&,
                                             const std::vector<SaveStamp>&, bool) {
    return make_error("Not available yet in this build");
}

}  // namespace tavrel
