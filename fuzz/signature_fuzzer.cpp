// Signature detection on arbitrary bytes: an answer or a caught error, nothing else.
#include <cstdint>
#include <exception>
#include <string>

#include "pdf_engine/pdf_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto loaded =
        tavrel::engine::load_pdf_bytes(std::string(reinterpret_cast<const char*>(data), size), "input.pdf");
    if (!loaded) return 0;
    try {
        (void)tavrel::engine::has_digital_signatures(loaded.value()->pdf);
    } catch (const std::exception&) {
    }
    return 0;
}
