/*
 * Tests exporting and importing single stamp templates through the file dialog. Library builds a
 * temporary store whose defaults file holds templates A and B, with no user data yet. export_to
 * and import_from each queue one dialog answer and then call the command, so each call consumes
 * the answer it queued. The tests check the recorded dialog request, the bytes written to the
 * chosen path, the error text of each failure, and that user_stamps.json is left as it was on
 * cancel or bad input.
 */
#include <gtest/gtest.h>

#include "commands/stamps/template_files.hpp"
#include "library_test_support.hpp"
#include "platform/queued_file_dialogs.hpp"

using namespace tavrel;
using tavrel::testing::read_file;
using tavrel::testing::TempDir;
using tavrel::testing::write_file;

namespace {

// Only the required keys are written, so anything read back through the writers gains null
// optionals.
std::string tmpl_json(const std::string& id, const std::string& name) {
    return R"({"id":")" + id + R"(","name":")" + name + R"(","fields":[],"color":"#000000"})";
}

struct Library {
    TempDir tmp;
    std::filesystem::path data = tmp / "data";
    std::filesystem::path defaults = tmp / "templates" / "default_stamps.json";
    // The store is the user data directory together with the list of default template files; here
    // that list has one file.
    StorePlaces places{data, {defaults}};
    platform::QueuedFileDialogs dialogs;

    Library() { write_file(defaults, "[" + tmpl_json("A", "Alpha") + "," + tmpl_json("B", "Beta") + "]"); }

    // Returns the merged library as compact JSON. On failure it returns text with an "error: "
    // prefix, so the failure shows up as a mismatched comparison instead of a crash.
    std::string library() {
        auto list = get_stamps(places);
        return list ? write_compact(list.value()) : "error: " + list.error();
    }
    // The answer is queued before the command runs; nullopt stands for a cancelled dialog.
    Result<void> export_to(const std::string& id, std::optional<std::string> answer) {
        dialogs.push_answer(std::move(answer));
        return export_stamp_template(places, dialogs, id);
    }
    Result<std::optional<StampTemplate>> import_from(std::optional<std::string> answer) {
        dialogs.push_answer(std::move(answer));
        return import_stamp_template(places, dialogs);
    }
};

}  // namespace

// The target already holds longer content, so matching write_indented afterwards shows the old
// bytes were not left past the end. The dialog is asked for the id plus ".json", one JSON filter,
// an empty title and no start directory.
TEST(TemplateExport, WritesTheIndentedTemplateUnderTheSuggestedName) {
    Library lib;
    auto custom = parse_template(tmpl_json("custom_1700000000000", "Mine")).value();
    ASSERT_TRUE(save_stamp_template(lib.places, custom).ok());
    const auto target = lib.tmp / "out.json";
    write_file(target, "old content that is longer than the template file will be, much longer indeed");
    ASSERT_TRUE(lib.export_to("custom_1700000000000", target.string()).ok());

    const auto requests = lib.dialogs.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, platform::DialogKind::SaveFile);
    EXPECT_EQ(requests[0].suggested_name, "custom_1700000000000.json");
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].name, "JSON Files");
    EXPECT_EQ(requests[0].filters[0].extensions, std::vector<std::string>{"json"});
    EXPECT_TRUE(requests[0].title.empty());
    EXPECT_FALSE(requests[0].start_dir.has_value());
    EXPECT_EQ(read_file(target), write_indented(custom));
    // The exported file ends at the closing brace, with no trailing newline.
    EXPECT_EQ(read_file(target).back(), '}');
}

// Exporting a default id writes the user's saved copy, not the defaults file entry.
TEST(TemplateExport, ExportsTheEditedCopyAndRefusesHiddenIdsWithoutADialog) {
    Library lib;
    auto edited = parse_template(tmpl_json("A", "Alpha edited")).value();
    ASSERT_TRUE(save_stamp_template(lib.places, edited).ok());
    ASSERT_TRUE(lib.export_to("A", (lib.tmp / "a.json").string()).ok());
    EXPECT_EQ(read_file(lib.tmp / "a.json"), write_indented(edited));

    // Once B is deleted its id is hidden, and export fails before any dialog is recorded. Ids are
    // matched case by case, so "a" does not find "A".
    ASSERT_TRUE(delete_stamp_template(lib.places, "B").ok());
    // This drops the request recorded by the first export, so the empty check below covers only
    // the two failing calls.
    lib.dialogs.clear();
    EXPECT_EQ(export_stamp_template(lib.places, lib.dialogs, "B").error(), "Template 'B' not found");
    EXPECT_EQ(export_stamp_template(lib.places, lib.dialogs, "a").error(), "Template 'a' not found");
    EXPECT_TRUE(lib.dialogs.requests().empty());
}

TEST(TemplateExport, CancelAndFailures) {
    Library lib;
    // A cancelled export succeeds and writes nothing, and the missing user_stamps.json shows that
    // export never saves to the library.
    ASSERT_TRUE(lib.export_to("A", std::nullopt).ok());
    EXPECT_FALSE(std::filesystem::exists(lib.data / "user_stamps.json"));

    EXPECT_EQ(lib.export_to("A", "http://host/a.json").error(), "Invalid file URL");
    // OS failures are reported as the system's message followed by its code in parentheses, after
    // a "Failed to write template: " prefix.
    std::filesystem::create_directories(lib.tmp / "folder.json");
    EXPECT_EQ(lib.export_to("A", (lib.tmp / "folder.json").string()).error(),
              "Failed to write template: Is a directory (os error 21)");
    EXPECT_EQ(lib.export_to("A", (lib.tmp / "no" / "such" / "a.json").string()).error(),
              "Failed to write template: No such file or directory (os error 2)");

    // Without the defaults file the library cannot be read, and export fails with that error
    // instead of writing x.json.
    std::filesystem::remove(lib.defaults);
    EXPECT_EQ(lib.export_to("A", (lib.tmp / "x.json").string()).error(), "Could not find stamp templates file");
}

// Exporting X and importing it back leaves both the merged listing and the user file byte for byte
// as they were, so the custom order X, B survives.
TEST(TemplateImport, RoundTripLeavesTheLibraryUnchanged) {
    Library lib;
    ASSERT_TRUE(save_stamp_template(lib.places, parse_template(tmpl_json("X", "Mine")).value()).ok());
    ASSERT_TRUE(set_stamp_order(lib.places, {"X", "B"}).ok());
    const std::string before = lib.library();
    const std::string user_before = read_file(lib.data / "user_stamps.json");

    ASSERT_TRUE(lib.export_to("X", (lib.tmp / "x.json").string()).ok());
    auto imported = lib.import_from("file://" + (lib.tmp / "x.json").string());
    ASSERT_TRUE(imported.ok()) << imported.error();
    ASSERT_TRUE(imported.value().has_value());
    EXPECT_EQ(imported.value()->name, "Mine");
    EXPECT_EQ(lib.library(), before);
    EXPECT_EQ(read_file(lib.data / "user_stamps.json"), user_before);

    // An exported default comes back as the user's copy standing in the default's place.
    ASSERT_TRUE(lib.export_to("A", (lib.tmp / "a.json").string()).ok());
    ASSERT_TRUE(lib.import_from((lib.tmp / "a.json").string()).ok());
    EXPECT_EQ(lib.library(), before);
    // Importing the exported default adds A to the user file as its second entry after X. The
    // merged listing does not change, because the user copy takes the default's place.
    auto user = parse_template_list(read_file(lib.data / "user_stamps.json")).value();
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[1].id, "A");
}

// The description key is dropped, and the user file gets every optional key as null in indented
// form.
TEST(TemplateImport, StoresMissingOptionalsAsNull) {
    Library lib;
    write_file(lib.tmp / "t.json", R"({"id":"T","name":"X","fields":[],"color":"#000000","description":"dropped"})");
    auto imported = lib.import_from((lib.tmp / "t.json").string());
    ASSERT_TRUE(imported.ok()) << imported.error();
    EXPECT_EQ(read_file(lib.data / "user_stamps.json"),
              "[\n  {\n    \"id\": \"T\",\n    \"name\": \"X\",\n    \"fields\": [],\n    \"color\": \"#000000\",\n"
              "    \"width\": null,\n    \"height\": null,\n    \"elements\": null,\n    \"rotation\": null\n  }\n]");
}

// Only the start of each message is compared, because the position and parser detail that follow
// vary by case.
TEST(TemplateImport, BadFilesChangeNothing) {
    Library lib;
    ASSERT_TRUE(save_stamp_template(lib.places, parse_template(tmpl_json("X", "Mine")).value()).ok());
    const std::string user_before = read_file(lib.data / "user_stamps.json");
    struct Case {
        const char* name;
        std::string content;
        std::string error;
    } cases[] = {
        {"list.json", "[" + tmpl_json("Y", "Y") + "]",
         "Invalid stamp template JSON: invalid type: sequence, expected struct StampTemplate at line 1 column "},
        {"empty-id.json", tmpl_json("", "X"), "Template must have an id and name"},
        {"empty-name.json", tmpl_json("Y", ""), "Template must have an id and name"},
        {"broken.json", "{\"id\": \"Y\",\n", "Invalid stamp template JSON: "},
        {"latin1.json", "{\"id\": \"\xe9\"}", "Failed to read file: stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        write_file(lib.tmp / c.name, c.content);
        auto r = lib.import_from((lib.tmp / c.name).string());
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().substr(0, c.error.size()), c.error) << c.name;
    }
    EXPECT_EQ(lib.import_from((lib.tmp / "missing.json").string()).error(),
              "Failed to read file: No such file or directory (os error 2)");
    EXPECT_EQ(lib.import_from("ftp://host/x.json").error(), "Invalid file URL");
    // None of the failures, including a missing file and an ftp URL, changed the user file.
    EXPECT_EQ(read_file(lib.data / "user_stamps.json"), user_before);
}

// The open dialog is recorded even though it is cancelled, and no data directory is created.
TEST(TemplateImport, CancelTouchesNoFile) {
    Library lib;
    auto r = lib.import_from(std::nullopt);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value().has_value());
    EXPECT_FALSE(std::filesystem::exists(lib.data));
    const auto requests = lib.dialogs.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, platform::DialogKind::OpenFile);
    EXPECT_EQ(requests[0].filters[0].name, "JSON Files");
}
