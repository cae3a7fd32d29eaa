#!/usr/bin/env python3
"""End-to-end check of the launcher's start files with the real server: in a
copy of the sample mod's tracked files, with @HOME@ in that folder, the
start-files program adds Sample Flats on the map-list page and writes the
start files; the server started with the command line the launcher builds
("_mapList.con" written, "_maplist.con" passed) hosts that map with the
time limit in seconds.

Usage: start_files_server_check.py START_FILES_PROGRAM SERVER SOURCE_ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time


def main():
    program, server, root = (os.path.abspath(a) for a in sys.argv[1:4])
    work = tempfile.mkdtemp(prefix="launcher-start-files-")
    failures = []
    try:
        tracked = subprocess.run(["git", "-C", root, "ls-files", "-z", "--", "mods/qv7300"], check=True,
                                 capture_output=True).stdout.split(b"\0")
        for name in filter(None, tracked):
            target = os.path.join(work, name.decode())
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(root, name.decode()), target)
        env = dict(os.environ)
        env["HOME"] = os.path.join(work, "home")
        env["XDG_DATA_HOME"] = os.path.join(work, "home", "data")
        os.makedirs(env["XDG_DATA_HOME"])
        result = subprocess.run([program], cwd=work, env=env, capture_output=True, text=True, timeout=60)
        if result.stdout.strip() != "written":
            failures.append("start files not written: %s %s" % (result.stdout, result.stderr))
            return report(failures)
        folder = os.path.join(env["XDG_DATA_HOME"], "Quarrybound 7300", "ServerConfigs")
        if sorted(os.listdir(folder)) != ["_mapList.con", "_serverSettings.con"]:
            failures.append("start files: %s" % os.listdir(folder))

        command = [server, "+ignoreAsserts", "1", "+dedicated", "1", "+port", "0",
                   "+config", "@HOME@/ServerConfigs/_serverSettings.con",
                   "+mapList", "@HOME@/ServerConfigs/_maplist.con"]
        proc = subprocess.Popen(command, cwd=work, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        lines = []

        def collect():
            for line in proc.stdout:
                lines.append(line.rstrip("\n"))

        threading.Thread(target=collect, daemon=True).start()

        def wait_for(text, seconds):
            deadline = time.time() + seconds
            while time.time() < deadline:
                if text in lines:
                    return True
                if proc.poll() is not None:
                    time.sleep(0.2)
                    return text in lines
                time.sleep(0.1)
            return False

        try:
            if not wait_for("Loaded 100%", 90):
                failures.append("the server did not load a level: %s" % lines[-10:])
            else:
                proc.stdin.write("maplist.list\nadmin.currentLevel\nsv.timeLimit\nquit\n")
                proc.stdin.flush()
                proc.wait(timeout=60)
                for want in ['0: "sample_flats" gpm_cq', "> sv.timeLimit", "120"]:
                    if want not in lines:
                        failures.append("no line %r in the server's output (%s)" % (want, lines[-12:]))
                if proc.returncode != 0:
                    failures.append("the server ended with %s" % proc.returncode)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report(failures)


def report(failures):
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print("the server hosts the map of the launcher's start files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
