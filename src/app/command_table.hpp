#pragma once
// The fixed table of named commands the user interface may call, shared by every shell.
// A command takes one JSON object of named arguments and answers one JSON value or one
// error string.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.hpp"
#include "app/tutorial_bridge.hpp"
#include "model/strict_json.hpp"

namespace tavrel {

enum class CommandMode {
    Sync,   // runs in arrival order on the one serial command thread
    Async,  // runs on the worker pool (commands that show a native dialog)
};

struct CommandOutcome {
    bool ok = true;
    json::Ordered value;  // the result when ok
    std::string error;    // the rejection text otherwise

    static CommandOutcome success(json::Ordered v) { return {true, std::move(v), {}}; }
    static CommandOutcome failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// Everything a command may receive besides its JSON arguments.
struct CommandEnv {
    AppContext& app;
    std::shared_ptr<TutorialBridge> bridge;
};

struct CommandSpec {
    std::string name;
    CommandMode mode;
    // Decodes the arguments (throwing ArgumentError on the first bad one) and runs.
    std::function<CommandOutcome(const json::Value& args, CommandEnv& env)> run;
};

using CommandTable = std::vector<CommandSpec>;

const CommandTable& command_table();
const CommandSpec* find_command(std::string_view name);

// Runs a command to completion on the calling thread, whatever its mode; the shells decide
// which thread calls this. Unknown names and bad arguments become their rejection texts.
CommandOutcome dispatch(std::string_view name, const json::Value& args, CommandEnv& env);

// Registration of each area's commands (each in its own module).
void add_core_commands(CommandTable& table);
void add_document_view_commands(CommandTable& table);
void add_stamp_library_commands(CommandTable& table);
void add_document_dialog_commands(CommandTable& table);
void add_template_file_commands(CommandTable& table);

}  // namespace tavrel
