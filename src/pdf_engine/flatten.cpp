#include "pdf_engine/flatten.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "pdf_engine/number_format.hpp"
#include "pdf_engine/page_tree.hpp"
#include "pdf_engine/stamp_geometry.hpp"

namespace tavrel::engine {

namespace {

constexpr long long kHiddenFlag = 2;

struct FlattenItem {
    QPDFObjectHandle form;
    std::array<double, 6> cm;  // appearance space to user space
};

double number_of(QPDFObjectHandle v) {
    // A reference is followed by qpdf itself; anything that is no number counts as 0.
    return v.isNumber() ? v.getNumericValue() : 0.0;
}

std::optional<std::vector<double>> numbers_of(QPDFObjectHandle array, int expected) {
    if (!array.isArray() || array.getArrayNItems() != expected) return std::nullopt;
    std::vector<double> out;
    for (auto& item : array.aitems()) out.push_back(number_of(item));
    return out;
}

// The normal appearance: /AP /N, or the entry /AS names when /N holds appearance states.
std::optional<QPDFObjectHandle> normal_appearance(QPDFObjectHandle annot) {
    auto ap = annot.getKey("/AP");
    if (!ap.isDictionary()) return std::nullopt;
    auto n = ap.getKey("/N");
    if (n.isStream()) return n;
    if (n.isDictionary()) {
        auto state = annot.getKey("/AS");
        if (state.isName()) {
            auto chosen = n.getKey(state.getName());
            if (chosen.isStream()) return chosen;
        }
    }
    return std::nullopt;
}

// Where the appearance lands: its /BBox taken through its /Matrix, then scaled and moved
// onto /Rect, as viewers draw appearance streams.
std::optional<FlattenItem> item_for(QPDFObjectHandle annot) {
    if (!annot.isDictionary() || !annot.getKey("/Subtype").isNameAndEquals("/Stamp")) return std::nullopt;
    auto flags = annot.getKey("/F");
    if (flags.isInteger() && (flags.getIntValue() & kHiddenFlag)) return std::nullopt;
    auto rect = numbers_of(annot.getKey("/Rect"), 4);
    if (!rect) return std::nullopt;
    auto form = normal_appearance(annot);
    if (!form) return std::nullopt;
    auto dict = form->getDict();
    auto bbox = numbers_of(dict.getKey("/BBox"), 4);
    if (!bbox) return std::nullopt;
    std::array<double, 6> m{1, 0, 0, 1, 0, 0};
    if (auto matrix = numbers_of(dict.getKey("/Matrix"), 6)) std::copy(matrix->begin(), matrix->end(), m.begin());

    double xs[4], ys[4];
    const double cx[4] = {(*bbox)[0], (*bbox)[2], (*bbox)[0], (*bbox)[2]};
    const double cy[4] = {(*bbox)[1], (*bbox)[1], (*bbox)[3], (*bbox)[3]};
    for (int i = 0; i < 4; ++i) {
        xs[i] = m[0] * cx[i] + m[2] * cy[i] + m[4];
        ys[i] = m[1] * cx[i] + m[3] * cy[i] + m[5];
    }
    double minx = *std::min_element(xs, xs + 4), maxx = *std::max_element(xs, xs + 4);
    double miny = *std::min_element(ys, ys + 4), maxy = *std::max_element(ys, ys + 4);
    double rx0 = std::min((*rect)[0], (*rect)[2]), rx1 = std::max((*rect)[0], (*rect)[2]);
    double ry0 = std::min((*rect)[1], (*rect)[3]), ry1 = std::max((*rect)[1], (*rect)[3]);
    if (maxx - minx <= 0 || maxy - miny <= 0 || rx1 - rx0 <= 0 || ry1 - ry0 <= 0) return std::nullopt;
    double sx = (rx1 - rx0) / (maxx - minx), sy = (ry1 - ry0) / (maxy - miny);

    // Some writers leave out /Type or /Subtype on appearance streams; Do needs a form.
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    if (!dict.hasKey("/Type")) dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    return FlattenItem{*form, {sx, 0, 0, sy, rx0 - sx * minx, ry0 - sy * miny}};
}

// Nesting of q/Q in the page's own content. Many producers leave a "q" open at the end, or
// close more than they open; the wrapper must balance both or the stamps would be painted
// under the content's leftover transformation.
class SaveRestoreBalance : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle obj) override {
        if (!obj.isOperator()) return;
        const std::string op = obj.getOperatorValue();
        if (op == "q") ++depth;
        else if (op == "Q") min_depth = std::min(min_depth, --depth);
    }
    void handleEOF() override {}
    int depth = 0;
    int min_depth = 0;
};

// A dictionary the page can own: a copy of `source` when it is one, else a new one.
QPDFObjectHandle own_copy(QPDFObjectHandle source) {
    return source.isDictionary() ? source.shallowCopy() : QPDFObjectHandle::newDictionary();
}

std::string paint_operators(const std::string& name, const std::array<double, 6>& cm) {
    std::string out = "q\n";
    append_fixed(out, cm[0], 6);
    out += "0 0 ";
    append_fixed(out, cm[3], 6);
    append_fixed(out, cm[4], 4);
    append_fixed(out, cm[5], 4);
    out += "cm\n/" + name + " Do\nQ\n";
    return out;
}

void flatten_page(QPDF& pdf, QPDFObjectHandle page) {
    auto annots = page.getKey("/Annots");
    if (!annots.isArray()) return;
    std::vector<FlattenItem> items;
    auto kept = QPDFObjectHandle::newArray();
    for (auto& annot : annots.aitems()) {
        std::optional<FlattenItem> item;
        try {
            item = item_for(annot);
        } catch (const std::exception&) {
            // A damaged annotation is left as it is.
        }
        if (item) items.push_back(*item);
        else kept.appendItem(annot);
    }
    if (items.empty()) return;

    // Resources: the page's own or inherited ones, copied so that no other page changes, with
    // one new XObject name per painted appearance.
    auto resources = own_copy(inherited_attribute(page, "/Resources"));
    auto xobjects = own_copy(resources.getKey("/XObject"));
    std::string paints;
    int counter = 0;
    for (const auto& item : items) {
        std::string name;
        do name = "TvStamp" + std::to_string(++counter);
        while (xobjects.hasKey("/" + name));
        xobjects.replaceKey("/" + name, item.form);
        paints += paint_operators(name, item.cm);
    }
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);

    // Content: the page's own streams kept as they are (no decoding, no re-encoding), between
    // a "q" stream and a closing stream that restores the state and paints the stamps.
    auto contents = page.getKey("/Contents");
    auto new_contents = QPDFObjectHandle::newArray();
    if (contents.isStream() || contents.isArray()) {
        auto parts = QPDFObjectHandle::newArray();
        if (contents.isStream()) parts.appendItem(contents);
        else
            for (auto& part : contents.aitems())
                if (part.isStream()) parts.appendItem(part);
        SaveRestoreBalance balance;
        try {
            QPDFObjectHandle::parseContentStream(parts, &balance);
        } catch (const std::exception&) {
            // Content qpdf cannot read: count what was read so far.
        }
        int opened = 1 - balance.min_depth;  // our own q plus one per Q closing too many
        int to_close = opened + balance.depth;
        std::string prefix, suffix = "\n";
        for (int i = 0; i < opened; ++i) prefix += "q\n";
        for (int i = 0; i < to_close; ++i) suffix += "Q\n";
        new_contents.appendItem(pdf.newStream(prefix));
        for (auto& part : parts.aitems()) new_contents.appendItem(part);
        new_contents.appendItem(pdf.newStream(suffix + paints));
    } else {
        new_contents.appendItem(pdf.newStream("q\nQ\n" + paints));
    }
    page.replaceKey("/Contents", new_contents);

    if (kept.getArrayNItems() == 0) page.removeKey("/Annots");
    else page.replaceKey("/Annots", kept);
}

}  // namespace

Result<void> flatten_annotations(QPDF& pdf) {
    try {
        for (auto& page : pdf.getAllPages()) flatten_page(pdf, page);
    } catch (const std::exception& e) {
        return make_error(std::string("Failed to get page: ") + e.what());
    }
    return {};
}

}  // namespace tavrel::engine
