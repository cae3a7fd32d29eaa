#!/usr/bin/env python3
"""End-to-end check of the launcher's main dialog with the real server under
a virtual X server (run by xvfb-run), driven through the window with xdotool,
in a copy of the sample mod and the banner picture with a fresh per-user
folder. Three runs of the launcher:

1. No configuration and no .ini file: the dialog opens on "Default" (the
   reviewed picture shows the read-only tree and Save greyed); Add with the
   name "test" writes ServerConfigs/test.con; a level double-clicked on the
   MapList tab joins the map list (reviewed picture) and Save writes it into
   test.con; Quit writes Startup=test.
2. The dialog opens on "test": Start runs the server beside the launcher,
   which binds UDP 17567, and the button turns green; Start again switches
   to the automatic restart (yellow) and a server killed from outside is
   replaced within a second by a new one, the start files written again;
   another configuration chosen in the list, then the server killed: the
   restart runs with that configuration's start file (port 17568); Start
   leaves the automatic restart, Stop asks the server to quit and it ends
   with 0; with a server running again, Quit answered Yes asks it to quit,
   the launcher ends at once while the server still exists, the server then
   ends with 0.
3. A copy of the launcher beside a stand-in server that ignores SIGTERM:
   with the program "print", Start shows the command line in a box "Info"
   and starts nothing; with the stand-in, Stop is followed 3 s later by its
   forced end.

Usage: main_dialog_server_check.py LAUNCHER SOURCE_ROOT FIXTURE_FOLDER OUTPUT_FOLDER [--update]
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../VivarUzuzedid"))
from gallery_check import compare_with_fixture, pixel, report, screenshot  # noqa: E402

W, H = 800, 600
START = (W - 251 + 30, H - 25 + 10)
STOP = (W - 189 + 30, H - 25 + 10)
SAVE = (W - 127 + 30, H - 25 + 10)
QUIT = (W - 65 + 30, H - 25 + 10)
ADD = (W - 298 + 10, H - 25 + 10)
CONFIG_LIST = (100, H - 25 + 10)
MAP_LIST_TAB = (150, 200)
FIRST_LEVEL = (60, 248)
AWAY = (790, 5)
PORT, OTHER_PORT = 17567, 17568
PRINT_LINE = ('print +ignoreAsserts 1 +dedicated 1 +config "@HOME@/ServerConfigs/_serverSettings.con" '
              '+mapList "@HOME@/ServerConfigs/_maplist.con" ')


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=20, capture_output=True,
                          text=True).stdout


def find_window(title, timeout=20):
    return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % title],
                          check=True, capture_output=True, text=True, timeout=timeout).stdout.split()[0]


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def reaped(pid):
    """(pid, status) once the child has ended, else None."""
    got, status = os.waitpid(pid, os.WNOHANG)
    return (got, status) if got == pid else None


def wait_until(test, seconds, step=0.05):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = test()
        if value:
            return value
        time.sleep(step)
    return None


def bound(pid, port):
    return "pid=%d," % pid in subprocess.run(["ss", "-lunpH", "sport", "= :%d" % port], capture_output=True,
                                             text=True).stdout


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


class Launcher:
    """One run of the launcher program on the virtual display."""

    def __init__(self, program, work, env, out):
        self.out = out
        self.errors = []
        self.proc = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True)
        threading.Thread(target=self._collect, daemon=True).start()
        self.window = find_window("QV7ServerLauncher", 30)
        xdo("windowmove", "--sync", self.window, 0, 0)
        xdo("mousemove", "--sync", *AWAY)
        time.sleep(1.5)

    def _collect(self):
        for line in self.proc.stderr:
            self.errors.append(line.rstrip("\n"))

    def said(self, text, seconds):
        return wait_until(lambda: any(text in e for e in self.errors), seconds)

    def click(self, place, away=True, repeat=1):
        xdo("mousemove", "--sync", "--window", self.window, place[0], place[1])
        xdo("click", "--repeat", repeat, "--delay", 80, 1)
        if away:
            xdo("mousemove", "--sync", *AWAY)

    def answer(self, title, keys):
        box = find_window(title)
        time.sleep(0.5)  # mapped is not yet ready for keys
        xdo("windowfocus", "--sync", box)
        if keys:
            xdo("type", "--delay", 50, keys)
        xdo("key", "--clearmodifiers", "Return")

    def choose(self, name):
        """Chooses a configuration in the list by typing its name."""
        self.click(CONFIG_LIST, away=False)
        time.sleep(0.5)
        xdo("type", "--delay", 50, name)
        xdo("key", "Return")
        xdo("mousemove", "--sync", *AWAY)
        time.sleep(0.3)

    def shot(self, name):
        time.sleep(0.3)
        return screenshot(self.window, os.path.join(self.out, name))

    def start_colour(self):
        return pixel(self.shot("state.png"), START[0] - 22, START[1] - 6)

    def servers(self):
        return children(self.proc.pid)

    def end(self):
        if self.proc.poll() is None:
            for child in self.servers():
                os.killpg(child, signal.SIGKILL)
            self.proc.kill()
            self.proc.wait()


def compare(launcher, name, fixtures, update, failures):
    path = os.path.join(launcher.out, name)
    screenshot(launcher.window, path)
    fixture = os.path.join(fixtures, name)
    if update:
        shutil.copyfile(path, fixture)
    mismatch = compare_with_fixture(path, fixture, launcher.out, name.replace(".png", "-diff.png"))
    if mismatch:
        failures.append(mismatch)


def quit_launcher(launcher, failures, what):
    try:
        code = launcher.proc.wait(timeout=10)
        if code != 0:
            failures.append("%s: the launcher ended with %s" % (what, code))
    except subprocess.TimeoutExpired:
        failures.append("%s: Quit did not end the launcher" % what)


def is_plain(rgb):
    r, g, b = rgb
    return abs(r - g) <= 10 and abs(g - b) <= 10


def is_green(rgb):
    r, g, b = rgb
    return g > r + 15 and g > b + 15


def first_run(launcher, configs, ini, fixtures, update, failures):
    """Default, Add "test", a level on the MapList tab, Save, Quit."""
    compare(launcher, "main_dialog.png", fixtures, update, failures)
    test_con = os.path.join(configs, "test.con")
    launcher.click(ADD)
    launcher.answer("New config", "test")
    if not wait_until(lambda: os.path.exists(test_con), 5):
        return failures.append("Add \"test\" wrote no %s (launcher said: %s)" % (test_con, launcher.errors[-3:]))
    before = read(test_con).count("MapList.append")

    launcher.click(MAP_LIST_TAB)
    launcher.click(FIRST_LEVEL, repeat=2)
    time.sleep(0.5)
    compare(launcher, "main_dialog_map_list.png", fixtures, update, failures)
    launcher.click(SAVE)
    text = wait_until(lambda: read(test_con).count("MapList.append") > before and read(test_con), 5)
    if not text or "MapList.append sample_flats gpm_cq" not in text:
        failures.append("the level added on the MapList tab is not in test.con: %r" % read(test_con))

    launcher.click(QUIT, away=False)
    quit_launcher(launcher, failures, "first run")
    if "Startup=test" not in read(ini):
        failures.append("the first Quit left the .ini file reading %r" % read(ini))


def second_run(launcher, configs, ini, fixtures, update, failures):
    """Start, AutoRestart, restarts, another configuration, Stop, Quit."""
    compare(launcher, "main_dialog_test.png", fixtures, update, failures)
    launcher.click(START)
    server = wait_until(launcher.servers, 10)
    if not server:
        return failures.append("Start ran no server (launcher said: %s)" % launcher.errors[-5:])
    server = server[0]
    exe = os.path.realpath("/proc/%d/exe" % server)
    if exe != os.path.join(os.path.dirname(os.path.realpath(launcher.proc.args[0])), "QV7300_v32edu"):
        failures.append("the server is %s" % exe)
    if not wait_until(lambda: bound(server, PORT), 90, 0.5):
        failures.append("the server did not bind UDP port %d" % PORT)
    if not is_green(launcher.start_colour()):
        failures.append("Start does not read Running in green: %s" % (launcher.start_colour(),))

    # Start again: the automatic restart; a server killed from outside comes
    # back as a new process with the start files written again.
    launcher.click(START)
    r, g, b = launcher.start_colour()
    if not (r > b + 15 and g > b + 15):
        failures.append("Start does not read AutoRestart in yellow: %s" % ((r, g, b),))
    settings = os.path.join(configs, "_serverSettings.con")
    written = os.stat(settings).st_mtime_ns
    killed = time.time()
    os.kill(server, signal.SIGKILL)
    restarted = wait_until(lambda: [p for p in launcher.servers() if p != server], 1.0, 0.02)
    if not restarted:
        return failures.append("no new server within 1 s of the kill (children: %s)" % launcher.servers())
    server = restarted[0]
    print("restarted after %.3f s" % (time.time() - killed))
    if os.stat(settings).st_mtime_ns == written:
        failures.append("the restart did not write the start files again")
    wait_until(lambda: bound(server, PORT), 90, 0.5)

    # Another configuration chosen while the server runs: the next restart
    # starts the server with it.
    launcher.choose("other")
    os.kill(server, signal.SIGKILL)
    restarted = wait_until(lambda: [p for p in launcher.servers() if p != server], 1.0, 0.02)
    if not restarted:
        return failures.append("no new server after the second kill (children: %s)" % launcher.servers())
    server = restarted[0]
    if "sv.serverPort %d" % OTHER_PORT not in read(settings):
        failures.append("the restart's _serverSettings.con is not the chosen configuration's: %r"
                        % read(settings)[:300])
    if not wait_until(lambda: bound(server, OTHER_PORT), 90, 0.5):
        failures.append("the restarted server did not bind the chosen configuration's port %d" % OTHER_PORT)

    # Back to Running, then Stop: the server quits by itself with 0.
    launcher.click(START)
    if not is_green(launcher.start_colour()):
        failures.append("Start does not read Running again: %s" % (launcher.start_colour(),))
    launcher.click(STOP)
    if not launcher.said("The server (process %d) ended with exit code 0" % server, 10):
        failures.append("Stop: no exit code 0 (launcher said: %s)" % launcher.errors[-5:])
    if launcher.servers():
        failures.append("a server still runs after Stop: %s" % launcher.servers())
    if not is_plain(launcher.start_colour()):
        failures.append("Start is not back to its plain face: %s" % (launcher.start_colour(),))

    # Quit while a server runs, answered Yes: the server is asked to quit,
    # the launcher ends at once and the server ends by itself with 0
    # (collected here: this script adopts the orphaned server).
    launcher.click(START)
    running = wait_until(launcher.servers, 10)
    if not running:
        return failures.append("the second Start ran no server")
    server = running[0]
    wait_until(lambda: bound(server, OTHER_PORT), 90, 0.5)
    launcher.click(QUIT, away=False)
    launcher.answer("Warning", "")
    quit_launcher(launcher, failures, "second run")
    if not os.path.exists("/proc/%d" % server):
        failures.append("the server was gone before the launcher had ended")
    ended = wait_until(lambda: reaped(server), 30, 0.1)
    if not ended:
        failures.append("the server did not end within 30 s of Quit")
        os.killpg(server, signal.SIGKILL)
        os.waitpid(server, 0)
    elif not os.WIFEXITED(ended[1]) or os.WEXITSTATUS(ended[1]) != 0:
        failures.append("the server ended with status %#x after Quit" % ended[1])
    if "Startup=other" not in read(ini):
        failures.append("the second Quit left the .ini file reading %r" % read(ini))


def third_run(launcher, failures):
    """"print", then a stand-in that ignores SIGTERM."""
    launcher.click(START)
    launcher.answer("Info", "")
    if not launcher.said(PRINT_LINE, 5):
        failures.append("print: the box did not show %r (launcher said: %s)" % (PRINT_LINE, launcher.errors[-3:]))
    time.sleep(0.5)
    if launcher.servers():
        failures.append("print started a process: %s" % launcher.servers())

    launcher.choose("standin")
    launcher.click(START)
    server = wait_until(launcher.servers, 10)
    if not server:
        return failures.append("the stand-in did not start (launcher said: %s)" % launcher.errors[-5:])
    server = server[0]
    time.sleep(0.5)
    stopped = time.time()
    launcher.click(STOP)
    if not wait_until(lambda: not os.path.exists("/proc/%d" % server), 10, 0.02):
        return failures.append("the stand-in still runs 10 s after Stop")
    took = time.time() - stopped
    print("the stand-in ended %.2f s after Stop" % took)
    if not 3.0 <= took <= 4.0:
        failures.append("the stand-in ended %.2f s after Stop, not 3 s" % took)
    if not launcher.said("The server (process %d) ended with exit code %d" % (server, 128 + signal.SIGKILL), 5):
        failures.append("the stand-in was not killed (launcher said: %s)" % launcher.errors[-3:])
    # The next watch tick after the kill shows Idle; a Quit before it would
    # be asked whether to stop the server.
    if not wait_until(lambda: is_plain(launcher.start_colour()), 5, 0.1):
        failures.append("Start is not back to its plain face after the forced end: %s" % (launcher.start_colour(),))
    launcher.click(QUIT, away=False)
    quit_launcher(launcher, failures, "third run")


def main():
    # PR_SET_CHILD_SUBREAPER: a server the launcher leaves behind becomes
    # this script's child, so its exit status can be read.
    ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)
    program, root, fixtures, out = (os.path.abspath(a) for a in sys.argv[1:5])
    update = "--update" in sys.argv
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="launcher-main-dialog-")
    failures = []
    launcher = None
    try:
        tracked = subprocess.run(["git", "-C", root, "ls-files", "-z", "--", "mods/qv7300",
                                  "QV7300ServerLauncherBG.bmp"], check=True, capture_output=True).stdout.split(b"\0")
        for name in filter(None, tracked):
            target = os.path.join(work, name.decode())
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(root, name.decode()), target)
        os.makedirs(os.path.join(work, "QV7Editor/Settings/VivarUzuzedid"))
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env["HOME"] = os.path.join(work, "home")
        env["XDG_DATA_HOME"] = os.path.join(work, "home", "data")
        home = os.path.join(env["XDG_DATA_HOME"], "Quarrybound 7300")
        configs = os.path.join(home, "ServerConfigs")
        ini = os.path.join(home, "QV7ServerLauncher.ini")

        launcher = Launcher(program, work, env, out)
        first_run(launcher, configs, ini, fixtures, update, failures)
        launcher.end()
        if failures:
            return report(failures, "")

        with open(os.path.join(configs, "other.con"), "w") as f:
            f.write('sv.serverName "Other"\nsv.serverPort %d\nMapList.append sample_flats gpm_cq 16\n' % OTHER_PORT)
        launcher = Launcher(program, work, env, out)
        second_run(launcher, configs, ini, fixtures, update, failures)
        launcher.end()

        # A copy of the launcher beside a stand-in server that ignores the
        # quit request.
        bin_folder = os.path.join(work, "bin")
        os.makedirs(bin_folder)
        copy = os.path.join(bin_folder, "QV7ServerLauncher")
        shutil.copyfile(program, copy)
        os.chmod(copy, 0o755)
        standin = os.path.join(bin_folder, "QV7300_v32edu")
        with open(standin, "w") as f:
            f.write("#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 1; done\n")
        os.chmod(standin, 0o755)
        with open(os.path.join(configs, "print.con"), "w") as f:
            f.write("sv.exe print\nMapList.append sample_flats gpm_cq 16\n")
        with open(os.path.join(configs, "standin.con"), "w") as f:
            f.write("sv.exe QV7300_v32edu.exe\nMapList.append sample_flats gpm_cq 16\n")
        with open(ini, "w") as f:
            f.write("[Common]\nStartup=print\n")
        launcher = Launcher(copy, work, env, out)
        third_run(launcher, failures)
    finally:
        if launcher:
            launcher.end()
        shutil.rmtree(work, ignore_errors=True)
    return report(failures, "the launcher's window made configurations and started, restarted and stopped the "
                            "real server")


if __name__ == "__main__":
    sys.exit(main())
