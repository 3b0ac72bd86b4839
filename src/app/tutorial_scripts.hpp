#pragma once
// The scripts the tutorial server hands to the page. Each runs at once, reports exactly once
// through the core command tutorial_bridge_result, and catches its own exceptions. Their
// text lives in ui/src/tutorial/injected.

#include <string>
#include <string_view>

#include "model/strict_json.hpp"

namespace tavrel::tutorial {

// `js` is inserted unchanged as the body of an async function: it may hold several
// statements and returns its value with `return`.
std::string eval_script(std::string_view js);

// The selector is inserted as a JSON string literal; a miss reports "not found: " followed by
// that literal, quotation marks included.
std::string query_script(std::string_view selector);

// The command name as a JSON string literal and the arguments as compact JSON.
std::string invoke_script(std::string_view command, const json::Value& args);

}  // namespace tavrel::tutorial
