#include "commands/pdf/pdfium_library.hpp"

#include <dlfcn.h>

#include <mutex>
#include <system_error>

#include "platform/known_folders.hpp"

namespace tavrel {
namespace {

// PDFium's init and destroy act on the whole process, so every binding, from whichever
// thread, takes this one lock.
std::mutex& library_lock() {
    static std::mutex lock;
    return lock;
}

int load_flags() {
#ifdef TAVREL_SANITIZE
    // AddressSanitizer refuses RTLD_DEEPBIND; sanitizer builds have no GTK whose FreeType
    // could be picked up instead of the library's own.
    return RTLD_NOW | RTLD_LOCAL;
#else
    // DEEPBIND keeps PDFium on its bundled FreeType; without it the copy GTK loaded wins and
    // glyphs render differently.
    return RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif
}

std::string loader_reason() {
    const char* reason = dlerror();
    return reason ? reason : "unknown loader error";
}

}  // namespace

struct PdfiumBinding::Loaded {
    void* handle = nullptr;
    ~Loaded() {
        if (handle) dlclose(handle);
    }
};

struct PdfiumBinding::Held {
    std::unique_lock<std::mutex> lock{library_lock()};
};

PdfiumSearch PdfiumSearch::current() {
    std::error_code ec;
    PdfiumSearch s;
    s.working_dir = std::filesystem::current_path(ec);
    if (ec) s.working_dir = ".";
    s.program_dir = platform::program_dir();
    return s;
}

std::vector<std::filesystem::path> pdfium_candidate_dirs(const PdfiumSearch& search) {
    std::vector<std::filesystem::path> dirs{search.working_dir / "src-vemka" / "lib", search.working_dir / "lib"};
    if (!search.program_dir.empty()) {
        dirs.push_back(search.program_dir);
        dirs.push_back(search.program_dir / ".." / "Resources");
        dirs.push_back(search.program_dir / ".." / "lib");
    }
    return dirs;
}

std::filesystem::path find_pdfium_dir(const PdfiumSearch& search) {
    for (const auto& dir : pdfium_candidate_dirs(search)) {
        std::error_code ec;
        // Any kind of entry counts; an error while asking counts as absent.
        if (std::filesystem::exists(dir / kPdfiumFileName, ec) && !ec) return dir;
    }
    return {};
}

Result<PdfiumBinding> PdfiumBinding::bind(const PdfiumSearch& search) {
    auto dir = find_pdfium_dir(search);
    if (dir.empty()) return make_error(kPdfiumNotFound);

    PdfiumBinding b;
    b.file_ = dir / kPdfiumFileName;
    b.loaded_ = std::make_unique<Loaded>();
    dlerror();
    b.loaded_->handle = dlopen(b.file_.c_str(), load_flags());
    if (!b.loaded_->handle) return make_error("Failed to bind PDFium: " + loader_reason());

    auto api = std::make_unique<pdfium::Api>();
    bool missing = false;
    std::string reason;
    auto resolve = [&](auto& slot, const char* name) {
        if (missing) return;
        dlerror();
        void* sym = dlsym(b.loaded_->handle, name);
        if (!sym) {
            missing = true;
            reason = loader_reason();
            return;
        }
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(sym);
    };
#define TAVREL_RESOLVE(name) resolve(api->name, #name)
    TAVREL_RESOLVE(FPDF_InitLibrary);
    TAVREL_RESOLVE(FPDF_DestroyLibrary);
    TAVREL_RESOLVE(FPDF_GetLastError);
    TAVREL_RESOLVE(FPDF_LoadCustomDocument);
    TAVREL_RESOLVE(FPDF_CloseDocument);
    TAVREL_RESOLVE(FPDF_GetPageCount);
    TAVREL_RESOLVE(FPDF_GetPageSizeByIndexF);
    TAVREL_RESOLVE(FPDF_LoadPage);
    TAVREL_RESOLVE(FPDF_ClosePage);
    TAVREL_RESOLVE(FPDF_GetPageWidthF);
    TAVREL_RESOLVE(FPDF_GetPageHeightF);
    TAVREL_RESOLVE(FPDFPage_GetRotation);
    TAVREL_RESOLVE(FPDF_GetPageBoundingBox);
    TAVREL_RESOLVE(FPDFBitmap_CreateEx);
    TAVREL_RESOLVE(FPDFBitmap_Destroy);
    TAVREL_RESOLVE(FPDFBitmap_FillRect);
    TAVREL_RESOLVE(FPDF_RenderPageBitmap);
    TAVREL_RESOLVE(FPDF_DeviceToPage);
#undef TAVREL_RESOLVE
    if (missing) return make_error("Failed to bind PDFium: " + reason);
    b.api_ = std::move(api);

    b.held_ = std::make_unique<Held>();  // waits while another binding is alive
    b.api_->FPDF_InitLibrary();
    return b;
}

PdfiumBinding::PdfiumBinding(PdfiumBinding&&) noexcept = default;

PdfiumBinding::~PdfiumBinding() {
    // De-initialise, then let the next binder in, then unload.
    if (held_) {
        api_->FPDF_DestroyLibrary();
        held_.reset();
    }
    api_.reset();
    loaded_.reset();
}

std::string PdfiumBinding::error_text(unsigned long code) {
    // PDFium's own descriptions of its error codes.
    switch (code) {
        case pdfium::kErrSuccess: return "No error";
        case pdfium::kErrFile: return "File not found or could not be opened";
        case pdfium::kErrFormat: return "File not in PDF format or corrupted";
        case pdfium::kErrPassword: return "Password required or incorrect password";
        case pdfium::kErrSecurity: return "Unsupported security scheme";
        case pdfium::kErrPage: return "Page not found or content error";
        default: return "Unknown error";
    }
}

}  // namespace tavrel
