#pragma once
// Loading a PDF into qpdf and writing it back as a complete rewrite.

#include <memory>
#include <qpdf/QPDF.hh>
#include <string>

#include "util/result.hpp"

namespace tavrel::engine {

// A parsed document together with the bytes it was parsed from: qpdf reads objects lazily
// from that buffer, so it must live as long as the document.
struct LoadedPdf {
    std::string bytes;
    QPDF pdf;
};

// Reads the whole file, closes it, and parses it (an empty user password is tried for
// encrypted files). The error is the description alone, without a prefix.
Result<std::unique_ptr<LoadedPdf>> load_pdf(const std::string& path);

// Parses bytes already in memory; `name` stands for the file in qpdf's messages.
Result<std::unique_ptr<LoadedPdf>> load_pdf_bytes(std::string bytes, const std::string& name);

// Classic cross-reference table, and no trailer keys that belonged to the source's
// incremental updates or cross-reference streams.
void prepare_full_save(QPDF& pdf);

// Writes the whole document to a temporary file beside `output_path`, flushes it to disk and
// renames it over `output_path`: a failed write never leaves a partial file or harms an
// existing one (the source included). The error is the description alone.
Result<void> write_pdf(QPDF& pdf, const std::string& output_path);

// The same rewrite into memory. Throws what qpdf throws.
std::string write_pdf_to_memory(QPDF& pdf);

// True when the document carries a digital signature: /SigFlags set, or a top-level form
// field whose own /FT is /Sig. Throws what qpdf throws.
bool has_digital_signatures(QPDF& pdf);

// Calls `fn`, turning any exception qpdf throws into an error `prefix` + its description.
template <class Fn>
auto guarded(const std::string& prefix, Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const std::exception& e) {
        return make_error(prefix + e.what());
    }
}

}  // namespace tavrel::engine
