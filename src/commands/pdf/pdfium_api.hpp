#pragma once
// The part of PDFium's C interface the program calls, declared here because the library is
// loaded at run time and never linked. Types and values match PDFium's public/fpdfview.h;
// only what we use is listed.
//
// Coordinates: PDF user space is in points (1/72 inch), origin bottom-left, y up. Device
// space (bitmaps) is in pixels, origin top-left, y down.

#include <cstdint>

namespace tavrel::pdfium {

using Document = void*;  // FPDF_DOCUMENT
using Page = void*;      // FPDF_PAGE
using Bitmap = void*;    // FPDF_BITMAP
using Bool = int;        // FPDF_BOOL

// FPDF_FILEACCESS: the library pulls bytes through m_get_block, which answers non-zero for
// success. The struct and whatever m_param points to must outlive the document.
struct FileAccess {
    unsigned long m_file_len;
    int (*m_get_block)(void* param, unsigned long position, unsigned char* buffer, unsigned long size);
    void* m_param;
};

struct SizeF {  // FS_SIZEF
    float width;
    float height;
};

struct RectF {  // FS_RECTF; note the order: left, top, right, bottom
    float left;
    float top;
    float right;
    float bottom;
};

// FPDF_GetLastError codes.
enum ErrorCode : unsigned long {
    kErrSuccess = 0,
    kErrUnknown = 1,
    kErrFile = 2,
    kErrFormat = 3,
    kErrPassword = 4,
    kErrSecurity = 5,
    kErrPage = 6,
};

// FPDF_RenderPageBitmap flags.
inline constexpr int kRenderAnnotations = 0x01;     // FPDF_ANNOT: draw existing annotations
inline constexpr int kRenderReverseByteOrder = 0x10;  // FPDF_REVERSE_BYTE_ORDER: RGBA, not BGRA

inline constexpr int kBitmapBgra = 4;  // FPDFBitmap_BGRA

// The resolved entry points. Each pointer is valid only while the binding that filled it
// holds the library.
struct Api {
    void (*FPDF_InitLibrary)();
    void (*FPDF_DestroyLibrary)();
    unsigned long (*FPDF_GetLastError)();
    Document (*FPDF_LoadCustomDocument)(FileAccess* access, const char* password);
    void (*FPDF_CloseDocument)(Document document);
    int (*FPDF_GetPageCount)(Document document);
    Bool (*FPDF_GetPageSizeByIndexF)(Document document, int page_index, SizeF* size);
    Page (*FPDF_LoadPage)(Document document, int page_index);
    void (*FPDF_ClosePage)(Page page);
    float (*FPDF_GetPageWidthF)(Page page);
    float (*FPDF_GetPageHeightF)(Page page);
    int (*FPDFPage_GetRotation)(Page page);  // 0..3 quarter turns clockwise
    Bool (*FPDF_GetPageBoundingBox)(Page page, RectF* rect);
    Bitmap (*FPDFBitmap_CreateEx)(int width, int height, int format, void* first_scan, int stride);
    void (*FPDFBitmap_Destroy)(Bitmap bitmap);
    // Newer versions answer FPDF_BOOL, older ones nothing; the answer is never read.
    void (*FPDFBitmap_FillRect)(Bitmap bitmap, int left, int top, int width, int height, unsigned long color);
    void (*FPDF_RenderPageBitmap)(Bitmap bitmap, Page page, int start_x, int start_y, int size_x, int size_y,
                                  int rotate, int flags);
    Bool (*FPDF_DeviceToPage)(Page page, int start_x, int start_y, int size_x, int size_y, int rotate,
                              int device_x, int device_y, double* page_x, double* page_y);
};

}  // namespace tavrel::pdfium
