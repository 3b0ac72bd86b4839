#include "main/cli_stamp.hpp"

namespace tavrel::cli {

void add_stamp_subcommand(CLI::App&) {}
int run_stamp_subcommand() { return 0; }

}  // namespace tavrel::cli
