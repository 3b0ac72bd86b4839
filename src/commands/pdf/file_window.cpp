/*
 * Implements FileWindow, which keeps one descriptor open and caches up to 64 KiB read with pread,
 * and a qpdf InputSource that reads through it. open checks the file and records its size once.
 * read_at serves bytes from the window and refills the window at the requested position whenever a
 * byte falls outside it. WindowInputSource keeps only its own offset and forwards every read to
 * read_at, including single bytes while it looks for line ends, so the FileWindow must outlive it.
 */
#include "commands/pdf/file_window.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <qpdf/InputSource.hh>

namespace tavrel {
namespace {

// Size of each pread; a refill starts at the position asked for, so the window covers at most 64
// KiB from there.
constexpr std::size_t kWindow = 64 * 1024;

std::string system_reason(int err) { return std::generic_category().message(err); }

// Follows the contract of qpdf's own BufferInputSource, reading through a FileWindow.
class WindowInputSource final : public InputSource {
public:
    // end_ is fixed from the size recorded at open, so the source never reads beyond it even if
    // the file grows.
    explicit WindowInputSource(FileWindow& file) : file_(file), end_(static_cast<qpdf_offset_t>(file.size())) {}

    // Answers the offset of the first CR or LF at or after the current offset and leaves the
    // offset just past the run of CR and LF bytes that starts there. For "ab\r\nc" read from 0, it
    // answers 2 and leaves the offset at 4.
    qpdf_offset_t findAndSkipNextEOL() override {
        if (offset_ >= end_) {
            last_offset = offset_ = end_;
            return end_;
        }
        qpdf_offset_t eol = -1;
        while (offset_ < end_) {
            const int c = byte_at(offset_);
            // A byte that cannot be read ends the scan as if the file ended there.
            if (c < 0) break;
            if (eol < 0) {
                if (c == '\r' || c == '\n') eol = offset_;
            } else if (c != '\r' && c != '\n') {
                return eol;
            }
            ++offset_;
        }
        // With no ordinary byte after the line ends, or no line end at all, the offset is left at
        // end_; with no line end it also answers end_.
        offset_ = end_;
        return eol < 0 ? end_ : eol;
    }

    std::string const& getName() const override { return file_.path(); }
    qpdf_offset_t tell() override { return offset_; }

    void seek(qpdf_offset_t offset, int whence) override {
        qpdf_offset_t base = 0;
        switch (whence) {
            case SEEK_SET: base = 0; break;
            case SEEK_CUR: base = offset_; break;
            case SEEK_END: base = end_; break;
            default: throw std::logic_error("invalid whence in seek");
        }
        // Rejects a result that would overflow qpdf_offset_t or fall before zero; a position past
        // end_ is allowed and reads there return nothing.
        if ((offset > 0 && base > std::numeric_limits<qpdf_offset_t>::max() - offset) || base + offset < 0)
            throw std::runtime_error(file_.path() + ": seek out of range");
        offset_ = base + offset;
    }

    void rewind() override { offset_ = 0; }

    size_t read(char* buffer, size_t length) override {
        // last_offset is set to where this read began, or to end_ when nothing is left to read.
        if (offset_ >= end_) {
            last_offset = end_;
            return 0;
        }
        last_offset = offset_;
        const std::size_t got =
            file_.read_at(static_cast<std::uint64_t>(offset_), reinterpret_cast<unsigned char*>(buffer), length);
        offset_ += static_cast<qpdf_offset_t>(got);
        return got;
    }

    // Steps back one byte without rereading it; at offset zero it does nothing.
    void unreadCh(char) override {
        if (offset_ > 0) --offset_;
    }

private:
    int byte_at(qpdf_offset_t at) {
        unsigned char c;
        // Answers -1 for a byte that cannot be read, keeping it apart from real bytes 0..255.
        return file_.read_at(static_cast<std::uint64_t>(at), &c, 1) == 1 ? c : -1;
    }

    FileWindow& file_;
    qpdf_offset_t end_;
    qpdf_offset_t offset_ = 0;
};

}  // namespace

Result<std::unique_ptr<FileWindow>> FileWindow::open(const std::string& path) {
    int fd;
    // Retries while a signal interrupts the call; O_CLOEXEC keeps the descriptor out of child
    // processes.
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return make_error(system_reason(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return make_error(system_reason(err));
    }
    // A directory can be opened read-only, so it is rejected here with the system's own text for
    // EISDIR.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return make_error(system_reason(EISDIR));
    }
    // The size comes from fstat once, and only this function can make a Key, so every FileWindow
    // comes from here.
    return std::make_unique<FileWindow>(Key{}, fd, static_cast<std::uint64_t>(st.st_size), path);
}

FileWindow::~FileWindow() { ::close(fd_); }

bool FileWindow::fill(std::uint64_t position) {
    // Refuses positions at or past the recorded size, or beyond what off_t holds. The window is
    // sized to kWindow, read from the position, then shrunk to what pread returned, so near the
    // end of the file it holds fewer bytes. On an error or zero bytes it is emptied.
    if (position >= size_ || position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    window_.resize(kWindow);
    ssize_t got;
    do {
        got = ::pread(fd_, window_.data(), kWindow, static_cast<off_t>(position));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        window_.clear();
        return false;
    }
    window_.resize(static_cast<std::size_t>(got));
    window_start_ = position;
    return true;
}

std::size_t FileWindow::read_at(std::uint64_t position, unsigned char* out, std::size_t length) {
    std::size_t copied = 0;
    while (copied < length) {
        // With the window starting at 65536 and holding 65536 bytes, position 131071 is inside it,
        // while 131072 triggers a refill starting at 131072.
        if (position < window_start_ || position >= window_start_ + window_.size()) {
            // A failed refill stops the copy, so the count returned is short.
            if (!fill(position)) break;
        }
        const auto offset = static_cast<std::size_t>(position - window_start_);
        // Takes the smaller of what is still wanted and what the window holds past the offset, so
        // a request spanning two windows takes two passes.
        const std::size_t n = std::min(length - copied, window_.size() - offset);
        std::memcpy(out + copied, window_.data() + offset, n);
        copied += n;
        position += n;
    }
    return copied;
}

std::shared_ptr<InputSource> make_qpdf_input(FileWindow& file) { return std::make_shared<WindowInputSource>(file); }

}  // namespace tavrel
