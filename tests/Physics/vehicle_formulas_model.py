#!/usr/bin/env python3
"""An independent model of the vehicle part and tyre formulas.

Computes spring forces, wheel-angle wrapping, hull buoyancy and damping, wing
lift by angle, height and water, and the tyre grip curves, friction limits,
skid and spin, in double precision, and compares them with the program's
results. The program (argument 1) reads one computation per line and answers
one line each. Checked over the worked examples below (which also carry their
expected values) and over seeded random inputs.
"""

import math
import random
import struct
import subprocess
import sys

GRAVITY_TO_FORCE = 0.101833


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def clampf(x, lo, hi):
    return max(lo, min(hi, x))


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


# --- spring and wheel -------------------------------------------------------

def spring(cx, cy, cz, rx, ry, rz, strength, damping, gravity):
    kd = gravity * -GRAVITY_TO_FORCE * strength
    return [-(c * kd + r * damping) for c, r in ((cx, rx), (cy, ry), (cz, rz))]


def wrap(angle):
    if not math.isfinite(angle):
        return [0.0]
    while angle > math.pi:
        angle -= 2 * math.pi
    while angle < -math.pi:
        angle += 2 * math.pi
    return [angle]


def advance(angle, spin, radius, dt):
    return wrap(angle + spin / max(radius, 0.1) * dt)


# --- floating hull ----------------------------------------------------------

def float_(py, water, hull, level, depth, maxlift, minlift, gravity, drag, area, mass, vy):
    if hull <= 0:
        return [0, 0, 0, 0, 0, 0]
    q = ((py - hull) - water + level) / hull
    r = clampf(depth - q * hull, 0.0, 1.0)
    if q >= 0:
        return [0, q, r, 0, 0, 0]
    q = max(q, -1.0)
    lift = (r * maxlift + (1 - r) * minlift) * gravity * q * GRAVITY_TO_FORCE
    num = (25 * q + (1 - q)) * drag * area * 10
    if mass >= 0.00001:
        k = clampf(num / mass, -2.0, 2.0)
    else:
        k = math.copysign(2.0, num) if num != 0 else 0.0
    return [1, q, r, lift, k, k * vy + lift]


# --- wing -------------------------------------------------------------------

def winglift(vx, vy, vz, nx, ny, nz, sc):
    s = math.sqrt(vx * vx + vy * vy + vz * vz)
    if s == 0:
        return [0.0]
    d = (vx * nx + vy * ny + vz * nz) / s
    a = 0.0
    if d != 0:
        d = clampf(d, -1.0, 1.0)
        deg = math.degrees(math.asin(d))
        if abs(deg) < 45:
            a = (45 - abs(deg)) * deg * 4.0 / 45.0 ** 2
    return [(a * 0.75 + d * 0.25) * s * s * sc * 0.0025]


def wingheight(lift, height, ceiling, water):
    if water:
        lift *= 50
    else:
        if ceiling > 0:
            f = clampf(height / ceiling, 0.0, 1.0)
        else:
            f = 0.0 if height < ceiling else 1.0
        lift *= 1 - f
    return [clampf(lift, -200.0, 200.0)]


def wingreg(lift, target, gravity):
    g = (lift + target) * gravity * GRAVITY_TO_FORCE
    return [1.0 if g > 1 else max(g, -1.0)]


# --- tyre -------------------------------------------------------------------

def clamp_length(v, limit):
    s = dot(v, v)
    if s > limit * limit and s > 1.0000001e-6:
        return scale(v, abs(limit) / math.sqrt(s)), True
    return list(v), False


def clamp(vx, vy, vz, limit):
    v, c = clamp_length([vx, vy, vz], limit)
    return v + [1 if c else 0]


def friction(model, ny, pf, ax, ay, az, sticking):
    if model:
        c = max(ny, 0.0) ** 3
        static, kinetic = 1.2 * pf * c, 0.8 * pf * c
    else:
        static, kinetic = 0.73649997 * ny * pf, 0.491 * ny * pf
    a = [ax, ay, az]
    if not sticking:
        a, clamped = clamp_length(a, kinetic)
        sticking = not clamped
    elif clamp_length(a, static)[1]:
        sticking = False
        a = clamp_length(a, kinetic)[0]
    return a + [1 if sticking else 0]


def curve(x, peak, floor):
    d = abs(x)
    if d == 0:
        return [0.0]
    if d <= peak:
        value = d / peak
    elif peak == 1:
        value = floor
    else:
        value = max(floor + (1 - floor) / (peak - 1) * (d - 1), floor)
    return [math.copysign(value, x)]


def spin(w, torque, friction_torque, inertia, dt):
    if inertia <= 0:
        return [w]
    w = w + torque * dt / inertia
    m = max(abs(w) - dt * friction_torque / inertia, 0.0)
    return [math.copysign(m, w) if w != 0 else 0.0]


def drive(fx, fy, fz, w):
    slope = -fy if w < 0 else fy
    return scale([fx, fy, fz], w * (1 - clampf(slope, -1.0, 1.0)))


def skid(w, ground, slope):
    g = w - ground
    if abs(w) > 0.1:
        g = w * (g / w) ** 3
    return [g * (clampf(slope, -1.0, 1.0) + 1)]


def tyre(*a):
    s, fwd, right, n = a[0:3], a[3:6], a[6:9], a[9:12]
    pf, rear, lock = a[12], a[13], a[14]
    (lmod, ldrive, lpeak, lmin, lscale, amod, adrive, apeak, amin, ascale, brake) = a[15:26]
    c = max(n[1], 0.0) ** 3
    lon = curve(dot(s, fwd) * lscale, lpeak, lmin)[0] * lmod
    lat = curve(dot(s, right) * ascale, apeak, amin)[0] * amod
    if rear:
        lon *= ldrive
        lat *= adrive
    if lock:
        lat *= brake
    return scale(add(scale(right, lat), scale(fwd, lon)), pf * c)


def feedback(w, ratio, differential, maxrpm, gear):
    k = ratio * differential * 3.5 * 60 / (2 * math.pi)
    rpm = 0.0
    if k != 0:
        limit = abs(maxrpm / k)
        w = clampf(w, -limit, limit)
        rpm = w * k
    if (gear <= 0 and rpm > 0) or (gear > 0 and rpm < 0):
        w, rpm = 0.0, 0.0
    return [w, rpm]


MODEL = {
    "spring": spring, "wrap": wrap, "advance": advance, "float": float_,
    "winglift": winglift, "wingheight": wingheight, "wingreg": wingreg,
    "clamp": clamp, "friction": friction, "curve": curve, "spin": spin,
    "drive": drive, "skid": skid, "tyre": tyre, "feedback": feedback,
}

PI = math.pi
S225 = math.sin(math.radians(22.5))
FLAT_CURVES = [1, 1, 0.2, 0.6, 1, 1, 1, 0.2, 0.6, 1, 1]

# (name, arguments, expected result or None when only the model is compared)
EXAMPLES = [
    # Strength 1 at gravity -14.73: kd = 1.5, a compression of 0.1 pushes 0.15.
    ("spring", [0, 0.1, 0, 0, 0, 0, 1, 0.5, -14.73], [0, -0.15, 0]),
    ("spring", [0, 0.1, 0, 0, 2, 0, 1, 0.5, -14.73], [0, -1.15, 0]),
    # Past pi the angle continues from -pi.
    ("wrap", [PI + 0.1], [-PI + 0.1]),
    ("wrap", [-PI - 0.25], [PI - 0.25]),
    ("wrap", [7 * PI + 0.5], [-PI + 0.5]),
    ("advance", [3.0, 10.0, 0.5, 1.0 / 30], [3.0 + 2.0 / 3 - 2 * PI]),
    ("advance", [0.0, 1.0, 0.0, 1.0], [1.0 / 0.1 - 4 * PI]),
    # Hull bottom at or above the water: no force.
    ("float", [11, 10, 1, 0, 0, 10, 10, -14.73, 1, 4, 100, -3], [0, 0, 0, 0, 0, 0]),
    ("float", [12, 10, 1, 0, 0, 10, 10, -14.73, 1, 4, 100, -3], [0, 1, 0, 0, 0, 0]),
    # Fully under: the lift of q = -1 and damping of at most 2.
    ("float", [5, 10, 1, 0, 0, 10, 10, -14.73, 5, 20, 10, -3],
     [1, -1, 1, 10 * 14.73 * GRAVITY_TO_FORCE, -2, 6 + 10 * 14.73 * GRAVITY_TO_FORCE]),
    # Half under: q = -0.5, r = 0.5 of the lift range.
    ("float", [10.5, 10, 1, 0, 0, 20, 10, -14.73, 0.01, 1, 100, 0],
     [1, -0.5, 0.5, 15 * -14.73 * -0.5 * GRAVITY_TO_FORCE, -0.011, 15 * 14.73 * 0.5 * GRAVITY_TO_FORCE]),
    # Air along the lift axis at 10: A = 0, lift = 0.25 x 100 x scale x 0.0025.
    ("winglift", [0, 10, 0, 0, 1, 0, 1.5], [0.25 * 100 * 1.5 * 0.0025]),
    # At 22.5 degrees the curve term is 1.
    ("winglift", [10 * math.cos(math.radians(22.5)), 10 * S225, 0, 0, 1, 0, 1.0],
     [(0.75 + 0.25 * S225) * 100 * 0.0025]),
    ("winglift", [10 * math.cos(math.radians(22.5)), -10 * S225, 0, 0, 1, 0, 1.0],
     [-(0.75 + 0.25 * S225) * 100 * 0.0025]),
    ("winglift", [10, 0, 0, 0, 1, 0, 1.0], [0.0]),
    ("winglift", [0, 0, 0, 0, 1, 0, 1.0], [0.0]),
    # No lift at or above the ceiling; fifty times under water, at most 200.
    ("wingheight", [3, 1000, 1000, 0], [0]),
    ("wingheight", [3, 1500, 1000, 0], [0]),
    ("wingheight", [3, 500, 1000, 0], [1.5]),
    ("wingheight", [3, -20, 1000, 0], [3]),
    ("wingheight", [3, -20, 1000, 1], [150]),
    ("wingheight", [5, -20, 1000, 1], [200]),
    ("wingheight", [-5, -20, 1000, 1], [-200]),
    ("wingreg", [0, 4.91, -14.73], [-1]),
    ("wingreg", [-5.5, 4.91, -14.73], [0.59 * 14.73 * GRAVITY_TO_FORCE]),
    ("wingreg", [-10, 4.91, -14.73], [1]),
    ("clamp", [3, 4, 0, 2], [1.2, 1.6, 0, 1]),
    ("clamp", [3, 4, 0, 5], [3, 4, 0, 0]),
    ("clamp", [0.0005, 0, 0, 0], [0.0005, 0, 0, 0]),
    # Classic tyre, pair friction 1, flat: 0.4 is applied and sticks; sticking
    # holds up to 0.7365; 0.8 breaks loose to 0.491.
    ("friction", [0, 1, 1, 0.4, 0, 0, 0], [0.4, 0, 0, 1]),
    ("friction", [0, 1, 1, 0.7364, 0, 0, 1], [0.7364, 0, 0, 1]),
    ("friction", [0, 1, 1, 0.8, 0, 0, 1], [0.491, 0, 0, 0]),
    ("friction", [0, 1, 1, 0.8, 0, 0, 0], [0.491, 0, 0, 0]),
    # A 45 degree slope scales the drive tyre's friction by 0.3536.
    ("friction", [1, 0.70710677, 1, 0, 0, 1, 0], [0, 0, 0.8 * 0.35355339, 0]),
    ("friction", [1, 0.70710677, 1, 0, 0, 0.4, 1], [0, 0, 0.4, 1]),
    ("friction", [1, 0.70710677, 1, 0, 0, 0.43, 1], [0, 0, 0.8 * 0.35355339, 0]),
    # Peak 0.2, floor 0.6.
    ("curve", [0.1, 0.2, 0.6], [0.5]),
    ("curve", [0.2, 0.2, 0.6], [1.0]),
    ("curve", [0.6, 0.2, 0.6], [0.8]),
    ("curve", [1.0, 0.2, 0.6], [0.6]),
    ("curve", [3.0, 0.2, 0.6], [0.6]),
    ("curve", [-0.1, 0.2, 0.6], [-0.5]),
    ("curve", [0.0, 0.0, 0.6], [0.0]),
    ("curve", [2.0, 1.0, 0.6], [0.6]),
    ("spin", [1, 6, 3, 2, 1.0 / 30], [1 + 0.1 - 0.05]),
    ("spin", [0.01, 0, 3, 2, 1.0 / 30], [0.0]),
    ("spin", [-1, 0, 3, 2, 1.0 / 30], [-1 + 0.05]),
    ("spin", [2, 5, 3, 0, 1.0 / 30], [2]),
    ("drive", [0, 0.6, 0.8, 10], [0, 0.6 * 4, 0.8 * 4]),
    ("drive", [0, 0.6, 0.8, -10], [0, -0.6 * 16, -0.8 * 16]),
    ("skid", [0.05, 0.02, 0], [0.03]),
    ("skid", [2, 1, 0], [0.25]),
    ("skid", [2, 1, 0.5], [0.375]),
    ("tyre", [0.1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0] + FLAT_CURVES, [0.5, 0, 0]),
    ("tyre", [0, 0, 0.6, 0, 0, 1, 1, 0, 0, 0, 0.70710677, 0.70710677, 1, 0, 0] + FLAT_CURVES,
     [0, 0, 0.8 * 0.35355339]),
    ("tyre", [0.1, 0, 0.1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 2, 1, 1,
              1, 0.5, 0.2, 0.6, 1, 1, 0.25, 0.2, 0.6, 1, 4], [0.5 * 2 * 0.25 * 4, 0, 0.5 * 2 * 0.5]),
    # In gear 0 a forward spin is refused; above the maximum it is limited.
    ("feedback", [5, 1, 1, 6000, 0], [0, 0]),
    ("feedback", [-5, 1, 1, 6000, 0], [-5, -5 * 3.5 * 9.549296]),
    ("feedback", [500, 1, 1, 6000, 2], [6000 / (3.5 * 9.549296), 6000]),
    ("feedback", [-5, 1, 1, 6000, 2], [0, 0]),
]


def uniform(rng, lo, hi):
    return rng.uniform(lo, hi)


def vec(rng, lo=-10, hi=10):
    return [uniform(rng, lo, hi) for _ in range(3)]


def unit(rng):
    v = vec(rng, -1, 1)
    length = math.sqrt(dot(v, v)) or 1.0
    return scale(v, 1 / length)


def random_cases(rng, count):
    gens = {
        "spring": lambda: vec(rng, -1, 1) + vec(rng, -5, 5) + [uniform(rng, 0, 3), uniform(rng, 0, 2),
                                                               uniform(rng, -20, 0)],
        "wrap": lambda: [uniform(rng, -60, 60)],
        "advance": lambda: [uniform(rng, -3, 3), uniform(rng, -50, 50), uniform(rng, 0, 2), 1.0 / 30],
        "float": lambda: [uniform(rng, 5, 15), uniform(rng, 8, 12), uniform(rng, 0.2, 3), uniform(rng, -1, 1),
                          uniform(rng, -1, 2), uniform(rng, 0, 30), uniform(rng, 0, 30), uniform(rng, -20, 0),
                          uniform(rng, 0, 1), uniform(rng, 0, 50), uniform(rng, 1, 5000), uniform(rng, -10, 10)],
        "winglift": lambda: vec(rng, -80, 80) + unit(rng) + [uniform(rng, 0, 3)],
        "wingheight": lambda: [uniform(rng, -20, 20), uniform(rng, -100, 1500), uniform(rng, 100, 2000),
                               rng.choice([0, 1])],
        "wingreg": lambda: [uniform(rng, -10, 10), uniform(rng, 0, 10), uniform(rng, -20, 0)],
        "clamp": lambda: vec(rng, -3, 3) + [uniform(rng, 0, 4)],
        "friction": lambda: [rng.choice([0, 1]), uniform(rng, 0, 1), uniform(rng, 0, 2)] + vec(rng, -1.5, 1.5)
        + [rng.choice([0, 1])],
        "curve": lambda: [uniform(rng, -3, 3), uniform(rng, 0.05, 0.9), uniform(rng, 0, 1)],
        "spin": lambda: [uniform(rng, -50, 50), uniform(rng, -500, 500), uniform(rng, 0, 100),
                         uniform(rng, 0.1, 10), 1.0 / 30],
        "drive": lambda: unit(rng) + [uniform(rng, -30, 30)],
        "skid": lambda: [uniform(rng, -30, 30), uniform(rng, -30, 30), uniform(rng, -1.5, 1.5)],
        "tyre": lambda: vec(rng, -2, 2) + unit(rng) + unit(rng) + unit(rng)
        + [uniform(rng, 0, 2), rng.choice([0, 1]), rng.choice([0, 1])]
        + [uniform(rng, 0.5, 2), uniform(rng, 0.5, 2), uniform(rng, 0.05, 0.9), uniform(rng, 0, 1),
           uniform(rng, 0.5, 2), uniform(rng, 0.5, 2), uniform(rng, 0.5, 2), uniform(rng, 0.05, 0.9),
           uniform(rng, 0, 1), uniform(rng, 0.5, 2), uniform(rng, 0.5, 2)],
        "feedback": lambda: [uniform(rng, -400, 400), uniform(rng, 0.5, 5), uniform(rng, 0.5, 4),
                             uniform(rng, 1000, 8000), rng.choice([-1, 0, 1, 2, 3])],
    }
    cases = []
    for name, gen in sorted(gens.items()):
        for _ in range(count):
            cases.append((name, [f32(x) for x in gen()], None))
    return cases


def close(a, b, tol):
    return abs(a - b) <= tol * (1 + abs(b))


def main():
    program = sys.argv[1]
    rng = random.Random(20261214)
    cases = [(n, [f32(x) for x in a], e) for n, a, e in EXAMPLES] + random_cases(rng, 400)
    text = "".join(n + " " + " ".join(repr(x) for x in a) + "\n" for n, a, _ in cases)
    out = subprocess.run([program], input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    if len(out) != len(cases):
        print("expected %d answers, got %d" % (len(cases), len(out)))
        return 1
    failures = 0
    for (name, args, expected), line in zip(cases, out):
        got = [float(w) for w in line.split()] if line != "error" else None
        model = [float(x) for x in MODEL[name](*args)]
        problems = []
        if got is None or len(got) != len(model) or not all(close(g, m, 2e-4) for g, m in zip(got, model)):
            problems.append("program %s, model %s" % (got, model))
        if expected is not None and not all(close(m, e, 2e-5) for m, e in zip(model, expected)):
            problems.append("model %s, worked example %s" % (model, expected))
        if problems:
            failures += 1
            print("%s %s: %s" % (name, args, "; ".join(problems)))
    print("%d computations, %d differ" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
