// Stamp records from arbitrary text: every reader either fails with a message or gives a
// record that writes out and reads back to the same text (what the library stores must load).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "model/stamp_records.hpp"

using namespace tavrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto list = parse_template_list(text)) {
        std::string written = write_indented(list.value());
        auto again = parse_template_list(written);
        FUZZ_CHECK(again.ok(), "a written template list reads back");
        FUZZ_CHECK(write_indented(again.value()) == written, "template list round trip");
    }
    if (auto one = parse_template(text)) {
        std::string written = write_compact(one.value());
        auto again = parse_template(written);
        FUZZ_CHECK(again.ok(), "a written template reads back");
        FUZZ_CHECK(write_compact(again.value()) == written, "template round trip");
    }
    if (auto element = parse_element(text)) {
        std::string written = json::dump_compact(to_json(element.value()));
        auto again = parse_element(written);
        FUZZ_CHECK(again.ok(), "a written element reads back");
        FUZZ_CHECK(json::dump_compact(to_json(again.value())) == written, "element round trip");
    }
    (void)parse_field(text);
    if (auto value = json::parse_value(text)) (void)read_save_stamps(value.value());
    return 0;
}
