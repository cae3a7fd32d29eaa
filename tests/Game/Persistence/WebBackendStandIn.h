#pragma once
// A stand-in statistics web back-end for the tests: a small Python HTTP
// server of ours on 127.0.0.1, started with canned replies per page and
// logging every request line.

#include "Platform/ChildProcess.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game::test {

class WebBackendStandIn {
public:
    // Page name ("/getplayerinfo.aspx") to (status, body).
    using Replies = std::map<std::string, std::pair<int, std::string>>;

    // With tls, HTTPS with a fresh self-signed certificate for 127.0.0.1
    // (made with the openssl program), which a verifying client refuses.
    explicit WebBackendStandIn(const Replies& replies, bool tls = false);
    ~WebBackendStandIn();
    WebBackendStandIn(const WebBackendStandIn&) = delete;
    WebBackendStandIn& operator=(const WebBackendStandIn&) = delete;

    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" ("https://" with tls)
    std::string baseUrl() const;
    // The request lines so far ("GET /page?query").
    std::vector<std::string> requests() const;

private:
    platform::ChildProcess m_process;
    std::string m_folder;
    int m_port = 0;
    bool m_tls = false;
};

// A loopback port on which nothing listens.
int unusedLoopbackPort();

} // namespace game::test
