// The readings of a player's input record that the input handling shares,
// and the fire and weapon-key messages they send to the controlled object.

#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/InputRoutines.h"
#include "Scene/Object/Object.h"
#include "../../Scene/Object/NeutralPlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// One row of the sprint table. Value and valid flag are separate columns, so a row can hold a
// pressed value whose flag is missing; the name is printed when the row fails.
struct SprintCase {
    const char* name;
    bool throttleFlag;
    float throttle;
    int sprintInput;   // PINone: none
    bool sprintFlag;
    float sprintValue;
    bool expected;
};

TEST(InputRoutinesTest, SprintNeedsForwardThrottleAndAPressedSprintInput)
{
    // The first two rows show that a throttle of 0.3 is enough with a full sprint value; each
    // later row spoils the throttle or the sprint input, and a sprint value of 0.5 does not count
    // as pressed.
    const SprintCase cases[] = {
        {"sprint", true, 0.3f, PISprint, true, 1.0f, true},
        {"alternative sprint", true, 0.3f, PIAltSprint, true, 1.0f, true},
        {"standing", true, 0.0f, PISprint, true, 1.0f, false},
        {"backwards", true, -1.0f, PISprint, true, 1.0f, false},
        {"throttle value without its flag", false, 1.0f, PISprint, true, 1.0f, false},
        {"sprint value without its flag", true, 1.0f, PISprint, false, 1.0f, false},
        {"sprint half pressed", true, 1.0f, PISprint, true, 0.5f, false},
        {"no sprint", true, 1.0f, PINone, false, 0.0f, false},
    };
    for (const SprintCase& c : cases) {
        PlayerInput input;
        input.values[PIThrottle] = c.throttle;
        input.setValid(PIThrottle, c.throttleFlag);
        // PINone marks a row without a sprint input and must not be used as an index into the
        // values.
        if (c.sprintInput != PINone) {
            input.values[c.sprintInput] = c.sprintValue;
            input.setValid(c.sprintInput, c.sprintFlag);
        }
        EXPECT_EQ(isSprintRequested(input), c.expected) << c.name;
    }
}

// An object without weapons of its own that notes each message with the
// input its player held when it came.
class InputRoutinesTarget final : public world::Object {
public:
    struct Message {
        int event, sender, argument, input;
        bool operator==(const Message&) const = default;
    };
    explicit InputRoutinesTarget(world::IPlayer& owner) : world::Object(nullptr), player(owner) {}
    void handleEvent(int event, int sender, int argument) override
    {
        // The player's input is read while the message is being handled, so a message sent before
        // the input was set would be recorded with the old one.
        messages.push_back({event, sender, argument, player.getCurrentInput()});
    }
    // Held by reference, so the player must outlive the target; the tests declare the player first
    // and release the target before they end.
    world::IPlayer& player;
    std::vector<Message> messages;

private:
    // Private, so a test cannot delete the target or put it on the stack and has to end it with
    // release().
    ~InputRoutinesTarget() override = default;
};

class InputRoutinesPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    int getCurrentInput() override { return current; }
    void setCurrentInput(int input) override { current = input; }
    int current = PINone;
};

TEST(InputRoutinesTest, EachFireInputOfTheMaskBecomesThePlayersInputThenAFireMessage)
{
    InputRoutinesPlayer player("p", 3, 1);
    auto* target = new InputRoutinesTarget(player);
    // Mask 5 has bits 0 and 2 set, giving PIFire and then PIFlareFire; bit 1, the alternative
    // fire, is left out. The sender 3 is the player's index.
    forwardFireInputs(1 | 4, &player, target, 0);
    using M = InputRoutinesTarget::Message;
    EXPECT_EQ(target->messages, (std::vector<M>{{6, 3, 0, PIFire}, {6, 3, 0, PIFlareFire}}));
    target->messages.clear();
    forwardFireInputs(2, &player, target, 7);
    EXPECT_EQ(target->messages, (std::vector<M>{{6, 3, 7, PIAltFire}}));
    // Without a player or a target nothing is sent, so the list still holds the single message of
    // the call before.
    forwardFireInputs(7, nullptr, target, 0);
    forwardFireInputs(7, &player, nullptr, 0);
    EXPECT_EQ(target->messages.size(), 1u);
    target->release();
}

// Without an item holder a number key and the fire-rate key each tell the
// object; the weapon toggle has nothing to move on.
TEST(InputRoutinesTest, WeaponKeysOfAnObjectWithoutWeaponsTellTheObject)
{
    InputRoutinesPlayer player("p", 2, 1);
    auto* target = new InputRoutinesTarget(player);
    struct Case {
        int action;
        float value;
        int messages;
    };
    // The third row has its flag set but a value of 0.5, which is too little to count as a key
    // press.
    for (const Case& c : {Case{PIWeaponSelect3, 1.0f, 1}, Case{PIWeaponSelect9, 1.0f, 1}, Case{PIWeaponSelect1, 0.5f, 0},
                          Case{PIToggleFireRate, 1.0f, 1}, Case{PIToggleWeapon, 1.0f, 0}}) {
        target->messages.clear();
        PlayerInput input;
        input.setValid(c.action, true);
        input.setValue(c.action, c.value);
        handleWeaponSelection(&player, target, input, 0);
        // An assertion that stops the test, because the check below reads the first message and
        // needs it to exist.
        ASSERT_EQ(static_cast<int>(target->messages.size()), c.messages) << c.action;
        if (c.messages) {
            // PINone shows that, unlike the fire inputs, a weapon key leaves the player's current
            // input unchanged.
            EXPECT_EQ(target->messages[0], (InputRoutinesTarget::Message{11, 2, 0, PINone})) << c.action;
        }
    }
    target->release();
}

} // namespace
} // namespace game
