/*
 * Declares the argument decoders that command lambdas call, and the helpers that turn a command's
 * Result into a CommandOutcome. decode_arg has only explicit specializations, so using it with any
 * other type fails at link time. Errors travel as a thrown ArgumentError, which dispatch turns
 * into the command's failure text.
 */
#pragma once
// Decoding of named command arguments. The first argument that is missing or of the wrong
// type stops the command with "invalid args `key` for command `name`: reason".

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.hpp"
#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel {

// Not derived from std::exception; dispatch catches it by its own type, before its std::exception
// handler.
struct ArgumentError {
    std::string message;
};

namespace args_detail {
// Never returns; each decoder relies on this to skip the conversion after a failed check.
[[noreturn]] void fail(std::string_view command, std::string_view key, const std::string& reason);
[[noreturn]] void wrong_type(std::string_view command, std::string_view key, const json::Value& v,
                             const std::string& wanted);
// Returns the named member or throws; it never yields a value for a missing key.
const json::Value& member(const json::Value& args, std::string_view command, std::string_view key);
}  // namespace args_detail

template <class T>
T decode_arg(const json::Value& args, std::string_view command, std::string_view key);

template <>
std::string decode_arg<std::string>(const json::Value& args, std::string_view command, std::string_view key);
template <>
std::uint64_t decode_arg<std::uint64_t>(const json::Value& args, std::string_view command, std::string_view key);
template <>
double decode_arg<double>(const json::Value& args, std::string_view command, std::string_view key);
template <>
bool decode_arg<bool>(const json::Value& args, std::string_view command, std::string_view key);
template <>
std::vector<std::string> decode_arg<std::vector<std::string>>(const json::Value& args,
                                                              std::string_view command,
                                                              std::string_view key);
template <>
std::map<std::string, std::string> decode_arg<std::map<std::string, std::string>>(
    const json::Value& args, std::string_view command, std::string_view key);
template <>
StampTemplate decode_arg<StampTemplate>(const json::Value& args, std::string_view command, std::string_view key);
template <>
std::vector<SaveStamp> decode_arg<std::vector<SaveStamp>>(const json::Value& args,
                                                          std::string_view command,
                                                          std::string_view key);

// Turns a command function's Result into an outcome, encoding the value with `encode`.
template <class T, class Encode>
CommandOutcome to_outcome(Result<T> result, Encode encode) {
    // A failed Result passes its error text through unchanged, and encode runs only on success.
    if (!result) return CommandOutcome::failure(result.error());
    return CommandOutcome::success(encode(result.value()));
}

inline CommandOutcome to_outcome(Result<void> result) {
    if (!result) return CommandOutcome::failure(result.error());
    // A successful void result answers JSON null.
    return CommandOutcome::success(nullptr);
}

}  // namespace tavrel
