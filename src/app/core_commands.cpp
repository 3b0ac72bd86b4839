/*
 * Registers two sync commands. One hands the page's tutorial result to the shared bridge, and the
 * other reports the built-in version string.
 */
#include "app/app_info.hpp"
#include "app/command_args.hpp"
#include "app/command_table.hpp"
#include "app/tutorial_commands.hpp"

namespace tavrel {

void add_core_commands(CommandTable& t) {
    t.push_back({"tutorial_bridge_result", CommandMode::Sync, [](const json::Value& a, CommandEnv& env) {
                     // A missing or non-string data argument throws here, before the bridge is
                     // touched.
                     auto data = decode_arg<std::string>(a, "tutorial_bridge_result", "data");
                     return to_outcome(tutorial_bridge_result(data, env.bridge));
                 }});
    t.push_back({"get_app_version", CommandMode::Sync, [](const json::Value&, CommandEnv&) {
                     return CommandOutcome::success(app_info::kVersion);
                 }});
}

}  // namespace tavrel
