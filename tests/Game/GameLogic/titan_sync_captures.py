#!/usr/bin/env python3
"""Decodes the channel-9 titan records that titan_sync_probe prints with
struct.unpack('<B3xIffIffff') and checks what a client depends on: the
initial orders at the bodies (type 0), then the state syncs (type 2) of both
titans every 30 ticks, each record naming its team and tick."""

import struct
import subprocess
import sys

LAYOUT = "<B3xIffIffff"


def main():
    text = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    records = []
    for line in text.splitlines():
        kind, hexbytes = line.split()
        data = bytes.fromhex(hexbytes)
        assert len(data) == struct.calcsize(LAYOUT) == 36
        assert data[1:4] == b"\0\0\0", "padding is written as zeros"
        records.append((int(kind), struct.unpack(LAYOUT, data)))
    failures = []
    checked = []

    def check(cond, what):
        checked.append(what)
        if not cond:
            failures.append(what)

    orders = [r for k, r in records if k == 0]
    syncs = [r for k, r in records if k == 2]
    check(len(orders) == 2, "one initial order per titan: %d" % len(orders))
    for team, x in ((1, 12.5), (2, 1000.0)):
        mine = [r for r in orders if r[0] == team]
        if not mine:
            failures.append("no order of team %d" % team)
            continue
        t, order_tick, ox, oz, state_tick, vx, vz, px, pz = mine[0]
        check(order_tick == 61 and state_tick == 61, "team %d orders for tick 1 + 60: %d" % (team, order_tick))
        check((ox, oz) == (x, -40.0) and (px, pz) == (x, -40.0), "team %d's target is its body" % team)
        check((vx, vz) == (0.0, 0.0), "the order's state stands still")
    check([r[0] for r in syncs] == [1, 2, 1, 2], "syncs of both titans, twice: %s" % [r[0] for r in syncs])
    # The titans move from the orders' tick (61) on; the first sync goes
    # with the first simulated tick, the next 30 ticks later.
    check([r[4] for r in syncs] == [62, 62, 92, 92], "syncs carry their titans' last states: %s"
          % [r[4] for r in syncs])
    check(all(r[1] == 61 for r in syncs), "syncs carry the latest order")

    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (len(checked) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
