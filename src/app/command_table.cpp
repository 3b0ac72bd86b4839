#include "app/command_table.hpp"

#include "app/command_args.hpp"

namespace tavrel {

const CommandTable& command_table() {
    // Built once on first use and never changed afterwards.
    static const CommandTable table = [] {
        CommandTable t;
        add_document_view_commands(t);
        add_stamp_library_commands(t);
        add_core_commands(t);
        add_document_dialog_commands(t);
        add_template_file_commands(t);
        return t;
    }();
    return table;
}

const CommandSpec* find_command(std::string_view name) {
    for (const auto& command : command_table())
        if (command.name == name) return &command;
    return nullptr;
}

CommandOutcome dispatch(std::string_view name, const json::Value& args, CommandEnv& env) {
    const CommandSpec* command = find_command(name);
    if (!command) return CommandOutcome::failure("Command " + std::string(name) + " not found");
    try {
        return command->run(args, env);
    } catch (const ArgumentError& e) {
        return CommandOutcome::failure(e.message);
    } catch (const std::exception& e) {
        // A command never ends the process; an escaped library exception becomes its error.
        return CommandOutcome::failure(e.what());
    }
}

}  // namespace tavrel
