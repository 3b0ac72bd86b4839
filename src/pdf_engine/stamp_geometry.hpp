#pragma once
// Where a stamp's appearance box and annotation rectangle lie.
//
// Terms: W, H are the stamp's `width` and `height`, its size as the reader sees it (the
// template size, before the stamp's own rotation). The stamp's own `rotation` θ turns it
// clockwise as seen, about the centre of its box. A page's /Rotate R (0, 90, 180 or 270,
// inherited from the page tree when the page has none) turns the whole page clockwise when
// displayed.
//
// Form space of the appearance: origin at the lower-left of the unturned W × H box, y up.
// Its /BBox is the axis-aligned box covering the turned stamp, centred on the box centre:
//   W' = |W cos θ| + |H sin θ|,  H' = |W sin θ| + |H cos θ|,
//   /BBox = [W/2 − W'/2, H/2 − H'/2, W/2 + W'/2, H/2 + H'/2]   (= [0 0 W H] when θ = 0).
//
// Page space: `x`, `y` are the lower-left corner, in PDF user space of the page (unrotated,
// not shifted by the crop box), of the axis-aligned box that the unturned displayed stamp
// occupies once mapped back through the page rotation. That box is W × H when R is 0 or 180
// and H × W when R is 90 or 270 (the displayed width runs along user-space y). Its centre
// C = (x + Wu/2, y + Hu/2), with (Wu, Hu) that box's size, is the stamp's centre.
// The annotation /Rect is the user-space box covering the turned stamp around C:
//   /Rect = [Cx − Wu'/2, Cy − Hu'/2, Cx + Wu'/2, Cy + Hu'/2]
// with (Wu', Hu') = (W', H') for R 0/180 and (H', W') for R 90/270.
// On a rotated page the appearance gets /Matrix turning form space counterclockwise by R, so
// that the page's clockwise display turn leaves the stamp upright; viewers then fit the
// turned /BBox onto /Rect. R = 0 writes no /Matrix: the output is the unrotated one exactly.

#include <array>
#include <optional>

#include "model/stamp_records.hpp"

namespace tavrel::engine {

struct Box {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    double width() const { return urx - llx; }
    double height() const { return ury - lly; }
};

// /BBox of the appearance of a W × H stamp turned by `rotation` degrees.
Box appearance_bbox(double width, double height, std::optional<double> rotation);

// The page's display rotation normalised to 0, 90, 180 or 270 (anything not a multiple of 90
// counts as 0, as viewers treat it).
int normalize_page_rotation(long long rotate);

// /Rect of the stamp's annotation on a page displayed with rotation `page_rotation`.
Box annotation_rect(const SaveStamp& stamp, int page_rotation);

// /Matrix for the appearance on such a page: [a b c d e f], counterclockwise by the rotation.
std::array<int, 6> appearance_matrix(int page_rotation);

}  // namespace tavrel::engine
