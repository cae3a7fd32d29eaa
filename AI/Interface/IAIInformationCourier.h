#pragma once
// "IAIInformationCourier": the AI library's table of object and weapon
// information records as the game reaches it by handle, and the placing of
// moving objects on the library's navigation data.

namespace ai {

class IAIObject;
class ObjectInformation;
class WeaponInformation;

class IAIInformationCourier {
public:
    virtual ~IAIInformationCourier() = default;
    // Null for a handle that names no record.
    virtual ObjectInformation* getObjectInformation(int handle) = 0;
    virtual bool isObjectInformationActive(int handle) = 0;
    virtual int releaseObjectInformation(int handle) = 0;
    virtual void replaceObjectInformation(int handle, ObjectInformation* record) = 0;
    virtual int registerObjectInformation(ObjectInformation* record) = 0;
    virtual WeaponInformation* getWeaponInformation(int handle) = 0;
    virtual int releaseWeaponInformation(int handle) = 0;
    virtual void replaceWeaponInformation(int handle, WeaponInformation* record) = 0;
    virtual int registerWeaponInformation(WeaponInformation* record) = 0;
    virtual void linkObjectInformation(int handle, int sharingHandle) = 0;
    virtual void clearObjectInformation(int handle) = 0;
    // The object whose team is changing (null: none any more).
    virtual void cachePathState(IAIObject* object) = 0;
    virtual void placeObjectOnPaths(IAIObject* object) = 0;
    virtual void getStrategicTimes(int sideIndex, double& a, double& b, double& c, double& d) = 0;
};

} // namespace ai
