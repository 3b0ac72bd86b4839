// detect_digital_signatures: whether stamping (a full rewrite) would break a signature.
#include "pdf_engine/pdf_file.hpp"
#include "pdf_engine/stamp_writer.hpp"

namespace tavrel {

bool detect_digital_signatures(const std::string& path) {
    auto loaded = engine::load_pdf(path);
    if (!loaded.ok()) return false;
    try {
        auto acroform = loaded.value()->pdf.getRoot().getKey("/AcroForm");
        if (!acroform.isDictionary()) return false;
        auto flags = acroform.getKey("/SigFlags");
        if (flags.isInteger() && flags.getIntValue() > 0) return true;
        auto fields = acroform.getKey("/Fields");
        if (!fields.isArray()) return false;
        for (auto& field : fields.aitems()) {
            try {
                // Only top-level fields count, with /FT held directly as the name /Sig.
                if (!field.isDictionary()) continue;
                auto ft = field.getKey("/FT");
                if (!ft.isIndirect() && ft.isNameAndEquals("/Sig")) return true;
            } catch (const std::exception&) {
                // An unreadable field is skipped.
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return false;
}

}  // namespace tavrel
