#pragma once
// The base of the parts an information record holds, one per AI template
// plug-in of the object: each reports its kind and refreshes itself at a
// record's update.

namespace ai {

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
    virtual ~InformationComponent() = default;
    virtual InformationComponentKind getKind() const = 0;
    virtual void update(double now) = 0;
};

} // namespace ai
