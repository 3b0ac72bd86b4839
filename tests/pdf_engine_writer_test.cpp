// The annotation writer and the whole-document save: annotation dictionaries, their order on
// pages, the rewrite, safe output and the error texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <qpdf/QPDF.hh>

#include "pdf_engine/page_tree.hpp"
#include "pdf_engine/stamp_annotations.hpp"
#include "pdf_engine/stamp_writer.hpp"
#include "pdf_engine_test_support.hpp"

namespace tavrel::engine_test {
namespace {

// QPDF is held by pointer so that the handles in pages stay tied to one live QPDF while Opened is
// moved out of open_pdf.
struct Opened {
    std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
    std::vector<QPDFObjectHandle> pages;
};

// Warnings are silenced because some corpus files are damaged; processFile throws if the file
// cannot be read at all.
Opened open_pdf(const std::string& path) {
    Opened o;
    o.pdf->setSuppressWarnings(true);
    o.pdf->processFile(path.c_str());
    o.pages = o.pdf->getAllPages();
    return o;
}

// A missing or non-array /Annots gives an empty list. An /Annots held by reference resolves
// through the handle, so both forms read the same.
std::vector<QPDFObjectHandle> annots_of(QPDFObjectHandle page) {
    auto annots = page.getKey("/Annots");
    return annots.isArray() ? annots.getArrayAsVector() : std::vector<QPDFObjectHandle>{};
}

// Stamp annotations in /Annots order, read through /Contents, which the writer fills from
// template_name as AnnotationDictionary checks.
std::vector<std::string> stamp_names(QPDFObjectHandle page) {
    std::vector<std::string> names;
    for (auto& a : annots_of(page))
        if (a.getKey("/Subtype").isNameAndEquals("/Stamp"))
            names.push_back(a.getKey("/Contents").getStringValue());
    return names;
}

// A 200 x 80 stamp; at the default corner (100, 700) its /Rect comes out as [100 700 300 780].
SaveStamp named(const std::string& name, std::uint64_t page, double x = 100, double y = 700) {
    SaveStamp s = make_stamp(200, 80);
    s.template_name = name;
    s.page_index = page;
    s.x = x, s.y = y;
    return s;
}

// A PDF from numbered object bodies, with a correct cross-reference table.
std::string write_raw_pdf(const TempDir& dir, const std::string& name,
                          const std::vector<std::string>& objects) {
    // Objects are numbered from 1 in vector order, so the first one must be the catalogue that
    // /Root 1 0 R names.
    std::string text = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The byte offset where each object starts is recorded before the object is appended, for
        // its xref entry.
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = text.size();
    // Entry 0 is the usual free head with generation 65535, so the section covers objects 0..n and
    // /Size is n + 1.
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto o : offsets) {
        char line[24];
        // Each xref line is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
        // space, n, a space and a newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        text += line;
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    std::string path = dir.file(name);
    // Written in binary mode so no newline is translated and the recorded offsets stay exact.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Catalogues whose page tree root has a /Parent: viewers take the root as it stands (a page
// root is the document's one page), so the stamp must land on that page and the written file
// must have a sound page tree, wherever the /Parent pointed.
TEST(PdfEngineWriter, PageTreeRootWithAParent) {
    // Object layout: 1 is the catalogue, 2 the page tree root, 3 its /Parent, 4 an empty content
    // stream, and 5 a second page.
    TempDir dir;
    const std::string page = "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>";
    const std::string content = "<< /Length 0 >>\nstream\n\nendstream";
    const std::string other_page = "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 300] >>";
    struct Case {
        const char* name;
        std::string root, parent;  // objects 2 and 3
    } cases[] = {
        {"page-whose-parent-is-a-stream", page, "<< /Length 3 >>\nstream\nabc\nendstream"},
        {"page-whose-parent-is-a-tree", page,
         "<< /Type /Pages /Kids [2 0 R 5 0 R] /Count 2 /Resources << >> /Rotate 90 >>"},
        {"page-whose-parent-is-null", page, "null"},
        {"tree-whose-parent-is-a-number", "<< /Type /Pages /Kids [5 0 R] /Count 1 /Parent 2 >>", "null"},
        {"tree-whose-parent-is-a-page", "<< /Type /Pages /Kids [5 0 R] /Count 1 /Parent 3 0 R >>", page},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In tree cases object 5 is the root's only kid and the page that must be stamped. In page
        // cases it hangs under object 3 and cannot be reached from the root.
        const std::string last =
            std::string(c.name).rfind("tree", 0) == 0
                ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>"
                : other_page;
        std::string source =
            write_raw_pdf(dir, std::string(c.name) + ".pdf",
                          {"<< /Type /Catalog /Pages 2 0 R >>", c.root, c.parent, content, last});
        // Both writers run over the same source; out is reused and overwritten on each pass.
        for (auto write : {&save_stamped_pdf, &flatten_stamped_pdf}) {
            std::string out = dir.file(std::string(c.name) + "-out.pdf");
            SaveStamp stamp = two_tone_stamp(0, 100, 100, 100, 50);
            auto r = write(source, out, {stamp});
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_TRUE(qpdf_check(out));
            auto o = open_pdf(out);
            // Exactly one page and a root typed /Pages: the written tree is rebuilt around the one
            // page viewers see.
            ASSERT_EQ(o.pages.size(), 1u);
            EXPECT_TRUE(o.pdf->getRoot().getKey("/Pages").getKey("/Type").isNameAndEquals("/Pages"));
            auto raster = render_page(out, 0, Reader::Pdftoppm, dir);
            ASSERT_TRUE(raster);
            // Magenta anywhere on the render shows that the stamp landed on that page.
            EXPECT_FALSE(find_color(*raster, {255, 0, 255}).empty());
        }
    }
}

TEST(PdfEngineWriter, AnnotationDictionary) {
    TempDir dir;
    std::string out = dir.file("out.pdf");
    ASSERT_TRUE(save_stamped_pdf(corpus("letter-minimal.pdf"), out, {named("Paid", 0)}).ok());
    auto o = open_pdf(out);
    auto annots = annots_of(o.pages[0]);
    ASSERT_EQ(annots.size(), 1u);
    auto a = annots[0];
    // The exact key set: nothing beyond type, subtype, placement, name, appearance and flags.
    EXPECT_EQ(a.getKeys(), (std::set<std::string>{"/Type", "/Subtype", "/Rect", "/Contents", "/AP", "/F"}));
    EXPECT_EQ(a.getKey("/Type").getName(), "/Annot");
    EXPECT_EQ(a.getKey("/Subtype").getName(), "/Stamp");
    EXPECT_EQ(a.getKey("/Rect").unparse(), "[ 100 700 300 780 ]");
    EXPECT_EQ(a.getKey("/Contents").getStringValue(), "Paid");
    // /F 4 is the Print flag alone, so the stamp prints and is neither hidden nor invisible.
    EXPECT_EQ(a.getKey("/F").getIntValue(), 4);
    auto n = a.getKey("/AP").getKey("/N");
    ASSERT_TRUE(n.isStream());
    // The box is the stamp's own size at the origin, 200 x 80, whatever /Rect places it at.
    EXPECT_EQ(n.getDict().getKey("/BBox").unparse(), "[ 0 0 200 80 ]");
    // An unrotated page gets no /Matrix: output as before rotation support.
    EXPECT_FALSE(n.getDict().hasKey("/Matrix"));
}

TEST(PdfEngineWriter, NonAsciiNameIsUtf16Text) {
    TempDir dir;
    std::string out = dir.file("out.pdf");
    ASSERT_TRUE(save_stamped_pdf(corpus("letter-minimal.pdf"), out, {named("Geprüft", 0)}).ok());
    auto o = open_pdf(out);
    auto contents = annots_of(o.pages[0])[0].getKey("/Contents");
    // UTF-16BE after the FE FF mark: 2 + 7 * 2 = 16 bytes, with ü as 00 FC. The literal is split
    // wherever a hex escape is followed by a hex letter (e, f), and the length is given because
    // the text holds NUL bytes.
    EXPECT_EQ(contents.getStringValue(), std::string("\xFE\xFF\x00G\x00"
                                                     "e\x00p\x00r\x00\xFC\x00"
                                                     "f\x00t",
                                                     16));
    EXPECT_EQ(contents.getUTF8Value(), "Geprüft");
}

TEST(PdfEngineWriter, RotatedStampGetsWholeBoxAndRotatedPageGetsMatrix) {
    TempDir dir;
    std::string out = dir.file("out.pdf");
    SaveStamp turned = named("T", 0);
    turned.rotation = 90;
    ASSERT_TRUE(save_stamped_pdf(corpus("letter-minimal.pdf"), out, {turned}).ok());
    // Turned about its centre (200, 740): 80 wide, 200 tall.
    auto turned_doc = open_pdf(out);
    // Half extents of 40 and 100 around the centre (200, 740) give 160..240 across and 640..840
    // up.
    EXPECT_EQ(annots_of(turned_doc.pages[0])[0].getKey("/Rect").unparse(), "[ 160 640 240 840 ]");

    std::string out2 = dir.file("out2.pdf");
    ASSERT_TRUE(save_stamped_pdf(corpus("rotate-90-inherited.pdf"), out2, {named("T", 0)}).ok());
    auto rotated_doc = open_pdf(out2);
    auto a = annots_of(rotated_doc.pages[0])[0];
    // On a page shown turned by 90 the 200 x 80 stamp covers 80 x 200 of user space.
    EXPECT_EQ(a.getKey("/Rect").unparse(), "[ 100 700 180 900 ]");
    // [0 1 -1 0 0 0] maps (x, y) to (-y, x), a quarter turn counter-clockwise in user space.
    EXPECT_EQ(a.getKey("/AP").getKey("/N").getDict().getKey("/Matrix").unparse(), "[ 0 1 -1 0 0 0 ]");
}

TEST(PdfEngineWriter, OrderOnPagesAndExistingAnnotations) {
    TempDir dir;
    std::string out = dir.file("out.pdf");
    std::string source = corpus("multipage-pdflatex-4p-xref-stream.pdf");
    // Stamps come out of page order. Each page keeps them in the order they have in the list, and
    // the call still succeeds with a stamp past the last page.
    ASSERT_TRUE(
        save_stamped_pdf(source, out, {named("a", 2), named("b", 0), named("c", 2), named("d", 4)}).ok());
    auto o = open_pdf(out);
    ASSERT_EQ(o.pages.size(), 4u);  // the stamp for page 4 (index = page count) is ignored
    EXPECT_EQ(stamp_names(o.pages[0]), (std::vector<std::string>{"b"}));
    EXPECT_EQ(stamp_names(o.pages[1]), (std::vector<std::string>{}));
    EXPECT_EQ(stamp_names(o.pages[2]), (std::vector<std::string>{"a", "c"}));

    // Existing annotations come first, whether /Annots is held directly or by reference.
    for (const char* file :
         {"annots-links-goto.pdf", "annots-indirect-comment.pdf", "annots-links-libreoffice.pdf"}) {
        SCOPED_TRACE(file);
        auto before = open_pdf(corpus(file));
        auto old = annots_of(before.pages[0]);
        ASSERT_FALSE(old.empty());
        // The two new stamps are appended after whatever the page already had, in list order.
        ASSERT_TRUE(save_stamped_pdf(corpus(file), out, {named("x", 0), named("y", 0)}).ok());
        auto after = open_pdf(out);
        auto now = annots_of(after.pages[0]);
        ASSERT_EQ(now.size(), old.size() + 2);
        // The old annotations keep their positions, checked through their subtypes.
        for (std::size_t i = 0; i < old.size(); ++i)
            EXPECT_EQ(now[i].getKey("/Subtype").unparse(), old[i].getKey("/Subtype").unparse());
        EXPECT_EQ(now[old.size()].getKey("/Contents").getStringValue(), "x");
        EXPECT_EQ(now[old.size() + 1].getKey("/Contents").getStringValue(), "y");
    }
}

// The direct descent along /Count finds the same page as a walk of the whole tree, also in
// nested trees, and nothing past the end.
TEST(PdfEngineWriter, PageLookupMatchesPageOrder) {
    for (const char* file : {"multipage-pdkids-55p.pdf", "many-pages-geotopo-117p.pdf",
                             "xref-stream-hybrid-30p.pdf", "inherited-resources-mediabox.pdf"}) {
        SCOPED_TRACE(file);
        auto o = open_pdf(corpus(file));
        for (std::size_t i = 0; i < o.pages.size(); ++i) {
            // For every index, find_page must return the same object, by number and generation,
            // that getAllPages lists there.
            auto found = engine::find_page(*o.pdf, i);
            ASSERT_TRUE(found.has_value()) << i;
            EXPECT_EQ(found->getObjGen(), o.pages[i].getObjGen()) << i;
        }
        EXPECT_FALSE(engine::find_page(*o.pdf, o.pages.size()).has_value());
    }
    auto rotated = open_pdf(corpus("rotate-90-inherited.pdf"));
    // /Rotate is inherited from an ancestor node here, and page_rotation must still report it.
    EXPECT_EQ(engine::page_rotation(rotated.pages[0]), 90);
}

TEST(PdfEngineWriter, RewriteDropsIncrementalTrailerKeys) {
    TempDir dir;
    for (const char* file :
         {"xref-stream-incremental.pdf", "xref-stream-hybrid-30p.pdf", "incremental-3-eof.pdf"}) {
        SCOPED_TRACE(file);
        std::string out = dir.file(std::string(file));
        ASSERT_TRUE(save_stamped_pdf(corpus(file), out, {}).ok());  // an empty list still rewrites
        auto o = open_pdf(out);
        auto trailer = o.pdf->getTrailer();
        // These keys belong to cross-reference streams and incremental updates; a full rewrite
        // must not carry them into the new trailer.
        for (const char* key : {"/Prev", "/W", "/Index", "/XRefStm", "/Type"})
            EXPECT_FALSE(trailer.hasKey(key)) << key;
        EXPECT_TRUE(trailer.hasKey("/Root"));
        std::string bytes = read_file(out);
        // Equal first and last positions mean a single end marker, so no appended revisions
        // remain.
        EXPECT_EQ(bytes.find("%%EOF"), bytes.rfind("%%EOF"));  // one body, one end
    }
}

TEST(PdfEngineWriter, SameInputGivesSameBytes) {
    TempDir dir;
    // Two saves of the same input must match byte for byte, so any per-run value in the output
    // would fail this.
    for (bool flatten : {false, true}) {
        std::string a = dir.file("a.pdf"), b = dir.file("b.pdf");
        auto save = flatten ? flatten_stamped_pdf : save_stamped_pdf;
        ASSERT_TRUE(save(corpus("a4-google-doc.pdf"), a, {named("x", 0)}).ok());
        ASSERT_TRUE(save(corpus("a4-google-doc.pdf"), b, {named("x", 0)}).ok());
        EXPECT_EQ(read_file(a), read_file(b));
    }
}

TEST(PdfEngineWriter, SavingOntoTheSourceReplacesIt) {
    TempDir dir;
    std::string path = dir.file("doc.pdf");
    fs::copy_file(corpus("a4-libreoffice-writer.pdf"), path);
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(save_stamped_pdf(path, path, {named("once", 0)}).ok());
    // The second save reads the file the first one wrote, so the earlier stamp stays and the new
    // one follows it.
    ASSERT_TRUE(save_stamped_pdf(path, path, {named("twice", 0)}).ok());
    EXPECT_EQ(stamp_names(open_pdf(path).pages[0]), (std::vector<std::string>{"once", "twice"}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing but the document is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PdfEngineWriter, ErrorTexts) {
    TempDir dir;
    std::string out = dir.file("out.pdf");
    struct Case {
        std::string source;
        std::string prefix;
        std::string reason;
    } cases[] = {
        {dir.file("missing.pdf"), "Failed to load PDF: ", "No such file or directory"},
        {corpus("encrypted-userpw-1234.pdf"), "Failed to load PDF: ", "invalid password"},
        {corpus("encrypted-aes256-userpw-view.pdf"), "Failed to load PDF: ", "invalid password"},
        {corpus("broken-trailer-unterminated.pdf"), "Failed to load PDF: ", "trailer"},
        {corpus("MANIFEST.tsv"), "Failed to load PDF: ", ""},
    };
    // Every source fails in both writers with the load prefix and the reason text; an empty reason
    // matches anything, since find of "" returns 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        for (bool flatten : {false, true}) {
            auto r = flatten ? flatten_stamped_pdf(c.source, out, {named("x", 0)})
                             : save_stamped_pdf(c.source, out, {named("x", 0)});
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().rfind(c.prefix, 0), 0u) << r.error();
            EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
            // A failed load must not create the output file.
            EXPECT_FALSE(fs::exists(out));
        }
    }

    // The folder does not exist, so loading succeeds and only writing fails, with a prefix that
    // tells which writer failed.
    std::string unwritable = dir.file("no-such-folder/out.pdf");
    auto r = save_stamped_pdf(corpus("letter-minimal.pdf"), unwritable, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Failed to save PDF: ", 0), 0u) << r.error();
    r = flatten_stamped_pdf(corpus("letter-minimal.pdf"), unwritable, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Failed to save flattened PDF: ", 0), 0u) << r.error();
}

TEST(PdfEngineWriter, FailedSaveLeavesNothingBehind) {
    TempDir dir;
    // The final rename cannot replace a folder: the write itself succeeds, the save fails.
    std::string out = dir.file("out.pdf");
    // out already exists as a non-empty directory, which the final rename cannot replace.
    fs::create_directories(out);
    std::ofstream(out + "/keep") << "kept";
    auto r = save_stamped_pdf(corpus("letter-minimal.pdf"), out, {named("x", 0)});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Failed to save PDF: ", 0), 0u) << r.error();
    // The directory and its file are left exactly as they were.
    EXPECT_EQ(read_file(out + "/keep"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              1);  // no temporary file
}

TEST(PdfEngineWriter, CommandLineStampsAFile) {
    TempDir dir;
    std::string stamps = dir.file("stamps.json");
    // One stamp record as JSON; elements null leaves the stamp with no elements.
    std::ofstream(stamps)
        << R"([{"template_id":"paid","template_name":"Paid","page_index":0,"x":100,"y":600,)"
           R"("width":120,"height":40,"fields":{},"color":"#ff00ff","elements":null}])";
    std::string cli = std::string(TAVREL_BINARY_DIR) + "/tavrel-cli";
    std::string out = dir.file("out.pdf");
    // --flatten asks the command to paint the stamps into the page; exit 0 and a passing qpdf
    // check are expected.
    auto r = run_command(cli + " stamp " + shell_quote(corpus("letter-minimal.pdf")) + " " +
                         shell_quote(out) + " " + shell_quote(stamps) + " --flatten");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(qpdf_check(out));
    r = run_command(cli + " stamp " + shell_quote(corpus("encrypted-userpw-1234.pdf")) + " " +
                    shell_quote(out) + " " + shell_quote(stamps));
    // A load failure gives exit 1 and the same error text the library returns, at the start of the
    // combined output.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.rfind("Failed to load PDF: ", 0), 0u) << r.output;
}

}  // namespace
}  // namespace tavrel::engine_test
