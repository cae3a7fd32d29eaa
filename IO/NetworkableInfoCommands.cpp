/*
 * Binds nine console commands to the networkable info manager, its active info and the runtime
 * statistics. Each handler looks its target up again when it runs, and the predicate given to
 * activeWhen tests that same target, so no pointer to an info is held between commands. The
 * console type for prediction modes is registered first, so that it exists by the time the command
 * taking one is bound.
 */
#include "IO/NetworkableInfoCommands.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/IConsole.h"
#include "IO/Network/NetworkableInfo.h"
#include "IO/Network/RuntimeStatistics.h"

#include <string>

namespace io {

// The value of a "PredictionMode" argument, read and written by the
// enumeration's own console type.
struct PredictionModeValue {
    int value;
};

} // namespace io

QV_CONSOLE_TYPE_NAME(io::PredictionModeValue, "PredictionMode")

namespace io {

namespace {

// A result of PMNone counts only when the word is literally "PMNone"; any other word that parses
// to PMNone is refused instead of silently selecting that mode. The value is written even when the
// result is false.
bool parseMode(std::string_view word, int& value)
{
    value = net::parsePredictionMode(std::string(word));
    return value != net::PMNone || word == "PMNone";
}

void printMode(int value, std::string& out)
{
    out += net::printPredictionMode(value);
}

void registerPredictionModeType()
{
    // Static because registerConsoleType is given the address, which has to stay valid after this
    // function returns.
    static ConsoleType type;
    static ConsoleEnumInfo info; // the type keeps a pointer to it
    // On a repeated call the type is found and the statics are left as registered.
    if (findConsoleType("PredictionMode"))
        return;
    info.parse = &parseMode;
    info.print = &printMode;
    makeConsoleEnumType(type, "PredictionMode", info);
    registerConsoleType(&type);
}

net::NetworkableInfo* activeInfo()
{
    return net::g_networkableInfoManager ? net::g_networkableInfoManager->getActiveInfo() : nullptr;
}

bool managerExists()
{
    return net::g_networkableInfoManager != nullptr;
}

bool hasActiveInfo()
{
    return activeInfo() != nullptr;
}

bool statisticsExist()
{
    return net::RuntimeStatistics::getInstance() != nullptr;
}

void createNewInfo(const std::string& name)
{
    if (!net::g_networkableInfoManager)
        return;
    // The script being run is passed along with the name; without a main console the file name is
    // empty.
    const std::string file = g_mainConsole ? g_mainConsole->getCurrentFile() : std::string();
    net::g_networkableInfoManager->createNewInfo(name, file);
}

void setPredictionMode(PredictionModeValue mode)
{
    // With no active info the command does nothing; the setters below follow the same rule.
    if (net::NetworkableInfo* info = activeInfo())
        info->setPredictionMode(mode.value);
}

void setBasePriority(float value)
{
    if (net::NetworkableInfo* info = activeInfo())
        info->setBasePriority(value);
}

void setIsUnique(bool on)
{
    if (net::NetworkableInfo* info = activeInfo())
        info->setIsUnique(on);
}

void setForceNetworkableId(bool on)
{
    if (net::NetworkableInfo* info = activeInfo())
        info->setForceNetworkableId(on);
}

// The member function is a template argument, so each instantiation is a plain function without
// parameters that can be bound like the other handlers.
template <void (net::RuntimeStatistics::*Action)()>
void statistics()
{
    if (net::RuntimeStatistics* s = net::RuntimeStatistics::getInstance())
        (s->*Action)();
}

} // namespace

void addNetworkableInfoCommands(ConsoleMethodList& list)
{
    registerPredictionModeType();
    ConsoleCommandBuilder b(list);
    b.object("NetworkableInfo", 2, 0);
    // Needs only the manager, while the four setters after it also need an active info.
    b.method("createNewInfo", &createNewInfo).activeWhen(&managerExists);
    b.method("setPredictionMode", &setPredictionMode).activeWhen(&hasActiveInfo);
    b.method("setBasePriority", &setBasePriority).activeWhen(&hasActiveInfo);
    b.method("setIsUnique", &setIsUnique).activeWhen(&hasActiveInfo);
    b.method("setForceNetworkableId", &setForceNetworkableId).activeWhen(&hasActiveInfo);
    b.method("saveStats", &statistics<&net::RuntimeStatistics::saveStats>).activeWhen(&statisticsExist);
    b.method("makeStatisticsMark", &statistics<&net::RuntimeStatistics::makeMark>).activeWhen(&statisticsExist);
    b.method("dumpNetworkDescriptors", &statistics<&net::RuntimeStatistics::dumpNetworkDescriptors>)
        .activeWhen(&statisticsExist);
    b.method("dumpScopableDescriptors", &statistics<&net::RuntimeStatistics::dumpScopableDescriptors>)
        .activeWhen(&statisticsExist);
}

} // namespace io
