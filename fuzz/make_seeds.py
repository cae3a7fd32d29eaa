#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets whose seeds are built, not
copied: archives, packed records, demo and camera files, compressed data and
text tables. Run from anywhere; rewrites fuzz/<target>/corpus/seed_* files.
Copied seeds (scripts, typed lines, control maps) are committed as they are."""

import io
import os
import shutil
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def put(target, name, data):
    folder = os.path.join(HERE, target, "corpus")
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, "seed_" + name), "wb") as f:
        f.write(data)


def copy(target, name, source):
    with open(os.path.join(ROOT, source), "rb") as f:
        put(target, name, f.read())


# --- zip archives -----------------------------------------------------------
def zip_bytes(entries, compression, comment=b""):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 2, 3, 4, 6))
            info.compress_type = compression
            z.writestr(info, data)
        z.comment = comment
    return out.getvalue()


put("zip_archive", "stored.zip", zip_bytes(
    [("Init.con", "rem start\nGame.lockFps 45\n"), ("menu/a.txt", "a"), ("menu/empty.txt", "")],
    zipfile.ZIP_STORED))
put("zip_archive", "deflated.zip", zip_bytes(
    [("Objects/Vehicles/tank.con", "ObjectTemplate.create Tank\n" * 20), ("Readme.TXT", "x" * 300),
     ("folder/", "")], zipfile.ZIP_DEFLATED, b"archive comment"))
put("zip_archive", "mixed.zip", zip_bytes(
    [("a.bin", bytes(range(256)) * 4), ("b/c/d.con", "rem deep\n")], zipfile.ZIP_DEFLATED))

# --- bit stream: program length, program, data --------------------------------
program = bytes(range(24)) + bytes([1, 13, 2, 32, 3, 0, 0, 0, 0, 9, 0, 0, 5, 16, 7, 1, 2, 3, 4, 5, 6, 7, 8])
put("bit_stream", "all_reads", bytes([len(program)]) + program + bytes(range(256)))
put("bit_stream", "marks", bytes([10, 15, 1, 8, 16, 19, 0, 20, 17, 18, 14]) + b"\xa5" * 40)
put("bit_stream", "empty_data", bytes([4, 1, 32, 4, 13]))


# --- connection record ---------------------------------------------------------
class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n):
            self.bits.append((value >> i) & 1)

    def data(self):
        out = bytearray((len(self.bits) + 7) // 8)
        for i, b in enumerate(self.bits):
            out[i // 8] |= b << (i % 8)
        return bytes(out)


def record(name, profile, text, voice):
    b = Bits()
    b.put(len(name), 16)
    for c in name:
        b.put(c, 8)
    b.put(1 if profile < 0 else 0, 1)
    b.put(abs(profile), 31)
    b.put(len(text), 16)
    for c in text:
        b.put(c, 8)
    b.put(1 if voice else 0, 1)
    return b.data()


put("connection_info", "plain", record(b"Player", -1, b"", False))
put("connection_info", "full", record(b"N" * 64, 123456789, b"t" * 92, True))
put("connection_info", "too_long_name", record(b"N" * 65, 1, b"", False))
put("player_info", "plain", record(b"Able", 1234, b"", True))
put("player_info", "longest", record(b"N" * 64, -2147483647, b"t" * 92, True))
put("player_info", "cut", record(b"Able", 1234, b"token", False)[:-2])
put("player_info", "too_long_text", record(b"Able", 1, b"t" * 93, False))

# --- demo files: flag byte, then the uncompressed content ---------------------
def i32(v):
    return struct.pack("<i", v)


def text(t):
    return i32(len(t)) + t


def header():
    return i32(25) + i32(1700000000) + text(b"Fuzz Server") + text(b"kubra_dam") + text(b"gpm_cq")


def block(tick, payload):
    return i32(tick) + i32(len(payload)) + payload


demo = header() + block(-1, b"\x01\x02\x03") + block(-1, b"\x04" * 40) + i32(-2) + i32(0) + \
    block(200, b"\x05" * 8) + block(300, b"\x06") + block(451, b"\x07" * 3) + block(460, b"")
put("demo_file", "playback", b"\x00" + demo)
put("demo_file", "render", b"\x02" + demo)
put("demo_file", "stored_file", b"\x01" + zlib.compress(demo, 3))
put("demo_file", "cut_block", b"\x00" + header() + i32(10) + i32(1000) + b"\x01\x02")


# --- camera files: flag byte, then the uncompressed track -----------------------
def sample_attached(tick, player, view_mode, yaw, pitch, distance, ox, oy):
    return i32(tick) + i32(1) + b"\x00\x00" + i32(player) + bytes([view_mode]) + \
        struct.pack("<5f", yaw, pitch, distance, ox, oy)


def sample_free(tick, rotation, position):
    return i32(tick) + i32(0) + b"\x01\x00" + struct.pack("<4f", *rotation) + struct.pack("<3f", *position)


track = b"".join(sample_attached(t, 2, t % 2, 10.0 * t, 5.0, 3.0, 0.5, 0.0) for t in range(0, 12))
track += b"".join(sample_free(t, (0.0, 0.0, 0.0, 1.0), (t * 1.0, 2.0, 3.0)) for t in range(12, 24))
put("demo_camera", "track", b"\x00" + track)
put("demo_camera", "unsynced", b"\x06" + track)
put("demo_camera", "stored_file", b"\x01" + zlib.compress(track, 3))

# --- compressed stream: read-size byte, then zlib data ---------------------------
put("compressed_stream", "text", b"\x03" + zlib.compress(b"demo " * 200, 3))
put("compressed_stream", "bytes_small_reads", b"\x00" + zlib.compress(bytes(range(256)) * 3, 9))
put("compressed_stream", "skips", b"\x09" + zlib.compress(b"abc" * 1000, 1))
put("compressed_stream", "cut", b"\x02" + zlib.compress(b"cut off " * 100, 3)[:-9])

# --- localised text tables: language byte, then UTF-16LE text --------------------
def utf16(t, bom=True):
    return (b"\xff\xfe" if bom else b"") + t.encode("utf-16-le")


put("lexicon", "table", b"\x00" + utf16("KEY\tENGLISH\tGERMAN\nHELLO\tHi\tHallo\nhello\tX\tY\n"
                                       "Street\t  Street \t  Stra\u00dfe \r\nShortRow\tOnly\n\nAfter\tA\tNach\n"))
put("lexicon", "german_no_bom", b"\x01" + utf16("KEY\tENGLISH\tGERMAN\nMENU_TITLE\tMenu\tMen\u00fc\n", False))
put("lexicon", "list", b"\x00" + utf16("greeting word\x1b_Hello there\x1b_\r\nfarewell\x1b_Bye\x1b_\n"))

# --- demo settings files -------------------------------------------------------------
put("demo_settings", "full", "rem a comment demo.demomode record\r\nunknownword demo.cameramode RECORD\n"
    "demo.demofile   Demos\\Match 1.qv7300demo  \ndemo.camerafile cams/a.cam\n"
    "demo.renderwidth 1024 demo.renderheight 768\ndemo.renderfps 60\ndemo.renderfieldofview 75.5\n"
    "demo.timedemo 1\ndemo.synccameraanddemo 0\ndemo.vtuneframe 12\n")
put("demo_settings", "render", "demo.demomode render\ndemo.rendercompressed 0\ndemo.renderfile movies/a\n"
    "demo.renderpanorama 1\ndemo.numpanoramaslices 6\ndemo.numskipframes 2\ndemo.keepcamerayrot 1\n")
put("demo_settings", "bad_number", "demo.renderwidth 800\ndemo.renderfps fast\ndemo.renderheight 600\n")

# --- command lines: NUL-separated arguments ---------------------------------------------
put("command_line", "server", b"+dedicated\x001\x00+modPath\x00mods/qv7300\x00+port\x0017567")
put("command_line", "quoted", b"+password\x00two words\x00+playerName\x00\"Q\"\x00+maxPlayers\x00-5\x00+multi\x001")
put("command_line", "join", b"+joinServer\x00127.0.0.1:16567\x00+loadLevel\x00kubra_dam\x00+ai\x001\x00+demo\x00a.txt")

# --- copied seeds ---------------------------------------------------------------------------
for name in ("commands.con", "conditions.con", "frames.con", "statements.con", "noexec.con", "redirect.con",
             "counter.con"):
    copy("console_script", name, "tests/fixtures/console/" + name)
copy("console_script", "Init.con", "mods/qv7300/Init.con")
copy("console_typed", "access.typed", "tests/fixtures/console/access.typed")
for name in ("game.con", "players.con"):
    copy("control_map", name, "tests/fixtures/input/" + name)

# --- the server's own commands --------------------------------------------------------------
put("console_script", "server.con", """rem The server's commands, as a start-up script uses them.
SettingsManager.boolGet GSCameraShake
SettingsManager.stringSet GSPlayerName "Fuzz Player"
SettingsManager.intSet GSViewDistance 600
SettingsManager.floatSet GSDefaultLatencyCompensation 0.25
var v_x = 3
if v_x greaterThan 2
  echo big v_x
elseIf v_x equals 1
  echo one
else
  echo other
endIf
const c_limit = 10
Game.lockFps 45
Vars.set demo-cam-speed 2
ControlMap.create fuzzMap
ControlMap.addKeyToTriggerMapping c_GIMenu IDFKeyboard IDKey_Escape 10000 0
Console.getActiveMethods SettingsManager
FileManager.mountArchive Missing.zip Objects
run ServerArchives.con v_x two "three words"
v_result = done
return
""")
put("console_script", "item_templates.con", """rem Item, item container, antenna and animated bundle templates.
ObjectTemplate.create Item fuzz_knife
ObjectTemplate.team 2
ObjectTemplate.team
ObjectTemplate.create ItemContainer fuzz_unlock
ObjectTemplate.unlockLevel 3
ObjectTemplate.unlockBranch UB_SquadLeader
ObjectTemplate.unlockBranch ub_player
ObjectTemplate.unlockBranch
ObjectTemplate.replaceItem fuzz_knife
ObjectTemplate.replaceItem fuzz_knife
ObjectTemplate.replaceWithoutEquip 1
ObjectTemplate.isFirearmReplacement 1
ObjectTemplate.firearmReplacement fuzz_gun
ObjectTemplate.isDogtagReplacement 0
ObjectTemplate.team 1
ObjectTemplate.create AntennaObject fuzz_antenna
ObjectTemplate.antenna.skeleton Objects/soldiers/antenna.skeleton
ObjectTemplate.antenna.skeleton Objects/missing.skeleton
ObjectTemplate.antenna.maxSwayAngle 30/-20
ObjectTemplate.antenna.stiffness 1e39
ObjectTemplate.antenna.damping nan
ObjectTemplate.antenna.accelerationFactor 0.5
ObjectTemplate.antenna.skeleton
ObjectTemplate.create AnimatedBundle fuzz_gun
ObjectTemplate.skeleton Objects/soldiers/soldier_1p.skeleton
ObjectTemplate.animationSystem1P Animations/Gun1P.con
ObjectTemplate.animationSystem3P Animations/Gun3P.con
ObjectTemplate.animationSystem1P
ObjectTemplate.skeleton ../../outside.skeleton
Object.setControlPointId 4
Object.setVisibleTeam 2
Object.getVisibleTeam
Renderer.screenMode 3
""")
put("console_typed", "server.typed", """SettingsManager.boolGet GSCameraShake
Console.useRelativePaths
game.lockFps 45
Game.lockFps
demo.recordDemo fuzzdemo
demo.stopRecording
run Init.con
include ServerArchives.con
SettingsManager.stringGet GSPlayerName
Vars.set demo-cam-speed 1
PB_SV_BanList
echo typed -> v_out
""")


# --- game connection packets ------------------------------------------------
class Bits:
    """Fields least significant bit first, as the bit stream writes them."""

    def __init__(self):
        self.bits = []

    def put(self, value, width):
        for i in range(width):
            self.bits.append((value >> i) & 1)
        return self

    def signed(self, value, width):
        self.put(1 if value < 0 else 0, 1)
        return self.put(abs(value), width - 1)

    def data(self):
        out = bytearray((len(self.bits) + 7) // 8)
        for i, b in enumerate(self.bits):
            out[i // 8] |= b << (i % 8)
        return bytes(out)


def input_part(b, records, first=10, delay=80):
    b.put(1, 1).put(len(records), 4).put(delay, 9)
    if records:
        b.signed(first, 32)
    for axes, buttons, more, flag in records:
        for a in axes:
            b.signed(a, 16)
        b.put(buttons, 32).put(more, 11).put(flag, 1)
    return b


TYPE_BITS = 4  # the block events (4 and 15) are the highest registered ids


def data_header(b, block, length):
    return b.put(4, TYPE_BITS).put(1, 1).put(block, 32).put(length, 32)


def data_piece(b, payload):
    b.put(4, TYPE_BITS).put(0, 1).put(len(payload), 8)
    for byte in payload:
        b.put(byte, 8)
    return b


def string_header(b, total):
    return b.put(15, TYPE_BITS).put(1, 1).put(total, 8)


def string_piece(b, payload):
    b.put(15, TYPE_BITS).put(0, 1).put(len(payload), 8)
    for byte in payload:
        b.put(byte, 8)
    return b


def packets(*parts):
    out = b""
    for p in parts:
        out += struct.pack("<H", len(p)) + p
    return out


empty = Bits().put(0, 1).put(0, 1).data()
rec = ([100, -100, 0, 5, 0, 0], 0x80000001, 0x7FF, 1)
with_input = input_part(Bits(), [rec, rec, rec]).put(0, 1).data()
b = input_part(Bits(), [rec]).put(1, 1).put(2, 8).put(0, 5).put(0, 1)
data_header(b, 1, 10)
data_piece(b, bytes(range(10)))
with_block = b.data()
b = Bits().put(0, 1).put(1, 1).put(2, 8).put(1, 5).put(0, 1)
string_header(b, 14)
string_piece(b, b"hi" + bytes(12))
with_string = b.data()
b = Bits().put(0, 1).put(1, 1).put(1, 8).put(3, 5).put(1, 1)
data_piece(b, b"early group")
early = b.data()
put("connection_packet", "empty", packets(empty))
put("connection_packet", "input", packets(with_input, with_input))
put("connection_packet", "blocks", packets(with_block, with_string))
put("connection_packet", "held_group", packets(early, with_block, empty))


# --- ghost parts --------------------------------------------------------------
def ghost_header(b, tick, count, control):
    return b.put(0, 1).put(0, 1).put(1, 1).put(tick, 32).put(count, 8).put(control, 1)


def value_state(b, x, value, delta=False):
    b.put(3, 3)
    if delta:
        b.put(0, 1)
    b.put(struct.unpack("<I", struct.pack("<f", x))[0], 32).put(0, 32).put(0, 32)
    if delta:
        b.put(0, 1)
    return b.put(value, 32)


def control_update(b, delta, slot):
    body = Bits().signed(7, 32).put(0, 96).put(642, 16).put(0, 1).put(0, 1).put(delta, 1).put(slot, 3)
    value_state(body, 1.5, 9, delta == 1)
    body.put(7, 10).put(0x55, 7)
    b.put(len(body.bits), 12)
    b.bits += body.bits
    return b


def ghost_update(b, network_id, x, value):
    state = value_state(Bits(), x, value)
    b.put(1, 2).put(network_id, 16).put(0, 1).put(len(state.bits), 11)
    b.bits += state.bits
    return b


b = ghost_header(Bits(), 30, 2, 1)
control_update(b, 0, 0)
ghost_update(b, 643, 2.5, 4)
b.put(3, 2).put(644, 16)
first = b.data()
b = ghost_header(Bits(), 31, 1, 1)
control_update(b, 1, 0)
ghost_update(b, 645, -1.0, 5)
second = b.data()
put("ghost_part", "updates", packets(first, second))
put("ghost_part", "removal", packets(ghost_header(Bits(), 5, 1, 0).put(3, 2).put(643, 16).data()))
put("connection_packet", "ghost_refused", packets(ghost_header(Bits(), 1, 0, 0).data()))


# --- game events: one byte for the end and the sender, then events ---------
def event(b, type_id, *fields):
    b.put(type_id, 7)
    for value, width in fields:
        b.put(value & ((1 << width) - 1), width)
    return b


def name_field(b, name):
    field = name.ljust(32, b"\0")[:32]
    for c in field:
        b.put(c, 8)
    return b


def float_bits(v):
    return struct.unpack("<I", struct.pack("<f", v))[0]


# Server end, sender 3: requests of every kind a client sends.
b = Bits()
event(b, 3, (5, 3))
name_field(event(b, 12, (3, 8)), b"Renamed")
event(b, 62, (0, 4))
event(b, 63, (4, 4), (0, 8), (1, 8), (2, 8), (3, 8), (1, 1))
event(b, 16, (1, 8), (3, 8), (4, 8))
event(b, 17, (1, 8), (4, 8), (2, 8), (1, 1))
event(b, 28, (1, 8), (3, 8), (2, 8))
for kind in (0, 1, 2, 4, 6, 7, 8):
    event(b, 19, (kind, 4), (1, 8), (3, 16))
event(b, 20, (9, 8), (3, 8), (1, 2), (4, 8), (7, 5), (3, 3))
event(b, 65, (1, 2), (3, 9), (2, 7), (10, 6), (4, 9), (5, 9))
event(b, 11, (6, 4), (7, 32), (0, 32), (4, 8), (2, 8), (0, 8), (0, 8), (0, 8))
put("game_events", "server_requests", bytes([0]) + b.data())
# The same bits from a connection without a player.
put("game_events", "server_no_player", bytes([3 << 1]) + b.data())
# Client end: what the server tells a client.
b = Bits()
name_field(event(b, 5, (1, 3), (0, 4), (1, 1), (4, 8), (300, 16), (0, 16), (0, 1)), b"Player").put(42, 32).put(0, 1)
event(b, 8, (4, 8))
event(b, 6, (77, 32), (500, 16), (1, 2), (0, 1), (1, 1), (float_bits(1.0), 32), (0, 32), (0, 32), (0, 1))
event(b, 6, (77, 32), (600, 16), (2, 2), (1, 1), (3, 8))
event(b, 7, (600, 16), (0, 1))
event(b, 31, (8, 32), (700, 16), (0, 32), (0, 32), (0, 32), (15, 4), (0, 8), (1, 8), (2, 8), (3, 8))
event(b, 9, (4, 8), (500, 16), (1, 1))
event(b, 10, (4, 8), (1, 1))
event(b, 14, (4, 8), (700, 16), (500, 16), (0, 32), (0, 32), (5, 32))
event(b, 13, (4, 8), (700, 16), (500, 16), (0, 32), (0, 32), (0, 32))
event(b, 19, (3, 4), (1, 8), (4, 16))
event(b, 61, (1, 1))
event(b, 65, (1, 2), (3, 9), (1, 7), (20, 6), (4, 9))
event(b, 11, (9, 4), (4, 32), (float_bits(0.5), 32), (2, 8), (97, 8), (98, 8))
put("game_events", "client_updates", bytes([1]) + b.data())


# --- player state ------------------------------------------------------------
# Head: reader (0 update, 1 control state), magazine size, maximum magazines
# + 1, forced full update; then the stream.
def player_update():
    b = Bits()
    mask = (1 << 0) | (1 << 1) | (1 << 3) | (1 << 6) | (1 << 8) | (1 << 9) | (1 << 14) | (1 << 25) | (1 << 27)
    b.put(mask, 30).put(1, 1).put(17, 9)
    b.signed(-12, 12).put(3, 12).put(9, 12).signed(40, 12).put(0, 12).put(2, 12)
    # slot 0: active, rounds 30 + 1, fire 1, spare, no heat scale, heat, modes
    b.put(1, 1).put(31, 7).put(1, 2).put(1, 1).put(0, 1).put(20, 6).put(3, 4)
    b.put(80, 11).put(3, 3).put(21, 6).put(5, 17)
    b.put(1, 1).put(1, 1)  # squad leader, commander
    for _ in range(6):
        b.put(1, 1)
    for level in (255, 128, 0, 3):
        b.put(level, 8)
    return b.put(1, 1).data()


def player_control():
    b = Bits().put(1, 1).put(0b1010, 4).put(0x42, 8)
    b.put(1, 1).put(200, 8).put(1, 1).put(100, 8)
    # position 0: zoom, modes, fire, rounds + 1 in 6 bits, magazines + 1 in 3
    b.put(1, 1).put(1, 2).put(2, 2).put(3, 2).put(31, 6).put(3, 3)
    # position 1 uses heat
    b.put(1, 1).put(0, 2).put(0, 2).put(0, 2).put(0, 6).put(1, 3).put(128, 8)
    b.put(0, 1).put(0, 1)
    b.put(4000, 32).put(1, 1).put(0, 1).put(200, 8).put(0b1011, 4)
    return b.data()


put("player_state", "update", bytes([0, 30, 5, 0]) + player_update())
put("player_state", "full_update", bytes([0, 30, 5, 1]) + player_update())
put("player_state", "control", bytes([1, 30, 5, 0]) + player_control())
put("player_state", "cut_control", bytes([1, 30, 5, 0]) + player_control()[:5])


# --- score state -------------------------------------------------------------
def score_update(mask, value=0, flag=0, small=0):
    """One score state update: every group of the mask with the same value
    (18-bit signed), ticket flag and 3-bit winner / victory type."""
    b = Bits().put(mask, 32)
    team1 = [0, 1, 24, 26, 28, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]
    team2 = [12, 13, 25, 27, 29, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23]
    widths = {24: 2, 4: 2, 25: 2, 16: 2}
    for bit in team1 + team2 + [30, 31]:
        if not mask & (1 << bit):
            continue
        if bit in (10, 22):
            b.signed(value, 18).put(flag, 1).signed(value, 18)
        elif bit == 30:
            b.signed(small, 3)
        elif bit == 31:
            b.signed(small, 3).signed(value, 18).signed(value, 18)
        else:
            for _ in range(widths.get(bit, 1)):
                b.signed(value, 18)
    return b.data()


put("score_state", "empty", bytes([0]) + score_update(0))
put("score_state", "tickets", bytes([0]) + score_update((1 << 10) | (1 << 22), 12000, 1))
put("score_state", "full", bytes([1]) + score_update(0xFFFFFFFF, -77, 1, 3))
put("score_state", "two_updates", bytes([0]) + score_update(1 << 30, 0, 0, 2) + score_update(1 << 11, 4))
put("score_state", "cut", bytes([0]) + score_update(0xFFFFFFFF, 5)[:20])


# --- titan sync events -------------------------------------------------------
def titan_record(team, order_tick, ox, oz, state_tick, vx, vz, px, pz):
    return struct.pack("<B3xIffIffff", team, order_tick, ox, oz, state_tick, vx, vz, px, pz)


put("titan_sync_event", "order", bytes([0]) + titan_record(1, 6, 300.0, 40.0, 6, 0.0, 0.0, 0.0, 0.0))
put("titan_sync_event", "order_and_syncs",
    bytes([0]) + titan_record(2, 3, -100.0, 0.0, 3, 0.0, 0.0, 500.0, 0.0)
    + bytes([2]) + titan_record(2, 3, -100.0, 0.0, 6, -0.01, 0.0, 499.99, 0.0)
    + bytes([2]) + titan_record(2, 3, -100.0, 0.0, 9, -0.02, 0.0, 499.9, 0.0))
put("titan_sync_event", "short_payload", bytes([2 | (20 << 2)]) + titan_record(1, 0, 0, 0, 0, 0, 0, 0, 0)[:20])
put("titan_sync_event", "other_team", bytes([0]) + titan_record(7, 1, 1.0, 1.0, 1, 0.0, 0.0, 0.0, 0.0))


# --- ambient effect events -----------------------------------------------------
def ambient_effect(area, effect, attach, x, y, z):
    b = Bits().put(area, 16).put(effect, 8).put(attach, 16)
    for v in (x, y, z):
        b.put(struct.unpack("<I", struct.pack("<f", v))[0], 32)
    return b


def ambient_effects(*events):
    b = Bits()
    for e in events:
        b.bits += e.bits
    return b.data()


put("ambient_effect_event", "one", ambient_effects(ambient_effect(1, 1, 0, 2.0, 0.5, -3.0)))
put("ambient_effect_event", "each_area", ambient_effects(
    ambient_effect(0, 0, 0, 0.0, 0.0, 0.0), ambient_effect(1, 2, 7, 1.0, 0.0, 1.0),
    ambient_effect(2, 0, 0, 1.0, 0.0, 1.0), ambient_effect(9, 0, 0, 1.0, 0.0, 1.0)))
put("ambient_effect_event", "limit", ambient_effects(*[ambient_effect(1, i % 3, 0, i, 0.0, -i) for i in range(15)]))
put("ambient_effect_event", "bad_values", ambient_effects(
    ambient_effect(1, 3, 0, 0.0, 0.0, 0.0), ambient_effect(1, 255, 0, 0.0, 0.0, 0.0),
    ambient_effect(1, 1, 0, float("nan"), 0.0, 0.0), ambient_effect(1, 1, 0, 0.0, float("inf"), 0.0),
    ambient_effect(65535, 1, 65535, 0.0, 0.0, 0.0)))


# --- stuck-projectile events on a client ----------------------------------------
def sticky_chosen(pick, index, rows, owner=255, any_id=None):
    out = bytes([1, pick])
    if any_id is not None:
        out += struct.pack("<I", any_id)
    out += bytes([index])
    for row in rows:
        out += struct.pack("<3f", *row)
    return out + bytes([owner])


def sticky_raw(projectile, carrier, index, owner, rows):
    b = Bits().put(projectile, 16).put(carrier, 16)
    if carrier:
        b.put(index, 8).put(0, 8)
    b.put(owner, 8)
    for row in (rows[2], rows[0], rows[1], rows[3]):
        for v in row:
            b.put(struct.unpack("<I", struct.pack("<f", v))[0], 32)
    body = b.data()
    return bytes([0]) + struct.pack("<I", len(body) - 1) + body


STICKY_UP = [(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)]
# Projectile 700 on the turned part (index 2) of carrier 701, projectile 702
# in the world.
put("sticky_projectile_event", "part_and_world",
    sticky_chosen(13, 2, STICKY_UP + [(0.0, 0.25, 0.0)], 4)
    + sticky_chosen(3, 0, STICKY_UP + [(5.0, 6.0, 7.0)]))
put("sticky_projectile_event", "raw_carrier", sticky_raw(700, 701, 1, 255, STICKY_UP + [(0.5, 1.0, 0.0)]))
put("sticky_projectile_event", "raw_world", sticky_raw(702, 0, 0, 3, STICKY_UP + [(-4.0, 2.0, 9.0)]))
# The carrier is the projectile, the index names nothing, an unknown
# projectile, a plain object, then values to refuse.
put("sticky_projectile_event", "unplaceable",
    sticky_chosen(7, 0, STICKY_UP + [(1.0, 1.0, 1.0)])
    + sticky_chosen(13, 9, STICKY_UP + [(1.0, 1.0, 1.0)])
    + sticky_chosen(5, 0, STICKY_UP + [(1.0, 1.0, 1.0)], any_id=0x1234)
    + sticky_chosen(16, 0, STICKY_UP + [(1.0, 1.0, 1.0)]))
put("sticky_projectile_event", "refused",
    sticky_chosen(13, 1, STICKY_UP + [(float("nan"), 0.0, 0.0)])
    + sticky_chosen(13, 1, [(0.0, 0.0, 0.0)] + STICKY_UP[1:] + [(0.0, 0.0, 0.0)])
    + sticky_chosen(3, 0, STICKY_UP + [(3.0e38, 0.0, 0.0)])
    + sticky_chosen(13, 2, [(1.0e20, 0.0, 0.0)] + STICKY_UP[1:] + [(0.0, 0.0, 0.0)])
    + sticky_chosen(1 + 6 * 0, 0, STICKY_UP + [(0.0, 0.0, 0.0)]) + bytes([0, 3, 0, 0, 0, 1, 2, 3, 4]))
# Sticking twice: to a part, then to the other, then to the world.
put("sticky_projectile_event", "restick",
    sticky_chosen(13, 1, STICKY_UP + [(0.0, 0.5, 0.0)])
    + sticky_chosen(13, 2, STICKY_UP + [(0.0, 0.5, 0.0)])
    + sticky_chosen(1, 0, STICKY_UP + [(2.0, 2.0, 2.0)]))


# Voice relay: records of mode, 16-bit length and bytes. Odd modes are game
# server payloads (mode >> 1 picks 100, 101, 102, 103, 200), even ones
# client datagrams from port 41000 + (mode >> 1).
def voice_record(mode, data):
    return bytes([mode]) + struct.pack("<H", len(data)) + bytes(data)


def voice_player(team, commander, leader, squad, session, client):
    return voice_record(1, bytes([team, commander, leader, squad]) + struct.pack("<HH", session, client))


def voice_client(port_index, payload, tail, session, kind):
    return voice_record(port_index << 1, bytes(payload) + bytes(tail) + struct.pack("<HB", session, kind))


def voice_table(entries):
    table = bytearray(260)
    for slot, routing, session in entries:
        table[slot * 4] = routing
        struct.pack_into("<H", table, slot * 4 + 2, session)
    return voice_record(7, table)


put("voice_relay", "squad",
    voice_player(1, 0, 0, 2, 500, 1) + voice_player(1, 0, 1, 2, 501, 2) + voice_player(1, 1, 0, 0, 502, 3)
    + voice_client(0, [], [], 500, 6) + voice_client(1, [], [], 501, 6) + voice_client(2, [], [], 502, 6)
    + voice_client(0, [1, 2, 3], [], 500, 1) + voice_client(1, [4], [1, 0, 2], 501, 3)
    + voice_client(2, [5], [4], 502, 2) + voice_record(3, struct.pack("<H", 500)))
put("voice_relay", "tables",
    voice_table([(5, 0xA2, 600), (64, 0x40, 601)]) + voice_table([(5, 0xA2, 602)])
    + voice_record(9, b"Ann".ljust(25, b"\0") * 65) + voice_client(0, [], [], 602, 6)
    + voice_client(0, [], [], 602, 4) + voice_client(0, [9, 9, 7, 0], [], 602, 1) + voice_record(5, b""))
put("voice_relay", "short", voice_record(1, [1, 0, 0]) + voice_record(3, [1]) + voice_client(0, [], [], 7, 6)
    + voice_record(0, [6]) + voice_record(0, [0, 3]) + voice_player(2, 0, 0, 10, 700, 70))
