#!/usr/bin/env python3
"""The voice server program run for real without a terminal, in a temporary
folder with its own Voip.con, with a game server and two voice clients
played by UDP sockets on 127.0.0.1: the game server's challenge answered by
MD5, routing by type 100, a frame relayed to the other client only, the
console commands typed on standard input, the game server dropped after 28
silent seconds, the configuration's error messages, and SIGTERM, SIGHUP and
SIGINT each giving exit code 0 with the shut-down steps in order and the
ports free again at once.
"""
import argparse
import hashlib
import os
import queue
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

VERSION = b"000001000006000025000000"
BLANK = b" " * 20
STEPS = ["Shutting down", "Voice server shut down", "Screen closed", "Event ECCoreCEChangedSetting unregistered",
         "Class manager deleted", "Event manager deleted", "Console objects shut down", "System object deleted"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_is_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def server_packet(payload, session, kind):
    return payload + VERSION + session + bytes([kind])


def player_data(team, commander, leader, squad, session, client_id):
    return bytes([team, commander, leader, squad]) + struct.pack("<HH", session, client_id)


def client_packet(payload, session, kind):
    return payload + struct.pack("<H", session) + bytes([kind])


class Program:
    """The program in a folder, its output lines collected as they come."""

    def __init__(self, binary, folder, config, stdin_text=None):
        if config is not None:
            with open(os.path.join(folder, "Voip.con"), "w") as f:
                f.write(config)
        self.process = subprocess.Popen([binary], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.seen = []
        self.errors = []
        threading.Thread(target=self._read, args=(self.process.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._collect_errors, daemon=True).start()
        if stdin_text is not None:
            self.process.stdin.write(stdin_text.encode())
            self.process.stdin.flush()

    @staticmethod
    def _read(stream, sink):
        for raw in stream:
            sink.put(raw.decode(errors="replace").rstrip("\n"))

    def _collect_errors(self):
        for raw in self.process.stderr:
            self.errors.append(raw.decode(errors="replace").rstrip("\n"))

    def type(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def wait_for(self, text, seconds=5.0):
        """True once a line equal to text was printed (earlier lines count)."""
        if text in self.seen:
            return True
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                break
            self.seen.append(line)
            if line == text:
                return True
        return False

    def answer_after(self, command, seconds=5.0):
        """The line printed after the echo of a typed command."""
        self.type(command)
        if not self.wait_for("> " + command, seconds):
            return None
        index = len(self.seen) - 1 - self.seen[::-1].index("> " + command)
        deadline = time.monotonic() + seconds
        while len(self.seen) <= index + 1 and time.monotonic() < deadline:
            try:
                self.seen.append(self.lines.get(timeout=0.1))
            except queue.Empty:
                pass
        return self.seen[index + 1] if len(self.seen) > index + 1 else None

    def finish(self, seconds=10.0):
        try:
            code = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        time.sleep(0.1)
        return code


def udp_peer(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    s.connect(("127.0.0.1", port))
    s.settimeout(2.0)
    return s


def receive_all(s, wait=0.3):
    got = []
    s.settimeout(wait)
    try:
        while True:
            got.append(s.recv(4096))
    except socket.timeout:
        pass
    return got


def piped_commands(binary, folder):
    """printf '...' | program: 2 and 0, exit 0, the steps in order."""
    p1, p2 = free_port(), free_port()
    program = Program(binary, folder, "%d pw 127.0.0.1\n%d pw2 127.0.0.1\n" % (p1, p2),
                      "server.getNumInstances\ninstance.getNumPlayers\nquit\n")
    code = program.finish()
    while not program.lines.empty():
        program.seen.append(program.lines.get())
    out = program.seen
    check(code == 0, "piped commands: exit code %r" % code)
    check(out[:2] and out[0].startswith("QV7300 VoIP (v1.6.25.0, pid: %d)" % program.process.pid),
          "piped commands: title line first: %r" % out[:1])
    check("Server Running" in out, "piped commands: Server Running")
    for command, answer in (("server.getNumInstances", "2"), ("instance.getNumPlayers", "0")):
        ok = ("> " + command) in out and out[out.index("> " + command) + 1] == answer
        check(ok, "piped commands: %s answers %s: %r" % (command, answer, out))
    check("*** Game will exit! ***" in out, "piped commands: quit")
    check(program.errors == STEPS, "piped commands: shut-down steps %r" % program.errors)


def configuration_messages(binary, folder):
    p = free_port()
    cases = [
        ("%d pw 127.0.0.1\n%d other 127.0.0.1\n" % (p, p), "1",
         ["*** Error: Duplicate Port Specified In Voip.con ***"]),
        ("%d pw\n%d pw2\n" % (p, p + 1), "0",
         ["*** Error: Unable to create instance with port: %d and Shared Password: *** ***" % p]),
        ("70000 s3cret 127.0.0.1\n", "0",
         ["*** Error: Unable to create instance with port: 70000 and Shared Password: *** ***"]),
        (None, "0", ["*** Error: Unable to open configuration file ***"]),
    ]
    for config, count, messages in cases:
        path = os.path.join(folder, "Voip.con")
        if os.path.exists(path):
            os.remove(path)
        program = Program(binary, folder, config, "server.getNumInstances\nquit\n")
        code = program.finish()
        while not program.lines.empty():
            program.seen.append(program.lines.get())
        out = program.seen
        check(code == 0, "config %r: exit code %r" % (config, code))
        for message in messages:
            check(message in out, "config %r: message %r in %r" % (config, message, out))
        check("Server Running" in out, "config %r: still running" % config)
        check(("> server.getNumInstances" in out and out[out.index("> server.getNumInstances") + 1] == count),
              "config %r: %s instances" % (config, count))
        check(not any("s3cret" in line for line in out + program.errors), "config %r: password shown" % config)


def game_server_and_clients(binary, folder):
    p1, p2 = free_port(), free_port()
    program = Program(binary, folder, "%d pw 127.0.0.1\n%d pw2 127.0.0.1\n" % (p1, p2))
    try:
        check(program.wait_for("Server Running"), "peer: Server Running")
        gs = udp_peer(p1)
        gs_port = gs.getsockname()[1]
        gs.send(server_packet(b"", BLANK, 102))
        got = receive_all(gs, 1.0)
        check(len(got) == 1 and len(got[0]) == 11 and got[0][10] == 104, "peer: the 11-byte challenge %r" % got)
        challenge = got[0][:10] if got else b""
        session = hashlib.md5(challenge + b"pw").hexdigest()[:20].encode()
        gs.send(server_packet(b"", session, 102))
        check(receive_all(gs, 0.5) == [], "peer: no further challenge after the response")
        where = "127.0.0.1:%d" % gs_port
        check(program.wait_for("QV7300server %s connected" % where, 3.0), "peer: connected message")

        gs.send(server_packet(player_data(1, 0, 0, 1, 100, 1), session, 100))
        gs.send(server_packet(player_data(1, 0, 0, 1, 101, 2), session, 100))
        time.sleep(0.2)
        check(program.answer_after("instance.getNumPlayers") == "2", "peer: two players")
        check(program.answer_after("server.getNumInstances") == "2", "peer: two instances")

        a, b = udp_peer(p1), udp_peer(p1)
        a.send(client_packet(b"", 100, 6))
        b.send(client_packet(b"", 101, 6))
        time.sleep(0.2)
        a.send(client_packet(b"\x09\x08\x07", 100, 1))
        check(receive_all(b, 0.5) == [b"\x09\x08\x07\x01\x00"], "peer: the frame reaches the other client")
        check(receive_all(a, 0.2) == [], "peer: the frame never returns to its sender")

        # Silent: after 28 seconds the game server is dropped.
        check(program.wait_for("QV7300server %s disconnected" % where, 33.0), "peer: disconnected message")
        check(program.answer_after("server.getNumInstances") == "2", "peer: still two instances")
        for s in (gs, a, b):
            s.close()
    finally:
        program.process.send_signal(signal.SIGTERM)
        code = program.finish()
    check(code == 0, "SIGTERM: exit code %r" % code)
    check(program.errors == ["Quit signal %d received" % signal.SIGTERM] + STEPS,
          "SIGTERM: shut-down steps %r" % program.errors)
    check(port_is_free(p1) and port_is_free(p2), "SIGTERM: ports free at once")


def other_signals(binary, folder):
    for sig in (signal.SIGHUP, signal.SIGINT):
        p1, p2 = free_port(), free_port()
        program = Program(binary, folder, "%d pw 127.0.0.1\n%d pw2 127.0.0.1\n" % (p1, p2))
        check(program.wait_for("Server Running"), "%s: running" % sig.name)
        check(not port_is_free(p1), "%s: port in use while running" % sig.name)
        program.process.send_signal(sig)
        code = program.finish()
        check(code == 0, "%s: exit code %r" % (sig.name, code))
        check(program.errors == ["Quit signal %d received" % sig] + STEPS,
              "%s: shut-down steps %r" % (sig.name, program.errors))
        check(port_is_free(p1) and port_is_free(p2), "%s: ports free at once" % sig.name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        piped_commands(args.program, folder)
        configuration_messages(args.program, folder)
        other_signals(args.program, folder)
        game_server_and_clients(args.program, folder)
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
