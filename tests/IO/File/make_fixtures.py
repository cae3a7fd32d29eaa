#!/usr/bin/python3
"""Builds the zip archives the file-layer tests mount.

usage: make_fixtures.py <folder> zips|checksum

zips:     src/ (the loose files), mixed.zip (Info-ZIP zip of src/, with
          folder records), pyzip.zip (stored and deflated entries, mixed-case
          names, a folder record, names reaching outside the archive),
          badcrc.zip, truncated.zip, notzip.zip, forced64.zip (zip -fz: every
          size in zip64 extra fields), offset64.zip (local header positions
          in zip64 extra fields), encrypted.zip, short.zip (entries whose
          data ends before their declared size), names.zip (odd names)
huge:     huge.zip: a stored entry over 4 GiB (a sparse file) before a small
          entry whose position needs zip64 end records
declared: declared.zip: small deflated entries of each binary format
          (bone animation, collision mesh, skeleton) whose directory and
          local headers declare 1 GiB each
checksum: mods/qv7300/ with archives of chosen exact sizes for the sampled
          digests, and the four scripts of the script digest
"""
import os
import random
import struct
import subprocess
import sys
import zipfile
import zlib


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

    # zip64 extra fields in every directory record.
    subprocess.run(["zip", "-fz", "-q", "-X", "../forced64.zip", "Menu/b.txt", "Big/exact65536.bin",
                    "Big/large.bin"], cwd=src, check=True)
    subprocess.run(["zip", "-fz", "-0", "-q", "-X", "../forced64.zip", "Objects/readme.TXT"], cwd=src, check=True)

    # Local header positions kept in zip64 extra fields only.
    plain = os.path.join(root, "offset64-plain.zip")
    with zipfile.ZipFile(plain, "w") as z:
        z.writestr("a.txt", b"first entry\n", compress_type=zipfile.ZIP_STORED)
        z.writestr("b.con", text_lines(8, 3000), compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("c.bin", text_lines(9, 100000), compress_type=zipfile.ZIP_DEFLATED)
    write(os.path.join(root, "offset64.zip"), offsets_in_zip64(open(plain, "rb").read()))
    os.remove(plain)

    # A stored entry encrypted with the traditional zip password scheme.
    write(os.path.join(src, "secret.txt"), b"the plain text of a secret entry\n")
    subprocess.run(["zip", "-0", "-q", "-X", "-P", "pass", "../encrypted.zip", "secret.txt"], cwd=src, check=True)
    subprocess.run(["zip", "-q", "-X", "../encrypted.zip", "Menu/b.txt"], cwd=src, check=True)
    os.remove(os.path.join(src, "secret.txt"))

    # Entries whose declared size is larger than their data: the checksum is
    # that of the data, so only the size lies.
    short = os.path.join(root, "short.zip")
    with zipfile.ZipFile(short, "w") as z:
        z.writestr("deflated.con", text_lines(10, 200000), compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("stored.con", text_lines(11, 70000), compress_type=zipfile.ZIP_STORED)
        z.writestr("small.con", text_lines(12, 1000), compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("tail.txt", b"after\n", compress_type=zipfile.ZIP_STORED)
    declare_sizes(short, {"deflated.con": 300000, "stored.con": 90000, "small.con": 1500})

    # Names with empty and "." components, and one too long to keep.
    with zipfile.ZipFile(os.path.join(root, "names.zip"), "w") as z:
        z.writestr("Data//Double.txt", b"double\n")
        z.writestr("./Top.txt", b"top\n")
        z.writestr("Data/./Sub/Dot.txt", b"dot\n")
        z.writestr("Long/" + "n" * 5000 + ".txt", b"long\n")
        z.writestr("Data/ok.txt", b"ok\n")


def offsets_in_zip64(data):
    """The archive with every directory record's local header position moved
    into a zip64 extra field (the 32-bit field then holds 0xffffffff)."""
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    directory = bytearray()
    at = offset
    for _ in range(count):
        assert data[at:at + 4] == b"PK\x01\x02"
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        record = bytearray(data[at:at + 46])
        local = struct.unpack_from("<I", record, 42)[0]
        struct.pack_into("<I", record, 42, 0xFFFFFFFF)
        extra = data[at + 46 + name_length:at + 46 + name_length + extra_length]
        extra += struct.pack("<HHQ", 1, 8, local)
        struct.pack_into("<H", record, 30, len(extra))
        directory += record + data[at + 46:at + 46 + name_length] + extra
        directory += data[at + 46 + name_length + extra_length:at + 46 + name_length + extra_length + comment_length]
        at += 46 + name_length + extra_length + comment_length
    end_record = bytearray(data[end:])
    struct.pack_into("<I", end_record, 12, len(directory))
    return data[:offset] + bytes(directory) + bytes(end_record)


def make_huge(root):
    """A stored entry of 4 GiB + 16 bytes whose data is a hole in a sparse
    file, then a small entry whose position lies beyond 4 GiB: zip64 extra
    fields and zip64 end records, a few kilobytes on disk."""
    huge_size = (1 << 32) + 16
    small = b"small entry after the large one\n"
    path = os.path.join(root, "huge.zip")
    os.makedirs(root, exist_ok=True)
    with open(path, "wb") as f:
        name = b"huge.bin"
        zip64 = struct.pack("<HHQQ", 1, 16, huge_size, huge_size)
        f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                            len(name), len(zip64)) + name + zip64)
        f.seek(huge_size, os.SEEK_CUR)
        small_offset = f.tell()
        crc = zlib.crc32(small)
        f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, crc, len(small), len(small),
                            len(b"small.txt"), 0) + b"small.txt" + small)
        directory_offset = f.tell()
        f.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                            len(name), len(zip64), 0, 0, 0, 0, 0) + name + zip64)
        offset64 = struct.pack("<HHQ", 1, 8, small_offset)
        f.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 20, 0, 0, 0, 0, crc, len(small), len(small),
                            len(b"small.txt"), len(offset64), 0, 0, 0, 0, 0xFFFFFFFF) + b"small.txt" + offset64)
        directory_end = f.tell()
        directory_size = directory_end - directory_offset
        f.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 2, 2, directory_size, directory_offset))
        f.write(struct.pack("<IIQI", 0x07064B50, 0, directory_end, 1))
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 2, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0))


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


def make_declared(root):
    path = os.path.join(root, "declared.zip")
    names = ("lie.baf", "lie.collisionMesh", "lie.ske")
    with zipfile.ZipFile(path, "w") as z:
        for name in names:
            z.writestr(name, b"\x04\x00\x00\x00" + noise(20, 53), compress_type=zipfile.ZIP_DEFLATED)
    declare_sizes(path, {name: 1 << 30 for name in names})


def declare_sizes(path, sizes):
    """Sets the uncompressed size that the local and directory records of
    the named entries declare."""
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        infos = {i.filename: i for i in z.infolist()}
    for name, size in sizes.items():
        struct.pack_into("<I", data, infos[name].header_offset + 22, size)
        central = data.find(b"PK\x01\x02")
        while central >= 0:
            length = struct.unpack_from("<H", data, central + 28)[0]
            if data[central + 46:central + 46 + length] == name.encode():
                struct.pack_into("<I", data, central + 24, size)
                break
            central = data.find(b"PK\x01\x02", central + 4)
    write(path, bytes(data))


def main():
    root, what = sys.argv[1], sys.argv[2]
    os.makedirs(root, exist_ok=True)
    if what == "zips":
        make_zips(root)
    elif what == "checksum":
        make_checksum(root)
    elif what == "declared":
        make_declared(root)
    elif what == "huge":
        make_huge(root)
    else:
        sys.exit("unknown fixture set " + what)


if __name__ == "__main__":
    main()
