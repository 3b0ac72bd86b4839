// The library commands through the real tavrel-cli, with its own data folder and dialog
// answers, finding the default templates installed beside it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include "library_test_support.hpp"
#include "model/stamp_records.hpp"

using tavrel::testing::read_file;
using tavrel::testing::TempDir;

namespace {

struct CliRun {
    // -1 stands for a child that did not exit normally, for example one killed by a signal.
    int exit_code = -1;
    std::string out, err;
};

class Cli {
public:
    CliRun run(std::vector<std::string> args) {
        // args is taken by value, so prepending the program and --data-dir leaves the caller's
        // list alone. Every run of one Cli shares the same data folder, so later runs see earlier
        // runs' changes.
        args.insert(args.begin(), {std::string(TAVREL_BINARY_DIR "/tavrel-cli"), "--data-dir", data().string()});
        const auto out_path = tmp_ / "stdout", err_path = tmp_ / "stderr";
        // The child sends its descriptors 1 and 2 to files, so output is captured without pipes
        // and cannot block on a full buffer.
        const pid_t child = ::fork();
        // In the child, _exit avoids running the test process's exit handlers. 126 marks a failed
        // chdir and 127 a failed exec, and both surface as exit_code.
        if (child == 0) {
            // Away from the source tree, so that only the copy beside the program is found.
            if (::chdir(tmp_.path().c_str()) != 0) ::_exit(126);
            // O_TRUNC empties the capture files left by the previous run.
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> argv;
            // execv needs mutable char pointers ending in null. They point into the child's copy
            // of args, which lives until exec replaces the process.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The capture files are read only after waitpid, once the child has finished writing them.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out_path), read_file(err_path)};
    }
    std::filesystem::path data() const { return tmp_ / "data"; }
    std::filesystem::path path(const char* name) const { return tmp_ / name; }

private:
    TempDir tmp_;
};

}  // namespace

TEST(LibraryCli, ExportThenImportLeavesTheLibraryUnchanged) {
    Cli cli;
    // A fresh data folder lists the ten installed defaults, paid first.
    const auto fresh = cli.run({"invoke", "get_stamps"});
    ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
    auto defaults = tavrel::parse_template_list(fresh.out);
    ASSERT_TRUE(defaults.ok()) << defaults.error();
    ASSERT_EQ(defaults->size(), 10u);
    EXPECT_EQ(defaults->front().id, "paid");

    // A custom template whose fields and drawing must survive export and import unchanged.
    const std::string mine =
        R"({"template":{"id":"custom_1700000000000","name":"Checked","fields":[{"key":"by","label":"By",)"
        R"("field_type":"text","default_value":""}],"color":"#2f7eda","width":120,"height":40,"elements":[)"
        R"({"type":"text","x":60,"y":12,"content":"CHECKED {{by}}","fontSize":14,"align":"center"}]}})";
    ASSERT_EQ(cli.run({"invoke", "save_stamp_template", mine}).exit_code, 0);
    // The order puts the custom template first and names void, so the listing differs from the
    // defaults and any change from the round trip would show.
    ASSERT_EQ(cli.run({"invoke", "set_stamp_order", R"({"order":["custom_1700000000000","void"]})"}).exit_code, 0);
    const auto before = cli.run({"invoke", "get_stamps"});
    ASSERT_EQ(before.exit_code, 0);

    for (const char* id : {"custom_1700000000000", "paid"}) {
        const auto file = cli.path((std::string(id) + ".json").c_str());
        // --answer supplies the save dialog's path; a successful export prints null.
        const auto exported = cli.run({"--answer", file.string(), "invoke", "export_stamp_template",
                                       std::string(R"({"id":")") + id + "\"}"});
        ASSERT_EQ(exported.exit_code, 0) << exported.err;
        EXPECT_EQ(exported.out, "null\n");
        // Import reads the same file as a file URL and prints the template. Importing an id that
        // already exists must leave the get_stamps output byte-identical.
        const auto imported = cli.run({"--answer", "file://" + file.string(), "invoke", "import_stamp_template"});
        ASSERT_EQ(imported.exit_code, 0) << imported.err;
        auto back = tavrel::parse_template(imported.out);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back->id, id);
        EXPECT_EQ(cli.run({"invoke", "get_stamps"}).out, before.out);
    }
}

TEST(LibraryCli, CancelledDialogsAndErrorsOnStandardError) {
    Cli cli;
    // --cancel makes the dialog return nothing; each command then prints null and exits with 0.
    const auto cancelled = cli.run({"--cancel", "invoke", "import_stamp_template"});
    EXPECT_EQ(cancelled.exit_code, 0);
    EXPECT_EQ(cancelled.out, "null\n");
    EXPECT_EQ(cli.run({"--cancel", "invoke", "import_image_as_base64"}).out, "null\n");
    EXPECT_EQ(cli.run({"--cancel", "invoke", "export_stamp_template", R"({"id":"void"})"}).out, "null\n");
    // A cancelled export writes no file.
    EXPECT_FALSE(std::filesystem::exists(cli.path("void.json")));

    const auto missing = cli.run({"invoke", "export_stamp_template", R"({"id":"nope"})"});
    EXPECT_EQ(missing.exit_code, 1);
    // Errors go to standard error with a trailing newline, with exit code 1.
    EXPECT_EQ(missing.err, "Template 'nope' not found\n");

    ASSERT_EQ(cli.run({"invoke", "save_field_values", R"({"values":{"approver":"Ines"}})"}).exit_code, 0);
    // Reset leaves field values untouched. The file stays two-space indented with no trailing
    // newline.
    ASSERT_EQ(cli.run({"invoke", "reset_stamps_to_default"}).exit_code, 0);
    EXPECT_EQ(cli.run({"invoke", "get_field_values"}).out, "{\"approver\":\"Ines\"}\n");
    EXPECT_EQ(read_file(cli.data() / "field_values.json"), "{\n  \"approver\": \"Ines\"\n}");
}
