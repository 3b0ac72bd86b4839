/*
 * Registers the three template-file commands as asynchronous commands wrapping the dialog-driven
 * functions; both import commands answer JSON null when the user cancels.
 */
#include "app/command_args.hpp"
#include "commands/stamps/template_files.hpp"

namespace tavrel {

void add_template_file_commands(CommandTable& t) {
    t.push_back({"export_stamp_template", CommandMode::Async, [](const json::Value& a, CommandEnv& env) {
                     auto id = decode_arg<std::string>(a, "export_stamp_template", "id");
                     return to_outcome(export_stamp_template(env.app, id));
                 }});
    t.push_back({"import_stamp_template", CommandMode::Async, [](const json::Value&, CommandEnv& env) {
                     // An imported template goes back in its JSON form; nullopt becomes null.
                     return to_outcome(import_stamp_template(env.app), [](const std::optional<StampTemplate>& v) {
                         return v ? to_json(*v) : json::Ordered(nullptr);
                     });
                 }});
    t.push_back({"import_image_as_base64", CommandMode::Async, [](const json::Value&, CommandEnv& env) {
                     // The picture comes back as a JSON string holding the data URL, or null.
                     return to_outcome(import_image_as_base64(env.app), [](const std::optional<std::string>& v) {
                         return v ? json::Ordered(*v) : json::Ordered(nullptr);
                     });
                 }});
}

}  // namespace tavrel
