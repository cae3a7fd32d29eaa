#!/usr/bin/env python3
"""A stand-in statistics server for the end-to-end tests: a TCP listener
on a loopback address that speaks the statistics protocol with a traffic
key. Every message is "\\key\\value" pairs XOR-scrambled with the key (from
its first byte for each message) and followed by the plain "\\final\\". For
each connection it sends a challenge, checks the login's response (the MD5
hex of the challenge and the game key), answers with a connection id and
then keeps every message it receives, unscrambled, for the test to read.

The statistics client always connects to port 29920; the listener takes a
random address in 127.0.0.0/8 so that tests running side by side do not
meet.
"""
import hashlib
import random
import socket
import threading
import time

STATS_PORT = 29920
FINAL = b"\\final\\"
CHALLENGE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01"


def scramble(data, key):
    key = key.encode()
    if not key:
        return bytes(data)
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def value(message, key):
    """The value of \\key\\ in a message, or None."""
    needle = "\\" + key + "\\"
    at = message.find(needle)
    if at < 0:
        return None
    begin = at + len(needle)
    end = message.find("\\", begin)
    return message[begin:] if end < 0 else message[begin:end]


class StatsStandIn:
    """Listens on a random loopback address, port 29920, until close()."""

    def __init__(self, traffic_key, game_key, game_name="kestra", connection_id=4242):
        self.traffic_key = traffic_key
        self.game_key = game_key
        self.game_name = game_name
        self.connection_id = connection_id
        self.messages = []  # (connection number, message text) in arrival order
        self.logins = []    # (connection number, login message, response right)
        self.connections = 0
        self._lock = threading.Lock()
        self._closing = False
        self.listener = None
        for _ in range(50):
            address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254))
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                listener.bind((address, STATS_PORT))
            except OSError:
                listener.close()
                continue
            self.listener = listener
            self.address = address
            break
        if self.listener is None:
            raise RuntimeError("no free loopback address for the statistics stand-in")
        self.listener.listen(4)
        self.listener.settimeout(0.2)
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def _send(self, peer, message):
        peer.sendall(scramble(message.encode("latin-1"), self.traffic_key) + FINAL)

    def _accept(self):
        while not self._closing:
            try:
                peer, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with self._lock:
                self.connections += 1
                number = self.connections
            threading.Thread(target=self._serve, args=(peer, number), daemon=True).start()

    def _serve(self, peer, number):
        peer.settimeout(0.2)
        buffer = b""
        logged_in = False
        try:
            self._send(peer, "\\challenge\\" + CHALLENGE + "\\id\\1")
            while not self._closing:
                try:
                    chunk = peer.recv(4096)
                except socket.timeout:
                    continue
                if not chunk:
                    return
                buffer += chunk
                while FINAL in buffer:
                    raw, buffer = buffer.split(FINAL, 1)
                    message = scramble(raw, self.traffic_key).decode("latin-1")
                    if not logged_in:
                        expected = hashlib.md5((CHALLENGE + self.game_key).encode()).hexdigest()
                        right = message.startswith("\\auth\\") and value(message, "response") == expected
                        with self._lock:
                            self.logins.append((number, message, right))
                        if not right:
                            return
                        logged_in = True
                        self._send(peer, "\\lc\\2\\sesskey\\%d\\proof\\0\\id\\1" % self.connection_id)
                        continue
                    with self._lock:
                        self.messages.append((number, message))
        except OSError:
            pass
        finally:
            peer.close()

    def wait_for(self, condition, seconds):
        """Waits until condition(self) holds; whether it did."""
        end = time.time() + seconds
        while time.time() < end:
            with self._lock:
                if condition(self):
                    return True
            time.sleep(0.1)
        with self._lock:
            return condition(self)

    def close(self):
        self._closing = True
        self.listener.close()
        self._thread.join(timeout=5)
