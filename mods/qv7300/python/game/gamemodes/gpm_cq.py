"""The conquest game mode: loaded at each level load whose map list entry
names it, and for any game mode without a script of its own."""


def init():
    print("gpm_cq: game mode loaded", flush=True)


def deinit():
    print("gpm_cq: game mode unloaded", flush=True)
