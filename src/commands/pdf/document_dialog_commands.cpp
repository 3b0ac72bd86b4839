/*
 * Registers the four dialog commands in the command table. Each reads its named JSON arguments and
 * passes the command's result through to_outcome, with a converter where the result carries a
 * value.
 */
#include "app/command_args.hpp"
#include "commands/pdf/document_commands.hpp"

namespace tavrel {

void add_document_dialog_commands(CommandTable& t) {
    t.push_back({"open_pdf", CommandMode::Async, [](const json::Value&, CommandEnv& env) {
                     return to_outcome(open_pdf(env.app), [](const std::optional<PdfDocumentInfo>& v) {
                         // A cancelled open dialog becomes JSON null; otherwise the answer is the
                         // document description.
                         return v ? to_json(*v) : json::Ordered(nullptr);
                     });
                 }});
    t.push_back({"save_pdf", CommandMode::Async, [](const json::Value& a, CommandEnv& env) {
                     // Argument keys are camelCase (sourcePath, stamps), while the JSON answers
                     // use snake_case members.
                     auto source = decode_arg<std::string>(a, "save_pdf", "sourcePath");
                     auto stamps = decode_arg<std::vector<SaveStamp>>(a, "save_pdf", "stamps");
                     // Save and flatten answer no value, so to_outcome is called without a
                     // converter.
                     return to_outcome(save_pdf(env.app, source, stamps));
                 }});
    t.push_back({"flatten_pdf", CommandMode::Async, [](const json::Value& a, CommandEnv& env) {
                     auto source = decode_arg<std::string>(a, "flatten_pdf", "sourcePath");
                     auto stamps = decode_arg<std::vector<SaveStamp>>(a, "flatten_pdf", "stamps");
                     return to_outcome(flatten_pdf(env.app, source, stamps));
                 }});
    t.push_back({"batch_stamp", CommandMode::Async, [](const json::Value& a, CommandEnv& env) {
                     auto sources = decode_arg<std::vector<std::string>>(a, "batch_stamp", "sourcePaths");
                     auto stamps = decode_arg<std::vector<SaveStamp>>(a, "batch_stamp", "stamps");
                     auto flatten = decode_arg<bool>(a, "batch_stamp", "doFlatten");
                     // The written paths become a JSON array of strings.
                     return to_outcome(batch_stamp(env.app, sources, stamps, flatten),
                                       [](const auto& v) { return json::Ordered(v); });
                 }});
}

}  // namespace tavrel
