"""The conquest game mode: loaded at each level load whose map list entry
names it, and for any game mode without a script of its own."""

import host


def onPlayerChangeWeapon(player, previous, weapon):
    print("gpm_cq: PlayerChangeWeapon", (player, previous, weapon), flush=True)


def onDropKit(player, kit):
    print("gpm_cq: DropKit", (player, kit), flush=True)


def init():
    host.registerHandler("PlayerChangeWeapon", onPlayerChangeWeapon)
    host.registerHandler("DropKit", onDropKit)
    print("gpm_cq: game mode loaded", flush=True)


def deinit():
    print("gpm_cq: game mode unloaded", flush=True)
