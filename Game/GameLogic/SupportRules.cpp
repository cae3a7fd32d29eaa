// The rules that decide whether a repair or heal, a gift of ammunition or a
// team change may happen, and with how much. Shared by the server's and the
// client's game logic; none of them changes the object.

#include "Game/GameLogic/GameLogic.h"

#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ITeamChangeComponent.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace game {

using world::IObject;
using world::IPlayerControlObject;

namespace {

// Accepts null, so callers can pass a seat entry unchecked and test only the result.
IPlayerControlObject* supportControlOf(IObject* object)
{
    return object ? static_cast<IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

} // namespace

// Works in two ways. A query may run on a client too, writes nothing and tells whether hit points
// are missing. A real call runs only on the server and hands the amount to the caller through out;
// it does not look at the hit points, so it succeeds at full health as well.
bool GameLogic::repairObject(const SupportCall& call, float* out)
{
    if ((!m_isServer && !call.query) || !call.object || m_gameStatus != 1)
        return false;
    const float v = materialDamageFactor(call.materialA, call.materialB) * call.amount;
    world::IArmorComponent* armor = findArmor(call.object);
    // Written as a negated comparison so that a NaN amount is refused along with zero and negative
    // ones.
    if (!armor || !(v > 0.0f))
        return false;
    const bool soldier = world::asSoldier(call.object) != nullptr;
    // Treating the object one sits in: only a soldier, unless allowed.
    if (!call.allowSelf && call.player && !soldier) {
        // The vehicle is taken to its root, because the player may control a part further down the
        // tree than the object being treated.
        IObject* controlled = call.player->getVehicle();
        if (controlled && world::getRoot(controlled) == call.object)
            return false;
    }
    if (call.query)
        return armor->getHitPoints() < armor->getMaxHitPoints();
    if (out)
        *out = v;
    return true;
}

bool GameLogic::giveAmmo(const SupportCall& call, float* out)
{
    // Cleared before any test, so a refused call or a query reports 0.
    if (out)
        *out = 0.0f;
    if ((!m_isServer && !call.query) || !call.object || m_gameStatus != 1)
        return false;
    // One call offers at most 100: a factor of 2 with an amount of 80 gives 160 and is cut to 100.
    const float v = std::min(100.0f, materialDamageFactor(call.materialA, call.materialB) * call.amount);
    if (!(v > 0.0f))
        return false;
    IPlayerControlObject* control = supportControlOf(call.object);
    if (!control)
        return false;
    if (call.query)
        return control->getControlValue() < 15;
    bool result = false;
    bool another = false;
    const std::vector<IObject*>& positions = control->getPositionObjects();
    // An object without position objects is handled as its own single seat, hence at least one
    // pass.
    const int count = std::max<int>(1, static_cast<int>(positions.size()));
    for (int i = 0; i < count; ++i) {
        IPlayerControlObject* seat = positions.empty() ? control : supportControlOf(positions[i]);
        if (!seat)
            continue;
        if (seat->getOccupingPlayer() != call.player)
            another = true;
        // The value returned is taken as what the seat left over: an offer of 40 that returns 25
        // means 15 was accepted. One accepting seat is enough for success.
        if (v - seat->offerAmmunition(0, v, false) > 0.0f)
            result = true;
    }
    // The amount is reported only when some seat is not the giver's own and the teams match; the
    // result does not depend on this.
    if (out && call.player && another && call.player->getTeam() == control->getTeam())
        *out = v;
    return result;
}

// A query passes the same tests as a real call, and out is written in both cases, but only on
// success.
bool GameLogic::changeObjectTeam(const SupportCall& call, float* out)
{
    if ((!m_isServer && !call.query) || !call.object || m_gameStatus != 1 || !call.player)
        return false;
    const float v = materialDamageFactor(call.materialA, call.materialB) * call.amount;
    if (!world::findTeamChange(call.object))
        return false;
    IPlayerControlObject* control = supportControlOf(call.object);
    if (!control || control->getTeam() == call.player->getTeam() || world::asSoldier(call.object))
        return false;
    for (IObject* position : control->getPositionObjects()) {
        IPlayerControlObject* seat = supportControlOf(position);
        world::IPlayer* occupant = seat ? seat->getOccupingPlayer() : nullptr;
        // One occupant who is not an auto controller blocks the change. Empty seats and auto
        // controllers do not.
        if (occupant && !occupant->isAutoController())
            return false;
    }
    if (!(v > 0.0f))
        return false;
    if (out)
        *out = v;
    return true;
}

} // namespace game
