#pragma once
// "IInformationFactory" (interface 9990007): the AI library's maker of
// object and weapon information records. The game asks it for a record per
// AI object and side, and for one component part per plug-in kind.

#include "Core/IRefCounted.h"

#include <cstdint>

namespace ai {

class IAIObject;
class IAIWeaponInformation;
class ObjectInformation;
class WeaponInformation;

constexpr int kIdInformationFactory = 9990007;

class IInformationFactory : public core::IRefCounted {
public:
    // The record of the object's own side; answers its handle.
    virtual int createDirectObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types, float basicTemp,
                                              double now, float allowedTimeDiff) = 0;
    // A record of another side, which perceives the object.
    virtual int createPerceivedObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types, double now,
                                                 float degeneration, float basicTemp, float allowedTimeDiff,
                                                 int viewingSide) = 0;
    // The component of the kind for the target record, read from the
    // source record's object.
    virtual bool createComponentFrom(int sourceHandle, int targetHandle, int plugInType, bool direct) = 0;
    virtual bool createComponent(int handle, int plugInType, bool direct) = 0;
    // Asks the record's Armament part to read its weapons again; false when
    // flag is set or the record has no Armament.
    virtual bool refreshArmament(int handle, bool flag) = 0;
    // A record of the game's weapon knowledge: direct (read live) or cached.
    virtual int createWeaponInformation(int weaponHandle, IAIWeaponInformation* gameWeapon, bool direct) = 0;
    virtual bool isObjectInformationValid(int handle) = 0;
    virtual bool isWeaponInformationValid(int weaponHandle) = 0;
    virtual int setObjectInformation(int handle, ObjectInformation* record) = 0;
    virtual void setWeaponInformation(int weaponHandle, WeaponInformation* record) = 0;

protected:
    ~IInformationFactory() override = default;
};

} // namespace ai
