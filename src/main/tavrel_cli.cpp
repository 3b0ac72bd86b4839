// tavrel-cli: the core without a window. `invoke COMMAND [JSON]` runs one command of the
// command table; file dialogs are answered by --answer PATH / --cancel, in order.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/app_context.hpp"
#include "app/command_table.hpp"
#include "main/cli_stamp.hpp"
#include "platform/queued_file_dialogs.hpp"

namespace {

// --answer and --cancel interleave; their order is the order the dialogs get them, which
// CLI11 does not keep across two options, so they are taken out of argv first.
std::vector<std::string> take_dialog_answers(int argc, char** argv, tavrel::platform::QueuedFileDialogs& dialogs) {
    std::vector<std::string> rest;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--cancel") {
            dialogs.push_answer(std::nullopt);
        } else if (arg == "--answer" && i + 1 < argc) {
            dialogs.push_answer(std::string(argv[++i]));
        } else if (arg.rfind("--answer=", 0) == 0) {
            dialogs.push_answer(arg.substr(9));
        } else {
            rest.push_back(std::move(arg));
        }
    }
    return rest;
}

}  // namespace

int main(int argc, char** argv) {
    tavrel::platform::QueuedFileDialogs dialogs;
    std::vector<std::string> args = take_dialog_answers(argc, argv, dialogs);

    CLI::App cli{"Tavrel core without a window"};
    cli.require_subcommand(1);
    std::string data_dir;
    cli.add_option("--data-dir", data_dir, "Per-user data folder to use");

    std::string command;
    std::string json_args = "{}";
    auto* invoke = cli.add_subcommand("invoke", "Run one command and print its JSON result");
    invoke->add_option("command", command, "Command name")->required();
    invoke->add_option("args", json_args, "JSON object of named arguments");

    auto stamp = tavrel::cli::add_stamp_subcommand(cli);

    std::vector<char*> argv2;
    for (auto& a : args) argv2.push_back(a.data());
    try {
        cli.parse(static_cast<int>(argv2.size()), argv2.data());
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    if (invoke->parsed()) {
        tavrel::AppContext app{data_dir.empty() ? tavrel::default_data_dir() : std::filesystem::path(data_dir),
                               dialogs};
        tavrel::CommandEnv env{app, std::make_shared<tavrel::TutorialBridge>()};
        auto parsed = tavrel::json::parse_value(json_args);
        if (!parsed) {
            std::cerr << "Invalid JSON arguments: " << parsed.error() << '\n';
            return 2;
        }
        auto outcome = tavrel::dispatch(command, parsed.value(), env);
        if (!outcome.ok) {
            std::cerr << outcome.error << '\n';
            return 1;
        }
        std::cout << tavrel::json::dump_compact(outcome.value) << '\n';
        return 0;
    }
    return tavrel::cli::run_stamp_subcommand(*stamp);
}
