/*
 * Runs a scripted HTTP or HTTPS server as a child process and talks to it through files in a
 * temporary folder. The constructor writes the canned replies, makes a certificate if asked,
 * starts the script and waits until its port file can be read. Any failure on the way leaves the
 * port at 0, which is how callers see that nothing runs. The destructor stops the process before
 * it removes the folder.
 */
#include "WebBackendStandIn.h"

#include "Platform/Clock.h"
#include "Platform/SecureRandom.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace game::test {

namespace {

std::string webStandInJsonText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

WebBackendStandIn::WebBackendStandIn(const Replies& replies, bool tls) : m_tls(tls)
{
    namespace fs = std::filesystem;
    m_folder = (fs::temp_directory_path() / ("qv-web-" + std::to_string(platform::secureRandom32()))).string();
    fs::create_directories(m_folder);
    {
        // The inner scope closes the file, so the replies are complete on disk before the script
        // starts.
        std::ofstream json(m_folder + "/replies.json");
        json << "{";
        bool first = true;
        for (const auto& [page, reply] : replies) {
            json << (first ? "" : ",") << webStandInJsonText(page) << ": [" << reply.first << ", "
                 << webStandInJsonText(reply.second) << "]";
            first = false;
        }
        json << "}";
    }
    const std::string portFile = m_folder + "/port";
    std::vector<std::string> arguments = {QV_WEB_STANDIN_SCRIPT, "--port-file", portFile, "--log",
                                          m_folder + "/requests.log", "--replies", m_folder + "/replies.json"};
    if (tls) {
        const std::string pem = m_folder + "/cert.pem";
        platform::ChildProcess openssl;
        int code = 1;
        if (!openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                       "/CN=127.0.0.1", "-keyout", pem, "-out", m_folder + "/cert.crt"}) ||
            !openssl.collect(code) || code != 0)
            return;
        std::ifstream crt(m_folder + "/cert.crt");
        // The certificate is appended to the key, as the script is given one file with both.
        std::ofstream(pem, std::ios::app) << crt.rdbuf();
        arguments.insert(arguments.end(), {"--tls-cert", pem});
    }
    if (!m_process.start(QV_TEST_PYTHON, arguments))
        return;
    // Up to 1000 tries with 10 ms between them, about ten seconds.
    for (int i = 0; i < 1000 && m_port == 0; ++i) {
        std::ifstream in(portFile);
        if (!(in >> m_port))
            m_port = 0;
        if (m_port == 0)
            platform::sleepMilliseconds(10);
    }
}

WebBackendStandIn::~WebBackendStandIn()
{
    // Killed before collecting, as the server does not end by itself.
    if (m_process.isStarted()) {
        m_process.killGroup();
        int code = 0;
        m_process.collect(code);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string WebBackendStandIn::baseUrl() const
{
    return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port);
}

std::vector<std::string> WebBackendStandIn::requests() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_folder + "/requests.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int unusedLoopbackPort()
{
    // A port the stand-in took and gave back is free again.
    WebBackendStandIn probe({});
    return probe.port();
}

} // namespace game::test
