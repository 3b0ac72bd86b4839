// Arbitrary bytes as a PDF through the whole save path: load, add two stamps, flatten, write.
// Whatever loads must come out as a file that loads again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "model/stamp_records.hpp"
#include "pdf_engine/flatten.hpp"
#include "pdf_engine/pdf_file.hpp"
#include "pdf_engine/stamp_annotations.hpp"

using namespace tavrel;

namespace {

// One stamp drawing every element kind on the first page, one fallback layout turned on the
// second: between them they reach every appearance builder.
std::vector<SaveStamp> make_stamps() {
    const char* elements = R"([
      {"type":"rect","x":2,"y":2,"w":96,"h":46,"stroke":"#cc0000","strokeWidth":2,"cornerRadius":6,"rotation":5},
      {"type":"text","x":50,"y":12,"content":"Approved \u00e9 {{who}}","fontSize":14,"fontFamily":"Helvetica-Bold","color":"#cc0000","align":"center"},
      {"type":"line","x1":5,"y1":40,"x2":95,"y2":40,"stroke":"#000000","opacity":0.5},
      {"type":"ellipse","cx":80,"cy":25,"rx":10,"ry":8,"fill":"#00ff00"},
      {"type":"image","x":4,"y":4,"w":10,"h":10,"src":"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFElEQVR4nGP4z8DQwMDw/z8DjAEAOmEG+wUujdQAAAAASUVORK5CYII="},
      {"type":"path","d":"M 10 10 L 20 30 C 25 35 30 35 40 30 Z","stroke":"#0000ff"}
    ])";
    std::vector<SaveStamp> stamps(2);
    stamps[0].template_id = "drawn";
    stamps[0].template_name = "Drawn";
    stamps[0].x = 50;
    stamps[0].y = 60;
    stamps[0].width = 100;
    stamps[0].height = 50;
    stamps[0].fields = {{"who", "QA"}};
    auto list = json::parse_value(elements);
    std::vector<StampElement> parsed;
    for (const auto& e : list.value()) parsed.push_back(read_element(e).value());
    stamps[0].elements = std::move(parsed);

    stamps[1].template_id = "approved";
    stamps[1].template_name = "APPROVED";
    stamps[1].page_index = 1;
    stamps[1].x = 100;
    stamps[1].y = 100;
    stamps[1].width = 150;
    stamps[1].height = 60;
    stamps[1].fields = {{"date", "2026-12-16"}};
    stamps[1].color = "#2e7d32";
    stamps[1].rotation = 90;
    return stamps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<SaveStamp> stamps = make_stamps();
    auto loaded = engine::load_pdf_bytes(std::string(reinterpret_cast<const char*>(data), size), "input.pdf");
    if (!loaded) return 0;
    QPDF& pdf = loaded.value()->pdf;
    std::string written;
    try {
        if (!engine::add_stamp_annotations(pdf, stamps)) return 0;
        if (!engine::flatten_annotations(pdf)) return 0;
        engine::prepare_full_save(pdf);
        written = engine::write_pdf_to_memory(pdf);
    } catch (const std::exception&) {
        return 0;  // the commands report these as their error text
    }
    auto reloaded = engine::load_pdf_bytes(std::move(written), "output.pdf");
    FUZZ_CHECK(reloaded.ok(), "a written file loads again");
    return 0;
}
