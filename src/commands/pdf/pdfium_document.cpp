/*
 * Wraps a PDFium document and its pages, calling through the function table of a PdfiumBinding.
 * open builds a State holding the FileWindow and the FPDF_FILEACCESS struct that points at it, so
 * PDFium's lazy block reads reach the file for as long as the document lives. State is on the
 * heap, so moving a PdfiumDocument leaves those addresses unchanged. A page keeps only a pointer
 * to the Api table and its PDFium handle; it closes the handle on destruction and gives it up when
 * moved.
 */
#include "commands/pdf/pdfium_document.hpp"

#include <climits>
#include <new>
#include <stdexcept>

#include "commands/pdf/file_window.hpp"

namespace tavrel {
namespace {

// FPDF_FILEACCESS callback: non-zero means the whole block was read.
int read_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    // Only a read of the full requested size counts as success; a short read at the end of the
    // file or after an error answers 0.
    return static_cast<FileWindow*>(param)->read_at(position, buffer, size) == size ? 1 : 0;
}

std::string size_text(std::int32_t w, std::int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

struct PdfiumDocument::State {
    std::unique_ptr<FileWindow> file;
    pdfium::FileAccess access{};
    pdfium::Document document = nullptr;
};

// ---- PdfiumPage ----

PdfiumPage::~PdfiumPage() {
    // A moved-from page has a null handle and closes nothing.
    if (page_) api_->FPDF_ClosePage(page_);
}

float PdfiumPage::width() const { return api_->FPDF_GetPageWidthF(page_); }
float PdfiumPage::height() const { return api_->FPDF_GetPageHeightF(page_); }

int PdfiumPage::quarter_turns() const {
    int turns = api_->FPDFPage_GetRotation(page_);
    // Brings any value into 0..3; for example, -1 becomes 3.
    return (turns % 4 + 4) % 4;
}

void PdfiumPage::visible_box(float out[4]) const {
    pdfium::RectF r{};
    // A failed call leaves an all-zero box rather than whatever PDFium wrote.
    if (!api_->FPDF_GetPageBoundingBox(page_, &r)) r = {};
    out[0] = r.left;
    // RectF holds left, top, right, bottom, so the fields are reordered to left, bottom, right,
    // top.
    out[1] = r.bottom;
    out[2] = r.right;
    out[3] = r.top;
}

void PdfiumPage::device_to_page(int width, int height, int x, int y, double& page_x, double& page_y) const {
    // The outputs are zeroed first so they are defined even if the call fails; the mapping uses
    // start 0,0 and no rotation, the same as render.
    page_x = page_y = 0;
    api_->FPDF_DeviceToPage(page_, 0, 0, width, height, 0, x, y, &page_x, &page_y);
}

Result<RgbaImage> PdfiumPage::render(std::int32_t pixel_width, std::int32_t pixel_height) const {
    if (pixel_width < 1 || pixel_height < 1)
        return make_error("cannot render into a " + size_text(pixel_width, pixel_height) + " pixel bitmap");
    // Keeps the stride (width times 4) within the int PDFium takes; for example, a width of
    // 600000000 is refused.
    if (pixel_width > INT_MAX / 4)
        return make_error("bitmap of " + size_text(pixel_width, pixel_height) + " pixels is too large");

    RgbaImage image;
    image.width = static_cast<std::uint32_t>(pixel_width);
    image.height = static_cast<std::uint32_t>(pixel_height);
    const int stride = pixel_width * 4;
    try {
        // The byte count is computed in size_t so stride times height cannot overflow int, and
        // allocation failures become errors instead of exceptions.
        image.pixels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(pixel_height));
    } catch (const std::bad_alloc&) {
        return make_error("not enough memory for a " + size_text(pixel_width, pixel_height) + " pixel bitmap");
    } catch (const std::length_error&) {
        return make_error("bitmap of " + size_text(pixel_width, pixel_height) + " pixels is too large");
    }

    // PDFium draws straight into our buffer: BGRA layout, which FPDF_REVERSE_BYTE_ORDER turns
    // into RGBA, so no copy or channel swap is needed afterwards.
    pdfium::Bitmap bitmap =
        api_->FPDFBitmap_CreateEx(pixel_width, pixel_height, pdfium::kBitmapBgra, image.pixels.data(), stride);
    if (!bitmap) return make_error("could not create a " + size_text(pixel_width, pixel_height) + " pixel bitmap");
    // Fills with opaque white before drawing; every channel is 0xFF, so the byte order does not
    // matter.
    api_->FPDFBitmap_FillRect(bitmap, 0, 0, pixel_width, pixel_height, 0xFFFFFFFFul);
    api_->FPDF_RenderPageBitmap(bitmap, page_, 0, 0, pixel_width, pixel_height, 0,
                                pdfium::kRenderAnnotations | pdfium::kRenderReverseByteOrder);
    // Only the bitmap handle is released; the pixels live in image, which is returned.
    api_->FPDFBitmap_Destroy(bitmap);
    return image;
}

// ---- PdfiumDocument ----

PdfiumDocument::PdfiumDocument(const PdfiumBinding& binding, std::unique_ptr<State> state)
    : binding_(&binding), state_(std::move(state)) {}

// The defaulted move leaves the source's state_ null, which the destructor checks before closing
// anything.
PdfiumDocument::PdfiumDocument(PdfiumDocument&&) noexcept = default;

PdfiumDocument::~PdfiumDocument() {
    // The document is closed in the destructor body, before state_ releases the FileWindow and
    // access struct that PDFium reads through.
    if (state_ && state_->document) binding_->api().FPDF_CloseDocument(state_->document);
}

Result<PdfiumDocument> PdfiumDocument::open(const PdfiumBinding& binding, const std::string& path) {
    auto state = std::make_unique<State>();
    state->file = TRY(FileWindow::open(path));
    // FPDF_FILEACCESS takes the length as unsigned long, so the recorded size is cast to it.
    state->access.m_file_len = static_cast<unsigned long>(state->file->size());
    state->access.m_get_block = &read_block;
    state->access.m_param = state->file.get();
    const auto& api = binding.api();
    // No password is given, so an encrypted file that needs one fails here.
    state->document = api.FPDF_LoadCustomDocument(&state->access, nullptr);
    // On failure, state and its open file are released when the function returns.
    if (!state->document) return make_error(binding.last_error_text());
    return PdfiumDocument(binding, std::move(state));
}

int PdfiumDocument::page_count() const {
    int n = binding_->api().FPDF_GetPageCount(state_->document);
    // A negative count is reported as 0.
    return n < 0 ? 0 : n;
}

std::optional<pdfium::SizeF> PdfiumDocument::page_size(int index) const {
    pdfium::SizeF size{};
    if (!binding_->api().FPDF_GetPageSizeByIndexF(state_->document, index, &size)) return std::nullopt;
    return size;
}

Result<PdfiumPage> PdfiumDocument::load_page(int index) const {
    const auto& api = binding_->api();
    pdfium::Page page = api.FPDF_LoadPage(state_->document, index);
    if (!page) {
        // FPDF_LoadPage does not always set an error code for a missing page.
        const unsigned long code = api.FPDF_GetLastError();
        // A zero code after a failed load is reported as the page error instead of "No error".
        return make_error(PdfiumBinding::error_text(code == pdfium::kErrSuccess ? pdfium::kErrPage : code));
    }
    return PdfiumPage(api, page);
}

}  // namespace tavrel
