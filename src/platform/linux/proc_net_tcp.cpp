/*
 * Finds the uid of a connection's peer in the text of /proc/net/tcp or /proc/net/tcp6.
 * expected_address renders each endpoint's address the way the kernel prints it. peer_socket_uid
 * then skips the header row, splits each row on whitespace, matches the local and remote fields by
 * address and hexadecimal port, and reads the uid column of the first matching row.
 */
#include "platform/linux/proc_net_tcp.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tavrel::platform::linux_proc {
namespace {

// Runs of spaces and tabs count as one separator and yield no empty fields, so the leading padding
// of a row does not shift the columns.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <class T>
std::optional<T> parse_hex(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The kernel prints each 32-bit word of an address as the hexadecimal of its in-memory
// value, so the words compare equal to the raw bytes loaded as a native integer.
std::uint32_t native_word(const std::array<std::uint8_t, 4>& bytes) {
    std::uint32_t w;
    std::memcpy(&w, bytes.data(), sizeof w);
    return w;
}

std::string expected_address(const Ipv4Endpoint& e, bool ipv6_table) {
    char buf[40];
    if (ipv6_table) {
        // In tcp6 an IPv4 peer appears as ::ffff:a.b.c.d: two zero words, the marker bytes 00 00
        // ff ff, then the IPv4 word, 32 hex digits in all.
        const std::uint32_t mapped_marker = native_word({0, 0, 0xff, 0xff});
        std::snprintf(buf, sizeof buf, "%08X%08X%08X%08X", 0u, 0u, mapped_marker, native_word(e.address));
    } else {
        std::snprintf(buf, sizeof buf, "%08X", native_word(e.address));
    }
    return buf;
}

bool endpoint_matches(std::string_view field, const std::string& address, std::uint16_t port) {
    auto colon = field.find(':');
    if (colon == std::string_view::npos) return false;
    auto addr = field.substr(0, colon);
    if (addr.size() != address.size()) return false;
    for (std::size_t i = 0; i < addr.size(); ++i) {
        // The field is upper-cased before comparing because expected_address prints with %X; the
        // port after the colon is hex, so "1F90" matches 8080.
        if (std::toupper(static_cast<unsigned char>(addr[i])) != address[i]) return false;
    }
    auto parsed_port = parse_hex<std::uint16_t>(field.substr(colon + 1));
    return parsed_port && *parsed_port == port;
}

}  // namespace

std::optional<unsigned> peer_socket_uid(std::string_view table, const TcpConnectionEnds& ends, bool ipv6_table) {
    // The peer's row has the peer's end as its local address and ours as its remote one.
    const std::string peer_addr = expected_address(ends.remote, ipv6_table);
    const std::string our_addr = expected_address(ends.local, ipv6_table);
    // The first line holds the column titles.
    bool header = true;
    while (!table.empty()) {
        auto nl = table.find('\n');
        std::string_view line = table.substr(0, nl);
        table = nl == std::string_view::npos ? std::string_view{} : table.substr(nl + 1);
        if (header) {
            header = false;
            continue;
        }
        auto f = split_fields(line);
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        if (f.size() < 8) continue;
        if (!endpoint_matches(f[1], peer_addr, ends.remote.port)) continue;
        if (!endpoint_matches(f[2], our_addr, ends.local.port)) continue;
        auto uid = std::optional<unsigned>{};
        unsigned value = 0;
        auto [end, ec] = std::from_chars(f[7].data(), f[7].data() + f[7].size(), value, 10);
        // The first matching row decides: a uid that is not a whole decimal number returns nullopt
        // instead of searching on.
        if (ec == std::errc{} && end == f[7].data() + f[7].size()) uid = value;
        return uid;
    }
    return std::nullopt;
}

}  // namespace tavrel::platform::linux_proc
