#include "platform/peer_identity.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/proc_net_tcp.hpp"

namespace tavrel::platform {
namespace {

std::string read_whole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

bool peer_is_same_user(const TcpConnectionEnds& ends) {
    // A client using a dual-stack IPv6 socket shows up in tcp6 under its IPv4-mapped address.
    auto uid = linux_proc::peer_socket_uid(read_whole("/proc/net/tcp"), ends, false);
    if (!uid) uid = linux_proc::peer_socket_uid(read_whole("/proc/net/tcp6"), ends, true);
    return uid && *uid == static_cast<unsigned>(::geteuid());
}

}  // namespace tavrel::platform
