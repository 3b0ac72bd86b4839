/*
 * Registers three synchronous commands in a CommandTable. Each entry is a lambda that decodes
 * named arguments from the JSON argument object, calls the matching document-view function, and
 * turns its result into a command outcome, converting a success value to JSON.
 */
#include "app/command_args.hpp"
#include "commands/pdf/document_view.hpp"

namespace tavrel {

void add_document_view_commands(CommandTable& t) {
    t.push_back({"open_pdf_direct", CommandMode::Sync, [](const json::Value& a, CommandEnv&) {
                     auto path = decode_arg<std::string>(a, "open_pdf_direct", "path");
                     // open_pdf_direct's value is converted through to_json, while the page and
                     // thumbnail results below are wrapped in json::Ordered directly.
                     return to_outcome(open_pdf_direct(path), [](const auto& v) { return to_json(v); });
                 }});
    t.push_back({"get_page", CommandMode::Sync, [](const json::Value& a, CommandEnv&) {
                     auto path = decode_arg<std::string>(a, "get_page", "path");
                     // The command name passed to each decode_arg call matches the name the entry
                     // is registered under; pageIndex is decoded as an unsigned 64-bit number.
                     auto index = decode_arg<std::uint64_t>(a, "get_page", "pageIndex");
                     auto scale = decode_arg<double>(a, "get_page", "scale");
                     return to_outcome(get_page(path, index, scale), [](const auto& v) { return json::Ordered(v); });
                 }});
    t.push_back({"get_thumbnail", CommandMode::Sync, [](const json::Value& a, CommandEnv&) {
                     auto path = decode_arg<std::string>(a, "get_thumbnail", "path");
                     auto index = decode_arg<std::uint64_t>(a, "get_thumbnail", "pageIndex");
                     return to_outcome(get_thumbnail(path, index), [](const auto& v) { return json::Ordered(v); });
                 }});
}

}  // namespace tavrel
