#!/usr/bin/env python3
"""End-to-end check of the launcher's main dialog with the real server under
a virtual X server (run by xvfb-run): in a copy of the sample mod with a
configuration "test" named by the launcher's .ini file, the dialog opens
with "test" current (compared with the reviewed picture); Start runs the
server beside the launcher, which binds UDP port 17567 (the picture shows
the port), and the button turns green; Start again switches to the automatic restart (yellow)
and a server killed from outside is replaced by a new one within a second;
Start once more leaves the automatic restart, Stop asks the server to quit
and it ends with exit code 0; with a server running again, Quit answered
Yes asks it to quit, the launcher ends at once while the server still
exists, the server then ends with 0, and "test" stays the start-up
configuration.

Usage: main_dialog_server_check.py LAUNCHER SOURCE_ROOT FIXTURE.png OUTPUT_FOLDER [--update]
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
QUIT = (W - 65 + 30, H - 25 + 10)


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=20, capture_output=True,
                          text=True).stdout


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


def adopt_orphans():
    # PR_SET_CHILD_SUBREAPER: a server the launcher leaves behind becomes
    # this script's child, so its exit status can be read.
    ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)


def main():
    adopt_orphans()
    launcher, root, fixture, out = (os.path.abspath(a) for a in sys.argv[1:5])
    update = "--update" in sys.argv
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="launcher-main-dialog-")
    failures = []
    proc = None
    try:
        tracked = subprocess.run(["git", "-C", root, "ls-files", "-z", "--", "mods/qv7300"], check=True,
                                 capture_output=True).stdout.split(b"\0")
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
        os.makedirs(configs, mode=0o700)
        port = 17567
        with open(os.path.join(configs, "test.con"), "w") as f:
            f.write('sv.serverName "Launcher check"\nsv.serverPort %d\nsv.timeLimit 2\n'
                    'MapList.append sample_flats gpm_cq 16\n' % port)
        ini = os.path.join(home, "QV7ServerLauncher.ini")
        with open(ini, "w") as f:
            f.write("[Common]\nStartup=test\n")

        proc = subprocess.Popen([launcher], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        errors = []

        def collect():
            for line in proc.stderr:
                errors.append(line.rstrip("\n"))

        threading.Thread(target=collect, daemon=True).start()
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^QV7ServerLauncher$"],
                                check=True, capture_output=True, text=True, timeout=30).stdout.split()[0]
        xdo("windowmove", "--sync", window, 0, 0)
        xdo("mousemove", "--sync", 790, 5)
        time.sleep(1.5)

        def click(place, away=True):
            xdo("mousemove", "--sync", "--window", window, place[0], place[1])
            xdo("click", 1)
            if away:
                xdo("mousemove", "--sync", "--window", window, 790, 5)

        def start_colour():
            time.sleep(0.3)
            shot = screenshot(window, os.path.join(out, "state.png"))
            return pixel(shot, START[0] - 22, START[1] - 6)

        shot_path = os.path.join(out, "main_dialog.png")
        screenshot(window, shot_path)
        if update:
            shutil.copyfile(shot_path, fixture)
        mismatch = compare_with_fixture(shot_path, fixture, out, "main_dialog-diff.png")
        if mismatch:
            failures.append(mismatch)

        # Start: the real server beside the launcher, on the configured port.
        click(START)
        server = wait_until(lambda: children(proc.pid), 10)
        if not server:
            return report(failures + ["Start ran no server (launcher said: %s)" % errors[-5:]], "")
        server = server[0]
        exe = os.path.realpath("/proc/%d/exe" % server)
        if exe != os.path.join(os.path.dirname(os.path.realpath(launcher)), "QV7300_v32edu"):
            failures.append("the server is %s" % exe)
        bound = wait_until(lambda: "pid=%d," % server in subprocess.run(
            ["ss", "-lunpH", "sport", "= :%d" % port], capture_output=True, text=True).stdout, 90, 0.5)
        if not bound:
            failures.append("the server did not bind UDP port %d" % port)
        r, g, b = start_colour()
        if not (g > r + 15 and g > b + 15):
            failures.append("Start does not read Running in green: %s" % ((r, g, b),))

        # Start again: the automatic restart; a server killed from outside
        # comes back as a new process.
        click(START)
        r, g, b = start_colour()
        if not (r > b + 15 and g > b + 15):
            failures.append("Start does not read AutoRestart in yellow: %s" % ((r, g, b),))
        killed = time.time()
        os.kill(server, signal.SIGKILL)
        restarted = wait_until(lambda: [p for p in children(proc.pid) if p != server], 1.0, 0.02)
        if not restarted:
            failures.append("no new server within 1 s of the kill (children: %s)" % children(proc.pid))
        else:
            server = restarted[0]
            print("restarted after %.3f s" % (time.time() - killed))
        wait_until(lambda: "pid=%d," % server in subprocess.run(
            ["ss", "-lunpH", "sport", "= :%d" % port], capture_output=True, text=True).stdout, 90, 0.5)

        # Back to Running, then Stop: the server quits by itself with 0.
        click(START)
        r, g, b = start_colour()
        if not (g > r + 15 and g > b + 15):
            failures.append("Start does not read Running again: %s" % ((r, g, b),))
        click(STOP)
        want = "The server (process %d) ended with exit code 0" % server
        if not wait_until(lambda: want in errors, 10):
            failures.append("no %r (launcher said: %s)" % (want, errors[-5:]))
        if children(proc.pid):
            failures.append("a server still runs after Stop: %s" % children(proc.pid))
        r, g, b = start_colour()
        if abs(r - g) > 10 or abs(g - b) > 10:
            failures.append("Start is not back to its plain face: %s" % ((r, g, b),))

        # Quit while a server runs, answered Yes: the server is asked to quit,
        # the launcher ends at once and the server ends by itself with 0
        # (collected here: this script adopts the orphaned server).
        click(START)
        running = wait_until(lambda: children(proc.pid), 10)
        if not running:
            return report(failures + ["the second Start ran no server"], "")
        server = running[0]
        wait_until(lambda: "pid=%d," % server in subprocess.run(
            ["ss", "-lunpH", "sport", "= :%d" % port], capture_output=True, text=True).stdout, 90, 0.5)
        click(QUIT, away=False)
        box = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Warning$"],
                             check=True, capture_output=True, text=True, timeout=20).stdout.split()[0]
        xdo("windowfocus", "--sync", box)
        xdo("key", "--clearmodifiers", "Return")
        try:
            code = proc.wait(timeout=10)
            if code != 0:
                failures.append("the launcher ended with %s" % code)
            if not os.path.exists("/proc/%d" % server):
                failures.append("the server was gone before the launcher had ended")
            ended = wait_until(lambda: reaped(server), 30, 0.1)
            if not ended or ended[0] != server:
                failures.append("the server did not end within 30 s of Quit")
                os.killpg(server, signal.SIGKILL)
                os.waitpid(server, 0)
            elif not os.WIFEXITED(ended[1]) or os.WEXITSTATUS(ended[1]) != 0:
                failures.append("the server ended with status %#x after Quit" % ended[1])
        except subprocess.TimeoutExpired:
            failures.append("Quit did not end the launcher")
        with open(ini) as f:
            text = f.read()
        if "Startup=test" not in text:
            failures.append("the .ini file reads %r" % text)
    finally:
        if proc and proc.poll() is None:
            for child in children(proc.pid):
                os.killpg(child, signal.SIGKILL)
            proc.kill()
            proc.wait()
        shutil.rmtree(work, ignore_errors=True)
    return report(failures, "the launcher started, restarted and stopped the real server")


if __name__ == "__main__":
    sys.exit(main())
