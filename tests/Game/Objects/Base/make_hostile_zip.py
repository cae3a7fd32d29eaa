#!/usr/bin/env python3
"""Writes a zip archive whose entries try to leave the folder they are
extracted into, or whose recorded sizes lie about their data.

usage: make_hostile_zip.py OUT.zip ABSOLUTE_NAME
"""
import struct
import sys
import zipfile


def patch_sizes(data, name, size):
    """Sets the uncompressed size recorded for the entry in its local and
    central headers."""
    encoded = name.encode()
    central = data.find(b"PK\x01\x02")
    while central >= 0:
        length = struct.unpack_from("<H", data, central + 28)[0]
        if data[central + 46:central + 46 + length] == encoded:
            struct.pack_into("<I", data, central + 24, size)
            local = struct.unpack_from("<I", data, central + 42)[0]
            struct.pack_into("<I", data, local + 22, size)
            return
        central = data.find(b"PK\x01\x02", central + 4)
    raise SystemExit("entry not found: " + name)


def main():
    out, absolute = sys.argv[1], sys.argv[2]
    with zipfile.ZipFile(out, "w") as z:
        z.writestr("ok/fine.txt", b"fine\n", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("../evil.txt"), b"outside\n")
        z.writestr(zipfile.ZipInfo(absolute), b"absolute\n")
        z.writestr(zipfile.ZipInfo("sub/../../up.txt"), b"up\n")
        z.writestr(zipfile.ZipInfo("C:/drive.txt"), b"drive\n")
        z.writestr("huge.txt", b"tiny data\n", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("liar.txt", b"tiny data\n", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("stored.txt", b"tiny data\n", compress_type=zipfile.ZIP_STORED)
    data = bytearray(open(out, "rb").read())
    patch_sizes(data, "huge.txt", 1 << 30)
    patch_sizes(data, "liar.txt", 1000)
    patch_sizes(data, "stored.txt", 1 << 20)
    open(out, "wb").write(bytes(data))


if __name__ == "__main__":
    main()
