#pragma once
// The AI library's knowledge side as the in-process tests stand it in: the
// information factory, the information courier, the information
// environment's modifiers and the event courier (RecordingEventCourier), in one
// object that keeps a table of records by handle (1-based slot in the low
// 16 bits, serial in the high 16 bits), the records entered in each side's
// grid, and a line per call. Each interface registers its name in the class
// manager while the object exists.

#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Interface/IAIInformationEnvironmentModifiers.h"
#include "AI/Interface/IInformationFactory.h"
#include "RecordingEventCourier.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace core {
class ClassManager;
}

namespace ai::test {

class RecordingKnowledgeLibrary final : public IInformationFactory,
                                         public IAIInformationCourier,
                                         public IAIInformationEnvironmentModifiers,
                                         public RecordingEventCourier {
public:
    struct Record {
        IAIObject* object = nullptr;
        bool own = false;
        int side = 0;
        // Component kinds added, in order; a shared part is kind + 10.
        std::vector<int> parts;
    };

    explicit RecordingKnowledgeLibrary(core::ClassManager* classes);
    ~RecordingKnowledgeLibrary() override;

    // IRefCounted (the factory's count; the test owns the object).
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override;

    int createDirectObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types, float basicTemp,
                                      double now, float allowedTimeDiff) override;
    int createPerceivedObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types, double now,
                                         float degeneration, float basicTemp, float allowedTimeDiff,
                                         int viewingSide) override;
    bool createComponentFrom(int sourceHandle, int targetHandle, int plugInType, bool direct) override;
    bool createComponent(int handle, int plugInType, bool direct) override;
    bool refreshArmament(int, bool) override { return false; }
    // Weapon records are made only while weaponRecords is set: each gets
    // the next handle from 5001 and lives until released.
    int createWeaponInformation(int, IAIWeaponInformation*, bool) override
    {
        if (!weaponRecords)
            return -1;
        liveWeapons.insert(++lastWeapon);
        return lastWeapon;
    }
    bool isObjectInformationValid(int handle) override { return find(handle) != nullptr; }
    bool isWeaponInformationValid(int handle) override { return liveWeapons.count(handle) != 0; }
    int setObjectInformation(int, ObjectInformation*) override { return -1; }
    void setWeaponInformation(int, WeaponInformation*) override {}

    ObjectInformation* getObjectInformation(int handle) override;
    bool isObjectInformationActive(int handle) override;
    int releaseObjectInformation(int handle) override;
    void replaceObjectInformation(int, ObjectInformation*) override {}
    int registerObjectInformation(ObjectInformation*) override { return -1; }
    // A live record answers a stand-in address (the game side only asks
    // whether the courier knows the handle).
    WeaponInformation* getWeaponInformation(int handle) override
    {
        return liveWeapons.count(handle) ? reinterpret_cast<WeaponInformation*>(&liveWeapons) : nullptr;
    }
    int releaseWeaponInformation(int handle) override
    {
        releasedWeapons.push_back(handle);
        return liveWeapons.erase(handle) ? handle : 0;
    }
    void replaceWeaponInformation(int, WeaponInformation*) override {}
    int registerWeaponInformation(WeaponInformation*) override { return -1; }
    void linkObjectInformation(int handle, int sharingHandle) override;
    void clearObjectInformation(int handle) override;
    void cachePathState(IAIObject* object) override;
    void placeObjectOnPaths(IAIObject* object) override;
    void getStrategicTimes(int, double& a, double& b, double& c, double& d) override { a = b = c = d = 0.0; }

    void addObject(int side, bool units, int handle) override;
    void updateObject(int side, bool units, int handle) override;
    bool moveObjectIfMoved(int side, bool units, int handle) override;
    void forgetObject(int side, bool units, int handle) override;
    void forgetObjectIf(int side, bool units, int handle) override;
    void removeObject(int side, bool units, int handle) override;

    void onPathObstacleA(int& id, bool initiallyWalkable, const math::Vec3& minCorner, const math::Vec3& maxCorner,
                         const math::Mat4& worldMatrix) override;
    void onPathObstacleRemoved(int id, IAIObject* object) override;
    void onStrategicObjectChanged(IAIObject* object) override;

    const Record* find(int handle) const;
    // The live record of the object for the side (own or foreign), or null.
    const Record* recordOf(IAIObject* object, int side) const;
    // Whether the side's grid holds the handle.
    bool inGrid(int side, int handle) const;
    // The calls that start with the word.
    int count(const std::string& word) const;

    // Off: no line per call is kept (a long run).
    bool keepCalls = true;
    std::vector<std::string> calls;
    // Records entered per side 0 to 2.
    int announced[3] = {};
    int created = 0;
    int released = 0;
    // Handles released twice or never known.
    int badReleases = 0;
    // Weapon records: made while set, the live ones, the last handle given
    // and every handle released, in order.
    bool weaponRecords = false;
    std::set<int> liveWeapons;
    int lastWeapon = 5000;
    std::vector<int> releasedWeapons;

private:
    int create(IAIObject* object, bool own, int side);
    void call(const std::string& word, int side, bool units, int handle);

    core::ClassManager* m_classes;
    std::map<int, Record> m_records;
    std::vector<int> m_serials;
    std::map<int, std::set<int>> m_grids;
};

} // namespace ai::test
