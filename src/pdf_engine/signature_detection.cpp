// detect_digital_signatures: whether stamping (a full rewrite) would break a signature.
#include "pdf_engine/pdf_file.hpp"
#include "pdf_engine/stamp_writer.hpp"

namespace tavrel {

bool detect_digital_signatures(const std::string& path) {
    auto loaded = engine::load_pdf(path);
    if (!loaded.ok()) return false;
    try {
        return engine::has_digital_signatures(loaded.value()->pdf);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace tavrel
