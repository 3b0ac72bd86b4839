#pragma once
// File access for the stamp library and template files. Every error is the bare
// <system error> text ("No such file or directory (os error 2)", or "stream did not contain
// valid UTF-8"); callers put their own prefix in front of it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace tavrel::store {

// "text (os error N)" for an operating-system error code.
std::string os_error_text(int code);

// True when the file system returns metadata for the path (links followed); any failure,
// not only "not found", counts as absent.
bool file_present(const std::filesystem::path& path);

// The whole file as text; fails on invalid UTF-8.
Result<std::string> read_text_file(const std::filesystem::path& path);

// At most max_bytes + 1 bytes of the file, so that a caller can tell "over the limit"
// without loading an arbitrarily large file.
Result<std::vector<std::uint8_t>> read_file_capped(const std::filesystem::path& path, std::size_t max_bytes);

// Replaces the file's content so that a crash or a full disk at any moment leaves either
// the old or the new complete file: the text goes to a new file in the same folder, is
// flushed to disk, and is renamed over the old one. A link is followed and its target
// replaced. The old file's permissions are kept. Fails if the folder does not exist.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text);

// Truncates and rewrites the file in place (files the user picked in a save dialog).
Result<void> write_file_in_place(const std::filesystem::path& path, std::string_view text);

// Removes a file; fails like the operating system does (a missing file is an error).
Result<void> remove_file(const std::filesystem::path& path);

bool is_valid_utf8(std::string_view text);

}  // namespace tavrel::store
