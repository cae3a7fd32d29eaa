"""The sample administration module, named by sv.adminScript. The host calls
init once the interpreter runs, update every frame and shutdown when the
scripts stop."""

import host


def onConsoleCommand(name, arguments):
    """pythonHost.sendCommand: shows what reached the scripts."""
    print("standard_admin: command", (name, arguments), flush=True)


def init():
    host.registerHandler("ConsoleSendCommand", onConsoleCommand, 1)
    print("standard_admin: init", flush=True)


def update():
    pass


def shutdown():
    print("standard_admin: shutdown", flush=True)
