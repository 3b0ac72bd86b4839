#pragma once
// The stamp records and their JSON form: the one contract between the user interface, the
// library files, exported template files and the PDF engine. Optional members travel as
// absent; no defaults are filled in here (each consumer applies its own).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/strict_json.hpp"
#include "util/result.hpp"

namespace tavrel {

struct StampField {
    std::string key;
    std::string label;
    std::string field_type;
    std::string default_value;
};

// Members shared by every element kind.
struct ElementCommon {
    std::optional<double> opacity;
    std::optional<double> rotation;
};

struct RectElement : ElementCommon {
    double x = 0, y = 0, w = 0, h = 0;
    std::optional<std::string> fill, stroke;
    std::optional<double> strokeWidth, cornerRadius;
};

struct TextElement : ElementCommon {
    double x = 0, y = 0;
    std::string content;
    std::optional<double> fontSize;
    std::optional<std::string> fontFamily, color, align;
};

struct LineElement : ElementCommon {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::optional<std::string> stroke;
    std::optional<double> strokeWidth;
};

struct EllipseElement : ElementCommon {
    double cx = 0, cy = 0, rx = 0, ry = 0;
    std::optional<std::string> fill, stroke;
    std::optional<double> strokeWidth;
};

struct ImageElement : ElementCommon {
    double x = 0, y = 0, w = 0, h = 0;
    std::string src;
};

struct PathElement : ElementCommon {
    std::string d;
    std::optional<std::string> fill, stroke;
    std::optional<double> strokeWidth;
};

using StampElement =
    std::variant<RectElement, TextElement, LineElement, EllipseElement, ImageElement, PathElement>;

inline const ElementCommon& common_of(const StampElement& e) {
    return std::visit([](const auto& v) -> const ElementCommon& { return v; }, e);
}

struct StampTemplate {
    std::string id;
    std::string name;
    std::vector<StampField> fields;
    std::string color;
    std::optional<double> width, height;
    std::optional<std::vector<StampElement>> elements;
    std::optional<double> rotation;
};

struct SaveStamp {
    std::string template_id;
    std::string template_name;
    std::uint64_t page_index = 0;
    double x = 0, y = 0, width = 0, height = 0;
    std::map<std::string, std::string> fields;
    std::optional<std::string> color;
    std::optional<std::vector<StampElement>> elements;
    std::optional<double> rotation;
};

// Reading from JSON text: errors carry " at line L column C".
Result<std::vector<StampTemplate>> parse_template_list(std::string_view text);
Result<StampTemplate> parse_template(std::string_view text);
Result<StampField> parse_field(std::string_view text);
Result<StampElement> parse_element(std::string_view text);

// Reading from already-parsed values (command arguments): no position is added.
Result<StampTemplate> read_template(const json::Value& v);
Result<std::vector<StampTemplate>> read_template_list(const json::Value& v);
Result<StampElement> read_element(const json::Value& v);
Result<std::vector<SaveStamp>> read_save_stamps(const json::Value& v);

// Writing, keys in their fixed order, absent values as null.
json::Ordered to_json(const StampField& f);
json::Ordered to_json(const StampElement& e);
json::Ordered to_json(const StampTemplate& t);
json::Ordered to_json(const std::vector<StampTemplate>& list);
json::Ordered elements_to_json(const std::vector<StampElement>& list);

std::string write_indented(const StampTemplate& t);
std::string write_indented(const std::vector<StampTemplate>& list);
std::string write_compact(const StampTemplate& t);
std::string write_compact(const std::vector<StampTemplate>& list);

}  // namespace tavrel
