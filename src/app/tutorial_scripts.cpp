/*
 * Builds the page scripts for tutorial exchanges by filling placeholders in fixed script
 * templates. Client text is inserted as JSON string literals, except for eval, where it goes in
 * verbatim. fill scans only the template, so inserted text is never searched again.
 */
#include "app/tutorial_scripts.hpp"

#include <initializer_list>
#include <utility>

#include "app/tutorial_script_text.hpp"

namespace tavrel::tutorial {
namespace {

// Fills the template's placeholders. Only the template is searched, never inserted text, so
// a client's text that happens to contain a placeholder stays as it is.
std::string fill(std::string_view tmpl, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    out.reserve(tmpl.size() + 256);
    std::size_t pos = 0;
    while (pos < tmpl.size()) {
        std::size_t best = std::string_view::npos;
        const std::pair<std::string_view, std::string_view>* hit = nullptr;
        for (const auto& v : values) {
            auto at = tmpl.find(v.first, pos);
            // The earliest placeholder wins, and on a tie the first in the list wins. A failed
            // find returns npos, which never beats best, so absent placeholders are ignored.
            if (at < best) {
                best = at;
                hit = &v;
            }
        }
        // No placeholder remains after pos, so the rest of the template is copied below.
        if (!hit) break;
        out.append(tmpl.substr(pos, best - pos));
        out.append(hit->second);
        pos = best + hit->first.size();
    }
    if (pos < tmpl.size()) out.append(tmpl.substr(pos));
    return out;
}

std::string string_literal(std::string_view text) {
    // Dumping a JSON string yields a quoted, escaped literal. Invalid UTF-8 is replaced instead of
    // making the dump throw.
    return json::Value(std::string(text)).dump(-1, ' ', false, json::Value::error_handler_t::replace);
}

}  // namespace

std::string eval_script(std::string_view js) {
    return fill(tutorial_script_text::k_eval, {{"/*@TUTORIAL_JS@*/", js}});
}

std::string query_script(std::string_view selector) {
    const std::string literal = string_literal(selector);
    // The selector is encoded twice: once as a literal, then as a literal of that literal's text.
    // For example, a"b becomes "a\"b" and then "\"a\\\"b\"".
    const std::string literal_text = string_literal(literal);
    return fill(tutorial_script_text::k_query,
                {{"/*@TUTORIAL_SELECTOR@*/", literal}, {"/*@TUTORIAL_SELECTOR_TEXT@*/", literal_text}});
}

std::string invoke_script(std::string_view command, const json::Value& args) {
    // Args go in as compact JSON text, with invalid UTF-8 inside strings replaced.
    const std::string args_text = args.dump(-1, ' ', false, json::Value::error_handler_t::replace);
    return fill(tutorial_script_text::k_invoke,
                {{"/*@TUTORIAL_COMMAND@*/", string_literal(command)}, {"/*@TUTORIAL_ARGS@*/", args_text}});
}

}  // namespace tavrel::tutorial
