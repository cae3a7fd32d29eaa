#!/usr/bin/env bash
# Watches the dedicated server's traffic on the loopback interface with
# tshark: the server runs on a copy of the sample mod's tracked files with a
# long map list (so the map list block each client gets on joining is a few
# kilobytes and goes out at the connection's packet rate), and test clients
# of the connection types 1, 2 and 5 join one after the other. Then garbage
# datagrams are sent to the game port with socat, and one more client must
# still join.
#
#   bash scripts/capture.sh            prints the figures; exit 0 when every
#                                      datagram fits 1472 bytes, each type's
#                                      rate is 4, 10 or 20 a second, and the
#                                      server still serves after the garbage
#
# Needs tshark (capturing on lo, i.e. root or the capture capability) and
# socat. Environment: QV_CAPTURE_PORT (default 27611), QV_CAPTURE_KEEP=1
# keeps the work folder (capture, server and client output).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bin="$root/build/release/bin"
port="${QV_CAPTURE_PORT:-27611}"

for tool in tshark socat python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "capture: $tool is needed" >&2
    exit 2
  fi
done
if [ ! -x "$bin/QV7300_v32edu" ] || [ ! -x "$bin/qv_test_client" ]; then
  bash scripts/build.sh Release qv_server qv_test_client_program
fi

work="$(mktemp -d /tmp/qv_capture.XXXXXX)"
server_pid=""
holder_pid=""
tshark_pid=""
finish() {
  for pid in "$tshark_pid" "$server_pid" "$holder_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  if [ "${QV_CAPTURE_KEEP:-0}" = 1 ]; then
    echo "capture: kept $work"
  else
    rm -rf "$work"
  fi
}
trap finish EXIT

git archive HEAD mods/qv7300 | tar -x -C "$work"
mkdir -p "$work/client"
cp -r "$work/mods" "$work/client/"

# The server reads console lines from a pipe kept open by a holder.
mkfifo "$work/console"
sleep 100000 >"$work/console" &
holder_pid=$!
(cd "$work" && XDG_DATA_HOME="$work/xdg" exec "$bin/QV7300_v32edu" +dedicated 1 +modPath mods/qv7300 \
  +port "$port" <"$work/console" >"$work/server.txt" 2>&1) &
server_pid=$!
for _ in $(seq 1 120); do
  grep -q "Loaded 100%" "$work/server.txt" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "capture: the server ended" >&2; cat "$work/server.txt" >&2; exit 1; }
  sleep 0.5
done
grep -q "Loaded 100%" "$work/server.txt" || { echo "capture: the server did not load" >&2; exit 1; }
for _ in $(seq 1 200); do echo "mapList.append sample_ridge gpm_cq 64"; done >"$work/console"

tshark -i lo -f "udp port $port" -w "$work/capture.pcapng" -q >"$work/tshark.txt" 2>&1 &
tshark_pid=$!
for _ in $(seq 1 40); do
  grep -q "Capturing" "$work/tshark.txt" 2>/dev/null && break
  sleep 0.25
done
sleep 1

# One client of each type after the other; each joins, takes the map list
# and plays on for a while. The windows go to the analysis.
: >"$work/windows.txt"
for type in 1 2 5; do
  start="$(date +%s.%N)"
  "$bin/qv_test_client" "127.0.0.1:$port" --name "type$type" --type "$type" --input --seconds 12 \
    --mod "$work/client/mods/qv7300" >"$work/client$type.txt" 2>&1 || true
  echo "$type $start $(date +%s.%N)" >>"$work/windows.txt"
done

# Garbage: empty, short, long and oversized datagrams, and bytes that look
# like a packet header.
for size in 0 1 7 64 200 1472 3000; do
  for _ in 1 2 3; do
    head -c "$size" /dev/urandom | socat -u - "UDP4-SENDTO:127.0.0.1:$port" || true
  done
done
printf '\x00\x00\x00\x00\x00\x00\x00\x00' | socat -u - "UDP4-SENDTO:127.0.0.1:$port" || true
sleep 1
"$bin/qv_test_client" "127.0.0.1:$port" --name after --type 5 --input --seconds 8 \
  --mod "$work/client/mods/qv7300" >"$work/after.txt" 2>&1 || true
sleep 1
kill "$tshark_pid" 2>/dev/null || true
wait "$tshark_pid" 2>/dev/null || true
tshark_pid=""

tshark -r "$work/capture.pcapng" -T fields -e frame.time_epoch -e udp.srcport -e udp.dstport -e udp.length \
  >"$work/fields.txt" 2>/dev/null

status=0
kill -0 "$server_pid" 2>/dev/null || { echo "capture: the server is gone after the garbage"; status=1; }
if grep -qx "post 6/3" "$work/after.txt"; then
  echo "after the garbage: a client joined (6/3 received)"
else
  echo "after the garbage: no client could join"
  status=1
fi
python3 - "$work/fields.txt" "$work/windows.txt" "$port" <<'EOF' || status=1
import statistics
import sys

fields, windows, port = sys.argv[1], sys.argv[2], sys.argv[3]
rows = []
for line in open(fields):
    parts = line.split("\t")
    if len(parts) == 4 and parts[3].strip():
        rows.append((float(parts[0]), parts[1], parts[2], int(parts[3]) - 8))
largest = max(n for _, s, _, n in rows if s == port)
print(f"datagrams: {len(rows)}, largest UDP payload the server sent: {largest} bytes (limit 1472)")
failed = largest > 1472
expected = {1: 4, 2: 10, 5: 20}
for line in open(windows):
    kind, start, end = line.split()
    kind, start, end = int(kind), float(start), float(end)
    # The client of this window: the sender of its first datagram to the
    # server. The data datagrams the server sent it (keep-alives are 20
    # bytes).
    mine = [s for t, s, d, _ in rows if d == port and start <= t <= end]
    if not mine:
        print(f"type {kind}: no client seen")
        failed = True
        continue
    sent = sorted(t for t, s, d, n in rows if s == port and d == mine[0] and start <= t <= end and n > 40)
    gaps = [b - a for a, b in zip(sent, sent[1:])]
    if len(gaps) < 5:
        print(f"type {kind}: {len(sent)} data datagrams, too few to measure")
        failed = True
        continue
    rate = 1.0 / statistics.median(gaps)
    ok = abs(rate - expected[kind]) <= 0.15 * expected[kind]
    failed |= not ok
    print(f"type {kind}: {len(sent)} data datagrams, median gap {statistics.median(gaps) * 1000:.1f} ms, "
          f"{rate:.1f} a second (expected {expected[kind]}){'' if ok else '  <-- off'}")
sys.exit(1 if failed else 0)
EOF
for type in 1 2 5; do
  echo "type $type client: $(grep -c '' "$work/client$type.txt") lines, last: $(tail -n 1 "$work/client$type.txt" | cut -c1-60)"
done
exit "$status"
