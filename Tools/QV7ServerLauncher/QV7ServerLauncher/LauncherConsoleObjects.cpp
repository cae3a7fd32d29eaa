/*
 * Turns the launcher's settings into console commands and appends them to the caller's list. Each
 * property pairs a getter, which fills a SettingCell, with a setter, which answers an empty string
 * on success or a refusal text. Registrar builds these pairs from pointers to members, and
 * properties needing special treatment pass their own functions to add. Values live in two places:
 * the server settings reached through S() and the launcher's own texts in launcherTexts().
 * Commands look both up when they run, so they can be registered before the settings exist.
 * config.SetCurrentMod instead forwards to whatever handler setCurrentModHandler last installed.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/Console/ConsoleBinding.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/EngineDebugConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherSettingCommand.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"

#include <type_traits>

namespace launcher {

LauncherTexts& launcherTexts()
{
    // Built on the first call and shared by every caller after that. The reference stays valid for
    // the whole run, and engine set-up assigns fresh defaults into this same object.
    static LauncherTexts texts;
    return texts;
}

namespace {

using game::ServerSettings;

// Handler and context are set as a pair. The context is only handed back to the handler and is not
// owned here, so it must stay valid while that handler is installed.
CurrentModHandler g_currentModHandler = nullptr;
void* g_currentModContext = nullptr;

// Read afresh on each use and may be null: the engine's modules register these commands before
// set-up points g_serverSettings at the launcher's copy. Callers therefore test it before touching
// a member.
ServerSettings* S()
{
    return game::g_serverSettings;
}

// The refusal text a setter answers when S() is null. Getters in that case leave the cell as they
// found it.
const char* const kNoSettings = "sv: no server settings";

// The first blank-delimited word of a text.
std::string firstWord(const std::string& text)
{
    // Only spaces and tabs separate words. For "  EU west" begin is 2 and end is 4, which gives
    // "EU".
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    std::size_t end = text.find_first_of(" \t", begin);
    // With no blank after the word, end is npos and the rest of the text is taken. The test keeps
    // begin from being subtracted from npos.
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Helper that lives only while the commands are being registered. Its lambdas capture member
// pointers and strings by value and not the Registrar itself, so the commands keep working after
// it is gone.
class Registrar {
public:
    explicit Registrar(io::ConsoleMethodList& list) : m_list(list) {}

    LauncherSettingCommand* add(const char* name, SettingKind kind, LauncherSettingCommand::Getter get,
                                LauncherSettingCommand::Setter set)
    {
        // The command is created here and handed to the list; the Registrar keeps no pointer of
        // its own. The returned pointer is for chaining calls such as setRange straight after
        // registration.
        auto* command = new LauncherSettingCommand(name, kind, std::move(get), std::move(set));
        m_list.add(command);
        return command;
    }

    // A data member of the settings, stored as given.
    template <class T>
    LauncherSettingCommand* member(const char* name, T ServerSettings::*m)
    {
        // The type of the member picks the setting kind, so a bool member becomes a Bool property
        // without the caller saying so. The setter stores the value with no check of its own; a
        // limit has to be put on the returned command.
        return add(
            name, kindOf<T>(), [m](SettingCell& out) { if (S()) put(out, S()->*m); },
            [m](const SettingCell& v) -> std::string {
                if (!S())
                    return kNoSettings;
                S()->*m = take<T>(v);
                return std::string();
            });
    }

    // A data member read as stored, set through the settings' own setter
    // (which may refuse or adjust).
    template <class T, class Set>
    LauncherSettingCommand* setter(const char* name, T ServerSettings::*m, Set set)
    {
        // Reading bypasses the setter's class logic and shows the member itself, so a value the
        // setter adjusted is read back in its adjusted form.
        return add(
            name, kindOf<T>(), [m](SettingCell& out) { if (S()) put(out, S()->*m); },
            [set](const SettingCell& v) -> std::string {
                if (!S())
                    return kNoSettings;
                using R = decltype((S()->*set)(take<T>(v)));
                // The settings' setters come in two forms. One returning void cannot refuse, so it
                // counts as success; one returning a value has that value passed on as the refusal
                // text. The choice must be made at compile time, because a void result could not
                // be returned as a string.
                if constexpr (std::is_void_v<R>) {
                    (S()->*set)(take<T>(v));
                    return std::string();
                } else {
                    return (S()->*set)(take<T>(v));
                }
            });
    }

    // One of the launcher's own texts: the first word of the argument.
    LauncherSettingCommand* launcherText(const char* name, std::string LauncherTexts::*m)
    {
        // The full command name, for example "sv.region" for "region", is given to the check below
        // along with the word. It is built once and captured by value.
        const std::string command = std::string("sv.") + name;
        return add(
            name, SettingKind::Text, [m](SettingCell& out) { out.s = launcherTexts().*m; },
            [m, command](const SettingCell& v) -> std::string {
                // Words after the first are dropped, and a blank argument becomes an empty word.
                // The text is assigned only when there is no refusal, so a refused word leaves the
                // old one in place. S() is not tested, since these texts are not part of the
                // server settings.
                const std::string word = firstWord(v.s);
                std::string refusal = game::unsavableTextReason(command, word);
                if (refusal.empty())
                    launcherTexts().*m = word;
                return refusal;
            });
    }

private:
    template <class T>
    static constexpr SettingKind kindOf()
    {
        // kindOf, put and take must agree on which cell field serves a type: bool uses b, int uses
        // i, float uses f and a string uses s. A further member type needs a case in all three.
        if constexpr (std::is_same_v<T, bool>)
            return SettingKind::Bool;
        else if constexpr (std::is_same_v<T, int>)
            return SettingKind::Int;
        else if constexpr (std::is_same_v<T, float>)
            return SettingKind::Float;
        else
            return SettingKind::Text;
    }
    // Overload resolution picks the field from the member's type. Only that field is written; the
    // others keep what they held.
    static void put(SettingCell& out, bool v) { out.b = v; }
    static void put(SettingCell& out, int v) { out.i = v; }
    static void put(SettingCell& out, float v) { out.f = v; }
    static void put(SettingCell& out, const std::string& v) { out.s = v; }
    template <class T>
    static T take(const SettingCell& v)
    {
        // The reverse of put. The branches not chosen are dropped at compile time, which lets one
        // template return either a number or a string.
        if constexpr (std::is_same_v<T, bool>)
            return v.b;
        else if constexpr (std::is_same_v<T, int>)
            return v.i;
        else if constexpr (std::is_same_v<T, float>)
            return v.f;
        else
            return v.s;
    }

    // Held by reference, so the list must outlive the Registrar.
    io::ConsoleMethodList& m_list;
};

// The canonical choice a program name stands for: any letter case, with or
// without ".exe"; empty when it is none of them.
std::string serverProgramChoice(const std::string& word)
{
    // Choices are tried in order, each by full name and then without its ending. The word "qv7300"
    // fails on "QV7300_v32edu.exe" because the whole stem must match, then matches the stem of
    // "QV7300.exe", and that canonical spelling is returned.
    for (const std::string& choice : serverProgramChoices()) {
        if (core::equalsNoCase(word, choice))
            return choice;
        // The position where a four-letter ending would start: 6 for the ten letters of
        // "QV7300.exe". The size test keeps the unsigned subtraction from wrapping on a shorter
        // name. For "print" the position is 1 and the ending is "rint", so that choice matches by
        // its full name alone.
        const std::size_t dot = choice.size() >= 4 ? choice.size() - 4 : std::string::npos;
        if (dot != std::string::npos && core::equalsNoCase(choice.substr(dot), ".exe") &&
            core::equalsNoCase(word, choice.substr(0, dot)))
            return choice;
    }
    return std::string();
}

std::string setServerProgram(const SettingCell& v)
{
    // An empty argument gives an empty word, which matches no choice and is refused like an
    // unknown name.
    const std::string word = firstWord(v.s);
    const std::string choice = serverProgramChoice(word);
    if (choice.empty())
        return "sv.exe: the value was refused: \"" + word + "\" is not one of the server programs";
    // The spelling from the choice list is stored, not the one typed, so later comparisons with
    // the list can be exact.
    launcherTexts().exe = choice;
    return std::string();
}

// Passwords never show in a console answer.
void getPasswordShown(SettingCell& out)
{
    if (S())
        out.s = S()->getPasswordShown();
}

// Follows the same rule as the password above: the getter asks for the form meant for showing and
// does not read the member directly.
void getVoipPasswordShown(SettingCell& out)
{
    if (S())
        out.s = S()->getVoipSharedPasswordShown();
}

void setCurrentMod(std::string modName)
{
    // The handler receives a reference to this call's own string, so it must copy the name if it
    // wants to keep it.
    if (g_currentModHandler)
        g_currentModHandler(modName, g_currentModContext);
}

} // namespace

// The order matches the registrations in addLauncherConsoleObjects. Nothing compares the two, so a
// property added, removed or moved there has to be changed here as well.
const std::vector<std::string>& launcherSettingNames()
{
    static const std::vector<std::string> names = {
        "exe", "provider", "region", "type", "serverName", "password", "internet", "ranked", "welcomeMessage",
        "serverIP", "serverPort", "botSkill", "allowFreeCam", "allowExternalViews", "allowNoseCam", "hitIndicator",
        "maxPlayers", "numPlayersNeededToStart", "notEnoughPlayersRestartDelay", "startDelay", "endDelay",
        "spawnTime", "ticketRatio", "roundsPerMap", "timeLimit", "soldierFriendlyFire", "vehicleFriendlyFire",
        "soldierSplashFriendlyFire", "vehicleSplashFriendlyFire", "friendlyFireWithMines", "tkPunishEnabled",
        "tkNumPunishToKick", "tkPunishByDefault", "votingEnabled", "voteTime", "minPlayersForVoting",
        "voipEnabled", "voipServerRemote", "voipServerRemoteIP", "voipServerPort", "voipQVClientPort",
        "voipQVServerPort", "voipSharedPassword", "voipQuality", "gameSpyPort", "allowNATNegotiation",
        "interfaceIP", "autoBalanceTeam", "teamRatioPercent", "autoRecord", "demoIndexURL", "demoDownloadURL",
        "autoDemoHook", "demoQuality", "adminScript", "sponsorLogoURL", "communityLogoURL", "punkBuster",
        "maxRank", "numReservedSlots", "minUnlockLevel", "maxUnlockLevel", "allowSpectators"};
    return names;
}

const std::vector<std::string>& serverProgramChoices()
{
    // serverProgramChoice returns these exact spellings, and they are what ends up in the
    // launcher's exe text.
    static const std::vector<std::string> choices = {"QV7300_v32edu.exe", "QV7300.exe", "QV7300_r.exe",
                                                     "QV7300_d.exe", "print"};
    return choices;
}

void setCurrentModHandler(CurrentModHandler handler, void* context)
{
    // A new call replaces the earlier pair. Passing a null handler makes config.SetCurrentMod do
    // nothing again.
    g_currentModHandler = handler;
    g_currentModContext = context;
}

void addLauncherConsoleObjects(io::ConsoleMethodList& list)
{
    using SS = ServerSettings;
    io::ConsoleCommandBuilder b(list);
    b.object("sv", 1);
    // Without settings the test stops before the call and the command answers false. The plus sign
    // turns the lambda into a plain function pointer.
    b.method("load", +[] { return S() && S()->load(); });
    b.method("save", +[] { return S() && S()->save(); });

    Registrar r(list);
    r.add("exe", SettingKind::Text, [](SettingCell& out) { out.s = launcherTexts().exe; }, &setServerProgram);
    r.launcherText("provider", &LauncherTexts::provider);
    r.launcherText("region", &LauncherTexts::region);
    r.launcherText("type", &LauncherTexts::type);
    r.setter("serverName", &SS::serverName, &SS::setServerName);
    // Unlike the launcher's own texts, the password is passed on whole, blanks included, and the
    // settings decide whether to refuse it.
    r.add("password", SettingKind::Text, &getPasswordShown,
          [](const SettingCell& v) -> std::string { return S() ? S()->setPassword(v.s) : kNoSettings; });
    r.setter("internet", &SS::internet, &SS::setInternet);
    r.setter("ranked", &SS::ranked, &SS::setRanked);
    r.setter("welcomeMessage", &SS::welcomeMessage, &SS::setWelcomeMessage);
    r.setter("serverIP", &SS::serverIP, &SS::setServerIP);
    r.setter("serverPort", &SS::serverPort, &SS::setServerPort);
    r.setter("botSkill", &SS::botSkill, &SS::setBotSkill);
    r.setter("allowFreeCam", &SS::allowFreeCam, &SS::setAllowFreeCam);
    r.setter("allowExternalViews", &SS::allowExternalViews, &SS::setAllowExternalViews);
    r.setter("allowNoseCam", &SS::allowNoseCam, &SS::setAllowNoseCam);
    r.setter("hitIndicator", &SS::hitIndicator, &SS::setHitIndicator);
    // The two player counts read the effective values.
    r.add("maxPlayers", SettingKind::Int, [](SettingCell& out) { if (S()) out.i = S()->getMaxPlayers(); },
          [](const SettingCell& v) -> std::string { return S() ? S()->setMaxPlayers(v.i) : kNoSettings; })
        ->setRange(1, 64);
    // The getter calls a function instead of reading the member, so the answer can differ from the
    // number last set. Zero is within the range here, while maxPlayers starts at 1.
    r.add("numPlayersNeededToStart", SettingKind::Int,
          [](SettingCell& out) { if (S()) out.i = S()->getNumPlayersNeededToStart(); },
          [](const SettingCell& v) -> std::string {
              if (!S())
                  return kNoSettings;
              S()->setNumPlayersNeededToStart(v.i);
              return std::string();
          })
        ->setRange(0, 64);
    r.setter("notEnoughPlayersRestartDelay", &SS::notEnoughPlayersRestartDelay,
             &SS::setNotEnoughPlayersRestartDelay);
    r.member("startDelay", &SS::startDelay);
    r.setter("endDelay", &SS::endDelay, &SS::setEndDelay);
    // Held as a whole number of seconds on this page; files hold the
    // server's decimal form.
    r.add("spawnTime", SettingKind::Int,
          [](SettingCell& out) { if (S()) out.i = LauncherSettingCommand::wholeNumberOf(S()->spawnTime); },
          [](const SettingCell& v) -> std::string {
              // The whole number is widened for the settings, so 15 is passed on as 15.0.
              return S() ? S()->setSpawnTime(static_cast<float>(v.i)) : kNoSettings;
          })
        ->setReadsDecimalText(true);
    r.member("ticketRatio", &SS::ticketRatio)->setRange(1, 5000);
    r.member("roundsPerMap", &SS::roundsPerMap);
    r.setter("timeLimit", &SS::timeLimit, &SS::setTimeLimit);
    r.member("soldierFriendlyFire", &SS::soldierFriendlyFire)->setRange(0, 500);
    r.member("vehicleFriendlyFire", &SS::vehicleFriendlyFire);
    r.member("soldierSplashFriendlyFire", &SS::soldierSplashFriendlyFire);
    r.member("vehicleSplashFriendlyFire", &SS::vehicleSplashFriendlyFire);
    r.setter("friendlyFireWithMines", &SS::friendlyFireWithMines, &SS::setFriendlyFireWithMines);
    r.member("tkPunishEnabled", &SS::tkPunishEnabled);
    r.member("tkNumPunishToKick", &SS::tkNumPunishToKick)->setRange(1, 10);
    r.setter("tkPunishByDefault", &SS::tkPunishByDefault, &SS::setTkPunishByDefault);
    r.setter("votingEnabled", &SS::votingEnabled, &SS::setVotingEnabled);
    r.member("voteTime", &SS::voteTime);
    r.member("minPlayersForVoting", &SS::minPlayersForVoting);
    r.member("voipEnabled", &SS::voipEnabled);
    r.member("voipServerRemote", &SS::voipServerRemote);
    r.setter("voipServerRemoteIP", &SS::voipServerRemoteIP, &SS::setVoipServerRemoteIP);
    r.member("voipServerPort", &SS::voipServerPort);
    r.member("voipQVClientPort", &SS::voipQVClientPort);
    r.member("voipQVServerPort", &SS::voipQVServerPort);
    r.add("voipSharedPassword", SettingKind::Text, &getVoipPasswordShown,
          [](const SettingCell& v) -> std::string { return S() ? S()->setVoipSharedPassword(v.s) : kNoSettings; });
    r.member("voipQuality", &SS::voipQuality);
    r.member("gameSpyPort", &SS::gameSpyPort)->setRange(0, 100000);
    r.member("allowNATNegotiation", &SS::allowNATNegotiation);
    r.setter("interfaceIP", &SS::interfaceIP, &SS::setInterfaceIP);
    r.member("autoBalanceTeam", &SS::autoBalanceTeam);
    // The member goes through its setter and also carries a range on the command, so both apply to
    // this property.
    r.setter("teamRatioPercent", &SS::teamRatioPercent, &SS::setTeamRatioPercent)->setRange(10.0, 1000.0);
    r.member("autoRecord", &SS::autoRecord);
    r.setter("demoIndexURL", &SS::demoIndexURL, &SS::setDemoIndexURL);
    r.setter("demoDownloadURL", &SS::demoDownloadURL, &SS::setDemoDownloadURL);
    r.setter("autoDemoHook", &SS::autoDemoHook, &SS::setAutoDemoHook);
    r.add("demoQuality", SettingKind::Int, [](SettingCell& out) { if (S()) out.i = S()->demoQuality; },
          [](const SettingCell& v) -> std::string {
              if (!S())
                  return kNoSettings;
              // The number goes through clampDemoQuality before it is stored and the setter then
              // answers success, so an unsuitable value is not reported as refused.
              S()->demoQuality = game::clampDemoQuality(v.i);
              return std::string();
          });
    r.setter("adminScript", &SS::adminScript, &SS::setAdminScript);
    r.setter("sponsorLogoURL", &SS::sponsorLogoURL, &SS::setSponsorLogoURL);
    r.setter("communityLogoURL", &SS::communityLogoURL, &SS::setCommunityLogoURL);
    r.setter("punkBuster", &SS::punkBuster, &SS::setPunkBuster);
    // A number in the settings but a yes or no here. A stored 3 reads as true, and setting true
    // passes 1, so the original number does not survive a read and write back.
    r.add("maxRank", SettingKind::Bool, [](SettingCell& out) { if (S()) out.b = S()->maxRank != 0; },
          [](const SettingCell& v) -> std::string {
              if (!S())
                  return kNoSettings;
              S()->setMaxRank(v.b ? 1 : 0);
              return std::string();
          });
    r.setter("numReservedSlots", &SS::numReservedSlots, &SS::setNumReservedSlots);
    r.setter("minUnlockLevel", &SS::minUnlockLevel, &SS::setMinUnlockLevel);
    r.setter("maxUnlockLevel", &SS::maxUnlockLevel, &SS::setMaxUnlockLevel);
    r.setter("allowSpectators", &SS::allowSpectators, &SS::setAllowSpectators);

    b.object("config", 1);
    b.method("SetCurrentMod", &setCurrentMod).objectNameAsPassed();

    // These commands go into the same list, so they are registered and unregistered together with
    // the sv and config ones.
    game::addMapListCommands(list);
    addEngineDebugConsoleObjects(list);
}

} // namespace launcher
