// SVG path data from arbitrary text: the content written for it holds only numbers and the
// four path operators, so a hostile `d` can never inject other PDF content.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "pdf_engine/content_routines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view d(reinterpret_cast<const char*>(data), size);
    std::string out;
    tavrel::engine::write_path_data(out, d, 100.0);
    for (char c : out) {
        bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ' ' || c == '\n' || c == 'm' ||
                       c == 'l' || c == 'c' || c == 'h';
        FUZZ_CHECK(allowed, "path content holds only numbers and m l c h");
    }
    std::size_t pos = 0;
    while (pos < d.size()) {
        std::size_t before = pos;
        (void)tavrel::engine::read_path_number(d, pos);
        FUZZ_CHECK(pos <= d.size(), "number reading stays inside the text");
        if (pos == before) ++pos;
    }
    return 0;
}
