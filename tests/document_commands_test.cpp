// The dialog commands (open, save, flatten, batch) with scripted dialog answers, a temporary
// data folder and real corpus PDFs; remembered folders; batch output names.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include "commands/pdf/batch_naming.hpp"
#include "commands/pdf/document_commands.hpp"
#include "commands/pdf/last_directories.hpp"
#include "document_test_support.hpp"
#include "pdf_engine/stamp_writer.hpp"
#include "platform/queued_file_dialogs.hpp"

namespace tavrel::test {
namespace {

using platform::DialogKind;
using platform::QueuedFileDialogs;

// The engine may still be a placeholder on this branch; content checks wait for it.
bool engine_available() {
    // Writes a stamp-free probe copy of a corpus file; a success, or any error other than "not
    // built yet", counts as a working writer, and that decides whether content checks run.
    TempDir d;
    auto r = save_stamped_pdf(corpus("letter-minimal.pdf"), (d / "probe.pdf").string(), {});
    return r.ok() || r.error() != "not built yet";
}

// A 120 x 40 stamp at (100, 100) on the first page with no fields; the tests that count
// annotations expect one stamp for each use.
SaveStamp one_stamp() {
    SaveStamp s;
    s.template_id = "approved";
    s.template_name = "Approved";
    s.page_index = 0;
    s.x = 100;
    s.y = 100;
    s.width = 120;
    s.height = 40;
    return s;
}

// Number of stamp annotations in a written file (qpdf as an independent reader).
int stamp_annotations(const fs::path& file) {
    // Warnings are suppressed so damaged input prints nothing; processFile still throws on a file
    // it cannot read, and that fails the test.
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(file.c_str());
    int n = 0;
    for (auto page : pdf.getAllPages()) {
        // Only each page's own /Annots array is walked, and entries whose /Subtype is not /Stamp,
        // such as links, are not counted.
        auto annots = page.getKey("/Annots");
        if (!annots.isArray()) continue;
        for (auto& a : annots.getArrayAsVector())
            if (a.isDictionary() && a.getKey("/Subtype").isName() && a.getKey("/Subtype").getName() == "/Stamp") ++n;
    }
    return n;
}

// Each test gets a fresh temporary folder whose data subfolder is not created up front, so
// remembers_anything shows whether a command wrote the remembered-folders store.
struct Fixture {
    TempDir dir;
    QueuedFileDialogs dialogs;
    AppContext app{dir / "data", dialogs};
    fs::path store() const { return app.data_dir / kLastDirectoriesFile; }
    std::string remembered() const { return read_text(store()); }
    bool remembers_anything() const { return fs::exists(store()); }
};

// Builds the exact text the store should hold: a two-space indent, open before save, and null for
// an unset folder, so stored("/a", nullptr) gives {\n  "open": "/a",\n  "save": null\n}. Values
// are not escaped, so callers pass only paths without quotes or backslashes.
std::string stored(const char* open, const char* save) {
    auto member = [](const char* v) { return v ? "\"" + std::string(v) + "\"" : std::string("null"); };
    return "{\n  \"open\": " + member(open) + ",\n  \"save\": " + member(save) + "\n}";
}

// ---- open_pdf ----

TEST(OpenPdf, CancelAnswersNullAndRemembersNothing) {
    // No answer is queued, so the dialog cancels; the single recorded request shows the exact
    // dialog that open_pdf asks for.
    Fixture f;
    auto r = open_pdf(f.app);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r->has_value());
    EXPECT_FALSE(f.remembers_anything());
    auto req = f.dialogs.requests().at(0);
    EXPECT_EQ(req.kind, DialogKind::OpenFile);
    EXPECT_EQ(req.title, "");
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].name, "PDF Files");
    EXPECT_EQ(req.filters[0].extensions, std::vector<std::string>{"pdf"});
    // With nothing remembered yet, the dialog gets no start folder.
    EXPECT_FALSE(req.start_dir.has_value());
    EXPECT_EQ(req.suggested_name, "");
}

TEST(OpenPdf, DescribesTheChosenFileAndRemembersItsFolder) {
    Fixture f;
    const std::string path = corpus("rotate-90-inherited.pdf");
    // The file URL is turned into the plain path before it is described and remembered, which is
    // why path equals the plain corpus path.
    f.dialogs.push_answer("file://" + path);  // dialogs may answer URLs
    auto r = open_pdf(f.app);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->path, path);
    EXPECT_EQ((*r)->pages.at(0).rotation, 90);
    // Only the open folder is stored; save stays null.
    EXPECT_EQ(f.remembered(), stored(TAVREL_CORPUS_DIR, nullptr));

    // The next open dialog starts there.
    (void)open_pdf(f.app);
    // The second open has no answer and cancels; only its request's start folder matters here.
    EXPECT_EQ(f.dialogs.requests().at(1).start_dir, fs::path(TAVREL_CORPUS_DIR));
}

TEST(OpenPdf, FolderStaysRememberedWhenTheDocumentFailsToOpen) {
    Fixture f;
    f.dialogs.push_answer(corpus("encrypted-userpw-1234.pdf"));
    auto r = open_pdf(f.app);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Failed to open PDF: Password required or incorrect password");
    // The chosen file's folder is stored even though loading the document fails.
    EXPECT_EQ(f.remembered(), stored(TAVREL_CORPUS_DIR, nullptr));
}

TEST(OpenPdf, UnusableUrlIsRefusedAndNothingRemembered) {
    Fixture f;
    f.dialogs.push_answer("https://example.com/a.pdf");
    auto r = open_pdf(f.app);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Invalid file URL");
    // An unusable URL yields no folder, so nothing is written.
    EXPECT_FALSE(f.remembers_anything());
}

// ---- save_pdf / flatten_pdf ----

TEST(SavePdf, CancelAnswersNullAndTouchesNothing) {
    Fixture f;
    for (auto command : {&save_pdf, &flatten_pdf}) {
        auto r = command(f.app, corpus("letter-minimal.pdf"), {one_stamp()});
        EXPECT_TRUE(r.ok()) << r.error();
    }
    EXPECT_FALSE(f.remembers_anything());
    // Cancelling both commands does not even create the data folder.
    EXPECT_FALSE(fs::exists(f.app.data_dir));
    auto reqs = f.dialogs.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].kind, DialogKind::SaveFile);
    // The suggested name depends on the command: stamped.pdf for save, flattened.pdf for flatten.
    EXPECT_EQ(reqs[0].suggested_name, "stamped.pdf");
    EXPECT_EQ(reqs[1].suggested_name, "flattened.pdf");
    for (const auto& req : reqs) {
        EXPECT_EQ(req.title, "");
        ASSERT_EQ(req.filters.size(), 1u);
        EXPECT_EQ(req.filters[0].name, "PDF Files");
    }
}

TEST(SavePdf, RemembersTheSaveFolderAndKeepsTheOpenOne) {
    Fixture f;
    fs::create_directories(f.app.data_dir);
    // The store is seeded with an open folder to show that a save replaces only the save member.
    write_text(f.store(), stored("/docs/in", nullptr));
    const fs::path out = f.dir / "out" / "copy.pdf";
    fs::create_directories(out.parent_path());
    f.dialogs.push_answer(out.string());
    auto r = save_pdf(f.app, corpus("letter-minimal.pdf"), {one_stamp()});
    // Remembered before writing, whatever the writer answers.
    EXPECT_EQ(f.remembered(), stored("/docs/in", (f.dir / "out").c_str()));
    // Content is checked only when the writer works; the remembered folder above is checked either
    // way.
    if (engine_available()) {
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(stamp_annotations(out), 1);
    }
    // The next save and batch dialogs start in the saved folder, the open dialog where it was.
    (void)flatten_pdf(f.app, corpus("letter-minimal.pdf"), {});
    (void)batch_stamp(f.app, {}, {}, false);
    (void)open_pdf(f.app);
    // Request 0 is the save, 1 the flatten, 2 the batch folder picker and 3 the open; requests 1
    // to 3 have no answer queued, so they all cancel.
    auto reqs = f.dialogs.requests();
    EXPECT_EQ(reqs.at(1).start_dir, f.dir / "out");
    EXPECT_EQ(reqs.at(2).start_dir, f.dir / "out");
    // Flatten and batch start in the remembered save folder, while open still starts in the seeded
    // folder.
    EXPECT_EQ(reqs.at(3).start_dir, fs::path("/docs/in"));
}

TEST(SavePdf, WriterErrorIsAnsweredUnchangedAndTheFolderStillRemembered) {
    Fixture f;
    const fs::path out = f.dir / "out.pdf";
    f.dialogs.push_answer(out.string());
    auto r = flatten_pdf(f.app, (f.dir / "missing-source.pdf").string(), {one_stamp()});
    ASSERT_FALSE(r.ok());
    // Calling the writer directly with the same missing source shows that flatten_pdf hands back
    // the writer's error text unchanged.
    auto direct = flatten_stamped_pdf((f.dir / "missing-source.pdf").string(), out.string(), {one_stamp()});
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(r.error(), direct.error());
    // The save folder is the parent of out.pdf, the temporary folder itself, and it is remembered
    // although writing failed.
    EXPECT_EQ(f.remembered(), stored(nullptr, f.dir.path().c_str()));
}

TEST(SavePdf, FlattenWritesPageContent) {
    if (!engine_available()) GTEST_SKIP() << "stamping engine not on this branch yet";
    Fixture f;
    const fs::path out = f.dir / "flat.pdf";
    f.dialogs.push_answer(out.string());
    auto r = flatten_pdf(f.app, corpus("letter-minimal.pdf"), {one_stamp()});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(fs::exists(out));
    // A flattened output keeps no stamp annotation.
    EXPECT_EQ(stamp_annotations(out), 0);
}

// ---- remembered folders ----

TEST(LastDirectories, CorruptFileDoesNotStopDialogsAndIsReplaced) {
    Fixture f;
    fs::create_directories(f.app.data_dir);
    // The bad stores are truncated JSON, an array, and an object with a number for "open" plus an
    // extra key; clearing the dialogs each pass makes requests().at(0) this pass's dialog.
    for (const char* bad : {"{\"open\": \"/a\", ", "[1,2]", "{\"open\": 5, \"save\": \"/s\", \"extra\": 1}"}) {
        write_text(f.store(), bad);
        f.dialogs.clear();
        f.dialogs.push_answer(corpus("letter-minimal.pdf"));
        auto r = open_pdf(f.app);
        ASSERT_TRUE(r.ok()) << r.error();
        const auto start = f.dialogs.requests().at(0).start_dir;
        // A corrupt or unusable store gives no start folder; in the third case "open" is a number,
        // so it counts as unset.
        EXPECT_FALSE(start.has_value()) << bad;
        // A member of the wrong kind counts as unset; a valid one is kept.
        const bool save_kept = std::string(bad).find("\"/s\"") != std::string::npos;
        // The store is rewritten after the open: open becomes the corpus folder, a valid save
        // member survives only in the third case, and the extra key is dropped.
        EXPECT_EQ(f.remembered(), stored(TAVREL_CORPUS_DIR, save_kept ? "/s" : nullptr)) << bad;
    }
}

TEST(LastDirectories, UnwritableDataFolderNeverFailsTheCommand) {
    Fixture f;
    // A plain file where the data folder should be makes the store unwritable, yet the open must
    // still succeed.
    write_text(f.dir / "not-a-folder", "x");
    AppContext app{f.dir / "not-a-folder", f.dialogs};
    f.dialogs.push_answer(corpus("letter-minimal.pdf"));
    auto r = open_pdf(app);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->has_value());
    // An empty data folder path must not fail the open either.
    AppContext unknown{fs::path(), f.dialogs};
    f.dialogs.push_answer(corpus("letter-minimal.pdf"));
    EXPECT_TRUE(open_pdf(unknown).ok());
}

TEST(LastDirectories, WrittenThroughATemporaryFileLeavingNothingElse) {
    TempDir d;
    // Stores open alone, then remembers a save folder containing quotes, which must be escaped in
    // the JSON and come back unescaped.
    store_last_directories(d.path(), {"/o", std::nullopt});
    remember_folder(d.path(), RememberedFolder::Save, "/s \"quoted\"");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path())) names.push_back(e.path().filename().string());
    // Only the final file is left, so writing leaves no temporary file behind.
    EXPECT_EQ(names, std::vector<std::string>{"last_directories.json"});
    EXPECT_EQ(read_text(d / "last_directories.json"),
              "{\n  \"open\": \"/o\",\n  \"save\": \"/s \\\"quoted\\\"\"\n}");
    auto back = load_last_directories(d.path());
    EXPECT_EQ(back.open, "/o");
    EXPECT_EQ(back.save, "/s \"quoted\"");
}

// The root folder is the parent of "/x.pdf", but a bare file name, or the root itself, has no
// parent folder.
TEST(LastDirectories, ParentFolder) {
    EXPECT_EQ(parent_folder("/home/a/x.pdf"), "/home/a");
    EXPECT_EQ(parent_folder("/x.pdf"), "/");
    EXPECT_EQ(parent_folder("x.pdf"), std::nullopt);
    EXPECT_EQ(parent_folder("/"), std::nullopt);
}

// ---- batch_stamp ----

TEST(BatchNaming, OutputNames) {
    // A .pdf extension, in either letter case, is replaced by _stamped.pdf, only the last
    // extension is removed, a name with no extension just gets the suffix, and a non-UTF-8, empty,
    // root or ".." source falls back to output_stamped.pdf.
    struct Case {
        const char* source;
        const char* name;
    } cases[] = {
        {"/in/report.final.pdf", "report.final_stamped.pdf"},
        {"/in/scan.PDF", "scan_stamped.pdf"},
        {"/in/noext", "noext_stamped.pdf"},
        {"/in/.hidden", ".hidden_stamped.pdf"},  // a leading dot is no extension
        {"/in/.notes.pdf", ".notes_stamped.pdf"},
        {"/in/caf\xC3\xA9.pdf", "caf\xC3\xA9_stamped.pdf"},
        {"/in/bad\xFF.pdf", "output_stamped.pdf"},  // not UTF-8
        {"/", "output_stamped.pdf"},
        {"", "output_stamped.pdf"},
        {"/in/..", "output_stamped.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(batch_output_name(c.source), c.name) << c.source;
}

TEST(BatchNaming, SourcesSharingANameGetDistinctOutputs) {
    // Collisions are found regardless of case, so Report.PDF clashes with report.pdf and gets
    // "(3)" while keeping its own capitals; the number goes before .pdf and keeps counting for
    // later duplicates, as the fourth report gets "(4)".
    EXPECT_EQ(batch_output_names({"/a/report.pdf", "/b/report.pdf", "/c/Report.PDF", "/a/other.pdf", "/d/report.pdf"}),
              (std::vector<std::string>{"report_stamped.pdf", "report_stamped (2).pdf", "Report_stamped (3).pdf",
                                        "other_stamped.pdf", "report_stamped (4).pdf"}));
    EXPECT_EQ(batch_output_names({}), std::vector<std::string>{});
}

TEST(BatchStamp, CancelAnswersEmptyAndTouchesNothing) {
    Fixture f;
    // With no answer the batch cancels and returns an empty list, not an error.
    auto r = batch_stamp(f.app, {corpus("letter-minimal.pdf")}, {one_stamp()}, false);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->empty());
    EXPECT_FALSE(f.remembers_anything());
    auto req = f.dialogs.requests().at(0);
    // The batch asks for a folder, with no filters and no suggested name.
    EXPECT_EQ(req.kind, DialogKind::PickFolder);
    EXPECT_TRUE(req.filters.empty());
    EXPECT_EQ(req.suggested_name, "");
}

TEST(BatchStamp, EmptySourceListStillAsksAndRemembersTheFolder) {
    Fixture f;
    f.dialogs.push_answer(f.dir.path().string());
    // Even with no sources the folder is asked for and stored as the save folder, and doFlatten
    // being true changes nothing here.
    auto r = batch_stamp(f.app, {}, {one_stamp()}, true);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->empty());
    EXPECT_EQ(f.remembered(), stored(nullptr, f.dir.path().c_str()));
}

TEST(BatchStamp, InvalidUrlStopsBeforeAnything) {
    Fixture f;
    // A URL that is not a file URL fails with the shared error and stores no folder.
    f.dialogs.push_answer("smb://server/share");
    auto r = batch_stamp(f.app, {corpus("letter-minimal.pdf")}, {}, false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Invalid file URL");
    EXPECT_FALSE(f.remembers_anything());
}

TEST(BatchStamp, WritesOneOutputPerSourceKeepingDuplicates) {
    if (!engine_available()) GTEST_SKIP() << "stamping engine not on this branch yet";
    Fixture f;
    // Two different documents that share a file name.
    fs::create_directories(f.dir / "a");
    fs::create_directories(f.dir / "b");
    fs::copy_file(corpus("letter-minimal.pdf"), f.dir / "a" / "report.pdf");
    fs::copy_file(corpus("multipage-tracemonkey-14p.pdf"), f.dir / "b" / "report.pdf");
    fs::create_directories(f.dir / "out");
    f.dialogs.push_answer((f.dir / "out").string());
    for (bool flatten : {false, true}) {
        f.dialogs.push_answer((f.dir / "out").string());
        auto r = batch_stamp(f.app, {(f.dir / "a" / "report.pdf").string(), (f.dir / "b" / "report.pdf").string()},
                             {one_stamp()}, flatten);
        ASSERT_TRUE(r.ok()) << r.error();
        // Two sources with the same file name get distinct outputs, numbered in source order.
        EXPECT_EQ(r.value(), (std::vector<std::string>{(f.dir / "out" / "report_stamped.pdf").string(),
                                                      (f.dir / "out" / "report_stamped (2).pdf").string()}));
        QPDF first, second;
        first.processFile(r->at(0).c_str());
        second.processFile(r->at(1).c_str());
        // The page counts show that each output came from its own source rather than two copies of
        // one.
        EXPECT_EQ(first.getAllPages().size(), 1u);
        EXPECT_EQ(second.getAllPages().size(), 14u);
        // Only the first output's annotations are counted: one stamp when not flattened, none when
        // flattened.
        EXPECT_EQ(stamp_annotations(r->at(0)), flatten ? 0 : 1);
    }
}

TEST(BatchStamp, StopsAtTheFirstFailingSourceKeepingEarlierOutputs) {
    Fixture f;
    f.dialogs.push_answer(f.dir.path().string());
    const std::string missing = (f.dir / "missing.pdf").string();
    // The missing middle source stops the batch: the first output is written, the third never is,
    // and the batch fails.
    auto r = batch_stamp(f.app, {corpus("letter-minimal.pdf"), missing, corpus("rotate-180.pdf")}, {one_stamp()},
                         false);
    ASSERT_FALSE(r.ok());
    if (!engine_available()) return;  // every source fails with the placeholder's text
    // Saving the missing source directly gives the error text the batch is expected to return.
    auto direct = save_stamped_pdf(missing, (f.dir / "probe.pdf").string(), {one_stamp()});
    EXPECT_EQ(r.error(), direct.error());
    // Outputs land in the chosen folder, the temporary folder itself, and keep each source's file
    // name.
    EXPECT_TRUE(fs::exists(f.dir / "letter-minimal_stamped.pdf"));
    EXPECT_FALSE(fs::exists(f.dir / "rotate-180_stamped.pdf"));
}

// ---- through the real program ----

TEST(DocumentCommandsCli, ScriptedAnswers) {
    TempDir d;
    const std::string data = (d / "data").string();
    const std::string letter = corpus("letter-minimal.pdf");

    // --cancel scripts a cancelled dialog: open and save then print null and the batch prints an
    // empty array.
    auto cancel_open = run_cli({"--data-dir", data, "invoke", "open_pdf", "{}", "--cancel"});
    EXPECT_EQ(cancel_open.exit_code, 0) << cancel_open.err;
    EXPECT_EQ(cancel_open.out, "null\n");

    auto cancel_batch = run_cli({"--data-dir", data, "invoke", "batch_stamp",
                                 R"({"sourcePaths":[")" + letter + R"("],"stamps":[],"doFlatten":false})", "--cancel"});
    EXPECT_EQ(cancel_batch.exit_code, 0) << cancel_batch.err;
    EXPECT_EQ(cancel_batch.out, "[]\n");

    auto cancel_save = run_cli({"--data-dir", data, "invoke", "save_pdf",
                                R"({"sourcePath":")" + letter + R"(","stamps":[]})", "--cancel"});
    EXPECT_EQ(cancel_save.exit_code, 0) << cancel_save.err;
    EXPECT_EQ(cancel_save.out, "null\n");
    // Three cancelled commands leave the data folder uncreated.
    EXPECT_FALSE(fs::exists(d / "data"));

    auto open = run_cli({"--data-dir", data, "invoke", "open_pdf", "{}", "--answer", letter});
    EXPECT_EQ(open.exit_code, 0) << open.err;
    // Only the start of the output is compared: the path, then a page_count of 1.
    EXPECT_EQ(open.out.rfind(R"({"path":")" + letter + R"(","page_count":1,)", 0), 0u) << open.out;
    // The command-line program stores the same remembered folder as the commands called
    // in-process.
    EXPECT_EQ(read_text(d / "data" / "last_directories.json"), stored(TAVREL_CORPUS_DIR, nullptr));

    auto bad_url = run_cli({"--data-dir", data, "invoke", "save_pdf",
                            R"({"sourcePath":")" + letter + R"(","stamps":[]})", "--answer", "http://x/y.pdf"});
    // An unusable URL answer exits with code 1 and writes the error text to stderr.
    EXPECT_EQ(bad_url.exit_code, 1);
    EXPECT_EQ(bad_url.err, "Invalid file URL\n");

    if (engine_available()) {
        const std::string out = (d / "saved.pdf").string();
        // A minimal stamp with empty fields: save prints null and the written file holds exactly
        // one stamp annotation.
        auto save = run_cli({"--data-dir", data, "invoke", "save_pdf",
                             R"({"sourcePath":")" + letter +
                                 R"(","stamps":[{"template_id":"t","template_name":"T","page_index":0,"x":10,"y":10,"width":50,"height":20,"fields":{}}]})",
                             "--answer", out});
        EXPECT_EQ(save.exit_code, 0) << save.err;
        EXPECT_EQ(save.out, "null\n");
        EXPECT_EQ(stamp_annotations(out), 1);
    }
}

}  // namespace
}  // namespace tavrel::test
