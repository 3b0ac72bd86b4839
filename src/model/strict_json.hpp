#pragma once
// Strict JSON reading: rejects duplicate keys and remembers where every value ends, so that
// record readers can report "at line L column C" for faults found after parsing.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.hpp"

namespace tavrel::json {

using Value = nlohmann::json;         // parsed input
using Ordered = nlohmann::ordered_json;  // output, keys in insertion order

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;
};

// End positions of values, keyed by JSON pointer ("" is the root, "/elements/0/x").
using PositionMap = std::map<std::string, TextPosition>;

struct ParsedDocument {
    Value value;
    PositionMap positions;
};

// Parses JSON text. Errors read like "duplicate field `id` at line 3 column 9".
Result<ParsedDocument> parse_strict(std::string_view text);

// Parses without keeping positions (command requests); same strictness.
Result<Value> parse_value(std::string_view text);

// Text forms of a position suffix and of a value's kind as used in reader messages.
std::string position_suffix(const TextPosition& pos);
std::string describe_found(const Value& v);

// Writes JSON in the project's two layouts: indented by two spaces without trailing line
// break (files), or compact (command results).
std::string dump_indented(const Ordered& v);
std::string dump_compact(const Ordered& v);

}  // namespace tavrel::json
