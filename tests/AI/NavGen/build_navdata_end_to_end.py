#!/usr/bin/env python3
"""scripts/build_navdata.sh on a copy of the mod, with the real server and
qv_navgen: the co-op layout's navigation files it writes equal the committed
ones byte for byte, the dump script reads them (both maps with portals and
costs, a height map with cells) and the content digests it wrote again equal
the committed ones. With qv_navgen missing from the program folder the
script exits non-zero naming that step and leaves the mod's files as they
were.
"""
import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

FILES = ["Infantry.qtr", "Infantry.clb", "Vehicle.qtr", "Vehicle.clb", "AerialHeighMap.ahm"]
DIGESTS = ["std_archive.md5", "Levels/sample_flats/archive.md5"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)


def run_script(source, mod, bin_dir):
    env = dict(os.environ, QV_MOD_DIR=mod, QV_BIN_DIR=bin_dir)
    return subprocess.run(["bash", os.path.join(source, "scripts", "build_navdata.sh"), "sample_flats", "gpm_coop",
                           "16"], env=env, capture_output=True, text=True, timeout=900)


def dump(source, path):
    result = subprocess.run([sys.executable, os.path.join(source, "scripts", "navmesh_dump.py"), path],
                            capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="folder of the server, its plug-ins and qv_navgen")
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    source = os.path.abspath(args.source)
    committed = os.path.join(source, "mods", "qv7300")
    work = tempfile.mkdtemp(prefix="navdata-")
    try:
        mod = os.path.join(work, "mod")
        shutil.copytree(committed, mod, ignore=shutil.ignore_patterns("Logs", "Demos", "demos"))
        level = os.path.join(mod, "Levels", "sample_flats", "AIPathFinding")
        shutil.rmtree(level)

        result = run_script(source, mod, os.path.abspath(args.bin))
        check(result.returncode == 0, "the script exits 0: " + result.stderr[-2000:])
        for name in FILES:
            made = os.path.join(level, name)
            check(os.path.exists(made) and filecmp.cmp(made, os.path.join(committed, "Levels", "sample_flats",
                                                                          "AIPathFinding", name), shallow=False),
                  name + " equals the committed file")
        for name in DIGESTS:
            check(filecmp.cmp(os.path.join(mod, name), os.path.join(committed, name), shallow=False),
                  name + " is current")
        for name in ("Infantry.qtr", "Vehicle.qtr"):
            code, text = dump(source, os.path.join(level, name))
            check(code == 0, "the dump reads " + name + ": " + text)
            counts = re.search(r"portals (\d+) costs (\d+)", text)
            check(counts is not None and int(counts.group(1)) > 0 and int(counts.group(2)) > 0,
                  name + " has portals and costs: " + text)
        code, text = dump(source, os.path.join(level, "AerialHeighMap.ahm"))
        cells = re.search(r"cells (\d+)", text)
        check(code == 0 and cells is not None and int(cells.group(1)) > 0, "the height map has cells: " + text)

        # Without the generator: the step is named and the mod's level keeps
        # the files of the run before.
        bare = os.path.join(work, "bin")
        os.mkdir(bare)
        for entry in os.listdir(args.bin):
            if entry != "qv_navgen":
                os.symlink(os.path.join(os.path.abspath(args.bin), entry), os.path.join(bare, entry))
        before = {name: open(os.path.join(level, name), "rb").read() for name in FILES if
                  os.path.exists(os.path.join(level, name))}
        result = run_script(source, mod, bare)
        check(result.returncode != 0, "without qv_navgen the script fails")
        check("step qv_navgen" in result.stderr, "the failure names the qv_navgen step: " + result.stderr[-2000:])
        after = {name: open(os.path.join(level, name), "rb").read() for name in FILES if
                 os.path.exists(os.path.join(level, name))}
        check(before == after, "a failed run leaves the level's files as they were")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
