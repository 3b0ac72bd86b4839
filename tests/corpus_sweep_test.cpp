// Every corpus PDF through what a user does with it, in the real program: open, show the
// first page, save with two stamps, flatten. Each step either succeeds with a sound result
// (qpdf --check passes, the stamp shows) or answers its documented error and leaves no file
// behind. A crash or a hang (two minutes) fails the file.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <set>

#include "document_test_support.hpp"
#include "pdf_engine_test_support.hpp"

namespace tavrel::test {
namespace {

using engine_test::find_color;
using engine_test::Reader;
using engine_test::render_page;

std::vector<std::string> corpus_pdfs() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TAVREL_CORPUS_DIR))
        if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The real program under a time limit; timeout's own codes (124, 128 + signal) count as
// neither answer.
CliRun run_limited(const std::vector<std::string>& args, const fs::path& data_dir) {
    std::vector<std::string> all = {"120", built_cli().string(), "--data-dir", data_dir.string()};
    all.insert(all.end(), args.begin(), args.end());
    return run_program("timeout", all, TAVREL_BINARY_DIR);
}

bool starts_with_any(const std::string& text, const std::vector<const char*>& prefixes) {
    for (const char* p : prefixes)
        if (text.rfind(p, 0) == 0) return true;
    return false;
}

// How the first page is shown, as open_pdf_direct describes it; a letter page when the file
// does not open, so that saving is still tried.
struct FirstPage {
    double width = 612, height = 792;
    double left = 0, bottom = 0, right = 612, top = 792;
};

FirstPage first_page_of(const nlohmann::json& info) {
    FirstPage p;
    const auto& page = info.at("pages").at(0);
    p.width = page.at("width").get<double>();
    p.height = page.at("height").get<double>();
    const auto& box = page.at("crop_box");
    p.left = box.at(0), p.bottom = box.at(1), p.right = box.at(2), p.top = box.at(3);
    return p;
}

// A solid blue square in the middle of the shown page (square, so its box is the same on
// turned pages) and a fallback-layout stamp nearer the lower-left corner.
std::string stamps_for(const FirstPage& p) {
    const double side = std::max(4.0, std::min(p.width, p.height) / 4);
    const double cx = (p.left + p.right) / 2, cy = (p.bottom + p.top) / 2;
    nlohmann::ordered_json square = {
        {"template_id", "sweep-square"},
        {"template_name", "Square"},
        {"page_index", 0},
        {"x", cx - side / 2},
        {"y", cy - side / 2},
        {"width", side},
        {"height", side},
        {"fields", nlohmann::json::object()},
        {"elements",
         {{{"type", "rect"}, {"x", 0}, {"y", 0}, {"w", side}, {"h", side}, {"fill", "#0000ff"}}}}};
    nlohmann::ordered_json approved = {{"template_id", "approved"},
                                       {"template_name", "APPROVED"},
                                       {"page_index", 0},
                                       {"x", p.left + (p.right - p.left) / 8},
                                       {"y", p.bottom + (p.top - p.bottom) / 8},
                                       {"width", side * 2},
                                       {"height", side},
                                       {"fields", {{"date", "2026-12-16"}}},
                                       {"color", "#2e7d32"}};
    return nlohmann::ordered_json::array({square, approved}).dump();
}

// Stamp annotations on the first page, read by qpdf; -1 when qpdf cannot read the file.
int first_page_stamps(const std::string& path) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str());
        auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty()) return -1;
        return static_cast<int>(pages.front().getAnnotations("/Stamp").size());
    } catch (const std::exception&) {
        return -1;
    }
}

// qpdf --check's errors, with numbers (object numbers, offsets) blanked so that the errors
// of a source and of its rewrite compare.
std::set<std::string> qpdf_errors(const std::string& path) {
    auto r = engine_test::run_command("qpdf --check " + engine_test::shell_quote(path));
    std::set<std::string> errors;
    if (r.status == 0 || r.status == 3) return errors;
    for (const auto& line : engine_test::split_lines(r.output)) {
        if (line.rfind("ERROR: ", 0) != 0) continue;
        std::string normal;
        for (char c : line)
            if (!std::isdigit(static_cast<unsigned char>(c)) || normal.empty() || normal.back() != '#')
                normal += std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
        errors.insert(normal);
    }
    if (errors.empty()) errors.insert(r.output);
    return errors;
}

// The written file passes qpdf --check, or has only errors its source had already (content
// the writer copies without decoding, such as a damaged content stream).
::testing::AssertionResult sound_output(const std::string& output,
                                        const std::set<std::string>& source_errors) {
    auto errors = qpdf_errors(output);
    for (const auto& e : errors)
        if (!source_errors.count(e)) return ::testing::AssertionFailure() << output << ": " << e;
    return ::testing::AssertionSuccess();
}

// The blue square shows in the middle of the first page of `pdf` as pdftoppm draws it.
::testing::AssertionResult square_shows(const std::string& pdf) {
    engine_test::TempDir scratch;
    auto raster = render_page(pdf, 0, Reader::Pdftoppm, scratch);
    if (!raster) return ::testing::AssertionFailure() << "pdftoppm cannot render " << pdf;
    const int cx = raster->width / 2, cy = raster->height / 2;
    auto blue = find_color(*raster, {0, 0, 255}, {cx - 2, cy - 2, cx + 3, cy + 3});
    if (blue.count >= 20) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no stamp in the middle of " << pdf << " (" << raster->width << " x " << raster->height << ")";
}

// Nothing but the expected files in the output folder: a failed write leaves no partial or
// temporary file.
std::vector<std::string> folder_listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CorpusSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusSweep, OpenShowSaveFlatten) {
    const std::string source = corpus(GetParam());
    TempDir data, out;
    const std::string saved = (out / "saved.pdf").string(), flattened = (out / "flattened.pdf").string();

    auto open =
        run_limited({"invoke", "open_pdf_direct", nlohmann::json{{"path", source}}.dump()}, data.path());
    ASSERT_TRUE(open.exit_code == 0 || open.exit_code == 1)
        << "open crashed or hung: exit " << open.exit_code;
    FirstPage page;
    bool shown = false;
    if (open.exit_code == 0) {
        auto info = nlohmann::json::parse(open.out);
        // A file whose first page the library cannot load is described with no pages.
        if (info.at("page_count").get<int>() > 0) page = first_page_of(info);
        auto image = run_limited(
            {"invoke", "get_page", nlohmann::json{{"path", source}, {"pageIndex", 0}, {"scale", 1.0}}.dump()},
            data.path());
        ASSERT_TRUE(image.exit_code == 0 || image.exit_code == 1) << "get_page crashed or hung";
        if (image.exit_code == 0) {
            auto png = decode_png_answer(image.out);
            ASSERT_TRUE(png) << "get_page answered no PNG";
            EXPECT_NEAR(png->width, page.width, 1.0);
            EXPECT_NEAR(png->height, page.height, 1.0);
            shown = true;
        } else {
            EXPECT_TRUE(starts_with_any(image.err, {"Failed to get page 0: ", "Failed to render page: "}))
                << image.err;
        }
    } else {
        EXPECT_TRUE(starts_with_any(open.err, {"Failed to open PDF: "})) << open.err;
    }

    const std::string stamps = stamps_for(page);
    const bool visible = shown && std::min(page.width, page.height) >= 8;
    const int stamps_before = first_page_stamps(source);
    const auto source_errors = qpdf_errors(source);
    struct Step {
        const char* command;
        const std::string& output;
        std::vector<const char*> errors;
    } steps[] = {
        {"save_pdf", saved, {"Failed to load PDF: ", "Failed to get page: ", "Failed to save PDF: "}},
        {"flatten_pdf",
         flattened,
         {"Failed to load PDF: ", "Failed to get page: ", "Failed to save flattened PDF: "}},
    };
    std::vector<std::string> expected_files;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        auto r =
            run_limited({"invoke", step.command,
                         R"({"sourcePath":)" + nlohmann::json(source).dump() + R"(,"stamps":)" + stamps + "}",
                         "--answer", step.output},
                        data.path());
        ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << "crashed or hung: exit " << r.exit_code;
        if (r.exit_code == 1) {
            EXPECT_TRUE(starts_with_any(r.err, step.errors)) << r.err;
            EXPECT_FALSE(fs::exists(step.output));
            continue;
        }
        expected_files.push_back(fs::path(step.output).filename().string());
        EXPECT_TRUE(sound_output(step.output, source_errors));
        if (visible) {
            EXPECT_TRUE(square_shows(step.output));
        }
        if (std::string(step.command) == "save_pdf" && stamps_before >= 0) {
            EXPECT_EQ(first_page_stamps(step.output), stamps_before + 2);
        }
    }
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(folder_listing(out.path()), expected_files);
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, CorpusSweep, ::testing::ValuesIn(corpus_pdfs()), test_name);

}  // namespace
}  // namespace tavrel::test
