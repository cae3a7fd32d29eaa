/*
 * Carries a control point's state over the network as a six-bit change mask followed by the fields
 * whose bits are set. Capturing samples the game object into a history record and compares it with
 * the previous one, and writing sends the newest record. Reading decodes into a copy, checks it,
 * stores it and then calls the game object's setters. The stream does not name its fields, so
 * writer and reader must keep the same order and widths.
 */
#include "Game/Objects/Networkables/ControlPointNetworkable.h"

#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Objects/Networkables/NetworkableFields.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"

namespace game {

namespace {

// A team (0 none, 1, 2), a capture permission (0, 1) and a flag index (0
// to 2) as this side knows them.
bool controlPointValuesKnown(const ControlPointState& r)
{
    return r.team >= 0 && r.team <= 2 && r.teamValue[0] <= 1 && r.teamValue[1] <= 1 && r.flagIndex >= 0 &&
           r.flagIndex <= 2;
}

} // namespace

ControlPointNetworkable::ControlPointNetworkable() : HistoryNetworkable("ControlPointNetworkable") {}

// Asks the owner again on each call instead of keeping a pointer. The result can be null, so
// callers test it before use.
IControlPoint* ControlPointNetworkable::controlPoint()
{
    return owner ? static_cast<IControlPoint*>(owner->queryInterface(kIdControlPoint)) : nullptr;
}

void ControlPointNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    resetState();
}

void ControlPointNetworkable::sample(ControlPointState& r)
{
    IControlPoint* point = controlPoint();
    if (!point)
        return;
    r.team = point->getTeam();
    r.flagA = point->getIsVisible();
    r.captureProgress = point->getProgress();
    r.captureRate = point->getTakeOverChangePerSecond();
    r.teamValue[0] = point->getAllowCaptureByTeam(1) ? 1 : 0;
    r.teamValue[1] = point->getAllowCaptureByTeam(2) ? 1 : 0;
    r.flagIndex = point->getFlag();
}

void ControlPointNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    // sample() fills in the values but leaves the valid flag alone, so seeding record 0 does not
    // by itself mark it as captured.
    invalidateRecords();
    sample(*record(0));
}

// Adds bits to the caller's mask and clears none. A previous record that is not valid sets all six
// bits, so the first capture sends the full state. A rate going from 0.2 to 0.1 with unchanged
// progress sets nothing, while 0.2 to 0 sets kProgress.
bool ControlPointNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords())
        return true;
    history.stepCapture();
    const ControlPointState prev = *previousRecord();
    ControlPointState& cur = *currentRecord();
    // Starting from the previous values matters when the owner offers no control point: sample()
    // then changes nothing, and the old state carries on without setting change bits.
    ControlPointState now = prev;
    sample(now);
    const bool valid = prev.valid;
    cur = now;
    cur.time = prev.time;
    cur.valid = true;
    if (!valid || now.team != prev.team)
        mask |= kTeam;
    if (!valid || now.flagA != prev.flagA)
        mask |= kFlagA;
    // The rate rides with the progress; only its drop to 0 is sent alone,
    // so that a stopped capture is never missed.
    if (!valid || now.captureProgress != prev.captureProgress || (now.captureRate == 0.0f && prev.captureRate != 0.0f))
        mask |= kProgress;
    if (!valid || now.teamValue[0] != prev.teamValue[0])
        mask |= kTeamValue1;
    if (!valid || now.teamValue[1] != prev.teamValue[1])
        mask |= kTeamValue2;
    if (!valid || now.flagIndex != prev.flagIndex)
        mask |= kFlagIndex;
    return true;
}

bool ControlPointNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const ControlPointState* r = newestRecord();
    if (!r)
        return false;
    // The mask goes first, since the reader learns from it which of the following fields are
    // present.
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kTeam)
        writeNetworkableSignedInt(s, r->team, kSmallFieldBits);
    if (mask & kFlagA)
        s.writeBool(r->flagA);
    if (mask & kProgress) {
        writeNetworkableScaled16(s, r->captureProgress, kProgressRange);
        writeNetworkableScaled16(s, r->captureRate, kProgressRange);
    }
    if (mask & kTeamValue1)
        writeNetworkableSignedInt(s, r->teamValue[0], kSmallFieldBits);
    if (mask & kTeamValue2)
        writeNetworkableSignedInt(s, r->teamValue[1], kSmallFieldBits);
    if (mask & kFlagIndex)
        writeNetworkableSignedInt(s, r->flagIndex, kSmallFieldBits);
    return endUpdate(s, start);
}

bool ControlPointNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*, int)
{
    const std::uint32_t start = s.getPosition();
    // Copied before beginRead() works on the history, so that refuseRead() has the earlier
    // bookkeeping to return to.
    const NetworkableHistory before = history;
    bool full = false;
    ControlPointState* target = beginRead(time, forceFull, full);
    // Without a target record the fields are still decoded, into defaults, so the bits are
    // consumed and the control point can still be updated.
    ControlPointState r = target ? *target : ControlPointState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    // Signed fields are read wide so that a negative value is seen as the
    // out-of-range value it is.
    int teamValue[2] = {r.teamValue[0], r.teamValue[1]};
    if (mask & kTeam)
        r.team = s.readSignedInt(kSmallFieldBits);
    if (mask & kFlagA)
        r.flagA = s.readBool();
    if (mask & kProgress) {
        r.captureProgress = readNetworkableScaled16(s, kProgressRange);
        r.captureRate = readNetworkableScaled16(s, kProgressRange);
    }
    if (mask & kTeamValue1)
        teamValue[0] = s.readSignedInt(kSmallFieldBits);
    if (mask & kTeamValue2)
        teamValue[1] = s.readSignedInt(kSmallFieldBits);
    if (mask & kFlagIndex)
        r.flagIndex = s.readSignedInt(kSmallFieldBits);
    countBits(s.getPosition() - start);
    // The check is made on the ints, before narrowing: a -1 stored in a std::uint8_t would read as
    // 255 and its sign would be lost.
    const bool valuesFit = teamValue[0] >= 0 && teamValue[0] <= 1 && teamValue[1] >= 0 && teamValue[1] <= 1;
    r.teamValue[0] = static_cast<std::uint8_t>(valuesFit ? teamValue[0] : 0);
    r.teamValue[1] = static_cast<std::uint8_t>(valuesFit ? teamValue[1] : 0);
    // Up to here neither the record nor the control point has been touched, so a refused update
    // leaves no half-applied state.
    if (s.hasError() || !valuesFit || !controlPointValuesKnown(r))
        return refuseRead(s, before);
    if (target)
        *target = r;
    IControlPoint* point = controlPoint();
    if (!point || mask == 0)
        return true;
    // What arrived is applied in bit order; nothing that did not arrive is
    // applied again (a team set again would tell the players again).
    if (mask & kTeam)
        point->setTeam(r.team);
    if (mask & kFlagA)
        point->setIsVisible(r.flagA);
    if (mask & kProgress) {
        point->setProgress(r.captureProgress);
        point->setTakeOverChangePerSecond(r.captureRate);
    }
    if (mask & kTeamValue1)
        point->setAllowCaptureByTeam(1, r.teamValue[0] != 0);
    if (mask & kTeamValue2)
        point->setAllowCaptureByTeam(2, r.teamValue[1] != 0);
    if (mask & kFlagIndex)
        point->setFlag(r.flagIndex, false);
    // Runs once, after the setters, so the progress and flag that arrived are already in place
    // when the height is applied.
    point->applyFlagHeight();
    return true;
}

} // namespace game
