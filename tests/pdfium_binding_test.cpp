// Finding and binding the rendering library: search order, load failures, the process-wide
// lock. Library files are real copies of lib/libpdfium.so placed in temporary layouts.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "commands/pdf/document_view.hpp"
#include "commands/pdf/pdfium_library.hpp"
#include "document_test_support.hpp"

namespace tavrel::test {
namespace {

// A working directory and a program folder side by side, both empty at first.
struct Layout {
    TempDir root;
    fs::path cwd = root / "work";
    fs::path program = root / "app" / "bin";
    Layout() {
        fs::create_directories(cwd);
        fs::create_directories(program);
    }
    PdfiumSearch search() const { return {cwd, program}; }
    void put_library(const fs::path& dir) const {
        fs::create_directories(dir);
        fs::copy_file(installed_pdfium(), dir / kPdfiumFileName, fs::copy_options::overwrite_existing);
    }
};

TEST(PdfiumSearch, CandidatesInOrder) {
    PdfiumSearch s{"/w", "/opt/t/bin"};
    std::vector<fs::path> expected{"/w/src-vemka/lib", "/w/lib", "/opt/t/bin", "/opt/t/bin/../Resources",
                                   "/opt/t/bin/../lib"};
    EXPECT_EQ(pdfium_candidate_dirs(s), expected);
    // Without a known program folder only the working-directory candidates remain.
    EXPECT_EQ(pdfium_candidate_dirs({"/w", ""}), (std::vector<fs::path>{"/w/src-vemka/lib", "/w/lib"}));
}

TEST(PdfiumSearch, LibraryOnlyBesideTheProgramBinds) {
    Layout l;
    l.put_library(l.program);
    auto b = PdfiumBinding::bind(l.search());
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b->file(), l.program / kPdfiumFileName);
}

TEST(PdfiumSearch, WorkingDirectoryLibWinsOverProgramFolder) {
    Layout l;
    l.put_library(l.cwd / "lib");
    l.put_library(l.program);
    auto b = PdfiumBinding::bind(l.search());
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b->file(), l.cwd / "lib" / kPdfiumFileName);
}

TEST(PdfiumSearch, BuildTreeFindsTheRepositoryLib) {
    // build/tavrel-cli run from build/: the library installed in lib/ beside build/.
    Layout l;
    l.put_library(l.root / "app" / "lib");
    auto b = PdfiumBinding::bind(l.search());
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(fs::weakly_canonical(b->file()), fs::weakly_canonical(l.root / "app" / "lib" / kPdfiumFileName));
}

TEST(PdfiumSearch, FolderNamedLikeTheLibraryIsChosenAndFailsToLoad) {
    Layout l;
    fs::create_directories(l.cwd / "lib" / kPdfiumFileName);
    l.put_library(l.program);  // a later candidate that would work is not tried
    EXPECT_EQ(find_pdfium_dir(l.search()), l.cwd / "lib");
    auto b = PdfiumBinding::bind(l.search());
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().rfind("Failed to bind PDFium: ", 0), 0u) << b.error();
    EXPECT_GT(b.error().size(), std::string("Failed to bind PDFium: ").size());
}

TEST(PdfiumSearch, FileThatIsNoLibraryFailsToBind) {
    Layout l;
    fs::create_directories(l.cwd / "lib");
    write_text(l.cwd / "lib" / kPdfiumFileName, "not a shared object");
    auto b = PdfiumBinding::bind(l.search());
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().rfind("Failed to bind PDFium: ", 0), 0u) << b.error();
}

TEST(PdfiumSearch, NothingAnywhereGivesTheNotFoundMessage) {
    Layout l;
    auto b = PdfiumBinding::bind(l.search());
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error(),
              "Could not find PDFium library. Place libpdfium.dylib (macOS) or pdfium.dll (Windows) in src-vemka/lib/");
}

// The real program copied into a layout of its own, so that its own folder is the one searched.
TEST(PdfiumSearch, ProgramRunsFromAnyFolderWithTheLibraryBesideIt) {
    Layout l;
    fs::copy_file(built_cli(), l.program / "tavrel-cli");
    l.put_library(l.program);
    auto r = run_program(l.program / "tavrel-cli",
                         {"invoke", "open_pdf_direct", R"({"path":")" + corpus("letter-minimal.pdf") + R"("})"}, l.cwd);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(R"("page_count":1)"), std::string::npos) << r.out;
}

TEST(PdfiumSearch, EveryViewingCommandAnswersNotFoundWithoutALibrary) {
    Layout l;
    fs::copy_file(built_cli(), l.program / "tavrel-cli");
    const std::string not_found =
        "Could not find PDFium library. Place libpdfium.dylib (macOS) or pdfium.dll (Windows) in src-vemka/lib/\n";
    const std::string path = corpus("letter-minimal.pdf");
    const std::vector<std::vector<std::string>> calls{
        {"invoke", "open_pdf_direct", R"({"path":")" + path + R"("})"},
        {"invoke", "get_page", R"({"path":")" + path + R"(","pageIndex":0,"scale":1})"},
        {"invoke", "get_thumbnail", R"({"path":")" + path + R"(","pageIndex":0})"},
        {"--data-dir", (l.root / "data").string(), "invoke", "open_pdf", "{}", "--answer", path},
    };
    for (const auto& args : calls) {
        auto r = run_program(l.program / "tavrel-cli", args, l.cwd);
        EXPECT_EQ(r.exit_code, 1) << args[1];
        EXPECT_EQ(r.err, not_found) << args[1];
    }
}

// All use of the library is serialised: a second binder gets the library only after the first
// has let go of it, whichever thread it runs on.
TEST(PdfiumLock, SecondBindingWaitsForTheFirstRelease) {
    std::mutex log_mutex;
    std::vector<std::string> log;
    auto note = [&](const std::string& s) {
        std::lock_guard g(log_mutex);
        log.push_back(s);
    };
    std::thread second;
    {
        auto first = PdfiumBinding::bind();
        ASSERT_TRUE(first.ok()) << first.error();
        note("first bound");
        second = std::thread([&] {
            auto b = PdfiumBinding::bind();
            note(b.ok() ? "second bound" : "second failed");
        });
        // Gives the second thread every chance to get in while the first binding is alive.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        note("first releasing");
    }
    second.join();
    EXPECT_EQ(log, (std::vector<std::string>{"first bound", "first releasing", "second bound"}));
}

TEST(PdfiumLock, TwoThreadsRenderingAtOnceBothGetTheRightPage) {
    const std::string path = corpus("multipage-tracemonkey-14p.pdf");
    auto reference1 = get_page(path, 1, 0.5);
    auto reference2 = get_page(path, 2, 0.5);
    ASSERT_TRUE(reference1.ok() && reference2.ok());
    ASSERT_NE(reference1.value(), reference2.value());

    std::vector<std::string> errors[2];
    auto worker = [&](int which) {
        for (int i = 0; i < 6; ++i) {
            auto r = get_page(path, which == 0 ? 1 : 2, 0.5);
            if (!r.ok())
                errors[which].push_back(r.error());
            else if (r.value() != (which == 0 ? reference1.value() : reference2.value()))
                errors[which].push_back("different image");
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_TRUE(errors[0].empty()) << errors[0].front();
    EXPECT_TRUE(errors[1].empty()) << errors[1].front();
}

}  // namespace
}  // namespace tavrel::test
