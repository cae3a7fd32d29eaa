/*
 * Fetches time, tournament id and configuration lines from the back-end and runs the lines on the
 * server console. handleEvent starts a blocking refresh before a level load; the completed reply
 * goes through parseReply, which fills m_lines, and then applyConfig, which checks the whole block
 * before running any of it. m_status links the steps: request sets it to 0, and applyConfig goes
 * on only while it is still 0. m_report is set only during the refresh before a load and lets the
 * outcome reach the scripts.
 */
#include "Game/Persistence/RemoteSettings.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/StringTokenizer.h"
#include "Game/Persistence/WebQueryText.h"
#include "IO/Console/IConsole.h"
#include "Platform/Clock.h"

#include <cstdlib>

namespace game {

namespace {

RemoteSettingsHooks g_remoteSettingsHooks;

constexpr int kRemoteSettingsCategory = core::kEventCategoryCore;
constexpr int kRemoteSettingsPreLoad = core::ECCoreCEPreLoad;

bool remoteSettingsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits "sv.<name> <value>" (leading and trailing blanks ignored); false
// for any other shape.
bool remoteSettingsSplit(const std::string& line, std::string& name, std::string& value)
{
    std::size_t begin = line.find_first_not_of(" \t\r");
    std::size_t end = line.find_last_not_of(" \t\r");
    // The prefix is matched without regard to case, and a blank line is refused here.
    if (begin == std::string::npos || !core::equalsNoCaseN(line.substr(begin), "sv.", 3))
        return false;
    std::size_t at = begin + 3;
    const std::size_t nameStart = at;
    while (at <= end && remoteSettingsNameChar(line[at]))
        ++at;
    // The name must be followed by a blank, so "sv.name" alone and "sv.name=1" are both refused.
    if (at == nameStart || at > end || (line[at] != ' ' && line[at] != '\t'))
        return false;
    name = line.substr(nameStart, at - nameStart);
    const std::size_t valueStart = line.find_first_not_of(" \t", at);
    if (valueStart == std::string::npos || valueStart > end)
        return false;
    // end is the index of the last non-blank character, so "sv.name a b " gives the value "a b",
    // with inner blanks kept.
    value = line.substr(valueStart, end + 1 - valueStart);
    return true;
}

} // namespace

std::string remoteSettingsBackendName(const std::string& baseUrl)
{
    std::string name = baseUrl;
    // The scheme goes first, because its slashes would otherwise end the name at the cut below.
    const std::size_t scheme = name.find("://");
    if (scheme != std::string::npos)
        name.erase(0, scheme + 3);
    name = name.substr(0, name.find_first_of("/?#"));
    // The path is already gone, so an "@" in it cannot count. Searching from the end removes the
    // whole user part even if it contains an "@" itself.
    const std::size_t user = name.rfind('@');
    if (user != std::string::npos)
        name.erase(0, user + 1);
    // Control bytes are replaced so that the name cannot break up the log line.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return name.empty() ? "(none)" : name;
}

void setRemoteSettingsHooks(const RemoteSettingsHooks& hooks)
{
    g_remoteSettingsHooks = hooks;
}

bool remoteSettingsLinesAllowed(const std::vector<std::string>& lines, std::size_t& refusedLine)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Set before the checks, so every refusal below returns with the right line number; 0 is
        // stored only when all lines pass.
        refusedLine = i + 1;
        const std::string& line = lines[i];
        std::string name, value;
        if (!remoteSettingsSplit(line, name, value))
            return false;
        // These have the shape of a setting change, so they have to be refused by name.
        if (core::equalsNoCase(name, "save") || core::equalsNoCase(name, "load") ||
            core::equalsNoCase(name, "configFile"))
            return false;
        // The scan covers the whole line, not just the value. The unsigned type matters: as
        // negative chars, bytes from 0x80 up would count as control bytes.
        for (unsigned char c : line)
            if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f || c == '>' || c == ';')
                return false;
    }
    refusedLine = 0;
    return true;
}

std::string remoteSettingsLogText(const std::string& line)
{
    std::string name, value;
    if (!remoteSettingsSplit(line, name, value))
        return line;
    // The word may stand anywhere in the name and in any case.
    if (core::findNoCase(name, "password") >= 0)
        return "sv." + name + " ****";
    return "sv." + name + " " + value;
}

RemoteSettings::RemoteSettings(bool listen)
{
    if (listen && core::g_eventManager)
        m_listening = core::g_eventManager->registerEventHandler(kRemoteSettingsCategory, this, 0);
}

RemoteSettings::~RemoteSettings()
{
    if (m_listening && core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(kRemoteSettingsCategory, this);
    m_lines.clear();
    m_table.clear();
}

bool RemoteSettings::request(bool async)
{
    // A request under way is cancelled before the state is cleared, so its lines do not mix with
    // the new ones.
    if (isBusy())
        cancel();
    m_status = 0;
    m_table.clear();
    m_lines.clear();
    const std::string token = g_gameSpyAuth ? g_gameSpyAuth->getToken(0, m_report) : std::string();
    return get(remoteSettingsRequestUrl(getBackendBaseUrl(), token), async);
}

std::string remoteSettingsRequestUrl(const std::string& baseUrl, const std::string& token)
{
    return baseUrl + "getbackendinfo.aspx?auth=" + encodeQueryValue(token);
}

void RemoteSettings::handleEvent(int category, int eventId, core::Event*, void*)
{
    if (category != kRemoteSettingsCategory || eventId != kRemoteSettingsPreLoad)
        return;
    if (!g_remoteSettingsHooks.isRanked || !g_remoteSettingsHooks.isRanked())
        return;
    // Raised only around the blocking request, so refreshes started elsewhere send the scripts no
    // event.
    m_report = true;
    // Taken before the request so that a failure at the time limit can be told from a quick one.
    // The test below uses nine tenths of the limit: with 10000 ms, a failed wait of 9000 ms or
    // more would be logged.
    const std::uint32_t start = platform::milliseconds32();
    request(false);
    m_report = false;
    // The load waited as long as the bound allows: the operator hears of it
    // once, with the back end's name (never the page with its token).
    if (m_status == -1 &&
        platform::millisecondsBetween(start, platform::milliseconds32()) >= kHttpRequestTimeoutMs * 9 / 10)
        QV_LOG << "Remote settings: the web back-end " << remoteSettingsBackendName(getBackendBaseUrl())
               << " did not answer within " << kHttpRequestTimeoutMs / 1000 << " s; the level loads without them";
}

// Reads the reply in strict order: "O", a header row with its values, a second header "config",
// then the lines up to an end mark. Each step consumes tokens, so the calls cannot be reordered.
// True means that the end mark was found.
bool RemoteSettings::parseReply(const std::string& reply)
{
    StringTokenizer tokens(reply, "\t\n");
    std::string token;
    tokens.next(token);
    // An error reply carries a number, which becomes the status.
    if (token == "E") {
        tokens.next(token);
        m_status = std::atoi(token.c_str());
        return false;
    }
    if (token != "O")
        return false;
    auto expect = [&](const char* wanted) { return tokens.next(token) && token == wanted; };
    if (!expect("H") || !expect("asof") || !expect("tid") || !expect("serverip") || !expect("cb") || !expect("D")) {
        m_status = -1;
        return false;
    }
    tokens.next(token);
    const long long asof = std::atoll(token.c_str());
    // atoll gives 0 for text that is no number, so a missing or unreadable time stops here, before
    // the clock or the tournament id is touched.
    if (asof == 0) {
        m_status = -1;
        return false;
    }
    if (g_gameSpyAuth)
        g_gameSpyAuth->setServerTime(static_cast<std::int32_t>(asof));
    tokens.next(token);
    if (core::g_settingsRepository)
        core::g_settingsRepository->setInt(kTournamentSetting, std::atoi(token.c_str()));
    tokens.next(token); // the server's address as the back-end sees it
    tokens.next(token); // not used
    if (!expect("H") || !expect("config") || !expect("D")) {
        m_status = -1;
        return false;
    }
    while (tokens.next(token)) {
        if (token == "$" || token.find("*** end ***") != std::string::npos)
            return true;
        m_lines.push_back(token);
    }
    // Without an end mark the block may be cut short, so its lines are not run. The server time
    // and the tournament id have already been set by then.
    return false;
}

bool RemoteSettings::applyConfig()
{
    if (m_status != 0)
        return false;
    std::size_t refused = 0;
    // All lines are checked before the first one runs, so a refusal leaves no half-applied
    // configuration.
    if (!remoteSettingsLinesAllowed(m_lines, refused)) {
        QV_LOG << "Remote settings refused: line " << refused << " of " << m_lines.size()
               << " is not a server setting; none of the block was run";
        m_status = -1;
        return false;
    }
    io::IConsole* console = io::g_mainConsole;
    if (!console)
        return true;
    // Holds only while the block runs. A return added inside the loop would leave it switched on
    // for later console commands.
    console->refuseProcessStops(true);
    for (const std::string& line : m_lines) {
        QV_LOG << "Remote settings: " << remoteSettingsLogText(line);
        std::string output;
        // The road of a line typed at the server console.
        console->execute(line + "\n", output, false, true, false, false, false);
    }
    console->refuseProcessStops(false);
    return true;
}

void RemoteSettings::onGetCompleted(const std::string& body)
{
    HTTPRequest::onGetCompleted(body);
    if (!parseReply(body))
        return;
    if (!applyConfig())
        return;
    // The value 1 is sent only after the lines were parsed and applyConfig succeeded.
    if (m_report && g_remoteSettingsHooks.dispatchEvent)
        g_remoteSettingsHooks.dispatchEvent(kRemoteSettingsEvent, 1);
}

void RemoteSettings::onGetFailed(const std::string& error)
{
    // The base class goes first, because isBusy below must already tell whether another attempt
    // follows.
    HTTPRequest::onGetFailed(error);
    // The scripts hear of a failure once, after the last attempt.
    if (isBusy())
        return;
    m_status = -1;
    if (m_report && g_remoteSettingsHooks.dispatchEvent)
        g_remoteSettingsHooks.dispatchEvent(kRemoteSettingsEvent, 0);
}

} // namespace game
