/*
 * Binds console words to the members of the server settings. Each "sv" setting pairs a getter and
 * a setter with a name: a console value arrives in a SettingValue, setValue unpacks it with take
 * and hands it to the settings, and getValue sends the answer back through put. Both go through
 * S(), which dereferences g_serverSettings unchecked, so hasSettings is registered with each of
 * these commands. The build number and fog commands use the console builder directly.
 * registerServerSettings builds the settings before it gives the network layer its anti-cheat
 * answer.
 */
#include "Game/GameServer/ServerSettingsCommands.h"

#include "Game/Common/IGameLogic.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/SettingCommand.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Network/NetServices.h"

#include <functional>
#include <type_traits>

namespace game {

namespace {

// Valid only while g_serverSettings is set; the commands rely on hasSettings for that.
ServerSettings& S()
{
    return *g_serverSettings;
}

bool hasSettings()
{
    return g_serverSettings != nullptr;
}

// The overload picks the field, so a getter should return bool, int, float or std::string. One
// returning const char* would pick the bool overload, because a pointer converts to bool more
// readily than to std::string.
void put(SettingValue& v, bool x)
{
    v.b = x;
}
void put(SettingValue& v, int x)
{
    v.i = x;
}
void put(SettingValue& v, float x)
{
    v.f = x;
}
void put(SettingValue& v, const std::string& x)
{
    v.s = x;
}

// Reverse of put: T chooses the field. A type other than bool, int or float reads the text, so T
// must be something the text converts to.
template <class T>
T take(const SettingValue& v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v.b;
    else if constexpr (std::is_same_v<T, int>)
        return v.i;
    else if constexpr (std::is_same_v<T, float>)
        return v.f;
    else
        return v.s;
}

// The type a getter yields, for a data member and a member function alike. Reference and const are
// stripped, so a getter returning const std::string& counts as std::string. The expression is
// never evaluated and needs no settings object.
template <auto Get>
using ValueOf = std::remove_cvref_t<decltype(std::invoke(Get, std::declval<ServerSettings&>()))>;

// Has to make the same choices as take, or the announced type and the field read would differ.
template <class T>
constexpr SettingType typeOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return SettingType::Bool;
    else if constexpr (std::is_same_v<T, int>)
        return SettingType::Int;
    else if constexpr (std::is_same_v<T, float>)
        return SettingType::Float;
    else
        return SettingType::Text;
}

// Left undefined, so a setter that does not match the specialisation below stops the build.
template <class F>
struct SetterTraits;
// Matches a non-const member function with exactly one parameter. A setter taking const
// std::string& gives std::string as Argument, which take can return by value.
template <class R, class C, class A>
struct SetterTraits<R (C::*)(A)> {
    using Argument = std::remove_cvref_t<A>;
    using Result = R;
};

template <auto Get>
void getValue(SettingValue& out)
{
    // std::invoke reads a data member or calls a getter, whichever Get is.
    put(out, std::invoke(Get, S()));
}

// A data member is stored as given; a setter is called, and its refusal
// text (if it has one) is the command's answer.
template <auto Set>
std::string setValue(const SettingValue& v)
{
    using M = decltype(Set);
    if constexpr (std::is_member_object_pointer_v<M>) {
        using T = std::remove_cvref_t<decltype(S().*Set)>;
        S().*Set = take<T>(v);
        // An empty answer means the value was accepted.
        return std::string();
    } else {
        using A = typename SetterTraits<M>::Argument;
        // A void setter cannot refuse, so it gets the empty answer. A setter with a result must
        // return something that converts to std::string, since that becomes the answer.
        if constexpr (std::is_void_v<typename SetterTraits<M>::Result>) {
            (S().*Set)(take<A>(v));
            return std::string();
        } else {
            return (S().*Set)(take<A>(v));
        }
    }
}

// Stores whatever Clamp returns instead of refusing an out-of-range number, so the answer is empty
// either way. Reads v.i directly because Member is an int.
template <int ServerSettings::*Member, int (*Clamp)(int)>
std::string setClamped(const SettingValue& v)
{
    S().*Member = Clamp(v.i);
    return std::string();
}

// Set defaults to Get, so a plain data member is named once and is both read and written directly.
// The announced type comes from Get while setValue reads the field for Set's argument, so both
// must use the same type: a bool getter with an int setter would announce Bool but read v.i.
template <auto Get, auto Set = Get>
void property(io::ConsoleMethodList& list, const char* name)
{
    addSettingCommand(list, name, io::CMKProperty, typeOf<ValueOf<Get>>(), &getValue<Get>, &setValue<Set>,
                      &hasSettings);
}

// Same binding as property, but registered under CMKMethod instead of CMKProperty, and with no
// default for Set.
template <auto Get, auto Set>
void guarded(io::ConsoleMethodList& list, const char* name)
{
    addSettingCommand(list, name, io::CMKMethod, typeOf<ValueOf<Get>>(), &getValue<Get>, &setValue<Set>,
                      &hasSettings);
}

// Reading uses the ordinary getValue; only the write passes through Clamp.
template <int ServerSettings::*Member, int (*Clamp)(int)>
void clamped(io::ConsoleMethodList& list, const char* name)
{
    addSettingCommand(list, name, io::CMKProperty, SettingType::Int, &getValue<Member>, &setClamped<Member, Clamp>,
                      &hasSettings);
}

// What gets stored is the path that consoleSettingsFileName fills in, not the raw console text. On
// a refusal the old configFile stays and the refusal text is the answer.
std::string setConfigFileFromConsole(const SettingValue& v)
{
    std::string path;
    std::string refusal = consoleSettingsFileName("sv.configFile", v.s, path);
    if (refusal.empty())
        S().setConfigFile(path);
    return refusal;
}

// Written by hand because typeOf has no case that yields ConnectionType. The value still travels
// in the int field.
void getConnectionType(SettingValue& out)
{
    out.i = S().maxConnectionType;
}

std::string setConnectionType(const SettingValue& v)
{
    S().maxConnectionType = v.i;
    return std::string();
}

// Kept here because buildNumber is registered as a plain function without arguments and cannot
// carry the pointer itself. Null until addMiscCommands runs; a later call replaces it.
const char* (*g_versionText)() = nullptr;

// Empty before a function is set. That function must return non-null text, because a std::string
// is built from it.
std::string buildNumber()
{
    return g_versionText ? g_versionText() : std::string();
}

bool hasGameLogic()
{
    return g_gameLogic != nullptr;
}

// A default Vec4 is the answer when there is no game logic.
math::Vec4 getFog()
{
    return g_gameLogic ? g_gameLogic->getFog() : math::Vec4();
}

// Without a game logic the new fog is dropped silently.
void setFog(math::Vec4 fog)
{
    if (g_gameLogic)
        g_gameLogic->setFog(fog);
}

// The network layer asks from its own thread.
class AntiCheatAnswer final : public net::INetAntiCheat {
public:
    bool usesAntiCheat() override { return serverSettingsUseAntiCheat(); }
};

} // namespace

// Order matters: property, guarded and clamped pass only a list and a name, so the object and the
// access mask come from the b.object call before them.
void addServerSettingsCommands(io::ConsoleMethodList& list)
{
    using SS = ServerSettings;
    io::ConsoleCommandBuilder b(list);
    b.object("sv", 1);
    // The unary plus turns the lambda into a plain function pointer. The null check is repeated
    // inside, so the command answers false rather than dereferencing null.
    b.method("load", +[] { return g_serverSettings && g_serverSettings->load(); }).activeWhen(&hasSettings);
    b.method("save", +[] { return g_serverSettings && g_serverSettings->save(); }).activeWhen(&hasSettings);
    addSettingCommand(list, "configFile", io::CMKProperty, SettingType::Text, &getValue<&SS::configFile>,
                      &setConfigFileFromConsole, &hasSettings);
    property<&SS::serverName, &SS::setServerName>(list, "serverName");
    // Passwords never show in a console answer.
    guarded<&SS::getPasswordShown, &SS::setPassword>(list, "password");
    guarded<&SS::internet, &SS::setInternet>(list, "internet");
    // With one argument the console value goes straight into the member, with no setter to check
    // it or react to it.
    property<&SS::bandwidthChoke>(list, "bandwidthChoke");
    addSettingCommand(list, "maxConnectionType", io::CMKProperty, SettingType::ConnectionType, &getConnectionType,
                      &setConnectionType, &hasSettings);
    property<&SS::welcomeMessage, &SS::setWelcomeMessage>(list, "welcomeMessage");
    property<&SS::serverIP, &SS::setServerIP>(list, "serverIP");
    guarded<&SS::serverPort, &SS::setServerPort>(list, "serverPort");
    property<&SS::allowFreeCam, &SS::setAllowFreeCam>(list, "allowFreeCam");
    property<&SS::allowExternalViews, &SS::setAllowExternalViews>(list, "allowExternalViews");
    property<&SS::allowNoseCam, &SS::setAllowNoseCam>(list, "allowNoseCam");
    guarded<&SS::getAllowSpectatorsShown, &SS::setAllowSpectators>(list, "allowSpectators");
    property<&SS::hitIndicator, &SS::setHitIndicator>(list, "hitIndicator");
    guarded<&SS::maxPlayers, &SS::setMaxPlayers>(list, "maxPlayers");
    guarded<&SS::numReservedSlots, &SS::setNumReservedSlots>(list, "numReservedSlots");
    property<&SS::getMaxRank, &SS::setMaxRank>(list, "maxRank");
    property<&SS::getNumPlayersNeededToStart, &SS::setNumPlayersNeededToStart>(list, "numPlayersNeededToStart");
    property<&SS::notEnoughPlayersRestartDelay, &SS::setNotEnoughPlayersRestartDelay>(list,
                                                                                      "notEnoughPlayersRestartDelay");
    property<&SS::startDelay>(list, "startDelay");
    property<&SS::endDelay, &SS::setEndDelay>(list, "endDelay");
    property<&SS::getSpawnTime, &SS::setSpawnTime>(list, "spawnTime");
    property<&SS::getManDownTime, &SS::setManDownTime>(list, "manDownTime");
    property<&SS::getEndOfRoundDelay, &SS::setEndOfRoundDelay>(list, "endOfRoundDelay");
    property<&SS::joinDeadline, &SS::setJoinDeadline>(list, "joinDeadline");
    // Here ticketRatio is the setter, although its name lacks "set"; the first argument is the one
    // read, the second the one written.
    property<&SS::getTicketRatio, &SS::ticketRatio>(list, "ticketRatio");
    property<&SS::roundsPerMap>(list, "roundsPerMap");
    property<&SS::timeLimit, &SS::setTimeLimit>(list, "timeLimit");
    property<&SS::scoreLimit>(list, "scoreLimit");
    // The four friendly-fire values share one clamp, so a change to clampFriendlyFire moves the
    // limits of them all.
    clamped<&SS::soldierFriendlyFire, &clampFriendlyFire>(list, "soldierFriendlyFire");
    clamped<&SS::vehicleFriendlyFire, &clampFriendlyFire>(list, "vehicleFriendlyFire");
    clamped<&SS::soldierSplashFriendlyFire, &clampFriendlyFire>(list, "soldierSplashFriendlyFire");
    clamped<&SS::vehicleSplashFriendlyFire, &clampFriendlyFire>(list, "vehicleSplashFriendlyFire");
    property<&SS::friendlyFireWithMines, &SS::setFriendlyFireWithMines>(list, "friendlyFireWithMines");
    property<&SS::tkPunishEnabled>(list, "tkPunishEnabled");
    property<&SS::tkNumPunishToKick>(list, "tkNumPunishToKick");
    property<&SS::tkPunishByDefault, &SS::setTkPunishByDefault>(list, "tkPunishByDefault");
    property<&SS::votingEnabled, &SS::setVotingEnabled>(list, "votingEnabled");
    property<&SS::voteTime>(list, "voteTime");
    property<&SS::minPlayersForVoting>(list, "minPlayersForVoting");
    property<&SS::voipEnabled>(list, "voipEnabled");
    property<&SS::voipServerRemote>(list, "voipServerRemote");
    property<&SS::voipServerRemoteIP, &SS::setVoipServerRemoteIP>(list, "voipServerRemoteIP");
    property<&SS::voipServerPort>(list, "voipServerPort");
    property<&SS::voipQVClientPort>(list, "voipQVClientPort");
    property<&SS::voipQVServerPort>(list, "voipQVServerPort");
    property<&SS::getVoipSharedPasswordShown, &SS::setVoipSharedPassword>(list, "voipSharedPassword");
    property<&SS::voipQuality>(list, "voipQuality");
    property<&SS::gameSpyPort>(list, "gameSpyPort");
    property<&SS::queryAnswerBudget>(list, "queryAnswerBudget");
    property<&SS::allowNATNegotiation>(list, "allowNATNegotiation");
    property<&SS::interfaceIP, &SS::setInterfaceIP>(list, "interfaceIP");
    property<&SS::timeBeforeRestartMap, &SS::setTimeBeforeRestartMap>(list, "timeBeforeRestartMap");
    property<&SS::autoBalanceTeam>(list, "autoBalanceTeam");
    property<&SS::getTeamRatioPercent, &SS::setTeamRatioPercent>(list, "teamRatioPercent");
    guarded<&SS::maxUnlockLevel, &SS::setMaxUnlockLevel>(list, "maxUnlockLevel");
    guarded<&SS::minUnlockLevel, &SS::setMinUnlockLevel>(list, "minUnlockLevel");
    property<&SS::autoRecord>(list, "autoRecord");
    property<&SS::demoIndexURL, &SS::setDemoIndexURL>(list, "demoIndexURL");
    property<&SS::demoDownloadURL, &SS::setDemoDownloadURL>(list, "demoDownloadURL");
    property<&SS::autoDemoHook, &SS::setAutoDemoHook>(list, "autoDemoHook");
    clamped<&SS::demoQuality, &clampDemoQuality>(list, "demoQuality");
    property<&SS::adminScript, &SS::setAdminScript>(list, "adminScript");
    property<&SS::sponsorText, &SS::setSponsorText>(list, "sponsorText");
    property<&SS::sponsorLogoURL, &SS::setSponsorLogoURL>(list, "sponsorLogoURL");
    property<&SS::communityLogoURL, &SS::setCommunityLogoURL>(list, "communityLogoURL");
    property<&SS::radioSpamInterval, &SS::setRadioSpamInterval>(list, "radioSpamInterval");
    property<&SS::radioMaxSpamFlagCount, &SS::setRadioMaxSpamFlagCount>(list, "radioMaxSpamFlagCount");
    property<&SS::radioBlockedDurationTime, &SS::setRadioBlockedDurationTime>(list, "radioBlockedDurationTime");
    property<&SS::getUseGlobalRank, &SS::useGlobalRank>(list, "useGlobalRank");
    property<&SS::getUseGlobalUnlocks, &SS::useGlobalUnlocks>(list, "useGlobalUnlocks");
    property<&SS::getBotSkill, &SS::setBotSkill>(list, "botSkill");

    // Names "sv" again to switch the access mask to 2 for the two commands that follow. A command
    // meant for mask 1 has to be added above this line.
    b.object("sv", 2);
    property<&SS::getRanked, &SS::setRanked>(list, "ranked");
    property<&SS::usesAntiCheat, &SS::setPunkBuster>(list, "punkBuster");
}

void addMiscCommands(io::ConsoleMethodList& list, const char* (*versionText)())
{
    g_versionText = versionText;
    io::ConsoleCommandBuilder b(list);
    b.object("misc", 1);
    b.method("getBuildNr", &buildNumber);
}

void addFogCommand(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("Renderer", 2);
    b.property("fogStartEndAndBase", &getFog, &setFog).activeWhen(&hasGameLogic);
}

void registerServerSettings()
{
    // Called for its effect of building the settings, and done first so that they exist when the
    // network layer gets its answer object.
    serverSettings();
    // Static, because its address stays in netServices after this function returns; a second call
    // stores the same address.
    static AntiCheatAnswer answer;
    net::netServices().antiCheat = &answer;
}

} // namespace game
