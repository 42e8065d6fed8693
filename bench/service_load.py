#!/usr/bin/env python3
"""Load on a running sonorift-service: signed token and update checks over keep-alive
connections, sequential and from parallel clients.

    bench/service_load.py PORT KEY [requests]

Start the service with a high rate limit for this (SONORIFT_SERVICE_RATE_LIMIT_BURST and
SONORIFT_SERVICE_RATE_LIMIT_PER_MINUTE), else most requests get 429. The client is Python,
so the figures are a floor for the service, not its ceiling.
"""
import hashlib
import hmac
import http.client
import sys
import threading
import time

port, key = int(sys.argv[1]), sys.argv[2].encode()
count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000


def target(path):
    ts = str(int(time.time()))
    return f"{path}?ts={ts}&sig={hmac.new(key, ts.encode(), hashlib.sha256).hexdigest()}"


for path in ("/api/apple_token.php", "/api/ytdlp_check.php"):
    connection = http.client.HTTPConnection("127.0.0.1", port)
    latencies = []
    for _ in range(count):
        start = time.perf_counter()
        connection.request("GET", target(path))
        answer = connection.getresponse()
        answer.read()
        latencies.append(time.perf_counter() - start)
        assert answer.status == 200, answer.status
    latencies.sort()
    print(f"{path}: p50 {latencies[count // 2] * 1e3:.3f} ms, "
          f"p99 {latencies[count * 99 // 100] * 1e3:.3f} ms, {count / sum(latencies):.0f} req/s")

statuses = []


def client(n):
    connection = http.client.HTTPConnection("127.0.0.1", port)
    for _ in range(n):
        connection.request("GET", target("/api/ytdlp_check.php"))
        answer = connection.getresponse()
        answer.read()
        statuses.append(answer.status)


threads = [threading.Thread(target=client, args=(count // 2,)) for _ in range(8)]
start = time.perf_counter()
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
elapsed = time.perf_counter() - start
print(f"8 clients: {len(statuses) / elapsed:.0f} req/s, all answered 200: "
      f"{all(status == 200 for status in statuses)}")
