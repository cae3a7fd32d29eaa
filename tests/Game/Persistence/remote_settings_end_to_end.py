#!/usr/bin/env python3
"""The real server, ranked and listed with the listing test's stand-in
master, asks our stand-in web back-end for its remote settings before the
level loads: the request carries a 24-character token that openssl reads
back (time, 115, profile 0, flag 1, CRC-16/XMODEM), the reply's server name
shows in quakestat, and the password line of the reply is logged masked. A
second server's reply that also holds Game.crash runs none of its lines and
logs one refusal. The administration module hears the RemoteSettings event
with 1 after the reply was run, and with 0 when the back-end's port is
closed.
"""
import argparse
import binascii
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "MatchMaking", "Server"))
import listing_end_to_end as listing  # noqa: E402
from end_to_end_support import allow_ranked, check, failures, start_ranked_server, start_web_standin, stop  # noqa: E402

KEY = "00112233445566778899aabbccddeeff"
CHAIN = "0f0e0d0c0b0a09080706050403020100"

# The administration module of the test's copy of the mod: prints what the
# RemoteSettings event brings. Registered with the always flag, since the
# event comes while the level loads.
PROBE = '''"""Prints the RemoteSettings event's arguments."""
import host


def onRemoteSettings(*args):
    print("remote_probe: RemoteSettings %r" % (args,), flush=True)


def init():
    host.registerHandler("RemoteSettings", onRemoteSettings, 1)


def shutdown():
    pass


def update():
    pass
'''


def read_token(token):
    raw = subprocess.run(["base64", "-d"], input=token.translate(str.maketrans("[]_", "+/=")).encode(),
                         capture_output=True).stdout
    return subprocess.run(["openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", KEY, "-iv", CHAIN],
                          input=raw, capture_output=True).stdout


def closed_tcp_port():
    """A loopback TCP port nobody listens on."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def server_text(output, mod):
    """The server's output followed by its logs."""
    output.flush()
    text = open(output.name, errors="replace").read()
    logs = os.path.join(mod, "Logs")
    if os.path.isdir(logs):
        for log in sorted(os.listdir(logs)):
            text += open(os.path.join(logs, log), errors="replace").read()
    return text


def run_server(args, work, name, reply, web_down=False, settled=None):
    """Starts a stand-in back-end with the reply (none when web_down: the
    back-end's port is closed) and a ranked, listed server; waits until the
    back-end was asked (or settled(text) holds for the server's output) and
    returns the back-end's request lines, quakestat's answer and the
    server's output and logs."""
    folder = os.path.join(work, name)
    mod = os.path.join(folder, "mods", "qv7300")
    listing.copy_sample_mod(args.source, mod)
    allow_ranked(mod)
    with open(os.path.join(mod, "python", "remote_probe.py"), "w") as f:
        f.write(PROBE)
    with open(os.path.join(folder, "replies.json"), "w") as f:
        json.dump({"/getbackendinfo.aspx": [200, reply]}, f)
    web = server = None
    try:
        if web_down:
            web_port = str(closed_tcp_port())
        else:
            web, web_port = start_web_standin(folder, os.path.join(folder, "replies.json"))

        server, master, query_port, output = start_ranked_server(
                args.server, folder, "Local Name", "remote_probe",
                ["+webBackend", "http://127.0.0.1:" + web_port, "+tokenKey", KEY, "+tokenChainBlock", CHAIN])
        beat, _ = listing.next_heartbeat(master, 60)
        check(beat is not None, name + ": the ranked server is listed")
        requests = []
        end = time.time() + 60
        while time.time() < end:
            if os.path.exists(os.path.join(folder, "requests.log")):
                requests = open(os.path.join(folder, "requests.log")).read().split("\n")[:-1]
            if (requests or web_down) and (settled is None or settled(server_text(output, mod))):
                break
            time.sleep(0.2)
        time.sleep(2)
        out = listing.quakestat("-gs3", "127.0.0.1:%d" % query_port)
        return requests, out, server_text(output, mod)
    finally:
        stop(server)
        stop(web, polite=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="qv-remote-settings-")
    heard = "remote_probe: RemoteSettings "
    head = "O\nH\tasof\ttid\tserverip\tcb\nD\t1800000000\t77\t127.0.0.1\tx\nH\tconfig\nD\t"
    try:
        requests, out, text = run_server(args, work, "applied",
                                         head + "sv.serverName \"Remote Name\"\tsv.password \"hunter2\"\n$\n",
                                         settled=lambda text: heard in text)
        prefix = "GET /getbackendinfo.aspx?auth="
        check(len(requests) == 1 and requests[0].startswith(prefix), "the back-end information is asked for once")
        if requests and requests[0].startswith(prefix):
            sent = requests[0][len(prefix):]
            # The token's "[" and "]" travel percent-encoded.
            check(not set("[]") & set(sent), "the token goes percent-encoded")
            token = urllib.parse.unquote(sent)
            check(len(token) == 24 and token.endswith("__"), "the token is 24 characters ending __")
            record = read_token(token)
            if check(len(record) == 16, "openssl reads the token back"):
                stamp, value, profile, flag, crc = struct.unpack("<IIiHH", record)
                check(abs(stamp - time.time()) < 600 and value == 115 and profile == 0 and flag == 1,
                      "the token holds the time, 115, profile 0 and flag 1")
                check(crc == binascii.crc_hqx(record[:14], 0), "the token's CRC is CRC-16/XMODEM")
        check("Remote Name" in out, "quakestat shows the remote server name")
        check("Remote settings: sv.password ****" in text, "the password line is logged masked")
        check("hunter2" not in text and KEY not in text, "neither the password nor the token key is printed")
        check(text.count(heard) == 1 and heard + "(1,)" in text, "the admin script hears RemoteSettings once with 1")

        requests, out, text = run_server(args, work, "refused",
                                         head + "sv.serverName \"Remote Name\"\tGame.crash\n$\n")
        check(len(requests) == 1, "the refused block was asked for")
        check("Local Name" in out and "Remote Name" not in out, "a block with Game.crash runs none of its lines")
        check(text.count("Remote settings refused") == 1, "the refusal is logged once")

        requests, out, text = run_server(args, work, "down", None, web_down=True,
                                         settled=lambda text: heard in text)
        check("Local Name" in out, "with the back-end down the local settings stay")
        check(text.count(heard) == 1 and heard + "(0,)" in text,
              "with the back-end's port closed the admin script hears RemoteSettings once with 0")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
