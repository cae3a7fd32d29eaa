// The player's weapon figures and its control-state block: the slot records
// of the delta state, the control figures, and the block its own client
// receives inside the update of the object it controls.

#include "Game/GameLogic/PlayerWeaponState.h"

#include "Core/EventManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerControlState.h"
#include "Game/GameLogic/PlayerSnapshot.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The local HUD event of a direction marker that arrives while none is
// counting.
constexpr int kHudCategory = 2;
constexpr int kHudDirectionMarker = 57;
// A received marker starts at 2 and the same readControlState call takes it to 1, so one more
// block without a marker brings it to 0. Until then a repeated marker raises no new HUD event.
constexpr int kMarkerSends = 2;

bool weaponStateUsable(IFireArm* firearm, world::IObject* weapon)
{
    // The firearm is tested first because callers derive it from the weapon: with no firearm, the
    // weapon pointer is not touched.
    return firearm && !(weapon->getFlags() & world::OFIsDisabled);
}

// The zoom of the weapon in position 0 of the object's controllable part.
world::IZoomComponent* weaponStateLeadZoom(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    world::IObject* weapon = control ? control->getWeapon(0) : nullptr;
    return weapon ? static_cast<world::IZoomComponent*>(weapon->queryInterface(world::kIdZoomComponent)) : nullptr;
}

// The armor of a soldier object, or null for anything else.
world::IArmorComponent* weaponStateSoldierArmor(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object ? object->getTemplate() : nullptr;
    // The class check comes before the extension lookup, so armor on anything but a soldier is
    // ignored.
    if (!objectTemplate || objectTemplate->getClassId() != world::kClassIdSoldierTemplate)
        return nullptr;
    return static_cast<world::IArmorComponent*>(object->getExtension(world::kExtArmor, world::kExtArmor));
}

} // namespace

world::IObject* playerWeaponHolder(Player& player)
{
    return world::findPlayerControlAncestor(player.getVehicle());
}

IFireArm* playerPositionFirearm(world::IObject* holder, int position)
{
    world::IPlayerControlObject* control = nullptr;
    if (!world::findPlayerControlAncestor(holder, &control) || !control)
        return nullptr;
    return asFireArm(control->getWeapon(position));
}

// The slots array is indexed by weapon position, not packed: with changed = 4 only slots[2] is
// read, so it must still hold three records. A position without a firearm is skipped and its
// record dropped.
void applyPlayerWeaponState(Player& player, int changed, const PlayerWeaponSlot* slots)
{
    world::IObject* holder = playerWeaponHolder(player);
    for (int i = 0; i < 3; ++i) {
        if (!(changed & (1 << i)))
            continue;
        IFireArm* firearm = playerPositionFirearm(holder, i);
        if (!firearm)
            continue;
        const PlayerWeaponSlot& slot = slots[i];
        firearm->setMagazineRounds(0, slot.rounds);
        firearm->setFireValue21(slot.fireValue);
        if (firearm->usesHeat())
            firearm->setHeat(slot.heat);
        firearm->setMagazineCount(slot.hasSpareMagazine ? 2 : 1);
        firearm->setFireModeBits(static_cast<unsigned>(slot.fireModeBits));
    }
}

// Refreshes all three slot records from the firearms currently held. Disabled weapons,
// non-firearms and firearms with a magazine size of 0 all end up as an empty record.
void Player::captureWeaponState()
{
    world::IObject* holder = playerWeaponHolder(*this);
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(holder, &control);
    for (int i = 0; i < 3; ++i) {
        WeaponSlotState& slot = m_weaponSlots[i];
        world::IObject* weapon = control ? control->getWeapon(i) : nullptr;
        IFireArm* firearm = asFireArm(weapon);
        // The active mark is not a firearm figure, so it is saved here and put back after the
        // record is reset.
        const bool active = slot.active;
        if (!weaponStateUsable(firearm, weapon) || firearm->getMagazineSize() == 0) {
            slot = WeaponSlotState{};
            slot.active = active;
            continue;
        }
        slot.rounds = firearm->getMagazineRounds(0);
        slot.fireValue = firearm->getFireValue5();
        slot.hasSpareMagazine = firearm->getMagazineCount() > 1;
        slot.heat = firearm->getHeat();
        slot.fireModeBits = firearm->getFireModeBits();
    }
}

// The slots argument is a bit mask: 5 refreshes positions 0 and 2 and leaves the figures of
// position 1 as they were.
void Player::captureControlFigures(int slots, world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    for (int i = 0; i < 3; ++i) {
        if (!(slots & (1 << i)))
            continue;
        PlayerControlFigures& f = m_controlFigures[i];
        world::IObject* weapon = control ? control->getWeapon(i) : nullptr;
        IFireArm* firearm = asFireArm(weapon);
        // Resetting before the usability test clears a position whose weapon has gone, leaving
        // present at its default instead of keeping the old figures.
        f = PlayerControlFigures{};
        if (!weaponStateUsable(firearm, weapon))
            continue;
        f.present = true;
        f.zoomLevel = firearm->getZoomLevel();
        f.fireModeBits = static_cast<int>(firearm->getFireModeBits());
        f.fireValue = firearm->getFireValue5();
        f.rounds = firearm->getMagazineRounds(0);
        f.magazineSize = firearm->getMagazineSize();
        f.maxMagazines = firearm->getMaxMagazines();
        // A maximum of -1 is passed on as a count of -1. Otherwise the count is capped, so 7
        // magazines with a maximum of 5 give 5.
        f.magazines = f.maxMagazines == -1 ? -1 : std::min(firearm->getMagazineCount(), f.maxMagazines);
        f.heat = firearm->getHeat();
        f.usesHeat = firearm->usesHeat();
    }
}

// Writing changes the player: it takes the respawn pulse and uses up one send of each pending
// marker. Call it once per block really sent, since an extra call spends those sends.
bool Player::writeControlState(net::BitStream& stream, world::IObject* object)
{
    PlayerControlState c;
    c.respawnPulse = takeRespawnPulse();
    c.eventB = m_eventFlags[2];
    c.eventA1 = m_eventFlags[0];
    c.eventA2 = m_eventFlags[1];
    c.eventC = m_eventFlags[3];
    c.statusBits = m_statusBits;
    if (m_directionMarker.sendCount > 0) {
        c.hasDirection = true;
        const math::Vec3& d = m_directionMarker.value;
        // Only the heading on the ground plane is sent, measured from +z towards +x: (0, 0, 1)
        // gives 0 and (1, 0, 0) gives pi/2. Height and length are lost.
        c.directionAngle = std::atan2(d.x, d.z);
        --m_directionMarker.sendCount;
    }
    if (m_rangeMarker.sendCount > 0) {
        c.hasRange = true;
        c.range = m_rangeMarker.value;
        --m_rangeMarker.sendCount;
    }
    // Without an object the figures of the last capture are written again.
    if (object)
        captureControlFigures(7, object);
    for (int i = 0; i < 3; ++i)
        c.figures[i] = m_controlFigures[i];
    if (world::IZoomComponent* zoom = object ? weaponStateLeadZoom(object) : nullptr) {
        c.hasZoomCharge = true;
        c.zoomCharge = zoom->getZoomCharge();
    }
    c.spawnTick = m_spawnTick;
    c.manDown = m_isManDown;
    // Health comes from the default vehicle, not from the object passed in, so it does not depend
    // on what the player is controlling.
    if (world::IArmorComponent* armor = weaponStateSoldierArmor(getDefaultVehicle())) {
        c.hasHealth = true;
        c.health = armor->getHitPoints();
        c.maxHealth = armor->getMaxHitPoints();
    }
    c.insideCP = m_isInsideCP;
    c.sprinting = m_isSprinting;
    c.wasSprinting = m_wasSprinting;
    c.commander = m_isCommander;
    return writePlayerControlState(stream, c);
}

// Fills a block with the player's present values, lets the stream overwrite them, then copies
// everything back. A field added to the block needs both copies, or a cut block would reset it.
bool Player::readControlState(net::BitStream& stream, world::IObject* object)
{
    // The field widths come from this end's own firearms.
    if (object)
        captureControlFigures(7, object);
    // Fields a cut block leaves out keep the player's values.
    PlayerControlState c;
    for (int i = 0; i < 3; ++i)
        c.figures[i] = m_controlFigures[i];
    c.eventB = m_eventFlags[2];
    c.eventA1 = m_eventFlags[0];
    c.eventA2 = m_eventFlags[1];
    c.eventC = m_eventFlags[3];
    c.statusBits = m_statusBits;
    // A negative stored charge means "none". The flag and value are split here and joined again
    // after the read, where a missing charge becomes -1.
    c.hasZoomCharge = m_controlZoomCharge >= 0.0f;
    c.zoomCharge = std::max(m_controlZoomCharge, 0.0f);
    c.spawnTick = m_spawnTick;
    c.manDown = m_isManDown;
    c.healthByte = m_controlHealthByte;
    c.insideCP = m_isInsideCP;
    c.sprinting = m_isSprinting;
    c.wasSprinting = m_wasSprinting;
    c.commander = m_isCommander;
    readPlayerControlState(stream, c);
    // The pulse is only ever raised here; a block without one leaves an earlier pulse standing.
    if (c.respawnPulse)
        setRespawnPulse(true);
    m_eventFlags[2] = c.eventB;
    m_eventFlags[0] = c.eventA1;
    m_eventFlags[1] = c.eventA2;
    m_eventFlags[3] = c.eventC;
    m_statusBits = c.statusBits;
    if (c.hasDirection) {
        // This test must run before the count is refilled below, or the event would never be sent.
        if (m_directionMarker.sendCount <= 0 && core::g_eventManager)
            core::g_eventManager->sendEvent(kHudCategory, kHudDirectionMarker, nullptr);
        // Reverses the writer's atan2(x, z), hence sine for x and cosine for z: pi/2 gives about
        // (1, 0, 0). The result is a level unit vector.
        m_directionMarker.value = math::Vec3(std::sin(c.directionAngle), 0.0f, std::cos(c.directionAngle));
        m_directionMarker.sendCount = kMarkerSends;
    }
    if (c.hasRange) {
        m_rangeMarker.value = c.range;
        m_rangeMarker.sendCount = kMarkerSends;
    }
    // The countdown runs on every read, including the one that just set the marker, so the markers
    // expire by blocks received and not by time.
    if (m_directionMarker.sendCount > 0)
        --m_directionMarker.sendCount;
    if (m_rangeMarker.sendCount > 0)
        --m_rangeMarker.sendCount;
    for (int i = 0; i < 3; ++i)
        m_controlFigures[i] = c.figures[i];
    m_controlZoomCharge = c.hasZoomCharge ? c.zoomCharge : -1.0f;
    m_spawnTick = c.spawnTick;
    m_isManDown = c.manDown;
    m_controlHealthByte = c.healthByte;
    m_isInsideCP = c.insideCP;
    m_isSprinting = c.sprinting;
    m_wasSprinting = c.wasSprinting;
    m_isCommander = c.commander;
    return true;
}

} // namespace game
