#include "pdf_engine/pdf_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDFWriter.hh>

#include "pdf_engine/page_tree.hpp"

namespace tavrel::engine {

namespace fs = std::filesystem;

namespace {

std::string errno_text(const std::string& path) { return path + ": " + std::strerror(errno); }

// Permissions a newly created file gets from this process (0666 less the umask), read
// without changing the umask, which other threads may rely on.
mode_t default_file_mode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            } catch (const std::exception&) {
                break;
            }
        }
    }
    return 0644;
}

// Closes and removes the temporary file unless it was handed over by rename.
class TempFile {
public:
    explicit TempFile(std::string path_template) : path_(std::move(path_template)) {
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) path_.clear();
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (file_)
            std::fclose(file_);
        else if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    FILE* open_stream() {
        file_ = fdopen(fd_, "wb");
        return file_;
    }
    // Flushes and closes; false with errno set when any of it fails.
    bool finish() {
        bool good = std::fflush(file_) == 0 && ::fsync(fd_) == 0;
        int saved = errno;
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        fd_ = -1;
        if (!good) errno = saved;
        return good && closed;
    }
    void release() { path_.clear(); }

private:
    std::string path_;
    int fd_ = -1;
    FILE* file_ = nullptr;
};

void configure_writer(QPDF& pdf, QPDFWriter& writer) {
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setNewlineBeforeEndstream(true);
    // Same input, same bytes: the file identifier comes from the content, not the clock.
    // qpdf cannot do that for encrypted output, whose keys depend on the identifier.
    if (!pdf.isEncrypted()) writer.setDeterministicID(true);
}

}  // namespace

Result<std::unique_ptr<LoadedPdf>> load_pdf(const std::string& path) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return make_error(errno_text(path));
        in.seekg(0, std::ios::end);
        auto size = in.tellg();
        if (size < 0) return make_error(errno_text(path));
        in.seekg(0);
        bytes.resize(static_cast<std::size_t>(size));
        if (!in.read(bytes.data(), size)) return make_error(path + ": read error");
    }
    return load_pdf_bytes(std::move(bytes), path);
}

Result<std::unique_ptr<LoadedPdf>> load_pdf_bytes(std::string bytes, const std::string& name) {
    auto doc = std::make_unique<LoadedPdf>();
    doc->bytes = std::move(bytes);
    try {
        doc->pdf.setSuppressWarnings(true);
        doc->pdf.processMemoryFile(name.c_str(), doc->bytes.data(), doc->bytes.size());
        // Touch the catalogue and page tree now so that a file qpdf can open but not use
        // fails here, as a load error, rather than later as something else.
        if (!doc->pdf.getRoot().getKey("/Pages").isDictionary()) return make_error(name + ": no page tree");
        settle_page_tree_root(doc->pdf);
    } catch (const std::exception& e) {
        return make_error(e.what());
    }
    return doc;
}

void prepare_full_save(QPDF& pdf) {
    auto trailer = pdf.getTrailer();
    for (const char* key : {"/Prev", "/Type", "/W", "/Index", "/Length", "/Filter", "/DecodeParms"})
        if (trailer.hasKey(key)) trailer.removeKey(key);
}

Result<void> write_pdf(QPDF& pdf, const std::string& output_path) {
    fs::path target(output_path);
    // Saving through a symbolic link replaces the file it points to, not the link.
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        auto resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    TempFile temp((dir / ("." + target.filename().string() + ".XXXXXX")).string());
    if (!temp.ok()) return make_error(errno_text(output_path));

    struct stat existing {};
    mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : default_file_mode();
    ::fchmod(temp.fd(), mode);

    FILE* out = temp.open_stream();
    if (!out) return make_error(errno_text(output_path));
    try {
        QPDFWriter writer(pdf);
        writer.setOutputFile(output_path.c_str(), out, false);
        configure_writer(pdf, writer);
        writer.write();
    } catch (const std::exception& e) {
        return make_error(e.what());
    }
    if (!temp.finish()) return make_error(errno_text(output_path));
    if (std::rename(temp.path().c_str(), target.c_str()) != 0) return make_error(errno_text(output_path));
    temp.release();
    return {};
}

std::string write_pdf_to_memory(QPDF& pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    configure_writer(pdf, writer);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

bool has_digital_signatures(QPDF& pdf) {
    auto acroform = pdf.getRoot().getKey("/AcroForm");
    if (!acroform.isDictionary()) return false;
    auto flags = acroform.getKey("/SigFlags");
    if (flags.isInteger() && flags.getIntValue() > 0) return true;
    auto fields = acroform.getKey("/Fields");
    if (!fields.isArray()) return false;
    for (auto& field : fields.aitems()) {
        try {
            // Only top-level fields count, with /FT held directly as the name /Sig.
            if (!field.isDictionary()) continue;
            auto ft = field.getKey("/FT");
            if (!ft.isIndirect() && ft.isNameAndEquals("/Sig")) return true;
        } catch (const std::exception&) {
            // An unreadable field is skipped.
        }
    }
    return false;
}

}  // namespace tavrel::engine
