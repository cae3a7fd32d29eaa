#!/usr/bin/env python3
"""An independent model of the engine RPM model, replayed on the probe's
inputs: the minimal-standard generator, load, wobble, gear sway on the given
clock, critically damped smoothing and the output mapping. Every output must
match the probe to 1e-5."""
import math
import struct
import subprocess
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


class Generator:
    def __init__(self, state):
        self.state = state

    def unit(self):
        self.state = (self.state * 24112) % 2147483647
        self.state = (self.state * 26143) % 2147483647
        return ((self.state >> 8) * 2 + 2) / 16777216.0

    def uniform(self, lo, hi):
        return lo + self.unit() * (hi - lo)


SWAY_FREQ = (80.0, 35.0)
SWAY_AMP = (0.05, 0.01)
SWAY_TIME = (0.7, 0.7)
MATERIAL = 10.0
RPM_WHEEL = 0.06
SMOOTH = 0.1
DT = 1.0 / 30.0


class Model:
    def __init__(self, seed):
        self.g = Generator(seed)
        self.load = 0.0
        self.frames = 0
        self.wobble = 0.0
        self.smoothed = 0.0
        self.sway_time = 0.0
        self.last_gear = 0
        self.vel = 0.0

    def sway(self, gear, inp, t):
        gear = max(gear, 1)
        old = self.last_gear
        if gear != self.last_gear:
            self.sway_time = SWAY_TIME[0] + (SWAY_TIME[1] - SWAY_TIME[0]) * ((gear - 1) * 0.2)
            self.last_gear = gear
        else:
            self.sway_time -= DT
        if self.sway_time < 0:
            return 0.0
        amp = (SWAY_AMP[0] + (SWAY_AMP[1] - SWAY_AMP[0]) * gear) * self.sway_time
        amp *= 0.5 if old > gear else (1.0 if inp else 0.0)
        freq = SWAY_FREQ[0] + (SWAY_FREQ[1] - SWAY_FREQ[0]) * gear
        phase = f32(math.fmod(t, 6.2831854820251465))
        return math.sin(phase * freq * 0.85) * amp

    def smooth_damp(self, current, target):
        omega = 2.0 / SMOOTH
        x = omega * DT
        k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x)
        change = current - target
        if abs(change) < 0.0001:
            change = 0.0
        temp = (self.vel + omega * change) * DT
        v = (self.vel - omega * temp) * k
        self.vel = 0.0 if abs(v) < 0.0001 else v
        return target + (change + temp) * k

    def step(self, gear, inp, throttle, contact, rpm, speed, t):
        self.load += min(max(throttle * (1.0 if inp else 0.0) - self.load, -0.2), 0.2)
        r = abs(rpm)
        if not inp or throttle == 0:
            self.wobble = 0.0
        elif self.frames <= 0:
            peak = RPM_WHEEL * (6.5 / (r * 5 + 1)) * (MATERIAL * 0.1)
            self.wobble = self.g.uniform(-0.3 * peak, peak)
            self.frames = math.trunc(self.g.unit() * (speed * (1.0 / 30.0) * 23 + 2))
            if contact < 0 and contact != -2:
                self.wobble += 0.3
        self.frames -= 1
        target = self.sway(gear, inp, t) + self.wobble + r
        if abs(target - self.smoothed) < 0.001:
            self.smoothed = target
            self.vel = 0.0
        else:
            self.smoothed = self.smooth_damp(self.smoothed, target)
        value = min(max(self.smoothed * 0.9090909, 0.0), 1.0)
        return 0.0 if abs(value) < 0.0001 else value


def main():
    out = subprocess.run([sys.argv[1]], capture_output=True, text=True, check=True).stdout.split('\n')
    seed = int(out[0].split()[1])
    model = Model(seed)
    steps = 0
    worst = 0.0
    for line in out[1:]:
        if not line.strip():
            continue
        f = line.split()
        step, gear, inp, contact = int(f[0]), int(f[1]), f[2] == '1', int(f[4])
        throttle, rpm, speed, clock, output, load = (float(v) for v in (f[3], f[5], f[6], f[7], f[8], f[9]))
        expected = model.step(gear, inp, throttle, contact, rpm, speed, clock)
        worst = max(worst, abs(expected - output))
        if abs(expected - output) > 1e-5 or abs(model.load - load) > 1e-5:
            print(f'step {step}: probe {output} load {load}, model {expected} load {model.load}')
            return 1
        steps += 1
    if steps != 300:
        print(f'{steps} steps, expected 300')
        return 1
    print(f'300 steps agree; largest difference {worst:.3g}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
