#pragma once
// The indices of a networkable's ring of four state records: which record
// was written or read last, which is the oldest still held, which the newest
// was formed from and which the running operation works on. The sending
// side steps it once per capture; the receiving side once per update read.

namespace game {

struct NetworkableHistory {
    static constexpr int kRecords = 4;

    int newest = 0;
    int oldest = 0;
    int previous = 0;
    int current = 0;
    // Records held (receiving side), 0 to 4.
    int count = 0;
    // Set until the first read after construction or a reset.
    bool firstUpdate = true;

    // Back to the freshly attached state: a full update is due.
    void reset();
    // Receiving side: makes room for the record about to be read and makes
    // it current. True when the read must be a full update (forced, or the
    // first one); a full update restarts the ring at record 0.
    bool advance(bool force);
    // Sending side: the next record becomes newest and current, formed from
    // the one that was newest.
    void stepCapture();
    // The record before the given one in the ring.
    static int before(int index) { return (index + kRecords - 1) & (kRecords - 1); }
};

} // namespace game
