// The bot's inputs: which it drives, how it clears them between plans and
// while it is skipped, the stance controller that presses crouch and lie
// until the soldier takes the wanted stance, and the per-frame equipment
// rules (falling, aid kits, weapon switch and reload, item use, help
// requests).

#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

// The inputs a bot drives.
constexpr int kControlledInputs[] = {
    BIYaw, BIPitch, BIRoll, BIThrottle, BIMouseLookX, BIMouseLookY, BIFire, BIAction, BIUse, BIMouseLook, BISprint,
    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, BIAltFire, BIReload, BILie, BICrouch,
    BIFlareFire,
};

// While skipped a bot keeps moving as it was, unless it nearly stands.
constexpr float kMovingSpeedSquared = 0.01f;
// A vertical velocity at or below this counts as falling: -1.5 does, -0.5 does not.
constexpr float kFallingSpeed = -1.0f;
constexpr float kPeriodicItemValue = 0.125f;
// The input that selects the item a bot switches back to.
constexpr int kSwitchItemInput = 16;
// Weapon types the equipment rules know.
constexpr int kAidKitType = 1;
constexpr int kAmmunitionBagType = 2;
// While the item in hand has this type, updateEquipment neither switches away from it nor reloads.
constexpr int kNoSwitchType = 6;
constexpr int kRequestKind = 1;
// A bot side-steps this long after it was shot at, to a side with this
// much room.
constexpr double kSideStepTime = 0.6;
constexpr float kSideStepRoom = 0.5f;

} // namespace

// Returns true only when the value was written. An id out of range or a value that is not finite
// is logged the first time, then the flag keeps later ones out of the log, as a plan could repeat
// the same bad write every frame. Other refusals, such as having no inputs, stay silent.
bool Bot::setInput(int id, float value)
{
    if (setInputValue(m_inputs, id, value))
        return true;
    if (m_inputs && (id < 0 || id >= kPlayerInputCount || !std::isfinite(value)) && !m_inputRefusalReported) {
        m_inputRefusalReported = true;
        QV_LOG << "AI: bot " << m_botIndex << ": refused to write input " << id << " with value " << value;
    }
    return false;
}

float Bot::getInput(int id) const
{
    return getInputValue(m_inputs, id);
}

void Bot::markControlledInputs()
{
    if (!m_inputs)
        return;
    for (float& value : m_inputs->values)
        value = 0.0f;
    for (int id : kControlledInputs)
        markInput(*m_inputs, id);
}

bool Bot::isInfantry(int handle) const
{
    return (botWorld().getTypes(handle) & informationTypeBit(ITSoldier)) != 0;
}

// The three groups are cleared separately because update() clears only movement before it runs the
// plan: look and button inputs then carry over from frame to frame until a plan ends or changes.
void Bot::resetInputs(bool movement, bool look, bool buttons)
{
    BotWorld& world = botWorld();
    if (movement) {
        setInput(BISprint, 0.0f);
        setInput(BIYaw, 0.0f);
        setInput(BIPitch, 0.0f);
        setInput(BIRoll, 0.0f);
        // A static object keeps whatever throttle value it had, as there is no motion to brake.
        if (!world.isStatic(m_vehicleHandle)) {
            float throttle = 0.0f;
            math::Vec3 velocity;
            // Soldiers, and vehicles whose velocity can't be read, get throttle 0. For the others,
            // a forward speed of 0.6 gives along 0.3 and throttle -0.3, while a speed of 2 gives
            // 1.0, which is clamped to throttle -0.4. Rolling backwards gives a positive throttle.
            if (world.getVelocity(m_vehicleHandle, velocity) && !isInfantry(m_vehicleHandle)) {
                // Brake against the current motion, within +-0.4.
                const float along = 0.5f * math::Vec3::dot(world.getForwardAxis(m_vehicleHandle), velocity);
                // std::clamp would let a NaN through, so a broken velocity must leave the throttle
                // at 0.
                if (std::isfinite(along))
                    throttle = -std::clamp(along, -kMaxBrakeThrottle, kMaxBrakeThrottle);
            }
            setInput(BIThrottle, throttle);
        }
    }
    if (look) {
        setInput(BIMouseLookX, 0.0f);
        setInput(BIMouseLookY, 0.0f);
    }
    if (buttons) {
        setInput(BIFire, 0.0f);
        setInput(BIAltFire, 0.0f);
        // Walks the ids as one run, so everything numbered between these two inputs is released as
        // well.
        for (int id = BIWeaponSelect1; id <= BIPositionSelect8; ++id)
            setInput(id, 0.0f);
        setInput(BIFlareFire, 0.0f);
        // For an active soldier these two belong to applyStance(), which holds crouch down from
        // frame to frame and reads the last lie value to toggle it. Clearing them here would
        // disturb a stance change under way.
        if (isInactive() || !isInfantry(m_vehicleHandle)) {
            setInput(BICrouch, 0.0f);
            setInput(BILie, 0.0f);
        }
        setInput(BIUse, 0.0f);
        setInput(BIReload, 0.0f);
    }
}

// Counts skipped updates in a row; one update that is not skipped starts the count again.
void Bot::noteSkippedUpdate(bool skipped)
{
    if (!skipped) {
        m_skippedUpdates = 0;
        return;
    }
    ++m_skippedUpdates;
    math::Vec3 velocity;
    // The count is raised before this test, so skip number kMaxSkippedUpdatesMoving still keeps
    // the bot moving and the next one clears everything. The squared limit of 0.01 means a speed
    // of 0.1.
    if (m_skippedUpdates <= kMaxSkippedUpdatesMoving && botWorld().getVelocity(m_vehicleHandle, velocity) &&
        velocity.lengthSquared() > kMovingSpeedSquared) {
        // Steering and throttle stay as they were, but the bot must not go on firing, reloading or
        // pressing lie while no plan controls it.
        setInput(BILie, 0.0f);
        setInput(BIFire, 0.0f);
        setInput(BIAltFire, 0.0f);
        setInput(BIReload, 0.0f);
        return;
    }
    resetInputs(true, true, true);
}

// An unforced request is dropped, not queued, while a change is pending or too soon after the last
// toggle, so the caller has to ask again. A forced one replaces the wanted stance at once.
void Bot::requestStance(int stance, bool forced)
{
    if (stance != m_requestedStance &&
        (forced ||
         (!m_stanceWanted && botWorld().getGameTime() - m_lastStanceToggle > kStanceToggleInterval)))
        m_requestedStance = stance;
    // Set even when the stance was already requested, so that a pending change held back by the
    // gate can go through on the next applyStance().
    if (forced)
        m_stanceForced = true;
}

// Records whether crouching or lying is allowed against one object. isStanceAllowed() uses the
// answer only while that object is the selected one.
void Bot::setStanceGate(int stance, int object, bool allowed, bool allowedWhenForced)
{
    m_stanceGateObject = object;
    if (stance == BSCrouch) {
        m_crouchAllowed = allowed;
        m_crouchAllowedWhenForced = allowedWhenForced;
    } else if (stance == BSLie) {
        m_lieAllowed = allowed;
        m_lieAllowedWhenForced = allowedWhenForced;
    }
}

void Bot::clearStanceGate()
{
    m_stanceGateObject = -1;
    m_crouchAllowed = m_crouchAllowedWhenForced = false;
    m_lieAllowed = m_lieAllowedWhenForced = false;
}

// The gate matters only against a selected object of another side. With no selection, an unknown
// side or the bot's own side, every stance is allowed.
bool Bot::isStanceAllowed(bool& allowedWhenForced, int stance) const
{
    allowedWhenForced = true;
    const int side = m_selectedObject == -1 ? -1 : botWorld().getSide(m_selectedObject);
    if (side == -1 || side == m_team)
        return true;
    // The stored answers were given for a different object, so they say nothing about this one and
    // the stance is refused.
    if (m_selectedObject != m_stanceGateObject) {
        allowedWhenForced = false;
        return false;
    }
    if (stance == BSCrouch) {
        allowedWhenForced = m_crouchAllowedWhenForced;
        return m_crouchAllowed;
    }
    if (stance == BSLie) {
        allowedWhenForced = m_lieAllowedWhenForced;
        return m_lieAllowed;
    }
    return true;
}

bool Bot::isStanceChangeRecent() const
{
    // Only changes into or out of lying stamp m_lastStanceToggle; going between standing and
    // crouching does not count here.
    return botWorld().getGameTime() - m_lastStanceToggle < kRecentStanceChange;
}

// Compares the pose the world reports with the requested one and presses inputs towards it. The
// change stays pending in m_stanceWanted until the reported pose matches, so a press without
// effect is repeated on later frames. It runs last in update(), after the plan and the look
// controller have written their inputs.
void Bot::applyStance()
{
    BotWorld& world = botWorld();
    const int current = world.getSoldierPose(m_vehicleHandle);
    const int wanted = m_requestedStance;
    const double now = world.getGameTime();
    auto gated = [this](int stance) {
        bool forcedAllowed = false;
        return isStanceAllowed(forcedAllowed, stance) || m_stanceForced;
    };
    auto pressCrouch = [this] {
        setInput(BICrouch, 1.0f);
        setInput(BILie, 0.0f);
    };
    auto release = [this] {
        setInput(BICrouch, 0.0f);
        setInput(BILie, 0.0f);
    };
    // Flips the lie input on each call: 0, 1, 0, 1 over successive frames. A pending change thus
    // gives a new press every second frame instead of one long hold.
    auto toggleLie = [this] {
        setInput(BICrouch, 0.0f);
        setInput(BILie, getInput(BILie) != 1.0f ? 1.0f : 0.0f);
    };

    switch (current) {
    case BSStand:
        if (wanted == BSCrouch) {
            if (gated(BSCrouch))
                pressCrouch();
            m_stanceWanted = true;
        } else if (wanted == BSLie) {
            if (gated(BSLie)) {
                toggleLie();
                m_lastStanceToggle = now;
            }
            // Pending even when the gate refused: the request is tried again each frame, and
            // meanwhile unforced requests are ignored.
            m_stanceWanted = true;
        } else if (wanted == BSStand || wanted == BSFourth) {
            release();
            m_stanceWanted = false;
        }
        break;
    case BSCrouch:
        if (wanted == BSStand) {
            release();
            // Standing up ends the permission, so the next crouch or lie against an object of
            // another side needs a new setStanceGate().
            clearStanceGate();
            m_stanceWanted = true;
        } else if (wanted == BSCrouch) {
            // Crouch is held down for as long as the pose is wanted, whereas lying is kept with
            // both inputs released.
            pressCrouch();
            m_stanceWanted = false;
        } else if (wanted == BSLie) {
            if (gated(BSLie)) {
                toggleLie();
                m_lastStanceToggle = now;
            }
            m_stanceWanted = true;
        } else if (wanted == BSFourth) {
            release();
            m_stanceWanted = false;
        }
        break;
    case BSLie:
        if (wanted == BSStand) {
            toggleLie();
            clearStanceGate();
            m_lastStanceToggle = now;
            m_stanceWanted = true;
        } else if (wanted == BSCrouch) {
            if (gated(BSCrouch)) {
                pressCrouch();
                m_lastStanceToggle = now;
            }
            m_stanceWanted = true;
        } else if (wanted == BSLie || wanted == BSFourth) {
            release();
            m_stanceWanted = false;
        }
        break;
    case BSFourth:
        release();
        m_stanceWanted = false;
        break;
    default:
        // An unknown pose drops the old request, so it can't take effect later when a known pose
        // is reported again.
        m_requestedStance = BSStand;
        m_stanceWanted = false;
        break;
    }
    // Forcing lasts for a single pass; a caller that must override the gate for longer has to
    // repeat it.
    m_stanceForced = false;
    // A soldier holds fire until the change is complete. This has to follow the plan, whose fire
    // input it overrides.
    if (m_stanceWanted && isInfantry(m_vehicleHandle))
        setInput(BIFire, 0.0f);
}

// Goes by the type of the vehicle and not by its height, so a landed helicopter is airborne too.
void Bot::updateAirborneFlag()
{
    const std::uint32_t types = botWorld().getTypes(m_vehicleHandle);
    m_airborne = (types & (informationTypeBit(ITAir) | informationTypeBit(ITHelicopter))) != 0;
}

// update() calls this after the plan has run, so the inputs set here win over the plan's.
void Bot::updateEquipment()
{
    BotWorld& world = botWorld();
    const int vehicle = m_vehicleHandle;
    if (isInfantry(vehicle) && !m_isAutoController) {
        math::Vec3 velocity;
        if (world.getVelocity(vehicle, velocity) && velocity.y <= kFallingSpeed)
            setInput(BIWeaponSelect9, 1.0f);

        const int currentIndex = world.getCurrentItem(vehicle);
        BotArmamentItem current;
        const bool hasCurrent = currentIndex >= 0 && world.getItem(vehicle, currentIndex, current);
        // True while the kit or bag in hand is still needed, which holds back the switch below.
        bool aidInUse = false;
        if (!m_engaged && hasCurrent) {
            if (current.weaponType == kAidKitType) {
                float health = 1.0f;
                aidInUse = world.getHealthShare(vehicle, health) && health <= kLowHealthForAid;
            } else if (current.weaponType == kAmmunitionBagType) {
                // The product of the ammunition shares of the other items: two at half give 0.25,
                // and a single empty one gives 0. Without any item that counts it stays 1.
                float share = 1.0f;
                const int count = world.getItemCount(vehicle);
                for (int i = 0; i < count; ++i) {
                    BotArmamentItem item;
                    if (i == currentIndex || !world.getItem(vehicle, i, item) || item.capacity <= 0.0f ||
                        item.weaponType == kAidKitType || item.weaponType == kAmmunitionBagType)
                        continue;
                    share *= item.ammunition / item.capacity;
                }
                aidInUse = share <= kLowAmmunitionForAid;
            }
        }
        BotArmamentItem chosen;
        if (m_switchItem != -1 && world.getItem(vehicle, m_switchItem, chosen) && !aidInUse &&
            (!hasCurrent || current.weaponType != kNoSwitchType)) {
            if (currentIndex != m_switchItem) {
                // The switch takes effect later, so reloading waits for a frame in which the item
                // is already in hand.
                setInput(chosen.selectInput, 1.0f);
            } else if (chosen.magazines > 0 && chosen.magazineSize > 0.0f &&
                       chosen.loaded / chosen.magazineSize < kReloadShare) {
                setInput(BIReload, 1.0f);
            }
        }
        // Shortly after being shot at, a bot not sprinting steps aside:
        // on its dodge side when there is room, else it turns the dodge to
        // the other side for the next frame.
        const bool sprinting = m_inputs && isInputMarked(*m_inputs, BISprint) && getInput(BISprint) != 0.0f;
        if (!sprinting && m_pathFollower && world.getGameTime() - m_fireTimeA < kSideStepTime) {
            // Any state other than 1 means the right side.
            const bool left = m_dodgeState == 1;
            if (m_pathFollower->lateralClearance(left) > kSideStepRoom) {
                setInput(BIYaw, left ? -1.0f : 1.0f);
                setInput(BIThrottle, 0.0f);
            } else if (m_pathFollower->lateralClearance(!left) > kSideStepRoom) {
                m_dodgeState = left ? 2 : 1;
            }
        }
    }
    // Outside the soldier block, so it also applies to auto controllers.
    if (m_player && m_player->isOnLadder())
        setInput(BIAction, 1.0f);
}

void Bot::useItem(int itemHandle, float value, bool flag)
{
    // Items without a weapon carry -1 as well, so searching for it could match one of them.
    if (itemHandle == -1)
        return;
    BotWorld& world = botWorld();
    const int count = world.getItemCount(m_vehicleHandle);
    for (int i = 0; i < count; ++i) {
        BotArmamentItem item;
        if (world.getItem(m_vehicleHandle, i, item) && item.weaponHandle == itemHandle) {
            if (item.usable)
                world.useItem(m_vehicleHandle, itemHandle, value, m_team, flag);
            return;
        }
    }
}

// Offers every item for use once per interval. The timer restarts from 0, so time beyond the
// interval is not carried over, and it stands still under the global default behaviour.
void Bot::useItemsPeriodically()
{
    if (m_useGlobalDefaultBehaviour)
        return;
    BotWorld& world = botWorld();
    m_itemUseTimer += world.getTickLength();
    if (m_itemUseTimer <= kItemUseInterval)
        return;
    const int count = world.getItemCount(m_vehicleHandle);
    for (int i = 0; i < count; ++i) {
        BotArmamentItem item;
        if (world.getItem(m_vehicleHandle, i, item))
            useItem(item.weaponHandle, kPeriodicItemValue, false);
    }
    m_itemUseTimer = 0.0;
}

// Rebuilds the item positions that updateEquipment() relies on. They are indexes into the
// vehicle's item list, so m_refreshItems must be set whenever that list changes.
void Bot::refreshItemIndexes()
{
    std::fill(std::begin(m_itemByType), std::end(m_itemByType), -1);
    m_switchItem = -1;
    m_refreshItems = false;
    BotWorld& world = botWorld();
    const int count = world.getItemCount(m_vehicleHandle);
    for (int i = 0; i < count; ++i) {
        BotArmamentItem item;
        if (!world.getItem(m_vehicleHandle, i, item) || item.weaponHandle == -1)
            continue;
        if (item.selectInput == kSwitchItemInput)
            m_switchItem = i;
        // The last item of a type wins: with type 3 at positions 1 and 4, the entry is 4. The
        // range check keeps other types from writing outside the table.
        if (item.weaponType >= 1 && item.weaponType <= 6)
            m_itemByType[item.weaponType] = i;
    }
}

void Bot::refreshKitItems()
{
    BotWorld& world = botWorld();
    const int count = world.getItemCount(m_vehicleHandle);
    for (int i = 0; i < count; ++i)
        world.refreshItem(m_vehicleHandle, i);
}

namespace {
void sendRequest(int playerIndex, int code, int subject)
{
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    if (!game) {
        QV_LOG << "AI: no game interface; help request " << code << " not sent";
        return;
    }
    // The game sends it to every client as a small event; its level field
    // carries the request's code.
    AISmallEventRecord request;
    request.kind = kRequestKind;
    request.playerIndex = playerIndex;
    request.radarLevel = code;
    request.marked.push_back(subject);
    game->sendEvent(request);
}

bool validPlayer(int index)
{
    return index >= 0 && index <= 255;
}
} // namespace

void Bot::requestRadioHelp()
{
    if (!m_squadMember)
        return;
    // Kept for cancelRadioHelp(), which must name the same player even if the selection has
    // changed since. An invalid index is stored too and makes a later cancel do nothing.
    m_radioRequest = m_selectedObject == -1 ? -1 : botWorld().getPlayerIndex(m_selectedObject);
    if (!validPlayer(m_radioRequest))
        return;
    sendRequest(getPlayerIndex(), kRadioHelpCode, m_radioRequest);
}

void Bot::cancelRadioHelp()
{
    if (!validPlayer(m_radioRequest))
        return;
    sendRequest(getPlayerIndex(), kRadioCancelCode, m_radioRequest);
    // Forgetting the player keeps a second cancel from sending again.
    m_radioRequest = -1;
}

} // namespace ai
