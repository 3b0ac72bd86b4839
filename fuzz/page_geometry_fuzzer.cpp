// Arbitrary bytes as a file through the page-tree reading that opening a document relies on
// (rotation and visible box of every page), read through the windowed file source.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "commands/pdf/page_geometry.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("page-geometry-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0, "an in-memory file for the input");
    FUZZ_CHECK(ftruncate(fd, 0) == 0, "the input file empties");
    FUZZ_CHECK(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "the input file fills");
    if (auto pages = tavrel::read_page_geometry(path)) {
        for (const auto& g : *pages)
            FUZZ_CHECK(g.quarter_turns >= 0 && g.quarter_turns <= 3, "quarter turns 0..3");
    }
    return 0;
}
