#!/usr/bin/env python3
"""Decodes the player state updates that player_state_probe writes, with a
bit reader of its own (bitarray, least significant bit of each byte first),
and checks the layout a client depends on.

The probe prints one line per update: a label, the number of bits and the
bytes in hex. Labels name the scenario; team scenarios number the captures.
"""

import subprocess
import sys

from state_bits import Reader

# Field order and widths of the update, by mask bit.
MASK_BITS = 30


def decode(data, length, heat_slots=(False, False, False)):
    """The fields of one update, as a dict; the slots as lists of dicts."""
    r = Reader(data, length)
    out = {"mask": r.take(MASK_BITS)}
    m = out["mask"]

    def has(bit):
        return m & (1 << bit)

    if has(0):
        out["alive"] = r.take(1)
    if has(1):
        out["sgr"] = r.take(9)
    if has(3):
        out["score"] = r.signed(12)
        out["deaths"] = r.take(12)
        out["kills"] = r.take(12)
        out["rplScore"] = r.signed(12)
        out["tks"] = r.take(12)
        out["dogtags"] = r.take(12)
    if has(22):
        out["fholder"] = r.take(1)
    if has(4):
        out["reserved"] = r.take(1)
    if has(26):
        out["counter"] = r.take(2)
    slots = []
    for i, bit in enumerate((6, 7, 17)):
        if not has(bit) and not has(16):
            slots.append(None)
            continue
        slot = {"active": r.take(1)}
        if slot["active"] or has(16):
            slot["rounds_field"] = r.take(7)
            slot["fire"] = r.take(2)
            slot["spare"] = r.take(1)
            slot["scale"] = r.take(1)
            slot["heat"] = r.take(8 if slot["scale"] else 6)
            slot["modes"] = r.take(4)
        slots.append(slot)
    out["slots"] = slots
    if has(18):
        out["sprinting"] = r.take(1)
        out["wasSprinting"] = r.take(1)
    if has(8):
        out["ping"] = r.take(11)
    if has(5):
        out["spawnTick"] = r.take(32)
        out["manDown"] = r.take(1)
    if has(9):
        out["team_field"] = r.take(3)
    if has(10):
        out["camera"] = r.take(4)
        out["cameraExtra"] = r.take(1)
    if has(11):
        out["count"] = r.take(9)
    if has(12):
        out["kit"] = r.take(5)
    if has(28):
        out["unlocks"] = [r.take(8) for _ in range(4)]
    if has(29):
        out["fieldUnlocks"] = [r.take(8) for _ in range(4)]
    if has(13):
        out["squad"] = r.take(5)
    if has(14):
        out["rank_field"] = r.take(6)
    if has(15):
        out["freeCamera"] = r.take(1)
    if has(23):
        out["commanderScreen"] = r.take(1)
    if has(24):
        out["status"] = r.take(8)
    if has(25):
        out["killer_field_bits"] = r.bits[r.pos:r.pos + 17].to01()
        out["killer_field"] = r.take(17)
    out["squadLeader"] = r.take(1)
    if has(27):
        out["commander"] = r.take(1)
        if out["commander"] or out["squadLeader"]:
            out["abilities"] = [r.take(1) for _ in range(6)]
            out["levels"] = [r.take(8) for _ in range(4)]
    out["connected"] = r.take(1)
    assert r.pos == length, "update of %d bits decoded as %d" % (length, r.pos)
    return out


def load(probe):
    text = subprocess.run([probe], check=True, capture_output=True, text=True).stdout
    updates = []
    for line in text.splitlines():
        label, bits, hexbytes = line.split()
        updates.append((label, int(bits), bytes.fromhex(hexbytes)))
    return updates


def main():
    updates = load(sys.argv[1])
    by_label = {}
    for label, bits, data in updates:
        by_label.setdefault(label, []).append((bits, decode(data, bits)))
    failures = []
    checked = []

    def check(cond, what):
        checked.append(what)
        if not cond:
            failures.append(what)

    # Nothing changed: exactly the mask, squad leader and connected bits.
    for bits, u in by_label["unchanged"]:
        check(bits == 32 and u["mask"] == 0, "an unchanged player takes 32 bits")

    # The team change: its player's captures 1.. after the change.
    team = [u for _, u in by_label["team-changer"]]
    sent = [i + 1 for i, u in enumerate(team) if "team_field" in u]
    check(sent[:3] == [17, 18, 19], "the team goes out in the 17th to 19th captures: %s" % sent)
    check(all(team[i - 1]["team_field"] == 3 for i in sent[:3]), "team 2 is sent as 3")
    others = [u for _, u in by_label["team-others"]]
    carried = ["team_field" in u for u in others]
    check(carried == [True] * 9 + [False] * (len(carried) - 9),
          "the next nine captures of other players carry their team: %s" % carried)

    (bits, clamped), = by_label["clamped"]
    check(clamped.get("ping") == 1023, "ping 5000 arrives as 1023")
    check(clamped.get("sgr") == 0, "sgr 300 arrives as 0")
    check(clamped.get("killer_field_bits") == "0" * 17, "killer -1 is 17 zero bits")

    (bits, rounds), = by_label["rounds"]
    slot0 = rounds["slots"][0]
    check(slot0 is not None and slot0.get("rounds_field") == 63, "rounds 100 are written as 63")

    (bits, resend), = by_label["resend"]
    check(resend["mask"] & (1 << 16), "the resend sets bit 16")
    check(all(s is not None and "rounds_field" in s for s in resend["slots"]),
          "bit 16 writes all three slots in full")

    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (len(checked) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
