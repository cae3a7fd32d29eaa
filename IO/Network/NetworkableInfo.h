#pragma once
// Named sets of network settings that content scripts define and object
// templates name: the base priority of an object's networkables, how clients
// predict them, whether equivalent parts may share state and whether the
// network id is forced. The manager creates, numbers, finds and removes them
// and remembers which script created each.

#include "Core/IRefCounted.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace net {

constexpr int kIdNetworkableInfo = static_cast<int>(0xbb1fd9fcu);
constexpr int kIdNetworkableInfoManager = static_cast<int>(0x8e29a2fdu);
constexpr int kClassIdNetworkableInfoManager = 120010;
constexpr const char* kClassNetworkableInfoManager = "vosk.zum.io.NetworkableInfoManager.Standard";

enum PredictionMode : int { PMNone = 0, PMLinear = 1, PMCubic = 2, PMUsePhysics = 3 };
// "PMNone" for anything outside 1..3.
std::string printPredictionMode(int mode);
// The whole word, with letter case; any other word is PMNone.
int parsePredictionMode(const std::string& word);

class NetworkableInfo : public core::RefCounted<core::IRefCounted> {
public:
    NetworkableInfo() = default;
    void* queryInterface(int interfaceId) override;

    virtual void setName(const std::string& name) { m_name = name; }
    virtual const std::string& getName() const { return m_name; }
    virtual int getId() const { return m_id; }
    virtual void setId(int id) { m_id = id; }
    virtual void setPredictionMode(int mode) { m_predictionMode = mode; }
    virtual int getPredictionMode() const { return m_predictionMode; }
    // Values above 255 are stored as 255.
    virtual void setBasePriority(float value);
    virtual float getBasePriority() const { return m_basePriority; }
    virtual void setIsUnique(bool on) { m_isUnique = on; }
    virtual bool getIsUnique() const { return m_isUnique; }
    virtual void setForceNetworkableId(bool on) { m_forceNetworkableId = on; }
    virtual bool getForceNetworkableId() const { return m_forceNetworkableId; }
    virtual int getIndex() const { return m_index; }
    virtual void setIndex(int index) { m_index = index; }
    virtual bool getFlag() const { return m_flag; }

    bool isUsed() const { return m_used; }
    void setUsed(bool used) { m_used = used; }

protected:
    ~NetworkableInfo() override = default;

private:
    std::string m_name;
    int m_id = 0;
    bool m_used = false;
    float m_basePriority = 1.0f;
    int m_predictionMode = PMNone;
    bool m_isUnique = false;
    bool m_forceNetworkableId = false;
    int m_index = -1;
    bool m_flag = false;
};

class NetworkableInfoManager : public core::RefCounted<core::IRefCounted> {
public:
    NetworkableInfoManager() = default;
    void* queryInterface(int interfaceId) override;

    // Both mark the info found as used.
    virtual NetworkableInfo* findInfoById(int id);
    virtual NetworkableInfo* findInfoByName(const std::string& name);
    virtual void removeInfo(NetworkableInfo* info);
    virtual void removeInfoById(int id);
    virtual void removeInfoByName(const std::string& name);
    virtual void deleteAll();
    virtual NetworkableInfo* getActiveInfo() { return m_activeInfo; }
    virtual void setActiveInfo(NetworkableInfo* info) { m_activeInfo = info; }
    // None, and no active info, for a name already taken. scriptFile is the
    // file the console is running ("" when none).
    virtual NetworkableInfo* createNewInfo(const std::string& name, const std::string& scriptFile = std::string());
    // An empty text first, then the names in id order.
    virtual std::vector<std::string> getInfoNames() const;
    virtual std::string getInfoFile(const std::string& name) const;
    virtual std::vector<NetworkableInfo*> getUsedInfos() const;

    // The info a template names, as findInfoByName; a name without an info
    // is logged, once per name.
    NetworkableInfo* findInfoForTemplate(const std::string& name);

protected:
    ~NetworkableInfoManager() override;

private:
    static constexpr unsigned kBuckets = 3011;

    std::unordered_map<std::string, NetworkableInfo*> m_byName{kBuckets};
    std::map<int, NetworkableInfo*> m_byId;
    int m_nextId = 0;
    NetworkableInfo* m_activeInfo = nullptr;
    std::map<int, std::string> m_fileById;
    std::map<std::string, bool> m_reportedMissing;
};

// The program's manager (the singleton "NetworkableInfoManager"), null
// until the network module's singletons are created.
extern NetworkableInfoManager* g_networkableInfoManager;

} // namespace net
