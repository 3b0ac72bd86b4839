/*
 * Turns one placed SaveStamp into a PDF Form XObject, either by drawing its element list or by a
 * fixed fallback layout. Records use top-down coordinates inside the stamp box, so every y is
 * flipped against the stamp height before it reaches the content stream. ElementWriter appends
 * operators to one shared string and collects the fonts, images and opacity states it uses in
 * AppearanceResources. build_element_appearance then turns those into the form's /Resources. Each
 * element sits in its own q/Q pair, so its rotation, colour and opacity end with it, and the whole
 * stamp sits in an outer pair carrying the stamp's own rotation about its centre.
 */
#include "pdf_engine/appearance_builders.hpp"

#include "pdf_engine/content_routines.hpp"
#include "pdf_engine/number_format.hpp"
#include "pdf_engine/stamp_geometry.hpp"
#include "pdf_engine/standard_fonts.hpp"

namespace tavrel::engine {

namespace {

constexpr double kKappa = 0.5522847498;  // Bézier handle length of a quarter circle

void line(std::string& out, std::initializer_list<double> values, std::string_view op) {
    for (double v : values) append_fixed(out, v, 4);
    out += op;
    out += '\n';
}

// Each map key becomes a PDF name by gaining a leading slash, and entries go in in the map's
// sorted key order.
QPDFObjectHandle names_to_dict(const std::map<std::string, QPDFObjectHandle>& entries) {
    auto dict = QPDFObjectHandle::newDictionary();
    for (const auto& [name, obj] : entries) dict.replaceKey("/" + name, obj);
    return dict;
}

// The stream made by newStream already belongs to the document, so the returned handle can be
// placed in an annotation directly; the box corners are written as reals.
QPDFObjectHandle make_form(QPDF& pdf, const std::string& content, const Box& bbox, QPDFObjectHandle resources) {
    auto form = pdf.newStream(content);
    auto dict = form.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    auto box = QPDFObjectHandle::newArray();
    for (double v : {bbox.llx, bbox.lly, bbox.urx, bbox.ury}) box.appendItem(single_real(v));
    dict.replaceKey("/BBox", box);
    dict.replaceKey("/Resources", resources);
    return form;
}

// A std::visit visitor with one overload per element kind. H_ is the stamp height, used to flip
// each top-down y into PDF's bottom-up space.
class ElementWriter {
public:
    ElementWriter(QPDF& pdf, const SaveStamp& stamp, ImageXObjectCache& images, AppearanceResources& res,
                  std::string& out)
        : pdf_(pdf), stamp_(stamp), images_(images), res_(res), out_(out), H_(stamp.height) {}

    void operator()(const RectElement& e) {
        // The record's y is the top edge measured downward, so the bottom is H - y - h; with
        // H=100, y=10, h=30 this gives B=60 and T=90.
        double L = e.x, B = H_ - e.y - e.h, R = L + e.w, T = B + e.h;
        begin(e);
        rotate_about(out_, e.rotation, L + e.w * 0.5, B + e.h * 0.5);
        if (e.cornerRadius && *e.cornerRadius > 0) {
            // The radius is capped at half the shorter side so that opposite corner arcs never
            // overlap; with w=40, h=20 and cornerRadius 15, r becomes 10 and k about 5.52.
            double r = std::min({*e.cornerRadius, e.w * 0.5, e.h * 0.5});
            double k = r * kKappa;
            // The outline starts just right of the top-left corner and runs clockwise: top edge,
            // top-right arc, right edge, and so on round to the top-left arc, then h closes it.
            line(out_, {L + r, T}, "m");
            line(out_, {R - r, T}, "l");
            line(out_, {R - r + k, T, R, T - r + k, R, T - r}, "c");
            line(out_, {R, B + r}, "l");
            line(out_, {R, B + r - k, R - r + k, B, R - r, B}, "c");
            line(out_, {L + r, B}, "l");
            line(out_, {L + r - k, B, L, B + r - k, L, B + r}, "c");
            line(out_, {L, T - r}, "l");
            line(out_, {L, T - r + k, L + r - k, T, L + r, T}, "c");
            out_ += "h\n";
        } else {
            // re takes the lower-left corner plus width and height, which is why B rather than the
            // record's y is passed.
            line(out_, {L, B, e.w, e.h}, "re");
        }
        write_paint(out_, e.fill, e.stroke, e.strokeWidth);
        out_ += "Q\n";
    }

    void operator()(const EllipseElement& e) {
        // Four quarter arcs from the rightmost point, counter-clockwise, each with handles kappa
        // times the radius on its axis.
        double X = e.cx, Y = H_ - e.cy, a = e.rx, b = e.ry, kx = a * kKappa, ky = b * kKappa;
        begin(e);
        rotate_about(out_, e.rotation, X, Y);
        line(out_, {X + a, Y}, "m");
        line(out_, {X + a, Y + ky, X + kx, Y + b, X, Y + b}, "c");
        line(out_, {X - kx, Y + b, X - a, Y + ky, X - a, Y}, "c");
        line(out_, {X - a, Y - ky, X - kx, Y - b, X, Y - b}, "c");
        line(out_, {X + kx, Y - b, X + a, Y - ky, X + a, Y}, "c");
        write_paint(out_, e.fill, e.stroke, e.strokeWidth);
        out_ += "Q\n";
    }

    void operator()(const LineElement& e) {
        double y1 = H_ - e.y1, y2 = H_ - e.y2;
        begin(e);
        // The rotation pivot is the line's midpoint in flipped coordinates.
        rotate_about(out_, e.rotation, (e.x1 + e.x2) * 0.5, (y1 + y2) * 0.5);
        auto rgb = e.stroke ? parse_hex_color(*e.stroke) : std::nullopt;
        // An absent stroke draws in the current colour (black); a stroke that is given but is
        // no colour ("none", "transparent") means the line is not painted, as the preview shows.
        bool painted = !e.stroke || e.stroke->empty() || rgb.has_value();
        if (rgb) write_color(out_, *rgb, true);
        // The width is written even when the line will not be painted; it defaults to 1.
        line(out_, {e.strokeWidth.value_or(1.0)}, "w");
        line(out_, {e.x1, y1}, "m");
        line(out_, {e.x2, y2}, "l");
        out_ += painted ? "S\nQ\n" : "n\nQ\n";
    }

    void operator()(const TextElement& e) {
        // Text without a size uses 12 points.
        double size = e.fontSize.value_or(12.0);
        begin(e);
        FontChoice font = font_for_family(e.fontFamily);
        // A font resource is created only the first time a family maps to it within this
        // appearance; later text reuses the entry.
        if (!res_.fonts.count(font.resource)) res_.fonts[font.resource] = make_standard_font(pdf_, font.base_font);
        std::string text = substitute_placeholders(e.content, stamp_.fields, stamp_.template_name);
        // The record's y is the top of the text, and the baseline is placed 0.72 of the size
        // lower; H=100, y=20 and size 10 give baseline 72.
        double baseline = (H_ - e.y) - 0.72 * size;
        // The pivot is the unaligned anchor point, so right or centre alignment does not move the
        // centre of rotation.
        rotate_about(out_, e.rotation, e.x, baseline);
        if (e.color)
            if (auto rgb = parse_hex_color(*e.color)) write_color(out_, *rgb, false);
        out_ += "BT\n/";
        out_ += font.resource;
        out_ += ' ';
        append_fixed(out_, size, 1);
        out_ += "Tf\n";
        // The width is measured on the substituted text. Right alignment ends the text at x,
        // centre splits it around x, and any other align value starts it at x.
        double width = text_width(text, size, font.font);
        double x = e.x;
        if (e.align == "right") x = e.x - width;
        else if (e.align == "center") x = e.x - width * 0.5;
        line(out_, {x, baseline}, "Td");
        out_ += '(' + escape_pdf_text(to_win_ansi(text)) + ") Tj\nET\nQ\n";
    }

    void operator()(const ImageElement& e) {
        // An image that cannot be embedded is skipped before begin, so no unmatched q is written.
        // Every drawn image gets a fresh name, even when two elements share a src.
        auto image = images_.embed(e.src);
        if (!image) return;
        std::string name = "Im" + std::to_string(++res_.image_counter);
        res_.images[name] = *image;
        double B = H_ - e.y - e.h;
        begin(e);
        rotate_about(out_, e.rotation, e.x + e.w * 0.5, B + e.h * 0.5);
        // The matrix w 0 0 h x B stretches the image's unit square over the element's box.
        append_fixed(out_, e.w, 4);
        out_ += "0 0 ";
        line(out_, {e.h, e.x, B}, "cm");
        out_ += "/" + name + " Do\nQ\n";
    }

    void operator()(const PathElement& e) {
        begin(e);
        // Path rotation turns about the box origin, not the path's own centre; the path data is
        // flipped inside write_path_data.
        rotate_about(out_, e.rotation, 0, 0);
        write_path_data(out_, e.d, H_);
        write_paint(out_, e.fill, e.stroke, e.strokeWidth);
        out_ += "Q\n";
    }

private:
    // Every element with an opacity gets its own new graphics state, even when the value repeats.
    void begin(const ElementCommon& e) {
        out_ += "q\n";
        if (e.opacity) out_ += "/" + add_opacity_state(pdf_, res_, *e.opacity) + " gs\n";
    }

    QPDF& pdf_;
    const SaveStamp& stamp_;
    ImageXObjectCache& images_;
    AppearanceResources& res_;
    std::string& out_;
    double H_;
};

// Template colours of the fallback layout, for stamps without a usable colour of their own.
Rgb template_color(const std::string& id) {
    // Looked up by exact template id; any other id gets the fixed colour at the end.
    static const std::pair<const char*, Rgb> table[] = {
        {"paid", {0.9, 0.6, 0.1}},        {"void", {0.9, 0.2, 0.3}},         {"copy", {0.5, 0.5, 0.7}},
        {"draft", {0.6, 0.6, 0.6}},       {"final", {0.2, 0.6, 0.5}},        {"approved", {0.2, 0.7, 0.4}},
        {"received", {0.3, 0.6, 0.8}},    {"for_review", {0.8, 0.5, 0.2}},   {"cfo_approved", {0.1, 0.5, 0.8}},
        {"confidential", {0.8, 0.2, 0.2}},
    };
    for (const auto& [key, rgb] : table)
        if (id == key) return rgb;
    return {0.5, 0.3, 0.8};
}

void append_fixed2(std::string& out, double v) { append_fixed(out, v, 2); }

}  // namespace

// Fields are replaced in sorted key order, and the search resumes after each inserted value, so a
// value that itself contains a placeholder is not expanded again. Because "{{name}}" is handled
// last, a field whose key is "name" takes its place before the template name is tried.
std::string substitute_placeholders(const std::string& content, const std::map<std::string, std::string>& fields,
                                    const std::string& template_name) {
    auto replace_all = [](std::string& s, const std::string& from, const std::string& to) {
        if (from.empty()) return;
        std::size_t pos = 0;
        while ((pos = s.find(from, pos)) != std::string::npos) {
            s.replace(pos, from.size(), to);
            pos += to.size();
        }
    };
    std::string text = content;
    for (const auto& [key, value] : fields) replace_all(text, "{{" + key + "}}", value);
    replace_all(text, "{{name}}", template_name);
    return text;
}

QPDFObjectHandle build_element_appearance(QPDF& pdf, const SaveStamp& stamp, const std::vector<StampElement>& elements,
                                          ImageXObjectCache& images) {
    AppearanceResources res;
    std::string out = "q\n";
    // The stamp's rotation turns about the centre of its box and applies to every element drawn
    // after it.
    rotate_about(out, stamp.rotation, stamp.width * 0.5, stamp.height * 0.5);
    ElementWriter writer(pdf, stamp, images, res, out);
    for (const auto& element : elements) std::visit(writer, element);
    out += "Q\n";

    auto fonts = names_to_dict(res.fonts);
    // The font dictionary always ends up with an /F1 entry; Helvetica fills it when no element
    // used that resource.
    if (!res.fonts.count("F1")) fonts.replaceKey("/F1", make_standard_font(pdf, "Helvetica"));
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    if (!res.images.empty()) resources.replaceKey("/XObject", names_to_dict(res.images));
    if (!res.states.empty()) resources.replaceKey("/ExtGState", names_to_dict(res.states));
    // The bounding box comes from appearance_bbox with the stamp's size and rotation.
    return make_form(pdf, out, appearance_bbox(stamp.width, stamp.height, stamp.rotation), resources);
}

QPDFObjectHandle build_fallback_appearance(QPDF& pdf, const SaveStamp& stamp) {
    // A missing or unparseable stamp colour falls back to the colour of its template id.
    std::optional<Rgb> parsed = stamp.color ? parse_hex_color(*stamp.color) : std::nullopt;
    Rgb color = parsed ? *parsed : template_color(stamp.template_id);
    double W = stamp.width, H = stamp.height;

    std::vector<std::string> field_lines;
    // Only fields with a value are listed, as "key: value" in sorted key order.
    for (const auto& [key, value] : stamp.fields)
        if (!value.empty()) field_lines.push_back(key + ": " + value);
    auto tj = [](const std::string& text) { return '(' + escape_pdf_text(to_win_ansi(text)) + ") Tj\n"; };

    std::string out = "q\n";
    rotate_about(out, stamp.rotation, W * 0.5, H * 0.5);
    // White fill and the stamp colour as stroke; B then fills and strokes the 2-point-wide frame
    // around the whole box.
    out += "1 1 1 rg\n";
    write_color(out, color, true);
    out += "2 w\n0 0 ";
    append_fixed2(out, W);
    append_fixed2(out, H);
    out += "re\nB\nBT\n";
    // The text is drawn in the frame colour darkened to 60 percent.
    write_color(out, {color.r * 0.6, color.g * 0.6, color.b * 0.6}, false);
    if (field_lines.empty()) {
        out += "/F1 22 Tf\n";
        // With only the name to show, it is centred at 22 points, measured in Helvetica-Bold to
        // match /F1; W=200 with a name 100 wide puts it at x=50.
        append_fixed2(out, (W - text_width(stamp.template_name, 22, StandardFont::HelveticaBold)) * 0.5);
        append_fixed2(out, (H - 22) * 0.5);
        out += "Td\n" + tj(stamp.template_name);
    } else {
        // The name goes 8 points in and 20 below the top at 14 points. Each field line then moves
        // 14 points further down at 9 points, since Td is relative to the previous line.
        out += "/F1 14 Tf\n8 ";
        append_fixed2(out, H - 20);
        out += "Td\n" + tj(stamp.template_name) + "/F1 9 Tf\n";
        for (const auto& l : field_lines) out += "0 -14 Td\n" + tj(l);
    }
    out += "ET\nQ\n";

    auto font = make_standard_font(pdf, "Helvetica-Bold");
    auto fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font);
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    return make_form(pdf, out, appearance_bbox(W, H, stamp.rotation), resources);
}

}  // namespace tavrel::engine
