/*
 * Builds output file names from source paths. stem_of takes the final path component and strips
 * its last extension, falling back to "output" for an empty, dot-only or non-UTF-8 stem, and the
 * suffix and extension are then appended. The batch version also keeps a set of case-folded names
 * already handed out and numbers the repeats.
 */
#include "commands/pdf/batch_naming.hpp"

#include <cctype>
#include <set>
#include <string_view>

namespace tavrel {
namespace {

constexpr std::string_view kSuffix = "_stamped";
constexpr std::string_view kExtension = ".pdf";

// Decodes each multi-byte sequence by its lead byte, checking that the sequence fits in the string
// and that every continuation byte has the 10xxxxxx form.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not Unicode text.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// A lone "/" keeps its slash and leaves an empty final component, so it gives "output";
// "a/b.tar.gz" gives "b.tar".
std::string stem_of(const std::string& source_path) {
    std::string_view p = source_path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);  // "dir/" names "dir"
    const auto slash = p.rfind('/');
    std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "output";
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    if (!valid_utf8(name)) return "output";
    return std::string(name);
}

// Lower-cases each byte with std::tolower; the result is only the comparison key, never the name
// written.
std::string fold_case(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string batch_output_name(const std::string& source_path) {
    return stem_of(source_path) + std::string(kSuffix) + std::string(kExtension);
}

std::vector<std::string> batch_output_names(const std::vector<std::string>& source_paths) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const auto& source : source_paths) {
        const std::string base = stem_of(source) + std::string(kSuffix);
        std::string name = base + std::string(kExtension);
        // Sources a/report.pdf then b/Report.pdf give report_stamped.pdf and Report_stamped
        // (2).pdf. The second folds to a taken key, so numbering starts at 2 and rises until a
        // free key is found.
        for (int n = 2; taken.count(fold_case(name)); ++n)
            name = base + " (" + std::to_string(n) + ")" + std::string(kExtension);
        taken.insert(fold_case(name));
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace tavrel
