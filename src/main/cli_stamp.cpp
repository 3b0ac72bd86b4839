/*
 * Registers the "stamp" subcommand on a CLI11 app and runs it once parsing is done.
 * add_stamp_subcommand binds the three positional arguments and --flatten to a heap-held
 * StampCommand. run_stamp_subcommand reads the JSON file, checks it as SaveStamp records and hands
 * them to either the flattening or the saving stamp writer. Exit status 2 means the stamps file
 * could not be read or checked; 1 means the writer failed.
 */
#include "main/cli_stamp.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

#include "model/stamp_records.hpp"
#include "model/strict_json.hpp"
#include "pdf_engine/stamp_writer.hpp"

namespace tavrel::cli {

std::unique_ptr<StampCommand> add_stamp_subcommand(CLI::App& app) {
    // The values live on the heap, so the addresses that CLI11 writes into stay valid while the
    // returned holder is kept.
    auto holder = std::make_unique<StampCommand>();
    auto& a = *holder;
    a.command = app.add_subcommand("stamp", "Stamp a PDF with the SaveStamp records of a JSON file");
    a.command->add_option("source", a.source, "PDF to stamp")->required();
    a.command->add_option("output", a.output, "PDF to write (may be the source)")->required();
    a.command->add_option("stamps", a.stamps_file, "JSON file holding an array of SaveStamp records")->required();
    a.command->add_flag("--flatten", a.flatten, "Paint the stamps into the page content");
    return holder;
}

int run_stamp_subcommand(const StampCommand& a) {
    // Returns 0 without doing anything when another subcommand was chosen, so a caller can call it
    // unconditionally after the parse.
    if (!a.command || !a.command->parsed()) return 0;
    std::ifstream in(a.stamps_file, std::ios::binary);
    if (!in) {
        std::cerr << "Cannot read " << a.stamps_file << '\n';
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto value = json::parse_value(text.str());
    if (!value.ok()) {
        std::cerr << "Invalid stamps file: " << value.error() << '\n';
        return 2;
    }
    auto stamps = read_save_stamps(value.value());
    if (!stamps.ok()) {
        std::cerr << "Invalid stamps file: " << stamps.error() << '\n';
        return 2;
    }
    auto result = a.flatten ? flatten_stamped_pdf(a.source, a.output, stamps.value())
                            : save_stamped_pdf(a.source, a.output, stamps.value());
    if (!result.ok()) {
        std::cerr << result.error() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace tavrel::cli
