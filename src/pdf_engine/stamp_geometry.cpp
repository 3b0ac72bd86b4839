/*
 * Carries out the geometry set out in the header. turned_extent gives the axis-aligned size of a W
 * × H box turned by θ. appearance_bbox centres that size on the form box, and annotation_rect
 * centres it on the stamp's page-space centre, swapping the axes on sideways pages.
 */
#include "pdf_engine/stamp_geometry.hpp"

#include <cmath>
#include <numbers>

namespace tavrel::engine {

namespace {

struct Extent {
    double w, h;
};

// Example: W=100, H=50, θ=90 gives c≈0, s=1 and so {50, 100}; θ=45 gives about 106.07 for both
// sides.
Extent turned_extent(double width, double height, std::optional<double> rotation) {
    if (!rotation || *rotation == 0) return {width, height};
    double t = *rotation * std::numbers::pi / 180.0;
    double c = std::abs(std::cos(t)), s = std::abs(std::sin(t));
    return {width * c + height * s, width * s + height * c};
}

}  // namespace

Box appearance_bbox(double width, double height, std::optional<double> rotation) {
    if (!rotation || *rotation == 0) return {0, 0, width, height};
    Extent e = turned_extent(width, height, rotation);
    double cx = width * 0.5, cy = height * 0.5;
    return {cx - e.w * 0.5, cy - e.h * 0.5, cx + e.w * 0.5, cy + e.h * 0.5};
}

int normalize_page_rotation(long long rotate) {
    // Example: −90 % 360 is −90, and adding 360 gives 270; 450 gives 90; 45 is not a multiple of
    // 90, so it gives 0.
    if (rotate % 90 != 0) return 0;
    long long r = rotate % 360;
    if (r < 0) r += 360;
    return static_cast<int>(r);
}

Box annotation_rect(const SaveStamp& s, int page_rotation) {
    // Example: R=90, W=100, H=50, θ=0 gives Wu=50, Hu=100 and centre (x+25, y+50). The extent
    // {100, 50} is swapped to 50 × 100, so /Rect is [x, y, x+50, y+100].
    bool sideways = page_rotation == 90 || page_rotation == 270;
    if (!sideways && (!s.rotation || *s.rotation == 0)) return {s.x, s.y, s.x + s.width, s.y + s.height};
    double wu = sideways ? s.height : s.width;
    double hu = sideways ? s.width : s.height;
    double cx = s.x + wu * 0.5, cy = s.y + hu * 0.5;
    Extent e = turned_extent(s.width, s.height, s.rotation);
    double ew = sideways ? e.h : e.w;
    double eh = sideways ? e.w : e.h;
    return {cx - ew * 0.5, cy - eh * 0.5, cx + ew * 0.5, cy + eh * 0.5};
}

std::array<int, 6> appearance_matrix(int page_rotation) {
    switch (page_rotation) {
        case 90: return {0, 1, -1, 0, 0, 0};
        case 180: return {-1, 0, 0, -1, 0, 0};
        case 270: return {0, -1, 1, 0, 0, 0};
        // Any rotation other than 90, 180 or 270 gets the identity matrix.
        default: return {1, 0, 0, 1, 0, 0};
    }
}

}  // namespace tavrel::engine
