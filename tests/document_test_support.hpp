/*
 * Provides the shared helpers for the document tests. Corpus, CLI and PDFium locations come from
 * build-time macros. TempDir owns a uniquely named scratch folder that is deleted when the object
 * is destroyed. run_program and run_cli launch the CLI through the shell, send stdout and stderr
 * into files in a private TempDir, and read both files back. decode_png_answer turns a command's
 * printed answer into pixels: it strips line breaks and optional JSON quotes, decodes the Base64,
 * checks the PNG signature and then decodes the image.
 */
#pragma once
// Helpers for the viewing and document-command tests: temporary folders, running the real
// tavrel-cli, reading PNG answers.

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/image_codec.hpp"
#include "util/base64.hpp"

namespace tavrel::test {

namespace fs = std::filesystem;

inline std::string corpus(const std::string& name) { return std::string(TAVREL_CORPUS_DIR) + "/" + name; }
inline fs::path built_cli() { return fs::path(TAVREL_BINARY_DIR) / "tavrel-cli"; }
inline fs::path installed_pdfium() { return fs::path(TAVREL_SOURCE_DIR) / "lib" / "libpdfium.so"; }

// Copying is deleted so that only one object ever removes the folder. mkdtemp rewrites the XXXXXX
// suffix in place, which is why it is given the string's mutable buffer.
class TempDir {
public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "tavrel-doc-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload is used so that a removal failure is ignored instead of throwing
        // from a destructor.
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Wraps the text in single quotes for the shell. An embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's is passed as 'it'\''s'.
inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

struct CliRun {
    int exit_code = -1;  // -1 when the process did not exit normally (a crash)
    std::string out;
    std::string err;
};

// Runs `exe args...` in `cwd`, capturing both streams.
inline CliRun run_program(const fs::path& exe, const std::vector<std::string>& args, const fs::path& cwd) {
    // Output goes through files in a fresh folder instead of pipes, so both streams are captured
    // completely and are removed when io goes out of scope.
    TempDir io;
    std::string cmd = "cd " + shell_quote(cwd.string()) + " && " + shell_quote(exe.string());
    for (const auto& a : args) cmd += " " + shell_quote(a);
    cmd += " >" + shell_quote((io / "out").string()) + " 2>" + shell_quote((io / "err").string());
    const int status = std::system(cmd.c_str());
    CliRun r;
    // std::system returns -1 when the shell cannot be started, and a child killed by a signal
    // fails WIFEXITED; both cases map to -1.
    r.exit_code = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    r.out = read_text(io / "out");
    r.err = read_text(io / "err");
    return r;
}

inline CliRun run_cli(const std::vector<std::string>& args, const fs::path& cwd = TAVREL_BINARY_DIR) {
    return run_program(built_cli(), args, cwd);
}

// Trailing line break of the CLI's output removed.
inline std::string chomp(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Decodes a command's Base64 PNG answer (a bare string, or its JSON form in quotes).
inline std::optional<RgbaImage> decode_png_answer(std::string text) {
    text = chomp(text);
    // A quote is stripped only when one is present at both ends. A single stray quote stays in the
    // text and makes the Base64 decoding fail.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    auto bytes = base64_decode(text);
    // Fewer than eight bytes cannot hold the PNG signature, and the comparison below reads eight
    // bytes.
    if (!bytes || bytes->size() < 8) return std::nullopt;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(sig, sig + 8, bytes->begin())) return std::nullopt;
    auto image = decode_image(*bytes);
    if (!image) return std::nullopt;
    return std::move(image).value();
}

}  // namespace tavrel::test
