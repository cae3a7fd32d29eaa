#pragma once
// The runtime component interface of an AI object: the five kinds
// (Armament, ControlInfo, Mobile, Physical, Unit) each describe one side of
// the world object to the AI library. The AI object owns its components.

namespace ai {

class IAIObjectComponent {
public:
    enum Kind : int { Armament = 0, ControlInfo = 1, Mobile = 2, Physical = 3, Unit = 4 };
    static constexpr int kKindCount = 5;

    virtual ~IAIObjectComponent() = default;
    // 0 to 4 as above.
    virtual int getKind() = 0;
    // Adds the component's part, of its kind, to a new knowledge record
    // (own: the record of the object's own side).
    virtual void createRecord(int handle, bool own) = 0;
    // Once the world object is complete (the AI object's preparation).
    virtual void refresh() = 0;
    virtual void update() = 0;
};

} // namespace ai
