/*
 * Walks and repairs the PDF page tree. descend goes down one node per level. At each level it
 * subtracts one for each leaf kid and the /Count of each subtree that comes before the kid holding
 * the index. It gives up on any missing count, cycle or depth beyond 64, and find_page then falls
 * back to qpdf's full list. inherited_attribute climbs /Parent with the same cycle and depth
 * guards. settle_page_tree_root uses it to copy inherited values onto the root before cutting the
 * root loose.
 */
#include "pdf_engine/page_tree.hpp"

#include <set>

#include "pdf_engine/stamp_geometry.hpp"

namespace tavrel::engine {

namespace {

constexpr int kMaxDepth = 64;

bool is_page_node(QPDFObjectHandle node) {
    if (!node.isDictionary()) return false;
    auto type = node.getKey("/Type");
    if (type.isNameAndEquals("/Page")) return true;
    if (type.isNameAndEquals("/Pages")) return false;
    // A node without a page or pages /Type counts as a page only when it has no /Kids array.
    return !node.getKey("/Kids").isArray();
}

std::optional<long long> count_of(QPDFObjectHandle node) {
    auto count = node.getKey("/Count");
    if (!count.isInteger()) return std::nullopt;
    long long v = count.getIntValue();
    return v >= 0 ? std::optional(v) : std::nullopt;
}

// nullopt: the tree does not allow a direct descent; a null handle: no such page.
std::optional<QPDFObjectHandle> descend(QPDFObjectHandle root, std::uint64_t index) {
    QPDFObjectHandle node = root;
    std::set<QPDFObjGen> seen;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second))
            return std::nullopt;
        auto kids = node.getKey("/Kids");
        auto count = count_of(node);
        if (!kids.isArray() || !count) return std::nullopt;
        if (index >= static_cast<std::uint64_t>(*count)) {
            // Trust a count that says "no such page" only at the root; deeper it means
            // the counts disagree with each other.
            return depth == 0 ? std::optional(QPDFObjectHandle::newNull()) : std::nullopt;
        }
        int n = kids.getArrayNItems();
        std::optional<QPDFObjectHandle> next;
        // Example: kids [page, subtree with /Count 3, page] and index 2. The page leaves 1, and 1
        // < 3 picks the subtree, which is then searched with index 1.
        for (int i = 0; i < n && !next; ++i) {
            auto kid = kids.getArrayItem(i);
            if (is_page_node(kid)) {
                if (index == 0) return kid;
                --index;
                continue;
            }
            auto kid_count = count_of(kid);
            if (!kid.isDictionary() || !kid_count) return std::nullopt;
            if (index < static_cast<std::uint64_t>(*kid_count))
                next = kid;
            else
                index -= *kid_count;
        }
        // No kid covered the index, so this node's /Count exceeds what its kids hold.
        if (!next) return std::nullopt;
        node = *next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QPDFObjectHandle> find_page(QPDF& pdf, std::uint64_t index) {
    auto root = pdf.getRoot().getKey("/Pages");
    if (auto found = descend(root, index)) {
        if (found->isNull()) return std::nullopt;
        return found;
    }
    const auto& pages = pdf.getAllPages();
    if (index >= pages.size()) return std::nullopt;
    return pages[index];
}

void settle_page_tree_root(QPDF& pdf) {
    auto root = pdf.getRoot();
    auto node = root.getKey("/Pages");
    if (!node.isDictionary()) return;
    const bool is_page = node.getKey("/Type").isNameAndEquals("/Page");
    // A root that is neither a page nor has a /Parent is left alone.
    if (!is_page && !node.hasKey("/Parent")) return;
    // Inherited values are copied before /Parent is removed or replaced, since afterwards they can
    // no longer be reached.
    for (const char* key : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) {
        if (node.hasKey(key)) continue;
        auto value = inherited_attribute(node, key);
        if (!value.isNull()) node.replaceKey(key, value);
    }
    if (!is_page) {
        node.removeKey("/Parent");
        return;
    }
    // An indirect page lets the new tree's /Kids and the page's /Parent point at each other
    // without a loop of direct objects.
    if (!node.isIndirect()) node = pdf.makeIndirectObject(node);
    auto tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    tree.replaceKey("/Kids", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{node}));
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
    tree = pdf.makeIndirectObject(tree);
    node.replaceKey("/Parent", tree);
    root.replaceKey("/Pages", tree);
}

QPDFObjectHandle inherited_attribute(QPDFObjectHandle page, const std::string& key) {
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle node = page;
    for (int depth = 0; depth < kMaxDepth && node.isDictionary(); ++depth) {
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
        if (node.hasKey(key)) return node.getKey(key);
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

int page_rotation(QPDFObjectHandle page) {
    auto rotate = inherited_attribute(page, "/Rotate");
    if (rotate.isInteger()) return normalize_page_rotation(rotate.getIntValue());
    if (rotate.isReal()) {
        double v = rotate.getNumericValue();
        // Only a whole-number real counts: 90.0 is passed on as 90, while 90.5 gives 0.
        if (v == static_cast<long long>(v)) return normalize_page_rotation(static_cast<long long>(v));
    }
    return 0;
}

}  // namespace tavrel::engine
