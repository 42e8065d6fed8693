#!/usr/bin/env python3
"""sonorift-service under attack, on loopback only: a log reader that has stopped, slow
clients from 20 addresses (127.0.0.2 to 127.0.0.21) that each send their request a line
a second on as many connections as the service lets them, and a flood of requests that
fills the log; meanwhile a health check every 100 ms from 127.0.0.1.

    bench/service_attack.py build/service/sonorift-service [seconds]

Starts the service itself with its shipped connection settings, reads its standard output
only for the "started" line until the attack is over, and prints the health checks'
latencies, the slow connections held, the log lines dropped and the time SIGTERM takes.
Bounded: `seconds` (default 30) of attack, then at most about 50 s to sum up and stop.
"""
import json
import os
import secrets
import selectors
import signal
import socket
import subprocess
import sys
import threading
import time

binary = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
ADDRESSES = [f"127.0.0.{n}" for n in range(2, 22)]
PER_ADDRESS = 32  # the service's max_connections_per_address

env = dict(os.environ,
           SONORIFT_REQUEST_SIGNING_KEY=secrets.token_hex(12),
           SONORIFT_SERVICE_PORT="0",
           SONORIFT_SERVICE_RATE_LIMIT_BURST="1000000")
service = subprocess.Popen([binary], stdout=subprocess.PIPE, env=env)
started = json.loads(service.stdout.readline())
port = started["port"]
os.set_blocking(service.stdout.fileno(), False)
stop = threading.Event()


def request(path, timeout, source="127.0.0.1"):
    """One GET on a fresh connection; the status, or 0 when none came."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout, (source, 0)) as s:
            s.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode())
            data = b""
            while chunk := s.recv(65536):
                data += chunk
        return int(data[9:12]) if data.startswith(b"HTTP/1.1 ") else 0
    except OSError:
        return 0


slow_stats = {"opened": 0, "closed_by_service": 0, "refused": 0, "held": []}


def slow_clients():
    """Keeps up to PER_ADDRESS connections per address, each sending a line a second."""
    live = []
    while not stop.is_set():
        per_source = {}
        for s, source in live:
            per_source[source] = per_source.get(source, 0) + 1
        for source in ADDRESSES:
            for _ in range(PER_ADDRESS - per_source.get(source, 0)):
                try:
                    s = socket.create_connection(("127.0.0.1", port), 1, (source, 0))
                    s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")
                    s.setblocking(False)
                    live.append((s, source))
                    slow_stats["opened"] += 1
                except OSError:
                    slow_stats["refused"] += 1
        kept = []
        for s, source in live:
            try:
                if s.recv(1, socket.MSG_PEEK) == b"":
                    raise ConnectionError
            except BlockingIOError:
                pass
            except OSError:
                slow_stats["closed_by_service"] += 1
                s.close()
                continue
            try:
                s.send(b"X-Slow: 1\r\n")
                kept.append((s, source))
            except OSError:
                slow_stats["closed_by_service"] += 1
                s.close()
        live = kept
        slow_stats["held"].append(len(live))
        stop.wait(1.0)
    for s, _ in live:
        s.close()


flood_stats = {"answered": 0, "unanswered": 0}


def flood():
    """Requests whose log lines (about 300 bytes each) fill the pipe nobody reads."""
    path = "/" + "x" * 190
    while not stop.is_set():
        if request(path, 5):
            flood_stats["answered"] += 1
        else:
            flood_stats["unanswered"] += 1


latencies, failures = [], 0
threads = [threading.Thread(target=slow_clients)] + [threading.Thread(target=flood) for _ in range(2)]
for thread in threads:
    thread.start()
begin = time.monotonic()
while time.monotonic() - begin < seconds:
    t = time.monotonic()
    if request("/healthz", 5) == 200:
        latencies.append(time.monotonic() - t)
    else:
        failures += 1
    time.sleep(max(0.0, 0.1 - (time.monotonic() - t)))
stop.set()
for thread in threads:
    thread.join()

# The reader goes on: the log then tells how many lines it lost.
dropped, closed_reasons, buffered = 0, {}, b""
output = service.stdout.fileno()
deadline = time.monotonic() + 15
while time.monotonic() < deadline and b'"log_dropped"' not in buffered:
    request("/healthz", 5)  # a line after the gap
    until = time.monotonic() + 0.5
    while time.monotonic() < until:
        try:
            buffered += os.read(output, 1 << 20)
        except BlockingIOError:
            time.sleep(0.01)
for line in buffered.splitlines():
    try:
        event = json.loads(line)
    except ValueError:
        continue
    if event.get("event") == "log_dropped":
        dropped += event["lines"]
    elif event.get("event") == "closed":
        closed_reasons[event["reason"]] = closed_reasons.get(event["reason"], 0) + 1

# Stalled once more, then SIGTERM.
stop.clear()
stall = [threading.Thread(target=flood) for _ in range(2)]
for thread in stall:
    thread.start()
time.sleep(3)
t = time.monotonic()
service.send_signal(signal.SIGTERM)
try:
    service.wait(30)
    stopped = f"{time.monotonic() - t:.2f} s (exit code {service.returncode})"
except subprocess.TimeoutExpired:
    service.kill()
    service.wait()
    stopped = "not within 30 s, killed"
stop.set()
for thread in stall:
    thread.join()

latencies.sort()
held = slow_stats["held"]
print(f"attack: {seconds:.0f} s, slow clients from {len(ADDRESSES)} addresses "
      f"({PER_ADDRESS} each wanted), log reader stalled")
print(f"/healthz: {len(latencies)} answered, {failures} not; "
      f"p50 {latencies[len(latencies) // 2] * 1e3:.1f} ms, "
      f"p99 {latencies[len(latencies) * 99 // 100] * 1e3:.1f} ms, "
      f"max {latencies[-1] * 1e3:.1f} ms" if latencies else f"/healthz: none of {failures} answered")
print(f"slow connections held: mean {sum(held) / len(held):.0f}, max {max(held)}; "
      f"opened {slow_stats['opened']}, closed by the service {slow_stats['closed_by_service']}, "
      f"refused at connect {slow_stats['refused']}")
print(f"log flood: {flood_stats['answered']} requests answered, {flood_stats['unanswered']} not")
print(f"log lines dropped (reported once the reader went on): {dropped}; "
      f"closed lines that got through: {closed_reasons}")
print(f"SIGTERM with the reader stalled again: stopped in {stopped}")
