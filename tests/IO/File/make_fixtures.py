#!/usr/bin/python3
"""Builds the zip archives the file-layer tests mount.

usage: make_fixtures.py <folder> zips|checksum

zips:     src/ (the loose files), mixed.zip (Info-ZIP zip of src/, with
          folder records), pyzip.zip (stored and deflated entries, mixed-case
          names, a folder record, names reaching outside the archive),
          badcrc.zip, truncated.zip, notzip.zip
checksum: mods/qv7300/ with archives of chosen exact sizes for the sampled
          digests, and the four scripts of the script digest
"""
import os
import random
import struct
import subprocess
import sys
import zipfile


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def noise(seed, size):
    return random.Random(seed).randbytes(size)


def text_lines(seed, size):
    rng = random.Random(seed)
    words = [b"tank", b"rifle", b"spawn", b"Quarry", b"bound", b"ObjectTemplate.create", b"1/2/3"]
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(8)) + b"\n"
    return bytes(out[:size])


def make_zips(root):
    src = os.path.join(root, "src")
    files = {
        "Objects/Vehicles/Tank.con": b"ObjectTemplate.create Tank\nObjectTemplate.mass 40\n",
        "Objects/readme.TXT": b"read me\n",
        "Menu/Sub/a.txt": b"menu sub a\n",
        "Menu/b.txt": b"menu b\n",
        "Big/exact65535.bin": noise(1, 65535),
        "Big/exact65536.bin": noise(2, 65536),
        "Big/large.bin": text_lines(3, 300000),
    }
    for name, data in files.items():
        write(os.path.join(src, name), data)
    os.makedirs(os.path.join(src, "Empty"), exist_ok=True)
    subprocess.run(["zip", "-r", "-q", "-X", "../mixed.zip", "."], cwd=src, check=True)

    with zipfile.ZipFile(os.path.join(root, "pyzip.zip"), "w") as z:
        z.writestr(zipfile.ZipInfo("Data/"), b"")
        z.writestr("Data/MixedCase.Txt", b"mixed case\n", compress_type=zipfile.ZIP_STORED)
        z.writestr("Data/Deflated.con", text_lines(4, 5000), compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("Data/Sub/Deep.txt", b"deep\n", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("Data/Stored65536.bin", noise(5, 65536), compress_type=zipfile.ZIP_STORED)
        z.writestr(zipfile.ZipInfo("../evil.txt"), b"outside")
        z.writestr(zipfile.ZipInfo("/abs.txt"), b"absolute")

    # Entries whose recorded checksum does not match their data: one small
    # enough to be read whole, one streamed.
    bad = os.path.join(root, "badcrc.zip")
    with zipfile.ZipFile(bad, "w") as z:
        z.writestr("good.txt", b"good\n", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("small.txt", text_lines(6, 1000), compress_type=zipfile.ZIP_STORED)
        z.writestr("large.bin", text_lines(7, 200000), compress_type=zipfile.ZIP_DEFLATED)
    data = bytearray(open(bad, "rb").read())
    with zipfile.ZipFile(bad) as z:
        infos = {i.filename: i for i in z.infolist()}
    for name in ("small.txt", "large.bin"):
        info = infos[name]
        wrong = struct.pack("<I", info.CRC ^ 0x5A5A5A5A)
        data[info.header_offset + 14:info.header_offset + 18] = wrong
        central = data.find(b"PK\x01\x02", 0)
        while central >= 0:
            name_length = struct.unpack_from("<H", data, central + 28)[0]
            if data[central + 46:central + 46 + name_length] == name.encode():
                data[central + 16:central + 20] = wrong
                break
            central = data.find(b"PK\x01\x02", central + 4)
    write(bad, bytes(data))

    # The central directory cut short (the end record is gone with it).
    whole = open(os.path.join(root, "mixed.zip"), "rb").read()
    directory = whole.find(b"PK\x01\x02")
    write(os.path.join(root, "truncated.zip"), whole[:directory + 60])

    # The end record intact, the last directory record gone: the directory
    # announces more entries than it holds.
    end = whole.rfind(b"PK\x05\x06")
    last = whole.rfind(b"PK\x01\x02", 0, end)
    removed = end - last
    end_record = bytearray(whole[end:])
    size, offset = struct.unpack_from("<II", end_record, 12)
    struct.pack_into("<I", end_record, 12, size - removed)
    write(os.path.join(root, "shortdir.zip"), whole[:last] + bytes(end_record))

    write(os.path.join(root, "notzip.zip"), b"this is not a zip archive\n" * 10)


def zip_of_size(path, size, seed):
    """A valid zip of exactly size bytes: a stored entry padded by the
    archive comment."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    payload = max(0, size - 60000)
    data = noise(seed, payload)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("data.bin", data, compress_type=zipfile.ZIP_STORED)
    base = os.path.getsize(path)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("data.bin", data, compress_type=zipfile.ZIP_STORED)
        z.comment = b"c" * (size - base)
    assert os.path.getsize(path) == size, (path, os.path.getsize(path), size)


def make_checksum(root):
    mod = os.path.join(root, "mods", "qv7300")
    zip_of_size(os.path.join(mod, "small.zip"), 1000, 10)
    zip_of_size(os.path.join(mod, "B40000.zip"), 40000, 11)
    zip_of_size(os.path.join(mod, "exact.zip"), 8192000, 12)
    zip_of_size(os.path.join(mod, "plus1.zip"), 8192001, 13)
    zip_of_size(os.path.join(mod, "levels", "Map1", "server.zip"), 70000, 14)
    zip_of_size(os.path.join(mod, "levels", "map2", "Server.zip"), 8192001 + 16384 * 3, 15)
    write(os.path.join(mod, "ClientArchives.con"), b"fileManager.mountArchive client.zip Common\n")
    write(os.path.join(mod, "ServerArchives.con"), b"fileManager.mountArchive small.zip Common\r\n")
    write(os.path.join(mod, "GameLogicInit.con"), text_lines(16, 40000))
    # Init.con is left out: a missing script is skipped.


def main():
    root, what = sys.argv[1], sys.argv[2]
    os.makedirs(root, exist_ok=True)
    if what == "zips":
        make_zips(root)
    elif what == "checksum":
        make_checksum(root)
    else:
        sys.exit("unknown fixture set " + what)


if __name__ == "__main__":
    main()
