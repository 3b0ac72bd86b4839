#pragma once
// Who is on the other end of a loopback TCP connection. The tutorial server serves only
// programs of the user who runs the application, so another account on the same machine
// cannot drive it.

#include <array>
#include <cstdint>

namespace tavrel::platform {

struct Ipv4Endpoint {
    std::array<std::uint8_t, 4> address{};  // in network order: {127, 0, 0, 1}
    std::uint16_t port = 0;                 // host order
};

// Both ends of an accepted connection as this process sees them.
struct TcpConnectionEnds {
    Ipv4Endpoint local;   // our end (the listening address and port)
    Ipv4Endpoint remote;  // the connecting program's end
};

// True when the peer's socket belongs to the same operating-system user as this process.
// False when it belongs to someone else or cannot be found (the peer has already gone, or
// the system does not say): the caller refuses the connection then.
bool peer_is_same_user(const TcpConnectionEnds& ends);

}  // namespace tavrel::platform
