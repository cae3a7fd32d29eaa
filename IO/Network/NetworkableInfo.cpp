/*
 * Creates infos and keeps them in two maps, by name and by id, that point at the same objects. The
 * manager holds one reference to each info from createNewInfo() until removeInfo() or deleteAll()
 * releases it, and both maps must change together. Lookups also set the used mark that
 * getUsedInfos() filters by.
 */
#include "IO/Network/NetworkableInfo.h"

#include "Core/DebugMessage.h"

namespace net {

NetworkableInfoManager* g_networkableInfoManager = nullptr;

namespace {
const char* const kPredictionModeNames[] = {"PMNone", "PMLinear", "PMCubic", "PMUsePhysics"};
}

std::string printPredictionMode(int mode)
{
    // The range test comes before the array access, so a mode such as 7 or -1 reads the entry for
    // 0.
    return mode >= 1 && mode <= 3 ? kPredictionModeNames[mode] : kPredictionModeNames[0];
}

int parsePredictionMode(const std::string& word)
{
    for (int i = 0; i < 4; ++i)
        if (word == kPredictionModeNames[i])
            return i;
    return PMNone;
}

void* NetworkableInfo::queryInterface(int interfaceId)
{
    return interfaceId == core::kIdRefCounted || interfaceId == kIdNetworkableInfo ? this : nullptr;
}

void NetworkableInfo::setBasePriority(float value)
{
    m_basePriority = value > 255.0f ? 255.0f : value;
}

void* NetworkableInfoManager::queryInterface(int interfaceId)
{
    return interfaceId == core::kIdRefCounted || interfaceId == kIdNetworkableInfoManager ? this : nullptr;
}

NetworkableInfoManager::~NetworkableInfoManager()
{
    deleteAll();
    // Only the manager that is registered clears the global; destroying another one leaves it in
    // place.
    if (g_networkableInfoManager == this)
        g_networkableInfoManager = nullptr;
}

NetworkableInfo* NetworkableInfoManager::findInfoById(int id)
{
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return nullptr;
    it->second->setUsed(true);
    return it->second;
}

NetworkableInfo* NetworkableInfoManager::findInfoByName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    const auto it = m_byName.find(name);
    if (it == m_byName.end())
        return nullptr;
    it->second->setUsed(true);
    return it->second;
}

void NetworkableInfoManager::removeInfo(NetworkableInfo* info)
{
    if (!info)
        return;
    // The pointer must be the one stored under its current name. A different object with the same
    // name, or an info renamed since its creation, is left alone.
    const auto byName = m_byName.find(info->getName());
    if (byName == m_byName.end() || byName->second != info)
        return;
    m_byName.erase(byName);
    m_byId.erase(info->getId());
    m_fileById.erase(info->getId());
    if (m_activeInfo == info)
        m_activeInfo = nullptr;
    // Comes last because the erasures above still read the info's id, and this may destroy it.
    info->release();
}

void NetworkableInfoManager::removeInfoById(int id)
{
    removeInfo(findInfoById(id));
}

void NetworkableInfoManager::removeInfoByName(const std::string& name)
{
    removeInfo(findInfoByName(name));
}

void NetworkableInfoManager::deleteAll()
{
    // Releases through one map only, as each info is in both. The id counter is not reset, so
    // later infos get fresh ids.
    for (auto& entry : m_byId)
        entry.second->release();
    m_byId.clear();
    m_byName.clear();
    m_fileById.clear();
    m_activeInfo = nullptr;
}

NetworkableInfo* NetworkableInfoManager::createNewInfo(const std::string& name, const std::string& scriptFile)
{
    // 1.
    if (m_byName.count(name)) {
        m_activeInfo = nullptr;
        return nullptr;
    }
    // 2.
    auto* info = new NetworkableInfo();
    info->setName(name);
    m_byName.emplace(name, info);
    info->setId(m_nextId++);
    info->setUsed(false);
    m_byId.emplace(info->getId(), info);
    m_activeInfo = info;
    // 3.
    if (!scriptFile.empty())
        m_fileById[info->getId()] = scriptFile;
    return info;
}

std::vector<std::string> NetworkableInfoManager::getInfoNames() const
{
    std::vector<std::string> names{std::string()};
    for (const auto& entry : m_byId)
        names.push_back(entry.second->getName());
    return names;
}

std::string NetworkableInfoManager::getInfoFile(const std::string& name) const
{
    // Searches the map directly, so that asking for the file does not mark the info as used.
    const auto it = m_byName.find(name);
    if (it == m_byName.end())
        return std::string();
    const auto file = m_fileById.find(it->second->getId());
    return file == m_fileById.end() ? std::string() : file->second;
}

std::vector<NetworkableInfo*> NetworkableInfoManager::getUsedInfos() const
{
    std::vector<NetworkableInfo*> used;
    for (const auto& entry : m_byId)
        if (entry.second->isUsed())
            used.push_back(entry.second);
    return used;
}

NetworkableInfo* NetworkableInfoManager::findInfoForTemplate(const std::string& name)
{
    NetworkableInfo* info = findInfoByName(name);
    // emplace() reports true only for a name not yet in the map, which limits the log to one line
    // per name. An empty name means no info was asked for and stays silent.
    if (!info && !name.empty() && m_reportedMissing.emplace(name, true).second)
        QV_LOG << "Networkable info \"" << name << "\" does not exist";
    return info;
}

} // namespace net
