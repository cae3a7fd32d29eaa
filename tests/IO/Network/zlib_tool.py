#!/usr/bin/python3
"""zlib helper for the compressed-stream tests.

  zlib_tool.py compress <in> <out>     zlib.compress(data, 3)
  zlib_tool.py decompress <in> <out>   inflate; fails unless <in> is exactly
                                       one complete zlib stream
"""
import sys
import zlib


def main(argv):
    if len(argv) != 4 or argv[1] not in ("compress", "decompress"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    if argv[1] == "compress":
        out = zlib.compress(data, 3)
    else:
        inflater = zlib.decompressobj()
        try:
            out = inflater.decompress(data) + inflater.flush()
        except zlib.error as e:
            sys.stderr.write("zlib error: %s\n" % e)
            return 1
        if not inflater.eof:
            sys.stderr.write("incomplete zlib stream\n")
            return 1
        if inflater.unused_data:
            sys.stderr.write("data after the end of the zlib stream\n")
            return 1
    with open(argv[3], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
