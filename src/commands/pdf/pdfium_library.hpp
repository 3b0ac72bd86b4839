#pragma once
// Finding, loading and initialising the PDFium shared library, once per use.
//
// Nothing is kept between commands: every command that touches a document binds the library
// at its start and drops the binding before it answers, so a library file added or removed
// while the program runs is seen by the next command. Because initialisation is process-wide
// inside PDFium, one process-wide lock is held by a binding from just before initialisation
// to just after de-initialisation; a second binder waits for it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/pdf/pdfium_api.hpp"
#include "util/result.hpp"

namespace tavrel {

inline constexpr const char* kPdfiumFileName = "libpdfium.so";
inline constexpr const char* kPdfiumNotFound =
    "Could not find PDFium library. Place libpdfium.dylib (macOS) or pdfium.dll (Windows) in src-vemka/lib/";

// Where to look. `program_dir` empty means the running program's folder is unknown.
struct PdfiumSearch {
    std::filesystem::path working_dir;
    std::filesystem::path program_dir;

    static PdfiumSearch current();  // the process's working directory and program folder
};

// The candidate folders, in the order they are tried:
//   src-vemka/lib and lib under the working directory (development layouts),
//   the program's folder, ../Resources beside it (bundle layout),
//   ../lib beside it (build trees run from build/, and installs into prefix/bin + prefix/lib).
std::vector<std::filesystem::path> pdfium_candidate_dirs(const PdfiumSearch& search);

// The first candidate folder holding an entry named like the library (any kind of entry
// counts, so a folder of that name is chosen and then fails to load). Empty when none.
std::filesystem::path find_pdfium_dir(const PdfiumSearch& search);

// One bound and initialised library. Move-only; the entry points stay at a fixed address
// for the binding's whole life, so documents may keep a pointer to them.
class PdfiumBinding {
public:
    // Errors: kPdfiumNotFound, or "Failed to bind PDFium: " + the loader's reason.
    static Result<PdfiumBinding> bind(const PdfiumSearch& search = PdfiumSearch::current());

    PdfiumBinding(PdfiumBinding&&) noexcept;
    PdfiumBinding& operator=(PdfiumBinding&&) = delete;  // would release out of order
    ~PdfiumBinding();

    const pdfium::Api& api() const { return *api_; }
    const std::filesystem::path& file() const { return file_; }

    // The text for a PDFium error code, read right after the failing call.
    static std::string error_text(unsigned long code);
    std::string last_error_text() const { return error_text(api_->FPDF_GetLastError()); }

private:
    struct Loaded;  // the dlopen handle
    struct Held;    // the process-wide lock, taken after loading

    PdfiumBinding() = default;

    std::filesystem::path file_;
    std::unique_ptr<Loaded> loaded_;
    std::unique_ptr<pdfium::Api> api_;
    std::unique_ptr<Held> held_;
};

}  // namespace tavrel
