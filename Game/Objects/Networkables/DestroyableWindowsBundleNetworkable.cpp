/*
 * Sends the window mask of a bundle as a plain bit field, with no change mask in front of it.
 * Capturing compares the live mask with the previous record, and writing and reading take the
 * field's width from the window count of their own bundle, so both sides need the same count. The
 * bundle is looked up once, on attach, and the other steps depend on it.
 */
#include "Game/Objects/Networkables/DestroyableWindowsBundleNetworkable.h"

#include "Game/Objects/Game/IDestroyableWindowsBundle.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"

namespace game {

DestroyableWindowsBundleNetworkable::DestroyableWindowsBundleNetworkable()
    : HistoryNetworkable("DestroyableWindowsBundleNetworkable")
{
}

void DestroyableWindowsBundleNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    // Null when the object is not a window bundle. Capturing then does nothing, and writing and
    // reading return false through windowCount().
    m_bundle = dynamic_cast<world::IDestroyableWindowsBundle*>(object);
    if (WindowsBundleState* r = record(0); r && m_bundle)
        r->windowMask = m_bundle->getWindowMask();
}

int DestroyableWindowsBundleNetworkable::windowCount()
{
    if (!m_bundle)
        return -1;
    const int n = m_bundle->getNumWindows();
    // The count serves as a bit width for a 32-bit mask, so one out of range is turned down. Zero
    // is allowed: such an update carries no window bits but still succeeds.
    return n < 0 || n > world::IDestroyableWindowsBundle::kMaxWindows ? -1 : n;
}

bool DestroyableWindowsBundleNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords() || !m_bundle)
        return true;
    history.stepCapture();
    const WindowsBundleState& prev = *previousRecord();
    WindowsBundleState& cur = *currentRecord();
    cur = prev;
    cur.valid = true;
    const std::uint32_t now = m_bundle->getWindowMask();
    // This bit says that there is something to send; it is not written to the stream.
    if (!prev.valid || now != prev.windowMask)
        mask |= 1u;
    cur.windowMask = now;
    return true;
}

bool DestroyableWindowsBundleNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned, int)
{
    const std::uint32_t start = s.getPosition();
    const WindowsBundleState* r = newestRecord();
    const int n = windowCount();
    if (!r || n < 0)
        return false;
    // The whole mask every time, changed or not.
    if (n > 0)
        writeNetworkableBits(s, r->windowMask, static_cast<std::uint32_t>(n));
    return endUpdate(s, start);
}

bool DestroyableWindowsBundleNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull,
                                                     ReferenceStateBuffer*, int)
{
    const std::uint32_t start = s.getPosition();
    // The width comes from this side's bundle: without one nothing can be
    // read.
    const int n = windowCount();
    // Leaving before beginRead() means the history needs no restoring on this path.
    if (n < 0)
        return false;
    const NetworkableHistory before = history;
    bool full = false;
    WindowsBundleState* target = beginRead(time, forceFull, full);
    WindowsBundleState r = target ? *target : WindowsBundleState();
    if (n > 0)
        r.windowMask = s.readUInt(static_cast<std::uint32_t>(n));
    countBits(s.getPosition() - start);
    if (s.hasError()) {
        s.clearError();
        history = before;
        return false;
    }
    if (target)
        *target = r;
    // The mask is handed over as read, without inversion: it is what getWindowMask() gave on the
    // sending side. A count of 0 or more implies that the bundle exists.
    m_bundle->setBrokenWindows(r.windowMask);
    return true;
}

} // namespace game
