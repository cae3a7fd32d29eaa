#!/usr/bin/env python3
"""Independent model of the aim solver's two integrators, written from their
description alone and computed in double precision: the one-dimensional
time of flight under drag and the stepped 3-D trajectory (trapezoid of old
and new velocity, one game tick per step, quadratic drag decided once from
the launch speed when it is above 200 m/s).

    python3 aim_model.py flight > ../../fixtures/ai/aim_time_of_flight.txt
    python3 aim_model.py trajectory > ../../fixtures/ai/aim_trajectory.txt
"""
import math
import sys

DT = 1.0 / 30.0


def time_of_flight(d, v, k, dt=DT):
    quadratic = v > 200.0
    total = 0.0
    if d <= 0.0:
        return 0.0
    while d > 0.0:
        if total >= 1000.0:
            return 1000.0
        dv = dt * k * v * (v if quadratic else 1.0)
        nv = max(v - dv, 0.0)
        step = (v + nv) * dt * 0.5
        if step <= 0.0 or 1000.0 * step < d:
            return 1000.0
        total += dt * d / step if d < step else dt
        d -= step
        v = nv
    return total


def trajectory(vel, t, k, g, dt=DT):
    out = [0.0, 0.0, 0.0]
    speed = math.sqrt(sum(c * c for c in vel))
    if speed == 0.0 or t <= 0.0:
        return out
    quadratic = speed > 200.0
    v = list(vel)
    while t > 1e-12:
        h = min(dt, t)
        cur = math.sqrt(sum(c * c for c in v))
        scale = 0.0 if k == 0.0 else (k * cur * h if quadratic else k * h)
        nv = [v[0] - v[0] * scale, v[1] - v[1] * scale + g * h, v[2] - v[2] * scale]
        for i in range(3):
            out[i] += (v[i] + nv[i]) * 0.5 * h
        v = nv
        t -= h
    return out


def main():
    what = sys.argv[1]
    if what == "flight":
        print("# distance speed drag seconds")
        for k in (0.0, 0.0005, 0.01, 0.05):
            for v in (0.0, 50.0, 199.0, 201.0, 300.0, 800.0):
                for d in (-5.0, 0.0, 10.0, 150.0, 1000.0, 3000.0):
                    print(f"{d!r} {v!r} {k!r} {time_of_flight(d, v, k)!r}")
    elif what == "trajectory":
        print("# vx vy vz duration drag gravity dx dy dz")
        g0 = -14.73
        for k in (0.0, 0.0005, 0.01):
            for vel in ((0.0, 0.0, 0.0), (50.0, 20.0, 0.0), (150.0, 100.0, 30.0),
                        (199.0, 0.0, 0.0), (201.0, 0.0, 0.0), (300.0, 40.0, -60.0), (0.0, 800.0, 0.0)):
                for t in (-1.0, 0.0, 0.01, 1.0, 4.5, 20.0, 100.0):
                    for g in (0.0, g0):
                        r = trajectory(vel, t, k, g)
                        print(f"{vel[0]!r} {vel[1]!r} {vel[2]!r} {t!r} {k!r} {g!r} {r[0]!r} {r[1]!r} {r[2]!r}")


main()
