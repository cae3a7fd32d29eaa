/*
 * Mirrors three leg values from sender to receiver. captureState reads them through the interface
 * that attach looked up and marks those that differ from the previous record; writeUpdate sends
 * the mask and the marked values; readUpdate fills in the unsent ones from the previous record and
 * hands all three to the legs. An update with the leg state and one flag takes 3 + 4 + 1 = 8 bits.
 */
#include "Game/Objects/Networkables/MechLegsNetworkable.h"

#include "Game/Objects/Vehicle/IMechLegs.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"

namespace game {

MechLegsNetworkable::MechLegsNetworkable() : HistoryNetworkable("MechLegsNetworkable") {}

void MechLegsNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    // Null when the owner lacks this interface: captures then do nothing, while reads still
    // consume their bits and store the record.
    m_legs = dynamic_cast<world::IMechLegs*>(object);
}

bool MechLegsNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords() || !m_legs)
        return true;
    history.stepCapture();
    const MechLegsState& prev = *previousRecord();
    MechLegsState& cur = *currentRecord();
    cur.time = prev.time;
    cur.valid = true;
    cur.legState = m_legs->getLegState();
    cur.legFlagA = m_legs->getLegFlagA();
    cur.legFlagB = m_legs->getLegFlagB();
    if (!prev.valid || cur.legState != prev.legState)
        mask |= kLegState;
    if (!prev.valid || cur.legFlagA != prev.legFlagA)
        mask |= kLegFlagA;
    if (!prev.valid || cur.legFlagB != prev.legFlagB)
        mask |= kLegFlagB;
    return true;
}

bool MechLegsNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const std::uint32_t startLength = s.getLength();
    const MechLegsState* r = newestRecord();
    if (!r)
        return false;
    mask &= kLegState | kLegFlagA | kLegFlagB;
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kLegState) {
        // Checked before the write, because only the low 4 bits go out: 17 would arrive as 1. The
        // error set here makes endUpdate fail below.
        if (r->legState < 0 || r->legState > world::IMechLegs::kMaxLegState)
            s.setError(net::BitStream::kErrorRange);
        else
            writeNetworkableBits(s, static_cast<std::uint32_t>(r->legState), 4);
    }
    if (mask & kLegFlagA)
        s.writeBool(r->legFlagA);
    if (mask & kLegFlagB)
        s.writeBool(r->legFlagB);
    // The error is already cleared when endUpdate returns false; the rewind then removes the mask
    // and any fields written after it, so no half update stays in the stream.
    if (!endUpdate(s, start)) {
        undoNetworkableWrite(s, start, startLength);
        return false;
    }
    return true;
}

bool MechLegsNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*, int)
{
    const std::uint32_t start = s.getPosition();
    const NetworkableHistory before = history;
    bool full = false;
    MechLegsState* target = beginRead(time, forceFull, full);
    MechLegsState r = target ? *target : MechLegsState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    if (mask & kLegState)
        r.legState = static_cast<int>(s.readUInt(4));
    if (mask & kLegFlagA)
        r.legFlagA = s.readBool();
    if (mask & kLegFlagB)
        r.legFlagB = s.readBool();
    countBits(s.getPosition() - start);
    if (s.hasError()) {
        s.clearError();
        history = before;
        return false;
    }
    if (target)
        *target = r;
    // Every value of the newest state, sent or not.
    if (m_legs)
        m_legs->setLegValues(r.legState, r.legFlagA, r.legFlagB);
    return true;
}

} // namespace game
