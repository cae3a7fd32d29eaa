#pragma once
// "IAIInformationCourier": the game's way to the AI's records of objects and
// weapons by handle, and the path state an object keeps on the navigation
// meshes. The records live in the library's two handle tables; without a
// table every lookup answers null and nothing is stored.

#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class AIInformationCourier final
    : public PublishedInterface<IAIInformationCourier, published::kInformationCourier> {
public:
    AIInformationCourier();
    ~AIInformationCourier() override;

    ObjectInformation* getObjectInformation(int handle) override;
    bool isObjectInformationActive(int handle) override;
    int releaseObjectInformation(int handle) override;
    void replaceObjectInformation(int handle, ObjectInformation* record) override;
    int registerObjectInformation(ObjectInformation* record) override;
    WeaponInformation* getWeaponInformation(int handle) override;
    int releaseWeaponInformation(int handle) override;
    void replaceWeaponInformation(int handle, WeaponInformation* record) override;
    int registerWeaponInformation(WeaponInformation* record) override;
    void linkObjectInformation(int handle, int sharingHandle) override;
    void clearObjectInformation(int handle) override;
    void cachePathState(IAIObject* object) override;
    void placeObjectOnPaths(IAIObject* object) override;
    void getStrategicTimes(int sideIndex, double& first, double& second, double& third, double& fourth) override;

    // The object whose path state the cache holds; null when none.
    IAIObject* getCachedObject() const { return m_cachedObject; }

    static AIInformationCourier* instance() { return s_instance; }

private:
    static AIInformationCourier* s_instance;
    IAIObject* m_cachedObject = nullptr;
    MobilePathState m_cachedPathState;
};

} // namespace ai
