#pragma once
// The back-end information of a ranked server ("getbackendinfo.aspx"): the
// back-end's time (which aligns the auth tokens), the tournament id, and a
// block of console lines the server runs as configuration. Refreshed with a
// blocking request before every level load of a ranked server; the admin
// scripts hear the outcome as game event 56, and a wait that ran to the
// request's time limit is told in one log line naming the back end.
//
// The lines come from the network, so they get no more than a line typed
// at the server console, and only server setting changes pass: a block
// with any other line (a getter, another object's command, sv.save,
// sv.load, sv.configFile, a redirection or a control byte) is refused whole,
// with one log line, and nothing of it runs. Each applied line is logged
// with the value of a password setting masked.

#include "Core/EventManager.h"
#include "Game/Persistence/HTTPRequest.h"
#include "Game/Persistence/WebResponseTable.h"

#include <string>
#include <vector>

namespace game {

constexpr const char* kTournamentSetting = "GameSpyRankedTournament";
constexpr int kRemoteSettingsEvent = 56;

// What the object asks of the game server; unset hooks read as "not
// ranked" and "no scripts".
struct RemoteSettingsHooks {
    bool (*isRanked)() = nullptr;
    void (*dispatchEvent)(int eventId, int value) = nullptr;
};
void setRemoteSettingsHooks(const RemoteSettingsHooks& hooks);

// True when every line is a server setting change the back-end may make;
// otherwise refusedLine receives the 1-based number of the first refused
// line.
bool remoteSettingsLinesAllowed(const std::vector<std::string>& lines, std::size_t& refusedLine);
// The line as the log shows it: a password setting's value as "****".
std::string remoteSettingsLogText(const std::string& line);
// The back end as the log names it: the host (and port) of its base URL,
// without the scheme, the path or any user part.
std::string remoteSettingsBackendName(const std::string& baseUrl);
// The request's address: the page below the base URL with the auth token
// percent-encoded (its alphabet has "[" and "]").
std::string remoteSettingsRequestUrl(const std::string& baseUrl, const std::string& token);

class RemoteSettings : public HTTPRequest, public core::IEventHandler {
public:
    explicit RemoteSettings(bool listen);
    ~RemoteSettings() override;

    bool request(bool async);
    // Category 5 event 2 (before a level loads) on a ranked server: one
    // blocking refresh whose outcome the scripts hear.
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    bool applyConfig();
    bool parseReply(const std::string& reply);

    int getStatus() const { return m_status; }
    const std::vector<std::string>& getConfigLines() const { return m_lines; }

protected:
    void onGetCompleted(const std::string& body) override;
    void onGetFailed(const std::string& error) override;

private:
    WebResponseTable m_table;
    bool m_report = false;
    int m_status = 0;
    std::vector<std::string> m_lines;
    bool m_listening = false;
};

} // namespace game
