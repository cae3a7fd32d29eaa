#!/usr/bin/python3
"""Reference for the sampled archive digests.

usage: archive_digest_reference.py <sample slot> <archive>...

Prints two lines: the hex MD5 of the general archives and of the level
archives (names containing "/levels/"), each over the archives in ascending
order of their lower-cased names. Per archive: when larger than 500 blocks
of 16384 bytes, the first 10 blocks are hashed and the walk starts 500
blocks before the end; blocks of the walk whose number modulo 10 equals the
slot are hashed; then the size as decimal text.
"""
import hashlib
import os
import sys

BLOCK = 16384
WALK = 500 * BLOCK


def hash_archive(md5, path, slot):
    with open(path, "rb") as f:
        data = f.read()
    size = len(data)
    position = 0
    if size > WALK:
        for i in range(10):
            md5.update(data[i * BLOCK:(i + 1) * BLOCK])
        position = size - WALK
        blocks = 500
    else:
        blocks = 500 if size == WALK else size // BLOCK + 1
    for j in range(blocks):
        if j % 10 == slot:
            md5.update(data[position:position + BLOCK])
        position += BLOCK
    md5.update(str(size).encode())


def main():
    slot = int(sys.argv[1])
    def key(path):
        return path.replace("\\", "/").lower()

    paths = sorted(sys.argv[2:], key=key)
    for level in (False, True):
        md5 = hashlib.md5()
        for path in paths:
            if ("/levels/" in key(path)) == level and os.path.exists(path):
                hash_archive(md5, path, slot)
        print(md5.hexdigest())


if __name__ == "__main__":
    main()
