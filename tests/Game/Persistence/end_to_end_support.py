"""Shared pieces of the end-to-end tests that run the real server against our
stand-in back-ends: the check printer, a mod copy that may run ranked, the
stand-in web back-end's start, a ranked and listed server's start and a
process's stop."""
import os
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "MatchMaking", "Server"))
import listing_end_to_end as listing  # noqa: E402

# Every failed check's text, in order.
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def allow_ranked(mod):
    """A ranked server needs the statistics scripts to be present."""
    os.makedirs(os.path.join(mod, "python", "qv7", "stats"), exist_ok=True)
    for script in ("medals.py", "medal_data.py"):
        open(os.path.join(mod, "python", "qv7", "stats", script), "w").close()


def start_web_standin(folder, replies):
    """Starts the stand-in web back-end with the replies file, its request
    log at folder/requests.log; returns the process and its port."""
    port_file = os.path.join(folder, "port")
    web = subprocess.Popen([sys.executable, os.path.join(HERE, "web_backend_standin.py"),
                            "--port-file", port_file, "--log", os.path.join(folder, "requests.log"),
                            "--replies", replies])
    end = time.time() + 20
    while not os.path.exists(port_file) and time.time() < end:
        time.sleep(0.1)
    return web, open(port_file).read().strip()


def start_ranked_server(program, folder, server_name, admin_script, extra):
    """Starts the server program in folder (the mod copy in
    folder/mods/qv7300), ranked and on the internet, listed with a stand-in
    master socket of its own, its output in folder/server.out; extra are
    further start-up arguments. Returns the process, the master socket, the
    query port (sv.gameSpyPort) and the output file."""
    master = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    master.bind(("127.0.0.1", 0))
    query_port, game_port = listing.free_udp_port(), listing.free_udp_port()
    config = os.path.join(folder, "serversettings.con")
    with open(config, "w") as f:
        f.write('sv.serverName "%s"\nsv.internet 1\nsv.ranked 1\nsv.gameSpyPort %d\nsv.adminScript "%s"\n'
                % (server_name, query_port, admin_script))
    output = open(os.path.join(folder, "server.out"), "w+")
    command = [program, "+dedicated", "1", "+modPath", "mods/qv7300", "+port", str(game_port),
               "+config", config, "+masterServer", "127.0.0.1:%d" % master.getsockname()[1],
               "+gameKey", listing.GAME_KEY, "+provider", "p", "+region", "r", "+type", "1", "+ranked", "1"] + extra
    server = subprocess.Popen(command, cwd=folder, env=dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "home")),
                              stdin=subprocess.PIPE, stdout=output, stderr=subprocess.STDOUT)
    return server, master, query_port, output


def stop(process, polite=True):
    """Ends a process started by a test: asked to terminate (when polite),
    killed when it has not ended 20 s later."""
    if not process:
        return
    if polite:
        process.terminate()
        try:
            process.wait(timeout=20)
            return
        except subprocess.TimeoutExpired:
            pass
    process.kill()
    process.wait()
