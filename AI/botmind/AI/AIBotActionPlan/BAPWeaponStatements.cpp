/*
 * Presses the inputs that switch and zoom the bot's weapons, and picks a weapon index by strength.
 * Both statements work out in their constructor which input they drive and publish it as their
 * input mask, then write the input values in execute. They fail with ok = false only when the bot
 * has no own object. The chooser is a free function that presses nothing; its result is an index
 * into the handles it was given.
 */
#include "AI/AIBotActionPlan/BAPWeaponStatements.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

namespace ai {

namespace {

// An input outside the range gives an empty mask; the check also keeps a negative input from
// becoming an undefined shift.
std::uint64_t inputBit(int input)
{
    return input >= 0 && input < kPlayerInputCount ? std::uint64_t{1} << input : 0;
}

bool isSoldier(const ObjectInformation& object)
{
    return (object.getTypes() & informationTypeBit(ITSoldier)) != 0;
}

} // namespace

BAPAChangeWeapon::BAPAChangeWeapon(Bot& bot, int weaponIndex, int tag)
    : BAPStatement(tag), m_weaponIndex(weaponIndex), m_activateInput(kNoInput)
{
    // The lookup happens once, here; execute reuses the stored input and does not ask the weapon
    // again.
    const ObjectInformation* own = plan::ownObject(bot);
    ArmamentInformation* armament = own ? own->getArmament() : nullptr;
    if (const WeaponInformation* weapon = armament ? plan::weapon(armament->getWeaponHandle(weaponIndex)) : nullptr)
        m_activateInput = weapon->getActivateInput();
    setInputMask(inputBit(m_activateInput));
}

bool BAPAChangeWeapon::execute(Bot& bot, bool& ok, bool& finished)
{
    const ObjectInformation* own = plan::ownObject(bot);
    ok = own != nullptr;
    finished = true;
    if (!own)
        return ok;
    PlayerInputRecord* inputs = bot.getPlayerInput();
    // Objects other than soldiers finish in the step that presses the input, without checking that
    // the weapon became active.
    if (!isSoldier(*own)) {
        setInputValue(inputs, m_activateInput, 1.0f);
        return ok;
    }
    const ArmamentInformation* armament = own->getArmament();
    const bool active = armament && armament->getCurrentWeaponIndex() == m_weaponIndex;
    // Releases the activation input in the step that finishes, so the press of the earlier steps
    // does not stay on.
    if (active)
        setInputValue(inputs, m_activateInput, 0.0f);
    for (int input : {game::PIFire, game::PIAltFire, game::PIReload})
        setInputValue(inputs, input, 0.0f);
    if (!active) {
        // Written after the loop, so the press survives even if the activation input is one of the
        // three just released. The statement stays unfinished and repeats this until the current
        // index matches.
        setInputValue(inputs, m_activateInput, 1.0f);
        finished = false;
    }
    return ok;
}

int BAPAChangeWeapon::getType() const
{
    return BAPSTChangeWeapon;
}

BAPAControlZoom::BAPAControlZoom(Bot& bot, int tag) : BAPStatement(tag)
{
    if (const WeaponInformation* weapon = plan::activeWeapon(bot))
        setInputMask(inputBit(weapon->getZoomInput()));
}

bool BAPAControlZoom::execute(Bot& bot, bool& ok, bool& finished)
{
    const ObjectInformation* own = plan::ownObject(bot);
    ok = own != nullptr;
    finished = true;
    if (!own || !isSoldier(*own))
        return ok;
    const PlayerInputRecord* inputs = bot.getPlayerInput();
    bool moving = false;
    // Any of the three inputs being non-zero, in either direction, counts as moving.
    for (int input : {game::PIThrottle, game::PIYaw, game::PISprint})
        moving = moving || getInputValue(inputs, input) != 0.0f;
    if (const WeaponInformation* weapon = plan::activeWeaponOf(*own)) {
        const bool zoomed = weapon->isZoomed();
        // The input acts as a toggle, so it is pressed only when the zoom state is the wrong one:
        // zoomed while moving, or not zoomed while still. In the right state, or while the weapon
        // is not ready to fire, 0 is written and the input is released.
        const bool press = weapon->isReadyToFire() && (moving ? zoomed : !zoomed);
        setInputValue(bot.getPlayerInput(), weapon->getZoomInput(), press ? 1.0f : 0.0f);
    }
    return ok;
}

int BAPAControlZoom::getType() const
{
    return BAPSTControlZoom;
}

int chooseWeaponByStrength(int currentIndex, int targetType, const std::vector<int>& weaponHandles, int flags)
{
    int best = -1;
    float bestScore = 0.0f;
    for (int i = 0; i < static_cast<int>(weaponHandles.size()); ++i) {
        const WeaponInformation* weapon = plan::weapon(weaponHandles[i]);
        if (!weapon)
            continue;
        const bool indirect = weapon->isIndirect();
        // Bit 2 admits weapon type 1 whether direct or indirect: flags of 5 admit all direct
        // weapons plus the indirect ones of type 1.
        const bool admitted = (!indirect && (flags & 1)) || (indirect && (flags & 2)) ||
                              (weapon->getWeaponType() == 1 && (flags & 4));
        // Only a total of exactly 0 rules a weapon out; a negative total passes.
        if (!admitted || weapon->getTotalAmmo() == 0)
            continue;
        const float strength = weapon->getStrength(targetType);
        if (!(strength > 0.0f))
            continue;
        // The bonus avoids switching for a small gain: a current weapon of strength 0.4 scores 1.2
        // and beats another of 1.0, while one of 0.3 scores 0.9 and loses.
        const float score = i == currentIndex ? strength * 3.0f : strength;
        if (best == -1 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

} // namespace ai
