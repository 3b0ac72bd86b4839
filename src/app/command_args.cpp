/*
 * Defines each argument decoder declared in the header. Each specialization finds the key with
 * member, checks the JSON type, and then either returns the converted value or throws
 * ArgumentError through fail or wrong_type. The two record types hand validation to read_template
 * and read_save_stamps and wrap their message in the same way. Because fail and wrong_type never
 * return, each decoder reads straight on after its check.
 */
#include "app/command_args.hpp"

namespace tavrel {
namespace args_detail {

// Builds the message and throws it. For example, key "x", command "open" and reason "boom" give
// "invalid args `x` for command `open`: boom".
void fail(std::string_view command, std::string_view key, const std::string& reason) {
    throw ArgumentError{"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                        "`: " + reason};
}

void wrong_type(std::string_view command, std::string_view key, const json::Value& v,
                const std::string& wanted) {
    fail(command, key, "invalid type: " + json::describe_found(v) + ", expected " + wanted);
}

// A non-object args and an object without the key both fail as a missing key. The static null
// after fail is never reached, but it gives the function a return on every path.
const json::Value& member(const json::Value& args, std::string_view command, std::string_view key) {
    static const json::Value kNull;
    const std::string k(key);
    if (args.is_object()) {
        auto it = args.find(k);
        if (it != args.end()) return *it;
    }
    fail(command, key, "command " + std::string(command) + " missing required key " + k);
    return kNull;
}

}  // namespace args_detail

using namespace args_detail;

template <>
std::string decode_arg<std::string>(const json::Value& args, std::string_view command, std::string_view key) {
    const auto& v = member(args, command, key);
    if (!v.is_string()) wrong_type(command, key, v, "a string");
    return v.get<std::string>();
}

template <>
std::uint64_t decode_arg<std::uint64_t>(const json::Value& args, std::string_view command, std::string_view key) {
    const auto& v = member(args, command, key);
    // Unsigned numbers pass. A negative integer is reported as a bad value, not a bad type.
    // Anything else, including a float, is reported as a wrong type.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer())
        fail(command, key, "invalid value: " + json::describe_found(v) + ", expected a non-negative integer");
    wrong_type(command, key, v, "a non-negative integer");
}

template <>
double decode_arg<double>(const json::Value& args, std::string_view command, std::string_view key) {
    const auto& v = member(args, command, key);
    // Any JSON number is accepted, integer or float, and converted to double.
    if (!v.is_number()) wrong_type(command, key, v, "f64");
    return v.get<double>();
}

template <>
bool decode_arg<bool>(const json::Value& args, std::string_view command, std::string_view key) {
    const auto& v = member(args, command, key);
    if (!v.is_boolean()) wrong_type(command, key, v, "a boolean");
    return v.get<bool>();
}

template <>
std::vector<std::string> decode_arg<std::vector<std::string>>(const json::Value& args,
                                                              std::string_view command,
                                                              std::string_view key) {
    const auto& v = member(args, command, key);
    if (!v.is_array()) wrong_type(command, key, v, "a sequence");
    std::vector<std::string> out;
    // Elements are checked in order. The first non-string element aborts the whole decode, and the
    // error names the list's key.
    for (const auto& item : v) {
        if (!item.is_string()) wrong_type(command, key, item, "a string");
        out.push_back(item.get<std::string>());
    }
    return out;
}

template <>
std::map<std::string, std::string> decode_arg<std::map<std::string, std::string>>(
    const json::Value& args, std::string_view command, std::string_view key) {
    const auto& v = member(args, command, key);
    if (!v.is_object()) wrong_type(command, key, v, "a map");
    std::map<std::string, std::string> out;
    // Every value must be a string. The result is a std::map, so entries come out sorted by key
    // whatever their order in the JSON.
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.value().is_string()) wrong_type(command, key, it.value(), "a string");
        out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

template <>
StampTemplate decode_arg<StampTemplate>(const json::Value& args, std::string_view command, std::string_view key) {
    // read_template's own error text becomes the reason after the standard prefix.
    auto r = read_template(member(args, command, key));
    if (!r) fail(command, key, r.error());
    return std::move(r).value();
}

template <>
std::vector<SaveStamp> decode_arg<std::vector<SaveStamp>>(const json::Value& args,
                                                          std::string_view command,
                                                          std::string_view key) {
    auto r = read_save_stamps(member(args, command, key));
    if (!r) fail(command, key, r.error());
    return std::move(r).value();
}

}  // namespace tavrel
