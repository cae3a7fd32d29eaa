#!/usr/bin/python3
"""Builds the archive the file benchmarks mount.

usage: make_bench_zip.py <archive>

20,000 small deflated entries in 200 folders with mixed-case names, and one
large deflated entry, big/large.txt (64 MiB of text), also written beside
the archive as large.txt.
"""
import os
import random
import sys
import zipfile


def main():
    archive = sys.argv[1]
    rng = random.Random(7)
    words = [b"tank", b"rifle", b"spawn", b"Quarry", b"bound", b"ObjectTemplate.create", b"1/2/3", b"-0.5"]
    lines = []
    while sum(len(l) for l in lines) < 1 << 20:
        lines.append(b" ".join(rng.choice(words) for _ in range(10)) + b"\n")
    block = b"".join(lines)
    large = (block * 64)[: 64 << 20]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(20000):
            name = "Objects/Folder%03d/Entry%05d.con" % (i % 200, i)
            z.writestr(name, b"ObjectTemplate.create Entry %d\n" % i + block[: 200 + i % 300])
        z.writestr("big/large.txt", large)
    with open(os.path.join(os.path.dirname(archive) or ".", "large.txt"), "wb") as f:
        f.write(large)


if __name__ == "__main__":
    main()
