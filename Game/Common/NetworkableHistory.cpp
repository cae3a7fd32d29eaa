/*
 * Steps the ring indices by masking with kRecords - 1, which wraps correctly because kRecords is a
 * power of two.
 */
#include "Game/Common/NetworkableHistory.h"

namespace game {

void NetworkableHistory::reset()
{
    newest = oldest = previous = current = count = 0;
    firstUpdate = true;
}

bool NetworkableHistory::advance(bool force)
{
    bool full = force;
    if (firstUpdate) {
        firstUpdate = false;
        count = 0;
        full = true;
    } else if (force) {
        count = 0;
    }
    if (count == 0) {
        previous = oldest = newest = current = 0;
        count = 1;
        return full;
    }
    // With a full ring, oldest 0 and newest 3, oldest becomes 1 and newest wraps to 0, reusing the
    // dropped record; count ends at 4 again.
    if (count == kRecords) {
        oldest = (oldest + 1) & (kRecords - 1);
        count = kRecords - 1;
    }
    previous = newest;
    newest = (newest + 1) & (kRecords - 1);
    current = newest;
    ++count;
    return full;
}

void NetworkableHistory::stepCapture()
{
    previous = newest;
    newest = (newest + 1) & (kRecords - 1);
    current = newest;
}

} // namespace game
