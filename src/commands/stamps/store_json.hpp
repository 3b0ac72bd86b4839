#pragma once
// Reading and writing the small store files that hold plain strings: the hidden ids and the
// display order (arrays of strings) and the remembered field values (object of strings).
// Reader messages follow the record reader's form, with " at line L column C".

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace tavrel::store {

using StringMap = std::map<std::string, std::string>;

Result<std::vector<std::string>> parse_string_list(std::string_view text);
Result<StringMap> parse_string_map(std::string_view text);

// Indented layout: two spaces per level, no line break at the end.
std::string write_string_list(const std::vector<std::string>& list);
std::string write_string_map(const StringMap& map);

}  // namespace tavrel::store
