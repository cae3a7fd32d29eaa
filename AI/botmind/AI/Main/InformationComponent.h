#pragma once
// The base of the parts an information record holds, one per AI template
// plug-in of the object: each reads the game's plug-in data through the
// game object of the record it was made from (its owner, which for a part
// made from another object's record is that other record), reports its
// kind and refreshes itself at a record's update.

namespace ai {

class IAIObject;
class ObjectInformation;

// The kind a component reports of itself.
enum InformationComponentKind {
    ICKPhysical = 0,
    ICKMobile = 1,
    ICKUnit = 2,
    ICKArmament = 3,
    ICKControlInfo = 4,
};

// The numbering of the game's AI template plug-ins.
enum AITemplatePlugInType {
    PITArmament = 0,
    PITControlInfo = 1,
    PITMobile = 2,
    PITPhysical = 3,
    PITUnit = 4,
};

class InformationComponent {
public:
    explicit InformationComponent(ObjectInformation* owner) : m_owner(owner) {}
    virtual ~InformationComponent() = default;
    InformationComponent(const InformationComponent&) = delete;
    InformationComponent& operator=(const InformationComponent&) = delete;

    virtual InformationComponentKind getKind() const = 0;
    virtual void update(double now) = 0;
    // update at the game's time now.
    void updateNow();

    // The owner while it lives. A part made from another object's record
    // can outlive that record; once the record is gone the part has no
    // owner (null), never a freed one.
    ObjectInformation* getOwner() const { return m_ownerHandle == -1 ? m_owner : ownerByHandle(); }
    // The owner's handle, which tells whether the owner still lives; a
    // part without one trusts its owner to outlive it (its own record).
    void setOwnerHandle(int handle) { m_ownerHandle = handle; }

protected:
    // The owner's game object; null without an owner. Read for every value
    // a part forwards, so it is inline: its body follows the record's class
    // (ObjectInformation.h), which every part's source includes.
    inline IAIObject* gameObject() const;
    // The game's time now (0 without a timer).
    static double timeNow();

private:
    // The owner when the record its handle names is still it.
    ObjectInformation* ownerByHandle() const;

    ObjectInformation* m_owner;
    int m_ownerHandle = -1;
};

} // namespace ai
