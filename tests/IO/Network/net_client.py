#!/usr/bin/python3
"""An independent game-protocol client for the network server.

Written from the protocol description alone, with its own bit packer:
stream bit p is bit (p mod 8) of byte p // 8, fields least significant bit
first. It drives net_test_host (given as the first argument) through its
stdin and talks to the server it runs over 127.0.0.1.
"""
import socket
import subprocess
import sys
import time

TRANSPORT_VERSION = 4098
NETWORK_VERSION = 0x16001900
MOD = "mods/qv7300"

T_REQUEST, T_ACCEPT, T_REFUSAL, T_ACK, T_DISCONNECT = 1, 2, 3, 4, 5
T_KEEPALIVE, T_KEEPALIVE_REPLY, T_DATA = 7, 8, 15

PR_NEW_CONNECTION, PR_SERVER_FULL, PR_TIMEOUT, PR_DISCONNECT = 1, 2, 10, 13
PR_INVALID_PASSWORD, PR_BANNED, PR_TOO_OLD, PR_TOO_NEW, PR_WRONG_MOD = 17, 22, 23, 24, 36


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n):
            self.bits.append((value >> i) & 1)
        return self

    def text(self, s, nbytes):
        raw = s.encode("latin-1")[:nbytes]
        raw = raw + b"\0" * (nbytes - len(raw))
        for b in raw:
            self.put(b, 8)
        return self

    def bytes(self):
        out = bytearray((len(self.bits) + 7) // 8)
        for i, bit in enumerate(self.bits):
            out[i // 8] |= bit << (i % 8)
        return bytes(out)


class BitReader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def get(self, n):
        if self.pos + n > len(self.data) * 8:
            raise ValueError("read past the end of the datagram")
        value = 0
        for i in range(n):
            p = self.pos + i
            value |= ((self.data[p // 8] >> (p % 8)) & 1) << i
        self.pos += n
        return value

    def raw(self, nbytes):
        return bytes(self.get(8) for _ in range(nbytes))


def header(w, type_, conn_id):
    return w.put(type_, 4).put(conn_id, 8)


def request(password="", mod=MOD, transport=TRANSPORT_VERSION, network=NETWORK_VERSION, anticheat=0, key=0):
    w = header(BitWriter(), T_REQUEST, 0)
    w.put(transport, 32).put(network, 32).put(anticheat, 1).put(key, 32)
    return w.text(password, 32).text(mod, 32).bytes()


def parse(data):
    r = BitReader(data)
    p = {"type": r.get(4), "id": r.get(8), "size": len(data)}
    t = p["type"]
    if t == T_ACCEPT:
        p["conn"] = r.get(8)
        p["time"] = r.get(32)
        p["anticheat"] = r.get(1)
    elif t == T_REFUSAL:
        p["reason"] = r.get(32)
        p["hasmod"] = r.get(1)
        if p["hasmod"]:
            p["mod"] = r.raw(32).rstrip(b"\0").decode("latin-1")
    elif t == T_DISCONNECT:
        p["reason"] = r.get(32)
        n = r.get(16)
        p["text"] = r.raw(n).decode("latin-1")
    elif t in (T_KEEPALIVE, T_KEEPALIVE_REPLY, T_DATA):
        p["seq"], p["ack"], p["mask"] = r.get(6), r.get(6), r.get(32)
        if t == T_DATA:
            n = r.get(16)
            assert r.pos == 72, "message must start on byte 9"
            p["message"] = r.raw(n)
        else:
            p["hassent"] = r.get(1)
            p["time"] = r.get(32)
            if t == T_KEEPALIVE_REPLY:
                p["time2"] = r.get(32)
    return p


class Host:
    def __init__(self, program):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def cmd(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def poll(self):
        self.proc.stdin.write("poll\n")
        self.proc.stdin.flush()
        results = []
        while True:
            line = self.proc.stdout.readline().strip()
            if line == "end" or not line:
                return results
            _, conn, code, payload = line.split(" ", 3)
            results.append((int(conn), int(code), b"" if payload == "-" else bytes.fromhex(payload)))

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.flush()
        return self.proc.wait(timeout=20)


class Client:
    def __init__(self, port):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(5.0)
        self.server = ("127.0.0.1", port)

    def send(self, data):
        self.sock.sendto(data, self.server)

    def recv(self):
        data, sender = self.sock.recvfrom(2048)
        assert sender == self.server, sender
        return parse(data)

    def recv_type(self, type_):
        for _ in range(20):
            p = self.recv()
            if p["type"] == type_:
                return p
        raise AssertionError("no packet of type %d" % type_)

    def refusal(self, data):
        self.send(data)
        return self.recv_type(T_REFUSAL)

    def connect(self, **kw):
        self.send(request(**kw))
        accept = self.recv_type(T_ACCEPT)
        assert accept["size"] == 7 and accept["id"] == 0 and accept["anticheat"] == 0, accept
        self.send(header(BitWriter(), T_ACK, accept["conn"]).bytes())
        return accept["conn"]

    def close(self):
        self.sock.close()


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok:", what)


def wait_for(host, code, conn):
    for _ in range(200):
        for c, r, _payload in host.poll():
            if r == code and c == conn:
                return True
        time.sleep(0.01)
    return False


def main(program):
    host = Host(program)
    try:
        host.cmd("password secret")
        host.cmd("max 0")  # ten connections
        host.cmd("peraddress 0")  # every client comes from 127.0.0.1
        port = int(host.cmd("open").split()[1])

        a = Client(port)
        conn = a.connect(password="secret")
        check(wait_for(host, PR_NEW_CONNECTION, conn), "accepted and reported as a new connection")

        # Refusals and their reason codes.
        b = Client(port)
        p = b.refusal(request(password="wrong"))
        check(p["reason"] == PR_INVALID_PASSWORD and p["hasmod"] == 0, "wrong password refused with 17")
        p = b.refusal(request(password="secret", mod="mods/othermod"))
        check(p["reason"] == PR_WRONG_MOD and p["mod"] == MOD and p["size"] == 38,
              "other mod refused with 36 and the server's mod")
        p = b.refusal(request(password="secret", transport=TRANSPORT_VERSION - 1))
        check(p["reason"] == PR_TOO_OLD, "older transport version refused with 23")
        p = b.refusal(request(password="secret", transport=TRANSPORT_VERSION + 1))
        check(p["reason"] == PR_TOO_NEW, "newer transport version refused with 24")
        p = b.refusal(request(password="secret", network=NETWORK_VERSION + 1))
        check(p["reason"] == PR_TOO_NEW, "newer network version refused with 24")
        host.cmd("ban 127.0.0.1")
        p = b.refusal(request(password="secret"))
        check(p["reason"] == PR_BANNED, "banned address refused with 22")
        host.cmd("unban")

        # Data both ways on the connected client.
        a.send(header(BitWriter(), T_DATA, conn).put(1, 6).put(0, 6).put(0, 32).put(3, 16).bytes() + b"abc")
        got = []
        for _ in range(200):
            got += [r for r in host.poll() if r[1] == 0]
            if got:
                break
            time.sleep(0.01)
        check(got and got[0] == (conn, 0, b"abc"), "a data message reaches the server")
        check(host.cmd("send %d 68656c6c6f" % conn) == "code 0", "the server queues a message")
        p = a.recv_type(T_DATA)
        check(p["id"] == conn and p["seq"] == 1 and p["ack"] == 1 and p["mask"] & 1 and p["message"] == b"hello",
              "the server's data packet carries sequence, acknowledgement and message")

        # Fill the server: nine more clients, then the eleventh is refused.
        others = [Client(port) for _ in range(9)]
        for c in others:
            c.connect(password="secret")
        p = b.refusal(request(password="secret"))
        check(p["reason"] == PR_SERVER_FULL, "full server refused with 2")

        # Silence: keep-alives after 3 s, the time-out after 10 s.
        host.cmd("advance 3001")
        p = a.recv_type(T_KEEPALIVE)
        check(p["id"] == 0 and p["hassent"] == 1 and p["seq"] == 1 and p["ack"] == 1,
              "silence gives a keep-alive with the sequence state")
        # Answer it; the reply's echo lets the server measure the round trip.
        reply = header(BitWriter(), T_KEEPALIVE_REPLY, conn).put(0, 6).put(1, 6).put(1, 32).put(0, 1)
        a.send(reply.put(p["time"], 32).put(0, 32).bytes())
        host.cmd("advance 0")  # taken in at the time it arrived
        for c in others:
            c.close()
        host.cmd("advance 5000")
        check(not any(r[1] == PR_TIMEOUT for r in host.poll()), "no time-out while the peer answered lately")
        host.cmd("advance 5100")
        results = host.poll()
        check((conn, PR_TIMEOUT, b"") in results, "a silent client times out with 10")

        # Disconnect sends its three datagrams.
        check(host.cmd("disconnect %d 13 see you" % conn) == "code 0", "disconnect accepted")
        for i in range(3):
            p = a.recv_type(T_DISCONNECT)
            check(p["reason"] == PR_DISCONNECT and p["text"] == "see you", "disconnect datagram %d" % (i + 1))
        for c in (a, b):
            c.close()
    finally:
        rc = host.close()
    check(rc == 0, "the host ends cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
