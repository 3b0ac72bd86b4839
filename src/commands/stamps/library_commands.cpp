/*
 * Registers the stamp-library commands in the command table, each as a synchronous handler. A
 * handler pulls its named arguments out of the JSON request with decode_arg, then calls the
 * AppContext overload from library_store, which resolves the store's folders for that call.
 * Finally it turns the Result into the command's outcome.
 */
#include "app/command_args.hpp"
#include "commands/stamps/library_store.hpp"

namespace tavrel {

void add_stamp_library_commands(CommandTable& t) {
    t.push_back({"get_stamps", CommandMode::Sync, [](const json::Value&, CommandEnv& env) {
                     // The second argument to to_outcome converts the returned template list to
                     // JSON. Commands whose store call returns Result<void> pass no converter.
                     return to_outcome(get_stamps(env.app), [](const auto& v) { return to_json(v); });
                 }});
    t.push_back({"save_stamp_template", CommandMode::Sync, [](const json::Value& a, CommandEnv& env) {
                     auto tmpl = decode_arg<StampTemplate>(a, "save_stamp_template", "template");
                     return to_outcome(save_stamp_template(env.app, tmpl));
                 }});
    t.push_back({"delete_stamp_template", CommandMode::Sync, [](const json::Value& a, CommandEnv& env) {
                     auto id = decode_arg<std::string>(a, "delete_stamp_template", "id");
                     return to_outcome(delete_stamp_template(env.app, id));
                 }});
    t.push_back({"set_stamp_order", CommandMode::Sync, [](const json::Value& a, CommandEnv& env) {
                     auto order = decode_arg<std::vector<std::string>>(a, "set_stamp_order", "order");
                     return to_outcome(set_stamp_order(env.app, order));
                 }});
    t.push_back({"reset_stamps_to_default", CommandMode::Sync, [](const json::Value&, CommandEnv& env) {
                     return to_outcome(reset_stamps_to_default(env.app));
                 }});
    t.push_back({"get_field_values", CommandMode::Sync, [](const json::Value&, CommandEnv& env) {
                     // FieldValues is a std::map, so keys are written into the JSON object in
                     // sorted key order, one string value per key.
                     return to_outcome(get_field_values(env.app), [](const FieldValues& v) {
                         json::Ordered o = json::Ordered::object();
                         for (const auto& [k, val] : v) o[k] = val;
                         return o;
                     });
                 }});
    t.push_back({"save_field_values", CommandMode::Sync, [](const json::Value& a, CommandEnv& env) {
                     auto values = decode_arg<FieldValues>(a, "save_field_values", "values");
                     return to_outcome(save_field_values(env.app, values));
                 }});
}

}  // namespace tavrel
