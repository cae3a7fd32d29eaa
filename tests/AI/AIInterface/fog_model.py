#!/usr/bin/env python3
"""Model of the AI view distance's fog loop, in single precision like the
game: t = 0, 0.01, ... while t <= 1, the density a*t below b and b + t^3
above it; the first t whose density reaches 0.8 (1.01 when none does) gives
start + (end - start) * t, capped by the level's view distance and 300.
Prints one line per case: start end a b level -> distance."""
import struct


def f32(x):
    """x rounded to single precision."""
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def distance(start, end, a, b, level):
    start, end, a, b = f32(start), f32(end), f32(a), f32(b)
    t = 0.0
    found = False
    for step in range(101):
        t = f32(step * f32(0.01))
        at = f32(a * t)
        f = at if at < b else f32(b + f32(f32(t * t) * t))
        if f >= f32(0.8):
            found = True
            break
    if not found:
        t = f32(1.01)
    d = f32(start + f32(f32(end - start) * t))
    return min(d, f32(level), 300.0)


CASES = [
    (0, 100, 1, 0.5, 850),
    (0, 0, 0, 0, 850),
    (450, 450, 0, 0, 1000),
    (0, 1000, 0, 0, 1000),
    (100, 200, 2, 1, 850),
    (0, 200, 0, 0.9, 850),
    (0, 200, 0.1, 0.1, 850),
    (50, 250, 0, 0.79, 120),
]

if __name__ == "__main__":
    for case in CASES:
        print(*case, "->", repr(distance(*case)))
