#pragma once
// "IInformationFactory": the maker of the AI's information records. The game
// asks it for an object's record per side (direct for the object's own side
// and for objects of side 0, perceived for the others) and for one
// component per AI template plug-in; records are stored in the library's
// handle tables and deleted by the game through the information courier,
// never by the factory. Reference counted, starting at 1; the AI object
// destroys it directly at shutdown.

#include "AI/Interface/IInformationFactory.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class InformationFactory final : public PublishedInterface<IInformationFactory, published::kInformationFactory> {
public:
    // Builds the certainty curve the perceived records read.
    InformationFactory();
    ~InformationFactory() override;

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override;
    // Itself for the ids 1 and 9990007, else null.
    void* queryInterface(int interfaceId) override;

    int createDirectObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types, float basicTemp,
                                      double now, float allowedTimeDiff) override;
    int createPerceivedObjectInformation(int handle, IAIObject* gameObject, std::uint32_t types, double now,
                                         float degeneration, float basicTemp, float allowedTimeDiff,
                                         int viewingSide) override;
    // False for a plug-in type outside 0 to 4 or a handle naming no record.
    // The part reads the source record's object (ControlInfo the target's);
    // when the target has a part of the kind already, the new one is
    // deleted.
    bool createComponentFrom(int sourceHandle, int targetHandle, int plugInType, bool direct) override;
    bool createComponent(int handle, int plugInType, bool direct) override;
    // False when flag is set, or the record is missing or has no Armament.
    bool refreshArmament(int handle, bool flag) override;
    // A new handle for -1 or a handle naming no record (0 when the table is
    // full); a valid handle has its record replaced. -1 without a weapon.
    int createWeaponInformation(int weaponHandle, IAIWeaponInformation* gameWeapon, bool direct) override;
    bool isObjectInformationValid(int handle) override;
    bool isWeaponInformationValid(int weaponHandle) override;
    // For -1 a new handle holding the record (0 when the table is full);
    // otherwise the record goes into the handle's slot when the handle is
    // valid, and the handle is answered unchanged.
    int setObjectInformation(int handle, ObjectInformation* record) override;
    void setWeaponInformation(int weaponHandle, WeaponInformation* record) override;

    static InformationFactory* instance() { return s_instance; }

private:
    // Stores a new record; a record that found no place is deleted.
    int store(int handle, ObjectInformation* record);

    static InformationFactory* s_instance;
    int m_refCount = 1;
};

} // namespace ai
