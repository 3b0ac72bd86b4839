#pragma once
// A PDF document and its pages opened through a PdfiumBinding.
//
// Lifetime: a document must be destroyed before the binding it was opened with, and a page
// before its document; declaring them in that order in one scope does it. The file stays
// open for the document's whole life because PDFium reads it lazily through a callback.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commands/pdf/pdfium_library.hpp"
#include "image/image_codec.hpp"
#include "util/result.hpp"

namespace tavrel {

class PdfiumPage {
public:
    PdfiumPage(PdfiumPage&& other) noexcept : api_(other.api_), page_(other.page_) { other.page_ = nullptr; }
    PdfiumPage& operator=(PdfiumPage&&) = delete;
    ~PdfiumPage();

    // Displayed size in points, single precision as PDFium reports it (see PageSize).
    float width() const;
    float height() const;
    // Clockwise quarter turns shown, 0..3, from /Rotate (inherited included).
    int quarter_turns() const;
    // The visible area in user space, left, bottom, right, top: the crop box clipped to the
    // media box (the media box when there is no crop box; all zeros when they do not meet).
    void visible_box(float out[4]) const;

    // Renders at exactly width × height pixels onto white, annotations included, as RGBA.
    // Error: the reason only, without a prefix.
    Result<RgbaImage> render(std::int32_t pixel_width, std::int32_t pixel_height) const;

    // User-space point shown at device pixel (x, y) of a width × height rendering.
    void device_to_page(int width, int height, int x, int y, double& page_x, double& page_y) const;

private:
    friend class PdfiumDocument;
    PdfiumPage(const pdfium::Api& api, pdfium::Page page) : api_(&api), page_(page) {}

    const pdfium::Api* api_;
    pdfium::Page page_;
};

class PdfiumDocument {
public:
    // Opens `path` for reading and loads it with no password.
    // Error: the reason (the system's for the file, PDFium's for the content), without a prefix.
    static Result<PdfiumDocument> open(const PdfiumBinding& binding, const std::string& path);

    PdfiumDocument(PdfiumDocument&&) noexcept;
    PdfiumDocument& operator=(PdfiumDocument&&) = delete;
    ~PdfiumDocument();

    int page_count() const;
    // Displayed size of a page without loading it (no content parsing); nullopt when PDFium
    // cannot find the page.
    std::optional<pdfium::SizeF> page_size(int index) const;
    // Loads (and parses) one page. Error: PDFium's reason, without a prefix.
    Result<PdfiumPage> load_page(int index) const;

private:
    struct State;
    explicit PdfiumDocument(const PdfiumBinding& binding, std::unique_ptr<State> state);

    const PdfiumBinding* binding_;
    std::unique_ptr<State> state_;
};

}  // namespace tavrel
