/*
 * POSIX file helpers behind the store: reads capped at a byte limit, a UTF-8 check, a
 * replace-by-rename write, an in-place write and removal. Each open goes through FileDescriptor,
 * so the descriptor is closed on every return path. Each failure becomes the errno text from
 * os_error_text. Reads and writes loop until the request is done, retrying on EINTR.
 */
#include "commands/stamps/store_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace tavrel::store {
namespace {

// Owns one POSIX file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now so that a failing close (NFS, quota) is seen; the destructor then does nothing.
    int close_checked() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Must be called straight after the failing system call, before anything else can change errno.
Error last_os_error() { return make_error(os_error_text(errno)); }

// write may accept fewer bytes than asked, so this resumes at the first unwritten byte until all
// of text is out; an interrupted call is retried rather than reported.
Result<void> write_all(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Result<void> read_all(int fd, std::string& out, std::size_t limit) {
    char buffer[65536];
    // Stops at end of file (read returns 0) or once out holds limit bytes; want never exceeds what
    // is left, so out never grows past limit.
    while (out.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - out.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return {};
}

Result<std::string> read_up_to(const std::filesystem::path& path, std::size_t limit) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return last_os_error();
    std::string out;
    TRY_VOID(read_all(fd.get(), out, limit));
    return out;
}

// The path whose content a write should replace: links are followed so that a store file
// kept elsewhere through a link stays linked.
std::filesystem::path write_target(const std::filesystem::path& path) {
    std::error_code ec;
    // A failing check sets ec and counts as "not a link", so the path is then used as given.
    if (!std::filesystem::is_symlink(path, ec)) return path;
    auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved;
}

// For a target named stamps.json in process 4120 this gives ".stamps.json.4120.<token>.tmp":
// hidden, tied to the process, and made distinct by a token built from two random_device draws.
std::string temporary_name(const std::filesystem::path& target) {
    std::random_device rd;
    const unsigned long long token = (static_cast<unsigned long long>(rd()) << 32) ^ rd();
    return "." + target.filename().string() + "." + std::to_string(::getpid()) + "." + std::to_string(token) +
           ".tmp";
}

}  // namespace

std::string os_error_text(int code) {
    return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

bool file_present(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A lead byte fixes the sequence length and the allowed range of the second byte; later bytes must
// be 10xxxxxx. ED A0 80 (a surrogate) fails because A0 is above 9F; C0, C1 or F5 and above as a
// lead fail at once; a sequence cut off by the end of text fails.
bool is_valid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (i + len > n) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
    // The limit is the largest size a string can hold, so the whole file is read.
    auto text = TRY(read_up_to(path, std::string().max_size()));
    if (!is_valid_utf8(text)) return make_error("stream did not contain valid UTF-8");
    return text;
}

Result<std::vector<std::uint8_t>> read_file_capped(const std::filesystem::path& path, std::size_t max_bytes) {
    auto data = TRY(read_up_to(path, max_bytes + 1));
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path target = write_target(path);
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // The temporary file sits beside the target so rename stays within one file system and
    // replaces the target in one step.
    const std::filesystem::path temp = folder / temporary_name(target);

    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) return last_os_error();
    // errno is read by the caller before unlink runs, so the error reported is the failing step's,
    // not the cleanup's.
    auto fail = [&](int code) -> Result<void> {
        ::unlink(temp.c_str());
        return make_error(os_error_text(code));
    };

    struct stat old {};
    // A new file would be 0666 less the umask; an existing target's mode bits are copied instead,
    // and a failing fchmod is not reported.
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd.get(), old.st_mode & 07777);

    if (auto written = write_all(fd.get(), text); !written) {
        ::unlink(temp.c_str());
        return written;
    }
    // Data is flushed before the rename so the name never points at content that has not reached
    // the disk.
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (fd.close_checked() != 0) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);

    // Make the rename itself durable; the data is already safe, so a failure here is ignored.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return {};
}

Result<void> write_file_in_place(const std::filesystem::path& path, std::string_view text) {
    // Unlike the atomic write there is no temporary file: O_TRUNC empties existing content as soon
    // as the open succeeds, and O_CREAT makes a missing file.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return last_os_error();
    TRY_VOID(write_all(fd.get(), text));
    if (fd.close_checked() != 0) return last_os_error();
    return {};
}

Result<void> remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return last_os_error();
    return {};
}

}  // namespace tavrel::store
