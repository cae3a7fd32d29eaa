/*
 * Asks a socket object for the machine's addresses and formats each as dotted text, giving an
 * empty list when the query fails.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LocalAddresses.h"

#include "IO/Network/UdpSocket.h"

#include <cstdio>

namespace launcher {

std::vector<std::string> detectedAddresses()
{
    std::vector<std::string> out;
    net::UdpSocket socket;
    std::vector<net::SocketAddress> addresses;
    if (!socket.getLocalAddresses(addresses))
        return out;
    for (const net::SocketAddress& a : addresses) {
        if (static_cast<int>(out.size()) >= kMaxDetectedAddresses)
            break;
        char text[20];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", a.ip[0], a.ip[1], a.ip[2], a.ip[3]);
        out.emplace_back(text);
    }
    return out;
}

} // namespace launcher
