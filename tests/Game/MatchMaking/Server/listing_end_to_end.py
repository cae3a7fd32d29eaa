#!/usr/bin/env python3
"""The server listing end to end: the real server program on a copy of the
sample mod, a stand-in listing master of our own on 127.0.0.1, browser
queries with quakestat (-gs2, -gs3, -gs4, with -P a connected test client's
row).

  listing_end_to_end.py --server BIN --client BIN --source ROOT [--run-script]

With --run-script the server is started through the repository's
scripts/run.sh (which builds first) in place of BIN, on the repository's own
sample mod. Exit code 0 when every check passed; the failed checks are
printed.
"""

import argparse
import base64
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

GAME_KEY = "Tq4Zx9"
FAILURES = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def encipher(data, key):
    """The challenge cipher, written from its definition."""
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) % 256
        state[i], state[j] = state[j], state[i]
    x = y = 0
    out = bytearray()
    for b in data:
        x = (x + b + 1) % 256
        y = (y + state[x]) % 256
        state[x], state[y] = state[y], state[x]
        out.append(b ^ state[(state[x] + state[y]) % 256])
    return bytes(out)


def expected_answer(challenge, key):
    data = encipher(challenge, key.encode())
    data += b"\0" * ((-len(data)) % 3)
    return base64.b64encode(data)


def heartbeat_pairs(datagram):
    """The leading name/value pairs of a heartbeat and its server keys."""
    texts = datagram[5:].split(b"\0")
    pairs = {}
    for i in range(0, len(texts) - 1, 2):
        if texts[i] == b"":
            break
        pairs[texts[i].decode(errors="replace")] = texts[i + 1].decode(errors="replace")
    return pairs


def copy_sample_mod(source_root, target):
    mod = os.path.join(source_root, "mods", "qv7300")
    try:
        files = subprocess.run(["git", "-C", source_root, "ls-files", "-z", "--", "mods/qv7300"],
                               capture_output=True, check=True).stdout.split(b"\0")
        files = [f.decode() for f in files if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
    if not files:
        shutil.copytree(mod, target, ignore=shutil.ignore_patterns("Logs", "Demos", "Usersettings.con"))
        return
    for f in files:
        src = os.path.join(source_root, f)
        if not os.path.isfile(src):
            continue
        dst = os.path.join(target, os.path.relpath(f, "mods/qv7300"))
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(src, dst)


class Server:
    def __init__(self, args, work, name, master_port, query_port, game_port):
        self.work = work
        # The settings file lies below the server's working folder (the
        # server reads its files from there).
        folder = os.path.join(args.source, "build", "listing-check") if args.run_script else work
        os.makedirs(folder, exist_ok=True)
        self.config = os.path.join(folder, name + "_serversettings.con")
        with open(self.config, "w") as f:
            f.write('sv.serverName "Listing check %s"\n' % name)
            f.write("sv.internet 1\n")
            f.write("sv.gameSpyPort %d\n" % query_port)
        self.output = open(os.path.join(work, name + ".out"), "w+")
        options = ["+port", str(game_port), "+config", self.config,
                   "+masterServer", "127.0.0.1:%d" % master_port, "+gameKey", GAME_KEY]
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "home"))
        self.started = time.time() - 1
        if args.run_script:
            command = ["bash", os.path.join(args.source, "scripts", "run.sh")] + options
            cwd = args.source
            self.logs = os.path.join(args.source, "mods", "qv7300", "Logs")
        else:
            self.logs = os.path.join(work, "mods", "qv7300", "Logs")
            command = [args.server, "+dedicated", "1", "+modPath", "mods/qv7300"] + options
            cwd = work
        self.process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.PIPE,
                                        stdout=self.output, stderr=subprocess.STDOUT)

    def text(self):
        """The standard output and the log files this run wrote."""
        self.output.flush()
        with open(self.output.name, errors="replace") as f:
            text = f.read()
        if os.path.isdir(self.logs):
            for name in sorted(os.listdir(self.logs)):
                path = os.path.join(self.logs, name)
                if name.endswith(".log") and os.path.getmtime(path) >= self.started:
                    with open(path, errors="replace") as f:
                        text += f.read()
        return text

    def wait_for(self, pattern, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if re.search(pattern, self.text()):
                return True
            time.sleep(0.2)
        return False

    def quit(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.flush()
            except OSError:
                pass
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


def receive(sock, seconds):
    sock.settimeout(seconds)
    try:
        return sock.recvfrom(2048)
    except socket.timeout:
        return None, None


def next_heartbeat(sock, seconds):
    end = time.time() + seconds
    while time.time() < end:
        data, sender = receive(sock, max(0.1, end - time.time()))
        if data and data[0] == 3:
            return data, sender
    return None, None


def quakestat(*arguments):
    try:
        return subprocess.run(["quakestat"] + list(arguments), capture_output=True, text=True,
                              timeout=30).stdout
    except (OSError, subprocess.TimeoutExpired):
        return ""


def spoofed_flood(address, query_port):
    """2,000 senders of 127.1.0.0/16 that never return a query challenge,
    two queries a second each (every key, plain and split) for three
    seconds: they draw short answers only, within the quarter of the
    default common budget (256 KiB/s) that such senders may draw, while a
    browser that returns its challenge (-gs4) is answered meanwhile and -gs3
    still lists the server afterwards."""
    import resource
    import selectors
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < 2100 and (hard == resource.RLIM_INFINITY or hard >= 2100):
        resource.setrlimit(resource.RLIMIT_NOFILE, (2100, hard))
    senders = []
    for i in range(2000):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(("127.1.%d.%d" % (i // 250, 2 + i % 250), 0))
        s.setblocking(False)
        senders.append(s)
    selector = selectors.DefaultSelector()
    for s in senders:
        selector.register(s, selectors.EVENT_READ)
    queries = [b"\xfe\xfd\x00\x10\x20\x30\x40\xff\xff\xff", b"\xfe\xfd\x00\x10\x20\x30\x40\xff\xff\xff\x01"]
    received = sent = largest = 0
    gs4 = subprocess.Popen(["quakestat", "-P", "-R", "-gs4", address], stdout=subprocess.PIPE, text=True)

    def drain(seconds):
        nonlocal received, largest
        for key, _ in selector.select(seconds):
            while True:
                try:
                    data = key.fileobj.recv(2048)
                except BlockingIOError:
                    break
                received += len(data)
                largest = max(largest, len(data))

    start = time.time()
    for step in range(60):  # 20 steps a second, 100 senders a step
        for n in range(100):
            s = senders[(step * 100 + n) % len(senders)]
            s.sendto(queries[(step + n) % 2], ("127.0.0.1", query_port))
            sent += 1
        while time.time() < start + (step + 1) * 0.05:
            drain(0.01)
    end = time.time() + 1
    while time.time() < end:
        drain(0.05)
    seconds = time.time() - start
    gs4_out = gs4.communicate(timeout=30)[0]
    for s in senders:
        s.close()
    share = 256 * 1024 // 4
    check(sent == 6000, "the flood sent %d queries" % sent)
    check(0 < largest <= 240, "the flood drew short answers only (largest %d bytes)" % largest)
    check(received <= share * seconds + 11200,
          "the flood drew %d bytes in %.1f s, within the unproven share" % (received, seconds))
    check("Listing check answered" in gs4_out and re.search(r"\b[01]/16\b", gs4_out) is not None,
          "quakestat -P -gs4 lists the server during the flood")
    out = quakestat("-gs3", address)
    check("Listing check answered" in out and re.search(r"\b[01]/16\b", out) is not None,
          "quakestat -gs3 lists the server after the flood")


def answering_master(args, work):
    master = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    master.bind(("127.0.0.1", 0))
    query_port, game_port = free_udp_port(), free_udp_port()
    server = Server(args, work, "answered", master.getsockname()[1], query_port, game_port)
    client = None
    try:
        beat, sender = next_heartbeat(master, 120 if args.run_script else 30)
        if not check(beat is not None, "the master gets a heartbeat"):
            print(server.text())
            return
        pairs = heartbeat_pairs(beat)
        check(pairs.get("localport") == str(query_port), "heartbeat localport is the query port")
        check("localip0" in pairs, "heartbeat carries localip0")
        check(pairs.get("natneg") == "0", "heartbeat natneg 0")
        check(pairs.get("gamename") == "kestra", "heartbeat gamename kestra")
        check(pairs.get("statechanged") == "3", "the first heartbeat says statechanged 3")
        check(pairs.get("hostname") == "Listing check answered", "heartbeat carries the hostname key")
        check(pairs.get("mapname") == "Sample Flats", "heartbeat carries the level's display name")
        check(GAME_KEY not in server.text(), "the game key is not in the server's output")

        key = beat[1:5]
        challenge = b"Gh7Kp2Lq" + b"00" + b"000000000000"
        master.sendto(b"\xfe\xfd\x01" + key + challenge + b"\0", sender)
        reply = None
        end = time.time() + 10
        while time.time() < end:
            data, _ = receive(master, 1)
            if data and data[0] == 1:
                reply = data
                break
        check(reply is not None and reply[1:5] == key, "the challenge is answered with the instance key")
        if reply is not None:
            check(reply[5:].rstrip(b"\0") == expected_answer(challenge, GAME_KEY),
                  "the challenge answer matches the master's own cipher")

        address = "127.0.0.1:%d" % query_port
        for mode in ("-gs2", "-gs3", "-gs4"):
            out = quakestat(mode, address)
            check("Listing check answered" in out and "Sample Flats" in out and "gpm_cq" in out,
                  "quakestat %s shows the name, the level and the mode" % mode)
            check(re.search(r"\b0/16\b", out) is not None, "quakestat %s shows 0/16 players" % mode)
        # Started with +port, the listing names the port the game bound.
        rules = quakestat("-R", "-gs3", address)
        check(re.search(r"\bhostport=%d\b" % game_port, rules) is not None,
              "quakestat -R -gs3 shows hostport=%d" % game_port)

        client = subprocess.Popen([args.client, "127.0.0.1:%d" % game_port, "--name", "ListedPlayer",
                                   "--mod", os.path.join(work, "mods", "qv7300"), "--seconds", "25", "--input"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Player rows go only to a browser that returned its query challenge
        # (-gs4); -gs2 and -gs3 never ask for one and get the short answer.
        for mode in ("-gs2", "-gs3", "-gs4"):
            seen = ""
            end = time.time() + 15
            while time.time() < end:
                seen = quakestat("-P", "-R", mode, address)
                if re.search(r"\b1/16\b", seen) and (mode != "-gs4" or "ListedPlayer" in seen):
                    break
                time.sleep(1)
            if mode == "-gs4":
                check("ListedPlayer" in seen, "quakestat -P %s shows the connected client's row" % mode)
            else:
                check("ListedPlayer" not in seen and "Listing check answered" in seen,
                      "quakestat -P %s shows the server but no rows" % mode)
            check(re.search(r"\b1/16\b", seen) is not None, "quakestat -P %s counts one player" % mode)

        spoofed_flood(address, query_port)

        master.sendto(b"\xfe\xfd\x04" + key + b"\x01" + b"Listing refused by the test master\0", sender)
        check(server.wait_for(r"gamespy QR2 failed: add_error_cb: 1: Listing refused by the test master", 10),
              "the add-error is logged")
    finally:
        if client:
            client.kill()
            client.wait()
        code = server.quit()
    check(code == 0, "the server quits with code 0")
    last = None
    while True:
        data, _ = receive(master, 2)
        if data is None:
            break
        if data[0] == 3:
            last = data
    check(last is not None and heartbeat_pairs(last).get("statechanged") == "2",
          "the last heartbeat says statechanged 2")
    check(last is not None and last.endswith(b"kestra\0\0"), "the leaving heartbeat carries no keys")


def silent_master(args, work):
    master = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    master.bind(("127.0.0.1", 0))
    server = Server(args, work, "silent", master.getsockname()[1], free_udp_port(), free_udp_port())
    times = []
    try:
        first_wait = 120 if args.run_script else 30
        for n in range(3):
            beat, _ = next_heartbeat(master, first_wait if n == 0 else 15)
            if beat is None:
                break
            times.append(time.time())
            check(heartbeat_pairs(beat).get("statechanged") == "3", "silent: heartbeat %d says 3" % (n + 1))
        check(len(times) == 3, "silent: three heartbeats")
        gaps = [b - a for a, b in zip(times, times[1:])]
        check(all(9.0 <= g <= 12.5 for g in gaps), "silent: heartbeats 10 s apart (%s)" %
              ", ".join("%.1f" % g for g in gaps))
        check(server.wait_for(r"gamespy QR2 failed: add_error_cb: 5: "
                              r"No challenge value was received from the master server\.", 15),
              "silent: the code-5 line follows")
        beat, _ = next_heartbeat(master, 2)
        check(beat is None, "silent: no fourth initial heartbeat")
    finally:
        server.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--run-script", action="store_true")
    args = parser.parse_args()
    args.server = os.path.abspath(args.server)
    args.client = os.path.abspath(args.client)
    args.source = os.path.abspath(args.source)
    if shutil.which("quakestat") is None:
        print("quakestat (Debian package qstat) is missing: run scripts/setup.sh")
        return 1
    work = tempfile.mkdtemp(prefix="qv_listing_")
    try:
        copy_sample_mod(args.source, os.path.join(work, "mods", "qv7300"))
        answering_master(args, work)
        silent_master(args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if args.run_script:
            shutil.rmtree(os.path.join(args.source, "build", "listing-check"), ignore_errors=True)
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
