#pragma once
// Read-only access to a PDF file through one cached window.
//
// Both PDFium (through its block callback) and qpdf (through an InputSource) read a PDF in
// many small pieces, mostly near each other. Going to the system for each piece, as stdio
// seeks do, costs tens of thousands of system calls on a 1,000-page document; one 64 KiB
// window read with pread serves most of them from memory. The file stays open for the
// object's life, so a reader that reads lazily must keep it alive.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/result.hpp"

class InputSource;  // qpdf

namespace tavrel {

class FileWindow {
public:
    // Error: the system's reason ("No such file or directory", "Is a directory").
    static Result<std::unique_ptr<FileWindow>> open(const std::string& path);
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    std::uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }

    // Copies up to `length` bytes from `position`; answers how many were copied (fewer only
    // at the end of the file or on a read error).
    std::size_t read_at(std::uint64_t position, unsigned char* out, std::size_t length);

    // Only open() can make the key; the constructor takes ownership of `fd`.
    class Key {
        friend class FileWindow;
        Key() = default;
    };
    FileWindow(Key, int fd, std::uint64_t size, std::string path) : fd_(fd), size_(size), path_(std::move(path)) {}

private:
    bool fill(std::uint64_t position);

    int fd_;
    std::uint64_t size_;
    std::string path_;
    std::vector<unsigned char> window_;
    std::uint64_t window_start_ = 0;
};

// A qpdf input source reading through `file`, which must outlive it.
std::shared_ptr<InputSource> make_qpdf_input(FileWindow& file);

}  // namespace tavrel
