#!/usr/bin/env python3
"""Model of a bot's random choice of kit items, written from its description
alone. It makes random kits, runs the choice on each with the game's shared
generator (Park-Miller, multiplier 630360016) from a given state, and prints
each kit, the items chosen and the generator's state afterwards:

    python3 kit_choice_model.py SEED COUNT

Output, per kit:
    kit STATE LEADER AIRCRAFT COUNT0 COUNT1 COUNT3
    item KIND NUMBER TEMPLATE SLOT ANTIAIR     (one per item the kit has)
    chosen KIND NUMBER                          (one per item selected)
    state STATE_AFTER
    end
TEMPLATE is the item template's id; items that share it are one template.
"""
import random
import sys

MODULUS = 0x7FFFFFFF


class Generator:
    def __init__(self, state):
        self.state = state
        self.draws = 0

    def unit(self):
        self.state = (self.state * 630360016) % MODULUS
        self.draws += 1
        return (2 * (self.state >> 8) + 2) * 2.0 ** -24


def choose(kit, gen):
    """The choice for one kit: answers the selected (kind, number) pairs."""
    chosen = []
    items = kit["items"]

    def template_of(kind, number):
        return items.get((kind, number))

    # Squad leader items: the first number of each template, in template order.
    if kit["leader"] and kit["count3"] > 0:
        leader = {}
        for n in range(kit["count3"]):
            t = template_of(3, n)
            if t is not None and t["id"] not in leader:
                leader[t["id"]] = (3, n)
        if leader:
            keys = sorted(leader)
            s = len(keys)
            pos = 0 if s < 2 else int(gen.unit() * (s - 0.001))
            chosen.append(leader[keys[pos]])
    main = {}
    slot = {}
    candidate = None
    for kind, count in ((0, kit["count0"]), (1, kit["count1"])):
        for n in range(count):
            t = template_of(kind, n)
            if t is None:
                continue
            if t["antiair"]:
                candidate = (kind, n)
            elif t["slot"]:
                slot.setdefault(t["id"], (kind, n))
            else:
                main.setdefault(t["id"], (kind, n))
    picks = 0
    while main and picks < 2:
        keys = sorted(main)
        pos = int(gen.unit() * (len(keys) - 0.001) // 1)
        chosen.append(main.pop(keys[pos]))
        picks += 1
    if candidate is not None and kit["aircraft"] and gen.unit() > 0.5:
        chosen.append(candidate)
    elif slot:
        keys = sorted(slot)
        s = len(keys)
        n = int(gen.unit() * (s + 0.999) // 1)
        if n < s:
            chosen.append(slot[keys[n]])
    return chosen


def random_kit(rng):
    # A few templates, each with its slot and anti-aircraft flags; items of
    # the four kinds name them, some numbers have none.
    templates = []
    for tid in rng.sample(range(1, 60), rng.randint(1, 8)):
        antiair = rng.random() < 0.2
        templates.append({"id": tid, "slot": (not antiair) and rng.random() < 0.3, "antiair": antiair})
    kit = {
        "state": rng.randint(1, MODULUS - 1),
        "leader": rng.random() < 0.5,
        "aircraft": rng.random() < 0.5,
        "count0": rng.randint(0, 5),
        "count1": rng.randint(0, 5),
        "count3": rng.randint(0, 3),
        "items": {},
    }
    for kind, count in ((0, kit["count0"]), (1, kit["count1"]), (3, kit["count3"])):
        for n in range(count + rng.randint(0, 1)):
            if rng.random() < 0.85:
                kit["items"][(kind, n)] = rng.choice(templates)
    return kit


def main():
    seed = int(sys.argv[1])
    count = int(sys.argv[2])
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        kit = random_kit(rng)
        gen = Generator(kit["state"])
        chosen = choose(kit, gen)
        out.append("kit %d %d %d %d %d %d" % (kit["state"], kit["leader"], kit["aircraft"], kit["count0"],
                                              kit["count1"], kit["count3"]))
        for (kind, n), t in sorted(kit["items"].items()):
            out.append("item %d %d %d %d %d" % (kind, n, t["id"], t["slot"], t["antiair"]))
        for kind, n in chosen:
            out.append("chosen %d %d" % (kind, n))
        out.append("state %d" % gen.state)
        out.append("end")
    print("\n".join(out))


if __name__ == "__main__":
    main()
