#pragma once
// The look/aim modes: how a bot's look-at request (an object or a world
// position) becomes a look statement for its look controller. A mode is
// shared by the vehicle kinds the configuration gives it; its tag (set by
// the look controller's reset, distinct per mode in use) marks the
// statements it built, so a second request with the same tag gets the
// running statement back. Otherwise the controller's statement and the
// statements of its list are deleted and a new statement is built, tagged
// with the mode's tag, owned by the mode until the controller adopts it.
//
// "Null" releases the look inputs; "Soldier" looks with tolerance 0 and
// turns the movement into stick inputs beside it; "MouseFreeLook" holds
// the free-look button beside a look with a 5-degree tolerance; "Turret"
// only looks, with a 5-degree tolerance.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class BAPStatement;
class Bot;
class ControlInformation;
class LookController;

class LookMode {
public:
    // 5 degrees in radians.
    static constexpr float kTurretTolerance = 0.087266f;

    virtual ~LookMode() = default;
    void setTag(int tag) { m_tag = tag; }
    // The controller's statement or a new one; null when the mode cannot
    // build one for the bot.
    virtual BAPStatement* lookAtObject(LookController& controller, Bot& bot, int targetHandle) = 0;
    virtual BAPStatement* lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position) = 0;
    int getTag() const { return m_tag; }

protected:
    // True when the controller's statement carries the mode's tag (it is
    // kept); otherwise deletes it and the controller's list and answers
    // false.
    bool keepOrDrop(LookController& controller) const;

private:
    int m_tag = 0;
};

class NullLookMode final : public LookMode {
public:
    BAPStatement* lookAtObject(LookController& controller, Bot& bot, int targetHandle) override;
    BAPStatement* lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position) override;

private:
    BAPStatement* build(LookController& controller);
};

class SoldierLookMode final : public LookMode {
public:
    BAPStatement* lookAtObject(LookController& controller, Bot& bot, int targetHandle) override;
    BAPStatement* lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position) override;
    // Drops a stale statement as every mode does and finds the bot's
    // object's ControlInformation; false when the statement was kept or the
    // bot has no object or no ControlInformation.
    bool prepare(LookController& controller, Bot& bot, ControlInformation*& controls);
    // A parallel combiner (label -1, the mode's tag) of the look statement
    // and a new soldier input merger.
    BAPStatement* wrap(BAPStatement* look, int targetHandle);
};

class MouseFreeLookMode final : public LookMode {
public:
    BAPStatement* lookAtObject(LookController& controller, Bot& bot, int targetHandle) override;
    BAPStatement* lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position) override;

private:
    BAPStatement* build(BAPStatement* look);
};

class TurretLookMode final : public LookMode {
public:
    BAPStatement* lookAtObject(LookController& controller, Bot& bot, int targetHandle) override;
    BAPStatement* lookAtPosition(LookController& controller, Bot& bot, const math::Vec3& position) override;
};

} // namespace ai
