#!/usr/bin/env python3
"""Model of the AI random generator, written from its description alone:
the Lehmer fill (x * 630360016 mod 2^31 - 1), the MT19937 twist and the
generator's own tempering. Prints the first N words for a seed, one a line.

    python3 random_model.py SEED N > ../../fixtures/ai/random_SEED.txt
"""
import sys

M = 0x7FFFFFFF
N = 624


def fill(seed):
    x = seed & 0x7FFFFFFF
    state = []
    for _ in range(N):
        x = (x * 630360016) % M
        state.append(x)
    return state


def twist(state):
    for i in range(N):
        y = (state[i] & 0x80000000) | (state[(i + 1) % N] & 0x7FFFFFFF)
        state[i] = state[(i + 397) % N] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)


def temper(y):
    y ^= y >> 11
    y ^= ((y & 0x56B64A) << 7) & 0xFFFFFFFF
    y ^= ((y & 0xFFFFB716) << 15) & 0xFFFFFFFF
    y ^= y >> 18
    return y


def words(seed, count):
    state = fill(seed)
    index = N
    out = []
    for _ in range(count):
        if index >= N:
            twist(state)
            index = 0
        out.append(temper(state[index]))
        index += 1
    return out


if __name__ == "__main__":
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    for word in words(seed, count):
        print(word)
