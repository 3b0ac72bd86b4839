/*
 * Exercises a stamp library that layers user edits over a read-only default file. get_stamps
 * merges the defaults with user_stamps.json, drops ids listed in hidden_stamps.json and sorts by
 * stamp_order.json. The save, delete, order, reset and field-value commands each change only their
 * own files in the data folder. Library gives each test a data folder that does not yet exist plus
 * a defaults file holding A, B and C, and shown() renders the merged list compactly. Further tests
 * cover damaged and unreadable files, the search for the default file, and writes that survive a
 * failed or killed writer.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "commands/stamps/default_templates.hpp"
#include "commands/stamps/library_store.hpp"
#include "commands/stamps/store_files.hpp"
#include "library_test_support.hpp"

using namespace tavrel;
using tavrel::testing::read_file;
using tavrel::testing::TempDir;
using tavrel::testing::write_file;

namespace {

std::string tmpl_json(const std::string& id, const std::string& name = "") {
    // A minimal template: the name defaults to the id, with no fields and a fixed colour.
    return R"({"id":")" + id + R"(","name":")" + (name.empty() ? id : name) +
           R"(","fields":[],"color":"#112233"})";
}

StampTemplate make(const std::string& id, const std::string& name = "") {
    // Parsed by the same reader the library uses, so test templates leave the same optional
    // members unset as stored ones do.
    return parse_template(tmpl_json(id, name)).value();
}

// A data folder (not yet created) and a default file holding A, B, C.
struct Library {
    TempDir tmp;
    // places is initialised from data and defaults, so both must be declared before it.
    std::filesystem::path data = tmp / "data" / "app.tavrel.desktop";
    std::filesystem::path defaults = tmp / "install" / "templates" / "default_stamps.json";
    StorePlaces places{data, {defaults}};

    // Writes the defaults file, creating its install folders, while the data folder stays absent.
    Library() { write_file(defaults, "[" + tmpl_json("A") + "," + tmpl_json("B") + "," + tmpl_json("C") + "]"); }

    // "id:name" per template, the name only when it differs from the id.
    std::string shown() {
        auto list = get_stamps(places);
        // A failed listing becomes text prefixed with "error:", so tests compare listings and
        // errors alike as strings.
        if (!list) return "error: " + list.error();
        std::string out;
        for (const auto& t : list.value()) {
            if (!out.empty()) out += ",";
            out += t.id;
            if (t.name != t.id) out += ":" + t.name;
        }
        return out;
    }
    std::string file(const char* name) { return read_file(data / name); }
    bool has(const char* name) { return std::filesystem::exists(data / name); }
};

}  // namespace

TEST(LibraryStore, FreshFolderShowsDefaultsAndWritesNothing) {
    Library lib;
    EXPECT_EQ(lib.shown(), "A,B,C");
    // Listing creates the data folder but writes no file into it.
    ASSERT_TRUE(std::filesystem::is_directory(lib.data));
    EXPECT_TRUE(std::filesystem::is_empty(lib.data));
}

TEST(LibraryStore, EditedDefaultTakesItsPlaceAndDeletingItHidesTheDefault) {
    Library lib;
    ASSERT_TRUE(save_stamp_template(lib.places, make("B", "edited")).ok());
    EXPECT_EQ(lib.shown(), "A,B:edited,C");

    ASSERT_TRUE(delete_stamp_template(lib.places, "B").ok());
    // The id is recorded in hidden_stamps.json and the edited copy is removed, leaving an empty
    // user list.
    EXPECT_EQ(lib.file("hidden_stamps.json"), "[\n  \"B\"\n]");
    EXPECT_EQ(lib.file("user_stamps.json"), "[]");
    EXPECT_EQ(lib.shown(), "A,C");

    // Deleting it again does not list it twice; saving it again leaves it hidden.
    ASSERT_TRUE(delete_stamp_template(lib.places, "B").ok());
    EXPECT_EQ(lib.file("hidden_stamps.json"), "[\n  \"B\"\n]");
    ASSERT_TRUE(save_stamp_template(lib.places, make("B", "again")).ok());
    // A hidden id stays hidden even after a user copy is saved.
    EXPECT_EQ(lib.shown(), "A,C");
}

TEST(LibraryStore, OrderListSortsStablyAndUnlistedTemplatesFollow) {
    Library lib;
    ASSERT_TRUE(save_stamp_template(lib.places, make("X")).ok());
    ASSERT_TRUE(save_stamp_template(lib.places, make("Y")).ok());
    // User templates follow the defaults in the order they were saved.
    EXPECT_EQ(lib.shown(), "A,B,C,X,Y");

    struct Case {
        std::vector<std::string> order;
        const char* shown;
    } cases[] = {
        {{"Y", "A"}, "Y,A,B,C,X"},
        {{"B", "A", "B"}, "A,B,C,X,Y"},  // the last occurrence counts: A at 1, B at 2
        {{"gone", "C", "nothing"}, "C,A,B,X,Y"},
        {{}, "A,B,C,X,Y"},
    };
    // Each call replaces the whole order. Listed ids come first by rank and unlisted templates
    // keep their file order after them. So Y,A gives Y,A,B,C,X, and gone,C,nothing moves only C
    // ahead.
    for (const auto& c : cases) {
        ASSERT_TRUE(set_stamp_order(lib.places, c.order).ok());
        EXPECT_EQ(lib.shown(), c.shown);
    }
    // The last call stored an empty list, written as []. The order file keeps duplicates as given,
    // even though ranking uses the last one.
    EXPECT_EQ(lib.file("stamp_order.json"), "[]");
    ASSERT_TRUE(set_stamp_order(lib.places, {"a", "a"}).ok());
    EXPECT_EQ(lib.file("stamp_order.json"), "[\n  \"a\",\n  \"a\"\n]");
}

TEST(LibraryStore, UserFileWithRepeatedIds) {
    Library lib;
    std::filesystem::create_directories(lib.data);
    write_file(lib.data / "user_stamps.json",
               "[" + tmpl_json("X", "first") + "," + tmpl_json("B", "b1") + "," + tmpl_json("X", "second") + "," +
                   tmpl_json("B", "b2") + "]");
    // A default is replaced by the last user copy; a user template appears once per entry.
    EXPECT_EQ(lib.shown(), "A,B:b2,C,X:first,X:second");

    // Saving an id that repeats replaces only its first copy, in place, and leaves the second.
    ASSERT_TRUE(save_stamp_template(lib.places, make("X", "new")).ok());
    EXPECT_EQ(lib.shown(), "A,B:b2,C,X:new,X:second");

    // Hiding an id hides user templates with it too; deleting removes every copy.
    write_file(lib.data / "hidden_stamps.json", R"(["X"])");
    EXPECT_EQ(lib.shown(), "A,B:b2,C");
    // The user file held X, B, X and B; after X is deleted, the two B entries remain.
    ASSERT_TRUE(delete_stamp_template(lib.places, "X").ok());
    auto user = parse_template_list(lib.file("user_stamps.json"));
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->size(), 2u);
}

TEST(LibraryStore, SavedFileIsIndentedWithNullsAndNoTrailingBreak) {
    Library lib;
    ASSERT_TRUE(save_stamp_template(lib.places, make("X")).ok());
    // Unset optional members are written as null, indented two spaces per level, with no final
    // line break.
    EXPECT_EQ(lib.file("user_stamps.json"),
              "[\n  {\n    \"id\": \"X\",\n    \"name\": \"X\",\n    \"fields\": [],\n    \"color\": \"#112233\",\n"
              "    \"width\": null,\n    \"height\": null,\n    \"elements\": null,\n    \"rotation\": null\n  }\n]");
}

TEST(LibraryStore, DeletingAnUnknownIdCreatesTheUserFile) {
    Library lib;
    // Even for an id that is in neither layer, delete writes an empty user list, but it creates no
    // hidden file for an id that is not among the defaults.
    ASSERT_TRUE(delete_stamp_template(lib.places, "nobody").ok());
    EXPECT_EQ(lib.file("user_stamps.json"), "[]");
    EXPECT_FALSE(lib.has("hidden_stamps.json"));
}

TEST(LibraryStore, ResetRemovesTheLayerButKeepsFieldValues) {
    Library lib;
    // Reset succeeds when none of its files exist.
    ASSERT_TRUE(reset_stamps_to_default(lib.places).ok());  // nothing there yet
    ASSERT_TRUE(save_stamp_template(lib.places, make("X")).ok());
    ASSERT_TRUE(delete_stamp_template(lib.places, "A").ok());
    ASSERT_TRUE(set_stamp_order(lib.places, {"X"}).ok());
    ASSERT_TRUE(save_field_values(lib.places, {{"approver", "Ines"}}).ok());
    // X is ordered first and A is hidden, so the merged list is X,B,C.
    EXPECT_EQ(lib.shown(), "X,B,C");

    ASSERT_TRUE(reset_stamps_to_default(lib.places).ok());
    EXPECT_EQ(lib.shown(), "A,B,C");
    EXPECT_FALSE(lib.has("user_stamps.json"));
    EXPECT_FALSE(lib.has("hidden_stamps.json"));
    EXPECT_FALSE(lib.has("stamp_order.json"));
    // field_values.json is not among the files reset removes.
    EXPECT_EQ(get_field_values(lib.places).value(), (FieldValues{{"approver", "Ines"}}));
}

TEST(LibraryStore, ResetReportsWhatItCouldNotRemove) {
    Library lib;
    // A non-empty directory at the hidden file's path makes its removal fail.
    std::filesystem::create_directories(lib.data / "hidden_stamps.json" / "inside");
    write_file(lib.data / "user_stamps.json", "[]");
    auto r = reset_stamps_to_default(lib.places);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Failed to remove hidden stamps: Is a directory (os error 21)");
    // The user file is removed before the hidden file is tried, so it is already gone when the
    // error returns.
    EXPECT_FALSE(lib.has("user_stamps.json"));  // removals already done stay done
}

TEST(LibraryStore, FieldValuesAreReplacedWhole) {
    Library lib;
    EXPECT_TRUE(get_field_values(lib.places).value().empty());
    ASSERT_TRUE(save_field_values(lib.places, {{"b", "2"}}).ok());
    // A save replaces the stored map instead of merging, so b disappears.
    ASSERT_TRUE(save_field_values(lib.places, {{"a", "1"}}).ok());
    EXPECT_EQ(get_field_values(lib.places).value(), (FieldValues{{"a", "1"}}));
    EXPECT_EQ(lib.file("field_values.json"), "{\n  \"a\": \"1\"\n}");
    ASSERT_TRUE(save_field_values(lib.places, {}).ok());
    // An empty map is written as {} on one line.
    EXPECT_EQ(lib.file("field_values.json"), "{}");
}

TEST(LibraryStore, DamagedFilesFailWithTheirMessageAndStayUntouched) {
    struct Case {
        const char* file;
        std::string content;
        std::string error;
    } cases[] = {
        {"user_stamps.json", "[\n  {\"id\": \"X\", \"name\": \"X\", \"fields\": []}\n]",
         "Failed to parse user templates: missing field `color` at line 2 column 40"},
        {"user_stamps.json", "[\n  {\"id\": \"X\",", "Failed to parse user templates: "},
        {"user_stamps.json", "[\"\xff\"]", "Failed to read user templates: stream did not contain valid UTF-8"},
        {"hidden_stamps.json", "[\"A\", [\"B\"]]",
         "Failed to parse hidden stamps: invalid type: sequence, expected a string at line 1 column 11"},
        {"stamp_order.json", "{}",
         "Failed to parse stamp order: invalid type: map, expected a sequence at line 1 column 2"},
    };
    // Each case gets a fresh Library, so only one damaged file is present. Only the message prefix
    // is compared, which lets the truncated-JSON case match whatever parser detail follows.
    for (const auto& c : cases) {
        Library lib;
        std::filesystem::create_directories(lib.data);
        write_file(lib.data / c.file, c.content);
        auto r = get_stamps(lib.places);
        ASSERT_FALSE(r.ok()) << c.file;
        EXPECT_EQ(r.error().substr(0, c.error.size()), c.error);
        // A failed listing leaves the damaged file as it was.
        EXPECT_EQ(lib.file(c.file), c.content);
    }
}

TEST(LibraryStore, UnreadableAndDamagedFieldValues) {
    Library lib;
    // A directory at the file's path is a read failure, reported apart from a parse failure.
    std::filesystem::create_directories(lib.data / "field_values.json");
    EXPECT_EQ(get_field_values(lib.places).error(), "Failed to read field values: Is a directory (os error 21)");
    std::filesystem::remove(lib.data / "field_values.json");
    // Values must be strings; null is refused.
    write_file(lib.data / "field_values.json", R"({"a": null})");
    EXPECT_EQ(get_field_values(lib.places).error(),
              "Failed to parse field values: invalid type: null, expected a string at line 1 column 10");
}

TEST(LibraryStore, MissingDefaultFileFailsOnlyTheCommandsThatNeedIt) {
    Library lib;
    // Without the defaults file, commands that need the merged list fail. Commands that only write
    // their own file or remove files still succeed.
    std::filesystem::remove(lib.defaults);
    EXPECT_EQ(lib.shown(), "error: Could not find stamp templates file");
    EXPECT_EQ(delete_stamp_template(lib.places, "X").error(), "Could not find stamp templates file");
    EXPECT_TRUE(save_stamp_template(lib.places, make("X")).ok());
    EXPECT_TRUE(set_stamp_order(lib.places, {"X"}).ok());
    EXPECT_TRUE(save_field_values(lib.places, {}).ok());
    EXPECT_TRUE(reset_stamps_to_default(lib.places).ok());

    // A defaults file that exists but is malformed gives a parse error instead of "not found".
    write_file(lib.defaults, "{}");
    EXPECT_EQ(lib.shown(),
              "error: Failed to parse templates: invalid type: map, expected a sequence at line 1 column 2");
}

TEST(LibraryStore, DataFolderProblems) {
    Library lib;
    // A plain file at tmp/data blocks creating data/app.tavrel.desktop, so listing and saving both
    // fail on folder creation.
    write_file(lib.tmp / "data", "a file where the folder should be");
    EXPECT_EQ(lib.shown(), "error: Failed to create app data dir: Not a directory (os error 20)");
    EXPECT_EQ(save_field_values(lib.places, {}).error(), "Failed to create app data dir: Not a directory (os error 20)");

    // The order file's path is used without creating the folder.
    Library fresh;
    // Because the order is written without creating the folder, the absent folder in a fresh
    // Library makes the write fail.
    EXPECT_EQ(set_stamp_order(fresh.places, {"A"}).error(),
              "Failed to write stamp order: No such file or directory (os error 2)");

    // An empty data path fails before any file is touched; only the message prefix is fixed.
    StorePlaces nowhere{{}, {lib.defaults}};
    EXPECT_EQ(get_stamps(nowhere).error().rfind("Failed to get app data dir: ", 0), 0u);
}

TEST(DefaultTemplates, SearchOrderAndFirstEntryWins) {
    TempDir tmp;
    const auto program = tmp / "app" / "bin";
    const auto cwd = tmp / "work" / "here";
    // Two candidates are based on the program folder (under ../Resources, then directly inside
    // it), followed by the working folder and its parent.
    auto candidates = store::default_template_candidates(program, cwd);
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], program / ".." / "Resources" / "templates" / "default_stamps.json");
    EXPECT_EQ(candidates[1], program / "templates" / "default_stamps.json");
    EXPECT_EQ(candidates[2], cwd / "templates" / "default_stamps.json");
    EXPECT_EQ(candidates[3], cwd / ".." / "templates" / "default_stamps.json");
    // Without a program folder, only the two working-folder candidates remain.
    EXPECT_EQ(store::default_template_candidates({}, cwd).size(), 2u);

    auto first_id = [&] {
        auto r = store::read_default_templates(candidates);
        // Gives the first template's id, "none" for an empty list, or the error text.
        return r.ok() ? (r->empty() ? "none" : r->front().id) : r.error();
    };
    // No candidate exists yet.
    EXPECT_EQ(first_id(), "Could not find stamp templates file");
    // Files are written from the last candidate back to the first, and each earlier one takes
    // over, so the search stops at the first path that exists.
    write_file(candidates[3], "[" + tmpl_json("parent-of-cwd") + "]");
    EXPECT_EQ(first_id(), "parent-of-cwd");
    write_file(candidates[2], "[" + tmpl_json("cwd") + "]");
    EXPECT_EQ(first_id(), "cwd");
    write_file(candidates[1], "[" + tmpl_json("beside-program") + "]");
    EXPECT_EQ(first_id(), "beside-program");
    // An entry that cannot be read still wins the search.
    std::filesystem::create_directories(candidates[0]);
    // A directory at the first candidate counts as found, so the search reports its read error
    // instead of falling back to later candidates.
    EXPECT_EQ(first_id(), "Failed to read templates: Is a directory (os error 21)");
}

TEST(DefaultTemplates, RunningProgramFindsTheInstalledFile) {
    // The no-argument form must find the installed default file from where the test program runs;
    // that file holds ten templates.
    auto r = store::read_default_templates(store::default_template_candidates());
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->size(), 10u);
}

// A write that fails half-way (here: the file size limit, as a full disk would) must leave the
// old file complete.
TEST(LibraryStoreCrashSafety, FailedWriteKeepsTheOldFile) {
    Library lib;
    ASSERT_TRUE(save_stamp_template(lib.places, make("X")).ok());
    const std::string before = lib.file("user_stamps.json");

    // The write runs in a child process, so the file size limit and the ignored signal stay out of
    // the test process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going over the limit makes the write fail with "File too large"
        // instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is ten bytes above the current file size, so a template with a 4000-character
        // name cannot fit.
        rlimit limit{static_cast<rlim_t>(before.size() + 10), static_cast<rlim_t>(before.size() + 10)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto r = save_stamp_template(lib.places, make("Y", std::string(4000, 'y')));
        // The verdict goes back through the exit status; _exit keeps the forked copy from running
        // the test framework's shutdown.
        const bool expected = !r.ok() && r.error() == "Failed to write user templates: File too large (os error 27)";
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(lib.file("user_stamps.json"), before);
    // No temporary file is left behind.
    std::size_t entries = 0;
    // Only user_stamps.json may remain; a temporary file left by the failed write would raise the
    // count.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(lib.data)) ++entries;
    EXPECT_EQ(entries, 1u);
}

// A writer killed at arbitrary moments: every time, the file is one of the two complete
// versions it alternates between, never a mixture or a truncated one.
TEST(LibraryStoreCrashSafety, KilledWriterLeavesAWholeFile) {
    TempDir tmp;
    const auto path = tmp / "user_stamps.json";
    std::vector<StampTemplate> large;
    // 3000 templates with 300-character names make the large version big enough that a write can
    // be caught part-way.
    for (int i = 0; i < 3000; ++i) large.push_back(make("L" + std::to_string(i), std::string(300, 'n')));
    const std::string small_text = write_indented(std::vector<StampTemplate>{make("S")});
    const std::string large_text = write_indented(large);
    // The file starts as the small version, so after any kill it should hold one of the two texts.
    write_file(path, small_text);

    for (int round = 0; round < 10; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The child writes large, small, large and so on forever, and only ends when killed.
            for (long i = 0;; ++i) {
                (void)store::write_file_atomically(path, i % 2 == 0 ? large_text : small_text);
                // After the first complete write it sends one byte on the pipe, so the parent
                // kills it only once writing is under way.
                if (i == 0) {
                    const char one = 1;
                    (void)!::write(ready[1], &one, 1);
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child's byte arrives. The delay after it grows by 1.5 ms per round,
        // from 0 to 13.5 ms, so kills land at different points in the alternating writes.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(round * 1500));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = read_file(path);
        // A mixed or truncated file would match neither text.
        EXPECT_TRUE(now == small_text || now == large_text) << "round " << round << ": " << now.size() << " bytes";
    }
}
