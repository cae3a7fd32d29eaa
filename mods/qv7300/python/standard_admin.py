"""The sample administration module, named by sv.adminScript. The host calls
init once the interpreter runs, update every frame and shutdown when the
scripts stop.

Remote administration: a client's remote command "login <password>" with
the password of the setting `password` in Settings/standard_admin.con
(a line `password "<text>"`) admits that player; an admitted player's other
commands run as console lines and the answer goes back to him. Lines the
server console forwards with "rcon " run as they are. Without a password
nobody is admitted. The password and login lines are never printed. A
failed login is printed with the player's address; after three failures
from one address its further logins wait, one second after the third and
twice as long after each one more (at most five minutes)."""

import hmac
import os

import host

SETTINGS_FILE = "Settings/standard_admin.con"

_password = None
_admitted = set()
# Failed logins per address: (count, wall time before which none is tried).
_failures = {}
FREE_FAILURES = 3
LONGEST_WAIT = 300.0


def _readPassword():
    """The password setting, or None when there is none."""
    folder = host.sgl_getModDirectory() or "mods/qv7300"
    try:
        with open(os.path.join(folder, SETTINGS_FILE), encoding="utf-8", errors="surrogateescape") as settings:
            for line in settings:
                words = line.strip().split(None, 1)
                if len(words) == 2 and words[0] == "password":
                    value = words[1].strip()
                    if len(value) >= 2 and value[0] == value[-1] == '"':
                        value = value[1:-1]
                    return value or None
    except OSError:
        pass
    return None


def _address(playerIndex):
    try:
        return host.pmgr_p_get("addr", playerIndex) or "unknown address"
    except Exception:
        return "unknown address"


def _login(playerIndex, given):
    address = _address(playerIndex)
    now = host.timer_getWallTime()
    count, until = _failures.get(address, (0, 0.0))
    if now < until:
        host.rcon_feedback(playerIndex, "Too many failed logins, try again in %d s." % int(until - now + 1))
        return
    if _password is not None and hmac.compare_digest(given.encode("utf-8", "surrogateescape"),
                                                     _password.encode("utf-8", "surrogateescape")):
        _failures.pop(address, None)
        _admitted.add(playerIndex)
        host.rcon_feedback(playerIndex, "Authentication successful, rcon ready.")
        print("standard_admin: player %d logged in from %s" % (playerIndex, address), flush=True)
        return
    count += 1
    wait = 0.0 if count < FREE_FAILURES else min(LONGEST_WAIT, 2.0 ** (count - FREE_FAILURES))
    if len(_failures) >= 4096:
        for known in [a for a, (n, t) in _failures.items() if t + LONGEST_WAIT < now]:
            del _failures[known]
    _failures[address] = (count, now + wait)
    host.rcon_feedback(playerIndex, "Authentication failed.")
    print("standard_admin: a login of player %d from %s failed (%d in a row)" % (playerIndex, address, count),
          flush=True)


def onRemoteCommand(playerIndex, text):
    text = text.strip()
    if playerIndex == -1:
        # The server's own console.
        host.rcon_feedback(-1, host.rcon_invoke(text).rstrip("\n"))
        return
    words = text.split(None, 1)
    if words and words[0] == "login":
        _login(playerIndex, words[1] if len(words) > 1 else "")
        return
    if words and words[0] == "logout":
        _admitted.discard(playerIndex)
        host.rcon_feedback(playerIndex, "Logged out.")
        return
    if playerIndex not in _admitted:
        host.rcon_feedback(playerIndex, "You are not logged in.")
        return
    host.rcon_feedback(playerIndex, host.rcon_invoke(text).rstrip("\n"))


def onPlayerDisconnect(player):
    _admitted.discard(player.index)


def onConsoleCommand(name, arguments):
    """pythonHost.sendCommand: shows what reached the scripts."""
    print("standard_admin: command", (name, arguments), flush=True)


def init():
    global _password
    _password = _readPassword()
    _admitted.clear()
    _failures.clear()
    host.registerHandler("ConsoleSendCommand", onConsoleCommand, 1)
    host.registerHandler("RemoteCommand", onRemoteCommand, 1)
    host.registerHandler("PlayerDisconnect", onPlayerDisconnect, 1)
    if _password is None:
        print("standard_admin: no password set in %s: remote administration is off" % SETTINGS_FILE, flush=True)
    print("standard_admin: init", flush=True)


def update():
    pass


def shutdown():
    _admitted.clear()
    print("standard_admin: shutdown", flush=True)
