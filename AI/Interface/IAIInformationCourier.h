#pragma once
// "IAIInformationCourier": the AI library's records of game objects and
// weapons, named by handles (a 1-based slot in the low 16 bits, the slot's
// serial in the high 16 bits; 0 and -1 name nothing, and a stale handle
// resolves to null), and the path state an object keeps on the navigation
// meshes. Operations in the library's slot order.

namespace ai {

class IAIObject;
class ObjectInformation;
class WeaponInformation;

class IAIInformationCourier {
public:
    virtual ~IAIInformationCourier() = default;
    virtual ObjectInformation* getObjectInformation(int handle) = 0;
    // True for a perceived record; false for a direct one or a stale handle.
    virtual bool isObjectInformationActive(int handle) = 0;
    // Frees the slot and destroys the record; answers the slot number.
    virtual int releaseObjectInformation(int handle) = 0;
    // Destroys the old record and stores the new one (nothing for a stale
    // handle).
    virtual void replaceObjectInformation(int handle, ObjectInformation* record) = 0;
    // 0 when the table is full.
    virtual int registerObjectInformation(ObjectInformation* record) = 0;
    virtual WeaponInformation* getWeaponInformation(int handle) = 0;
    virtual int releaseWeaponInformation(int handle) = 0;
    virtual void replaceWeaponInformation(int handle, WeaponInformation* record) = 0;
    virtual int registerWeaponInformation(WeaponInformation* record) = 0;
    // The second record shares the first record's Armament component.
    virtual void linkObjectInformation(int handle, int sharingHandle) = 0;
    // The record lets go of a shared Armament component.
    virtual void clearObjectInformation(int handle) = 0;
    virtual void cachePathState(IAIObject* object) = 0;
    virtual void placeObjectOnPaths(IAIObject* object) = 0;
    // For the strategic AI of side sideIndex + 1: how long ago each of its
    // four event times passed (negative), 0 for times still ahead.
    virtual void getStrategicTimes(int sideIndex, double& first, double& second, double& third, double& fourth) = 0;
};

} // namespace ai
