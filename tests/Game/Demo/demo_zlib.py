#!/usr/bin/python3
"""zlib helper of the demo tests.

  demo_zlib.py deflate <in> <out>   zlib.compress(data, 3)
  demo_zlib.py inflate <in> <out>   fails unless <in> is exactly one complete
                                    zlib stream
"""
import sys
import zlib


def main(argv):
    if len(argv) != 4 or argv[1] not in ("deflate", "inflate"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    if argv[1] == "deflate":
        out = zlib.compress(data, 3)
    else:
        inflater = zlib.decompressobj()
        try:
            out = inflater.decompress(data) + inflater.flush()
        except zlib.error as e:
            sys.stderr.write("zlib error: %s\n" % e)
            return 1
        if not inflater.eof or inflater.unused_data:
            sys.stderr.write("not one complete zlib stream\n")
            return 1
    with open(argv[3], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
