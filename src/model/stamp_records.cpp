/*
 * Converts JSON to and from the stamp model records: templates, fields, elements and save stamps.
 * The RecordReader functions walk a value depth first. For each value they build a slash-separated
 * pointer (the root is "", item 0's "x" is "/0/x"), and they throw ReadFault at the first
 * mismatch. read_value turns that fault into a plain message. read_text first parses the text
 * strictly with positions, then appends the position recorded for the fault's pointer. Writing
 * builds ordered objects with a fixed key order and writes absent or non-finite values as null;
 * the write_* functions then dump these indented or compact.
 */
#include "model/stamp_records.hpp"

#include <cmath>
#include <limits>

namespace tavrel {
namespace {

using json::Value;

// Only the first fault is ever reported, because the throw ends the whole walk.
struct ReadFault {
    std::string message;
    std::string pointer;  // the value whose end position the message refers to
};

// Keys are appended as they stand. For example, key "x" under pointer "/2" gives "/2/x".
std::string pointer_child(const std::string& parent, const std::string& key) {
    return parent + "/" + key;
}

// Walks a parsed value as a record of the model. Faults throw ReadFault internally and are
// turned into one message at the public boundary.
class RecordReader {
public:
    // The message names what was found and what was wanted, for example "invalid type: ...,
    // expected f64". The function never returns, so callers can treat the line after it as reached
    // only on the right type.
    [[noreturn]] static void invalid_type(const Value& v, const std::string& pointer,
                                          const std::string& wanted) {
        throw ReadFault{"invalid type: " + json::describe_found(v) + ", expected " + wanted, pointer};
    }

    static void expect_object(const Value& v, const std::string& p, const std::string& wanted) {
        if (!v.is_object()) invalid_type(v, p, wanted);
    }

    // The fault carries the object's pointer, because a missing key has no position of its own. A
    // key that is present with a null value passes here, and then fails in the type check that
    // follows.
    static const Value& require(const Value& obj, const std::string& p, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end()) throw ReadFault{std::string("missing field `") + key + "`", p};
        return *it;
    }

    // An explicit null counts as absent, so optional fields accept null as well as omission.
    static bool present(const Value& obj, const char* key) {
        auto it = obj.find(key);
        return it != obj.end() && !it->is_null();
    }

    // Integer and floating JSON numbers are both accepted and converted to double.
    static double number(const Value& v, const std::string& p) {
        if (!v.is_number()) invalid_type(v, p, "f64");
        return v.get<double>();
    }

    static std::string string(const Value& v, const std::string& p) {
        if (!v.is_string()) invalid_type(v, p, "a string");
        return v.get<std::string>();
    }

    // The key is looked up in the object at pointer p, and a wrong type is reported at p/key.
    static double req_number(const Value& obj, const std::string& p, const char* key) {
        return number(require(obj, p, key), pointer_child(p, key));
    }
    static std::string req_string(const Value& obj, const std::string& p, const char* key) {
        return string(require(obj, p, key), pointer_child(p, key));
    }
    // An absent or null key gives nullopt. A present value of the wrong type still throws rather
    // than being ignored.
    static std::optional<double> opt_number(const Value& obj, const std::string& p, const char* key) {
        if (!present(obj, key)) return std::nullopt;
        return number(obj.at(key), pointer_child(p, key));
    }
    static std::optional<std::string> opt_string(const Value& obj, const std::string& p,
                                                 const char* key) {
        if (!present(obj, key)) return std::nullopt;
        return string(obj.at(key), pointer_child(p, key));
    }

    // The four strings are read in this order, so when several are wrong, the first one in that
    // order is the one reported.
    static StampField field(const Value& v, const std::string& p) {
        expect_object(v, p, "struct StampField");
        StampField f;
        f.key = req_string(v, p, "key");
        f.label = req_string(v, p, "label");
        f.field_type = req_string(v, p, "field_type");
        f.default_value = req_string(v, p, "default_value");
        return f;
    }

    // opacity and rotation belong to every element variant. They are read after the variant's own
    // fields, so a fault in those fields is reported first.
    template <class E>
    static void read_common(E& e, const Value& v, const std::string& p) {
        e.opacity = opt_number(v, p, "opacity");
        e.rotation = opt_number(v, p, "rotation");
    }

    // The variant is chosen by an exact, case-sensitive match on the string tag "type". Keys that
    // no variant names are ignored, since only named keys are looked up. For example,
    // {"type":"line","x1":0} passes x1 and then fails with "missing field `y1`" at the element's
    // pointer.
    static StampElement element(const Value& v, const std::string& p) {
        expect_object(v, p, "internally tagged enum StampElement");
        const Value& tag = require(v, p, "type");
        if (!tag.is_string()) invalid_type(tag, pointer_child(p, "type"), "variant identifier");
        const std::string type = tag.get<std::string>();
        if (type == "rect") {
            RectElement e;
            e.x = req_number(v, p, "x");
            e.y = req_number(v, p, "y");
            e.w = req_number(v, p, "w");
            e.h = req_number(v, p, "h");
            e.fill = opt_string(v, p, "fill");
            e.stroke = opt_string(v, p, "stroke");
            e.strokeWidth = opt_number(v, p, "strokeWidth");
            e.cornerRadius = opt_number(v, p, "cornerRadius");
            read_common(e, v, p);
            return e;
        }
        if (type == "text") {
            TextElement e;
            e.x = req_number(v, p, "x");
            e.y = req_number(v, p, "y");
            e.content = req_string(v, p, "content");
            e.fontSize = opt_number(v, p, "fontSize");
            e.fontFamily = opt_string(v, p, "fontFamily");
            e.color = opt_string(v, p, "color");
            e.align = opt_string(v, p, "align");
            read_common(e, v, p);
            return e;
        }
        if (type == "line") {
            LineElement e;
            e.x1 = req_number(v, p, "x1");
            e.y1 = req_number(v, p, "y1");
            e.x2 = req_number(v, p, "x2");
            e.y2 = req_number(v, p, "y2");
            e.stroke = opt_string(v, p, "stroke");
            e.strokeWidth = opt_number(v, p, "strokeWidth");
            read_common(e, v, p);
            return e;
        }
        if (type == "ellipse") {
            EllipseElement e;
            e.cx = req_number(v, p, "cx");
            e.cy = req_number(v, p, "cy");
            e.rx = req_number(v, p, "rx");
            e.ry = req_number(v, p, "ry");
            e.fill = opt_string(v, p, "fill");
            e.stroke = opt_string(v, p, "stroke");
            e.strokeWidth = opt_number(v, p, "strokeWidth");
            read_common(e, v, p);
            return e;
        }
        if (type == "image") {
            ImageElement e;
            e.x = req_number(v, p, "x");
            e.y = req_number(v, p, "y");
            e.w = req_number(v, p, "w");
            e.h = req_number(v, p, "h");
            e.src = req_string(v, p, "src");
            read_common(e, v, p);
            return e;
        }
        if (type == "path") {
            PathElement e;
            e.d = req_string(v, p, "d");
            e.fill = opt_string(v, p, "fill");
            e.stroke = opt_string(v, p, "stroke");
            e.strokeWidth = opt_number(v, p, "strokeWidth");
            read_common(e, v, p);
            return e;
        }
        // An unknown tag is reported at the tag's own pointer, p/type.
        throw ReadFault{"unknown variant `" + type +
                            "`, expected one of `rect`, `text`, `line`, `ellipse`, `image`, `path`",
                        pointer_child(p, "type")};
    }

    // Each item gets the list pointer plus its index. An empty array gives an empty list.
    static std::vector<StampElement> element_list(const Value& v, const std::string& p) {
        if (!v.is_array()) invalid_type(v, p, "a sequence");
        std::vector<StampElement> out;
        out.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            out.push_back(element(v[i], p + "/" + std::to_string(i)));
        return out;
    }

    // Fields are read in written order, so the first bad field reported follows that order.
    // "fields" is required and must be an array, even if it is empty.
    static StampTemplate stamp_template(const Value& v, const std::string& p) {
        expect_object(v, p, "struct StampTemplate");
        StampTemplate t;
        t.id = req_string(v, p, "id");
        t.name = req_string(v, p, "name");
        const Value& fields = require(v, p, "fields");
        const std::string fp = pointer_child(p, "fields");
        if (!fields.is_array()) invalid_type(fields, fp, "a sequence");
        for (std::size_t i = 0; i < fields.size(); ++i)
            t.fields.push_back(field(fields[i], fp + "/" + std::to_string(i)));
        t.color = req_string(v, p, "color");
        t.width = opt_number(v, p, "width");
        t.height = opt_number(v, p, "height");
        // When "elements" is absent or null, t.elements stays unset. When it is present, it must
        // be an array.
        if (present(v, "elements")) t.elements = element_list(v.at("elements"), pointer_child(p, "elements"));
        t.rotation = opt_number(v, p, "rotation");
        return t;
    }

    static std::vector<StampTemplate> template_list(const Value& v, const std::string& p) {
        if (!v.is_array()) invalid_type(v, p, "a sequence");
        std::vector<StampTemplate> out;
        out.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            out.push_back(stamp_template(v[i], p + "/" + std::to_string(i)));
        return out;
    }

    static SaveStamp save_stamp(const Value& v, const std::string& p) {
        expect_object(v, p, "struct SaveStamp");
        SaveStamp s;
        s.template_id = req_string(v, p, "template_id");
        s.template_name = req_string(v, p, "template_name");
        const Value& index = require(v, p, "page_index");
        const std::string ip = pointer_child(p, "page_index");
        // Non-negative integers are parsed as unsigned and accepted. A negative integer fails as
        // an invalid value, for example -1. Any other kind of value, 1.5 for example, fails as an
        // invalid type.
        if (index.is_number_unsigned()) {
            s.page_index = index.get<std::uint64_t>();
        } else if (index.is_number_integer()) {
            throw ReadFault{"invalid value: " + json::describe_found(index) + ", expected u64", ip};
        } else {
            invalid_type(index, ip, "u64");
        }
        s.x = req_number(v, p, "x");
        s.y = req_number(v, p, "y");
        s.width = req_number(v, p, "width");
        s.height = req_number(v, p, "height");
        const Value& fields = require(v, p, "fields");
        const std::string fp = pointer_child(p, "fields");
        if (!fields.is_object()) invalid_type(fields, fp, "a map");
        // Every entry of the map must be a string. Its key is copied as is and also forms the
        // entry's pointer, fp/key.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            s.fields[it.key()] = string(it.value(), fp + "/" + it.key());
        s.color = opt_string(v, p, "color");
        if (present(v, "elements")) s.elements = element_list(v.at("elements"), pointer_child(p, "elements"));
        s.rotation = opt_number(v, p, "rotation");
        return s;
    }
};

// This path is for values that are already parsed. There is no position map, so the message is the
// fault text alone.
template <class T, class Fn>
Result<T> read_value(const Value& v, Fn fn) {
    try {
        return fn(v, std::string());
    } catch (const ReadFault& fault) {
        return make_error(fault.message);
    }
}

template <class T, class Fn>
Result<T> read_text(std::string_view text, Fn fn) {
    auto doc = json::parse_strict(text);
    // A strict-parse failure is returned unchanged, before any record check runs.
    if (!doc) return std::move(doc).take_error();
    try {
        return fn(doc->value, std::string());
    } catch (const ReadFault& fault) {
        auto it = doc->positions.find(fault.pointer);
        // A missing key is reported where its object ends; the map holds every value read.
        json::TextPosition pos = it != doc->positions.end() ? it->second : json::TextPosition{};
        // The position's suffix is appended directly after the fault message.
        return make_error(fault.message + json::position_suffix(pos));
    }
}

// An absent value becomes null. NaN and infinities also become null, because JSON has no form for
// them, so such values read back as absent.
json::Ordered opt(const std::optional<double>& v) {
    if (!v || !std::isfinite(*v)) return nullptr;
    return *v;
}
json::Ordered opt(const std::optional<std::string>& v) {
    if (!v) return nullptr;
    return *v;
}
// Required numbers that are not finite are also written as null rather than as a number.
json::Ordered num(double v) {
    if (!std::isfinite(v)) return nullptr;
    return v;
}

}  // namespace

// The parse_* entry points take text and report positions. The read_* entry points take parsed
// values and report none.
Result<std::vector<StampTemplate>> parse_template_list(std::string_view text) {
    return read_text<std::vector<StampTemplate>>(text, RecordReader::template_list);
}
Result<StampTemplate> parse_template(std::string_view text) {
    return read_text<StampTemplate>(text, RecordReader::stamp_template);
}
Result<StampField> parse_field(std::string_view text) {
    return read_text<StampField>(text, RecordReader::field);
}
Result<StampElement> parse_element(std::string_view text) {
    return read_text<StampElement>(text, RecordReader::element);
}

Result<StampTemplate> read_template(const json::Value& v) {
    return read_value<StampTemplate>(v, RecordReader::stamp_template);
}
Result<std::vector<StampTemplate>> read_template_list(const json::Value& v) {
    return read_value<std::vector<StampTemplate>>(v, RecordReader::template_list);
}
Result<StampElement> read_element(const json::Value& v) {
    return read_value<StampElement>(v, RecordReader::element);
}
// The top level must be an array. Each stamp is read at pointer "/i", so a fault in stamp 3's x
// reads as being at "/3/x".
Result<std::vector<SaveStamp>> read_save_stamps(const json::Value& v) {
    return read_value<std::vector<SaveStamp>>(v, [](const json::Value& value, const std::string& p) {
        if (!value.is_array()) RecordReader::invalid_type(value, p, "a sequence");
        std::vector<SaveStamp> out;
        for (std::size_t i = 0; i < value.size(); ++i)
            out.push_back(RecordReader::save_stamp(value[i], p + "/" + std::to_string(i)));
        return out;
    });
}

// Keys are written in the same order the reader reads them.
json::Ordered to_json(const StampField& f) {
    json::Ordered o = json::Ordered::object();
    o["key"] = f.key;
    o["label"] = f.label;
    o["field_type"] = f.field_type;
    o["default_value"] = f.default_value;
    return o;
}

// "type" comes first, then the variant's own keys, then opacity and rotation. Every optional key
// is written, as null when unset, so each variant always has its full key set. Reading that output
// back turns the nulls into nullopt again.
json::Ordered to_json(const StampElement& element) {
    json::Ordered o = json::Ordered::object();
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, RectElement>) {
                o["type"] = "rect";
                o["x"] = num(e.x); o["y"] = num(e.y); o["w"] = num(e.w); o["h"] = num(e.h);
                o["fill"] = opt(e.fill); o["stroke"] = opt(e.stroke);
                o["strokeWidth"] = opt(e.strokeWidth); o["cornerRadius"] = opt(e.cornerRadius);
            } else if constexpr (std::is_same_v<E, TextElement>) {
                o["type"] = "text";
                o["x"] = num(e.x); o["y"] = num(e.y);
                o["content"] = e.content;
                o["fontSize"] = opt(e.fontSize); o["fontFamily"] = opt(e.fontFamily);
                o["color"] = opt(e.color); o["align"] = opt(e.align);
            } else if constexpr (std::is_same_v<E, LineElement>) {
                o["type"] = "line";
                o["x1"] = num(e.x1); o["y1"] = num(e.y1); o["x2"] = num(e.x2); o["y2"] = num(e.y2);
                o["stroke"] = opt(e.stroke); o["strokeWidth"] = opt(e.strokeWidth);
            } else if constexpr (std::is_same_v<E, EllipseElement>) {
                o["type"] = "ellipse";
                o["cx"] = num(e.cx); o["cy"] = num(e.cy); o["rx"] = num(e.rx); o["ry"] = num(e.ry);
                o["fill"] = opt(e.fill); o["stroke"] = opt(e.stroke);
                o["strokeWidth"] = opt(e.strokeWidth);
            } else if constexpr (std::is_same_v<E, ImageElement>) {
                o["type"] = "image";
                o["x"] = num(e.x); o["y"] = num(e.y); o["w"] = num(e.w); o["h"] = num(e.h);
                o["src"] = e.src;
            } else {
                o["type"] = "path";
                o["d"] = e.d;
                o["fill"] = opt(e.fill); o["stroke"] = opt(e.stroke);
                o["strokeWidth"] = opt(e.strokeWidth);
            }
            o["opacity"] = opt(e.opacity);
            o["rotation"] = opt(e.rotation);
        },
        element);
    return o;
}

json::Ordered elements_to_json(const std::vector<StampElement>& list) {
    json::Ordered a = json::Ordered::array();
    for (const auto& e : list) a.push_back(to_json(e));
    return a;
}

// Unset width, height, elements and rotation are all written as null. The reader treats these
// nulls as unset.
json::Ordered to_json(const StampTemplate& t) {
    json::Ordered o = json::Ordered::object();
    o["id"] = t.id;
    o["name"] = t.name;
    json::Ordered fields = json::Ordered::array();
    for (const auto& f : t.fields) fields.push_back(to_json(f));
    o["fields"] = std::move(fields);
    o["color"] = t.color;
    o["width"] = opt(t.width);
    o["height"] = opt(t.height);
    o["elements"] = t.elements ? elements_to_json(*t.elements) : json::Ordered(nullptr);
    o["rotation"] = opt(t.rotation);
    return o;
}

json::Ordered to_json(const std::vector<StampTemplate>& list) {
    json::Ordered a = json::Ordered::array();
    for (const auto& t : list) a.push_back(to_json(t));
    return a;
}

// These wrappers differ only in dump style. All four go through the same to_json, so indented and
// compact output carry the same keys in the same order.
std::string write_indented(const StampTemplate& t) { return json::dump_indented(to_json(t)); }
std::string write_indented(const std::vector<StampTemplate>& list) { return json::dump_indented(to_json(list)); }
std::string write_compact(const StampTemplate& t) { return json::dump_compact(to_json(t)); }
std::string write_compact(const std::vector<StampTemplate>& list) { return json::dump_compact(to_json(list)); }

}  // namespace tavrel
