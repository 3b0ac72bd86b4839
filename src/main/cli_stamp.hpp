#pragma once
// `tavrel-cli stamp SOURCE OUTPUT STAMPS.json [--flatten]`: the engine on real files
// without the document commands' dialogs.

#include <CLI/CLI.hpp>

namespace tavrel::cli {

void add_stamp_subcommand(CLI::App& app);
// Runs the subcommand if it was parsed; returns the process exit status.
int run_stamp_subcommand();

}  // namespace tavrel::cli
