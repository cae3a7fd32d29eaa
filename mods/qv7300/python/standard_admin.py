"""The sample administration module, named by sv.adminScript. The host calls
init once the interpreter runs, update every frame and shutdown when the
scripts stop.

Remote administration: a client's remote command "login <password>" with
the password of the setting `password` in Settings/standard_admin.con
(a line `password "<text>"`) admits that player; an admitted player's other
commands run as console lines and the answer goes back to him. Lines the
server console forwards with "rcon " run as they are. Without a password
nobody is admitted. The password and login lines are never printed."""

import hmac
import os

import host

SETTINGS_FILE = "Settings/standard_admin.con"

_password = None
_admitted = set()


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


def onRemoteCommand(playerIndex, text):
    text = text.strip()
    if playerIndex == -1:
        # The server's own console.
        host.rcon_feedback(-1, host.rcon_invoke(text).rstrip("\n"))
        return
    words = text.split(None, 1)
    if words and words[0] == "login":
        given = words[1] if len(words) > 1 else ""
        if _password is not None and hmac.compare_digest(given.encode("utf-8", "surrogateescape"),
                                                         _password.encode("utf-8", "surrogateescape")):
            _admitted.add(playerIndex)
            host.rcon_feedback(playerIndex, "Authentication successful, rcon ready.")
            print("standard_admin: player %d logged in" % playerIndex, flush=True)
        else:
            host.rcon_feedback(playerIndex, "Authentication failed.")
            print("standard_admin: a login of player %d failed" % playerIndex, flush=True)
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
