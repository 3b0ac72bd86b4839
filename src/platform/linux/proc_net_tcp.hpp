#pragma once
// Reading the kernel's socket tables (/proc/net/tcp, /proc/net/tcp6) to find the owner of
// the peer end of a loopback connection.

#include <optional>
#include <string_view>

#include "platform/peer_identity.hpp"

namespace tavrel::platform::linux_proc {

// The uid of the socket whose local end is `ends.remote` and whose remote end is
// `ends.local` (the peer's view of the connection) in one table's text. `ipv6_table` says the
// text is /proc/net/tcp6, where an IPv4 peer appears under its IPv4-mapped address.
std::optional<unsigned> peer_socket_uid(std::string_view table, const TcpConnectionEnds& ends, bool ipv6_table);

}  // namespace tavrel::platform::linux_proc
