#!/usr/bin/env python3
"""Decodes the score state updates that score_state_probe writes, with a bit
reader of its own (bitarray, least significant bit of each byte first), and
checks the layout a client depends on: the mask groups in their write order,
the 18-bit signed values, the 3-bit winner and victory type.

The probe prints one line per update: a label, the number of bits and the
bytes in hex.
"""

import subprocess
import sys

from state_bits import Reader


def team_groups(team, first_bits):
    """(bit, [field names]) of one team, in write order."""
    b = first_bits
    t = "t%d." % team
    return [
        (b[0], [t + "v1"]), (b[1], [t + "v2"]), (b[2], [t + "v3", t + "v16"]),
        (b[3], [t + "v4"]), (b[4], [t + "v5"]), (b[5], [t + "v6"]), (b[6], [t + "v7"]),
        (b[7], [t + "v8", t + "v15"]), (b[8], [t + "v9"]), (b[9], [t + "v10"]),
        (b[10], [t + "v11"]), (b[11], [t + "v12"]), (b[12], [t + "v13"]),
        (b[13], [t + "tickets", t + "flag", t + "ticketState"]), (b[14], [t + "rounds"]),
    ]


GROUPS = (team_groups(1, [0, 1, 24, 26, 28, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11])
          + team_groups(2, [12, 13, 25, 27, 29, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23])
          + [(30, ["winner"]), (31, ["victoryType", "t1.v14", "t2.v14"])])


def decode(data, length):
    r = Reader(data, length)
    out = {"mask": r.take(32)}
    for bit, names in GROUPS:
        if not out["mask"] & (1 << bit):
            continue
        for name in names:
            if name.endswith("flag"):
                out[name] = r.take(1)
            elif name in ("winner", "victoryType"):
                out[name] = r.signed(3)
            else:
                out[name] = r.signed(18)
    assert r.pos == length, "%d bits left over" % (length - r.pos)
    return out


def main():
    text = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    updates = {}
    for line in text.splitlines():
        label, bits, hexbytes = line.split()
        updates[label] = (int(bits), decode(bytes.fromhex(hexbytes), int(bits)))
    failures = []
    checked = []

    def check(cond, what):
        checked.append(what)
        if not cond:
            failures.append(what)

    bits, empty = updates["empty"]
    check(bits == 32 and empty["mask"] == 0, "an empty mask is 32 bits")

    bits, tickets = updates["tickets"]
    check(bits == 69, "bit 10 alone is 69 bits, not the 48 of its budget: %d" % bits)
    check(tickets.get("t1.tickets") == 9999, "12000 tickets are stored as 9999")
    check(tickets.get("t1.flag") == 0 and tickets.get("t1.ticketState") == 10, "flag and ticket state follow")

    bits, full = updates["full"]
    check(full["victoryType"] == 0, "victory type 4 arrives as 0")
    check(full["winner"] == 2, "the winner is 2")
    values = all(full["t1.v%d" % v] == 100 + v and full["t2.v%d" % v] == -(200 + v) for v in range(1, 17))
    check(values, "all sixteen values of both teams in their groups")
    check(full["t2.tickets"] == 321 and full["t2.flag"] == 1 and full["t2.rounds"] == 6, "team 2's record")

    bits, reset = updates["reset"]
    kept = [4, 5, 7, 14, 15, 16]
    check(all(reset["t1.v%d" % v] == (100 + v if v in kept else 0) for v in range(1, 17)),
          "after reset team 1 keeps values 4, 5, 7, 14, 15, 16")
    check(all(reset["t2.v%d" % v] == (-(200 + v) if v in kept else 0) for v in range(1, 17)),
          "after reset team 2 keeps values 4, 5, 7, 14, 15, 16")
    check(reset["t1.rounds"] == 5 and reset["t2.rounds"] == 6, "the rounds won are unchanged")
    check(reset["t1.tickets"] == 0 and reset["winner"] == 0, "tickets and winner are cleared")

    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (len(checked) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
