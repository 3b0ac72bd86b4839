/*
 * Parses the small string stores with the strict JSON reader and writes them back indented. A
 * value of the wrong type fails with "invalid type: ..., expected ...", placed by looking up the
 * JSON Pointer of the offending value in the parser's position table.
 */
#include "commands/stamps/store_json.hpp"

#include "model/strict_json.hpp"

namespace tavrel::store {
namespace {

Error fault_at(const json::ParsedDocument& doc, const std::string& pointer, const json::Value& found,
               const char* wanted) {
    auto it = doc.positions.find(pointer);
    // A pointer missing from the position table yields a default TextPosition.
    const json::TextPosition pos = it != doc.positions.end() ? it->second : json::TextPosition{};
    return make_error("invalid type: " + json::describe_found(found) + ", expected " + wanted +
                      json::position_suffix(pos));
}

// JSON Pointer token escaping: the key "a/b~" becomes "a~1b~0", so a key holding a slash still
// names one token.
std::string escape_pointer_token(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace

Result<std::vector<std::string>> parse_string_list(std::string_view text) {
    auto doc = TRY(json::parse_strict(text));
    if (!doc.value.is_array()) return fault_at(doc, "", doc.value, "a sequence");
    std::vector<std::string> out;
    out.reserve(doc.value.size());
    for (std::size_t i = 0; i < doc.value.size(); ++i) {
        const auto& item = doc.value[i];
        // Item i is addressed as "/i", for example "/2" for the third item.
        if (!item.is_string()) return fault_at(doc, "/" + std::to_string(i), item, "a string");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<StringMap> parse_string_map(std::string_view text) {
    auto doc = TRY(json::parse_strict(text));
    if (!doc.value.is_object()) return fault_at(doc, "", doc.value, "a map");
    StringMap out;
    for (const auto& [key, value] : doc.value.items()) {
        if (!value.is_string()) return fault_at(doc, "/" + escape_pointer_token(key), value, "a string");
        out.emplace(key, value.get<std::string>());
    }
    return out;
}

std::string write_string_list(const std::vector<std::string>& list) {
    json::Ordered a = json::Ordered::array();
    for (const auto& s : list) a.push_back(s);
    return json::dump_indented(a);
}

std::string write_string_map(const StringMap& map) {
    json::Ordered o = json::Ordered::object();
    // StringMap iterates in sorted key order, so keys are added to the object in that order.
    for (const auto& [k, v] : map) o[k] = v;
    return json::dump_indented(o);
}

}  // namespace tavrel::store
