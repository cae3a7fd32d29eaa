#!/usr/bin/env python3
"""Plays a remote voice server for the real game server: listens on
127.0.0.1:PORT, expects the routing reset (45 bytes, type 102) after the
level load and routing tables (305 bytes, type 103) about every 5 seconds,
then sends a challenge (type 104) and expects the datagrams after it to
carry the first 20 hexadecimal digits of the MD5 digest of the challenge
and PASSWORD. Prints what it saw; exit code 0 when all of it held."""

import hashlib
import socket
import sys
import time


def main():
    port = int(sys.argv[1])
    password = sys.argv[2].encode()
    limit = time.monotonic() + float(sys.argv[3]) if len(sys.argv) > 3 else time.monotonic() + 60
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", port))
    sock.settimeout(0.5)
    print("listening", flush=True)
    version = b"000001000006000025000000"
    challenge = b"q7Zc0m9x2L"
    answer = hashlib.md5(challenge + password).hexdigest()[:20].encode()
    resets = 0
    tables = []
    challenged = False
    answered = False
    while time.monotonic() < limit and not answered:
        try:
            data, sender = sock.recvfrom(65536)
        except socket.timeout:
            continue
        kind = data[-1]
        session = data[-21:-1]
        print("datagram %d bytes type %d session %r" % (len(data), kind, session.decode("latin-1")), flush=True)
        if data[-45:-21] != version:
            print("bad version text")
            return 1
        if kind == 102 and len(data) == 45:
            resets += 1
        if kind == 103 and len(data) == 305:
            tables.append(time.monotonic())
        if challenged and session == answer:
            answered = True
        if not challenged and resets and len(tables) >= 2:
            sock.sendto(challenge + bytes([104]), sender)
            challenged = True
    gaps = [b - a for a, b in zip(tables, tables[1:])]
    print("resets %d tables %d gaps %s answered %s" % (resets, len(tables), ["%.1f" % g for g in gaps], answered))
    ok = resets >= 1 and len(tables) >= 2 and all(g > 3.0 for g in gaps) and answered
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
