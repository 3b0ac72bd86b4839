// The whole-document writers: load, annotate (and flatten), rewrite.
#include "pdf_engine/stamp_writer.hpp"

#include "pdf_engine/flatten.hpp"
#include "pdf_engine/pdf_file.hpp"
#include "pdf_engine/stamp_annotations.hpp"

namespace tavrel {

namespace {

// Only the in-memory document is changed. load_pdf has read the whole source before anything is
// written, which is why output_path may equal source_path.
Result<void> stamp_and_write(const std::string& source_path, const std::string& output_path,
                             const std::vector<SaveStamp>& stamps, bool flatten, const std::string& save_prefix) {
    auto loaded = engine::load_pdf(source_path);
    if (!loaded.ok()) return make_error("Failed to load PDF: " + loaded.error());
    QPDF& pdf = loaded.value()->pdf;
    // guarded also catches qpdf exceptions that escape add_stamp_annotations's own handlers and
    // gives them the same prefix.
    TRY_VOID(engine::guarded("Failed to get page: ", [&] { return engine::add_stamp_annotations(pdf, stamps); }));
    if (flatten)
        TRY_VOID(engine::guarded("Failed to get page: ", [&] { return engine::flatten_annotations(pdf); }));
    // prepare_full_save runs inside the same guard as the write. guarded's own prefix is empty, so
    // an exception from either step gets only save_prefix.
    auto written = engine::guarded("", [&]() -> Result<void> {
        engine::prepare_full_save(pdf);
        return engine::write_pdf(pdf, output_path);
    });
    if (!written.ok()) return make_error(save_prefix + written.error());
    return {};
}

}  // namespace

Result<void> save_stamped_pdf(const std::string& source_path, const std::string& output_path,
                              const std::vector<SaveStamp>& stamps) {
    return stamp_and_write(source_path, output_path, stamps, false, "Failed to save PDF: ");
}

Result<void> flatten_stamped_pdf(const std::string& source_path, const std::string& output_path,
                                 const std::vector<SaveStamp>& stamps) {
    return stamp_and_write(source_path, output_path, stamps, true, "Failed to save flattened PDF: ");
}

}  // namespace tavrel
