#pragma once
// The information wrappers: a wrapper runs one statement (which it owns)
// exactly as that statement runs, and marks the bot's state while it
// exists; its destructor undoes the marks whether or not the statement
// ever ran. Kinds by name: "Fire" 0, "DefuseMines" 1, "MoveTo" 2, "Avoid"
// 3, "Idle" 4, "Roam" 5, "Scout" 6, "Change" 7, "Default" 8.
//
// BAPInfoWrapper (base): no marks. MoveTo: a position. ForBot: the bot's
// squad member's wrapper flag (skipped while the bot has no squad member).
// ForObject: the object's claim for a player index. ForTarget: the bot is
// engaged with the target. DefuseMines: the bot is busy with a mine.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

#include <string_view>

namespace ai {

enum InfoWrapperKind {
    IWKFire = 0,
    IWKDefuseMines = 1,
    IWKMoveTo = 2,
    IWKAvoid = 3,
    IWKIdle = 4,
    IWKRoam = 5,
    IWKScout = 6,
    IWKChange = 7,
    IWKDefault = 8,
};

// The kind's name; empty outside 0 to 8.
std::string_view infoWrapperKindName(int kind);

class BAPInfoWrapper : public BAPStatement {
public:
    // Adopts the wrapped statement (may be null).
    BAPInfoWrapper(BAPStatement* wrapped, int tag);
    ~BAPInfoWrapper() override;

    // The wrapped statement's step; a wrapper without one fails.
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    std::uint64_t getInputMask() const override;
    int getType() const override;
    bool executesItself() const override { return true; }
    void printDebugLine(std::ostream& stream) const override;
    virtual int getKind() const { return IWKDefault; }

    BAPStatement* getWrapped() const { return m_wrapped; }

    class BAPInfoWrapperMoveTo;
    class BAPInfoWrapperForBot;
    class BAPInfoWrapperForObject;
    class BAPInfoWrapperForTarget;

protected:
    // Deletes the wrapped statement (the derived destructors call it first
    // where their order asks).
    void deleteWrapped();

private:
    BAPStatement* m_wrapped;
};

class BAPInfoWrapper::BAPInfoWrapperMoveTo final : public BAPInfoWrapper {
public:
    BAPInfoWrapperMoveTo(const math::Vec3& position, BAPStatement* wrapped, int tag);
    int getKind() const override { return IWKMoveTo; }
    const math::Vec3& getPosition() const { return m_position; }

private:
    math::Vec3 m_position;
};

class BAPInfoWrapper::BAPInfoWrapperForBot final : public BAPInfoWrapper {
public:
    BAPInfoWrapperForBot(const math::Vec3& position, BAPStatement* wrapped, int tag, Bot& bot);
    ~BAPInfoWrapperForBot() override;
    int getKind() const override { return IWKIdle; }

private:
    math::Vec3 m_position;
    Bot& m_bot;
};

class BAPInfoWrapper::BAPInfoWrapperForObject final : public BAPInfoWrapper {
public:
    // Claims the object for the player index.
    BAPInfoWrapperForObject(int handle, BAPStatement* wrapped, int tag, int playerIndex);
    // Releases the claim when the object still resolves and is claimed.
    ~BAPInfoWrapperForObject() override;
    int getKind() const override { return IWKChange; }
    int getObjectHandle() const { return m_handle; }

private:
    int m_handle;
    int m_playerIndex;
};

class BAPInfoWrapper::BAPInfoWrapperForTarget final : public BAPInfoWrapper {
public:
    // The bot's close-range fire flag when the wrapper was made.
    bool wasCloseRange() const { return m_closeRange; }
    // The bot is engaged with the target.
    BAPInfoWrapperForTarget(Bot& bot, int targetHandle, bool flag1, bool flag2, float value1, float value2,
                            BAPStatement* wrapped, int tag);
    // Deletes the wrapped statement, then clears the engagement, the
    // reported and task objects, the arc fire and firing flags and the
    // target.
    ~BAPInfoWrapperForTarget() override;
    int getKind() const override { return IWKFire; }
    int getTargetHandle() const { return m_target; }
    // The flag and the first value the wrapper was made with (the fire
    // patterns' wrapper flag and weapon index).
    bool getFlag1() const { return m_flag1; }
    float getValue1() const { return m_value1; }

private:
    Bot& m_bot;
    int m_target;
    bool m_flag1;
    bool m_flag2;
    float m_value1;
    float m_value2;
    bool m_closeRange;
};

class BAPInfoWrapperDefuseMines final : public BAPInfoWrapper {
public:
    // The bot is busy with the mine.
    BAPInfoWrapperDefuseMines(Bot& bot, int mineHandle, BAPStatement* wrapped, int tag);
    ~BAPInfoWrapperDefuseMines() override;
    int getKind() const override { return IWKDefuseMines; }
    int getMineHandle() const { return m_mine; }

private:
    Bot& m_bot;
    int m_mine;
};

} // namespace ai
