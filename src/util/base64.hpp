#pragma once
// Base64 in the RFC 4648 standard alphabet, with padding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

std::string base64_encode(std::span<const std::uint8_t> data);
// nullopt for characters outside the alphabet or a bad length; whitespace is skipped.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tavrel
