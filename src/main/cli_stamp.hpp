#pragma once
// `tavrel-cli stamp SOURCE OUTPUT STAMPS.json [--flatten]`: the engine on real files without
// the document commands' dialogs. STAMPS.json holds an array of SaveStamp records.

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

namespace tavrel::cli {

// The subcommand and the values CLI11 fills in while parsing; must outlive the parse.
struct StampCommand {
    CLI::App* command = nullptr;
    std::string source, output, stamps_file;
    bool flatten = false;
};

std::unique_ptr<StampCommand> add_stamp_subcommand(CLI::App& app);
// Runs the subcommand if it was parsed; returns the process exit status (0 when it was not
// parsed, 1 with the error text on standard error when stamping failed).
int run_stamp_subcommand(const StampCommand& stamp);

}  // namespace tavrel::cli
