#!/usr/bin/env python3
"""Admin API under load, against the real program on loopback.

Starts `zentari` headless with a fresh data folder, then reports:
  - requests per second and p50/p99 latency of GET /api/status from N clients,
  - the time and the peak memory growth of one 25 MiB upload,
  - the display's tick lateness (median / worst) before and during the load.

  bench/bench_api.py BUILD_DIR [--seconds 10] [--clients 8]
"""
import argparse
import http.client
import os
import sys
import threading
import time

from zentari_proc import Display, tick_summary


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--clients", type=int, default=8)
    args = ap.parse_args()

    d = Display(os.path.join(args.build, "src/app/zentari"))
    port = d.port
    try:
        time.sleep(5)
        idle_mark = d.tick_mark()
        time.sleep(5)
        idle = d.ticks_since(idle_mark)

        latencies = []
        lock = threading.Lock()
        stop = time.monotonic() + args.seconds

        def client():
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            mine = []
            while time.monotonic() < stop:
                t0 = time.perf_counter()
                c.request("GET", "/api/status")
                c.getresponse().read()
                mine.append(time.perf_counter() - t0)
            with lock:
                latencies.extend(mine)

        load_mark = d.tick_mark()
        threads = [threading.Thread(target=client) for _ in range(args.clients)]
        t0 = time.monotonic()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        elapsed = time.monotonic() - t0
        loaded = d.ticks_since(load_mark)
        latencies.sort()
        print(f"GET /api/status, {args.clients} clients, {elapsed:.1f} s: "
              f"{len(latencies) / elapsed:.0f} req/s, p50 {latencies[len(latencies) // 2] * 1000:.2f} ms, "
              f"p99 {latencies[int(len(latencies) * 0.99)] * 1000:.2f} ms")
        print(f"tick lateness idle: {tick_summary(idle)}")
        print(f"tick lateness under load: {tick_summary(loaded)}")

        pin = d.pin
        body = os.urandom(25 * 1024 * 1024)
        before = d.rss_kib()
        peak = [before]
        done = threading.Event()

        def sample():
            while not done.is_set():
                peak[0] = max(peak[0], d.rss_kib())
                time.sleep(0.01)

        sampler = threading.Thread(target=sample)
        sampler.start()
        t0 = time.perf_counter()
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        c.request("POST", "/api/media", body=body, headers={"X-Pin": pin, "X-Filename": "big.jpg"})
        r = c.getresponse()
        r.read()
        took = time.perf_counter() - t0
        done.set()
        sampler.join()
        print(f"25 MiB upload: status {r.status}, {took * 1000:.0f} ms, "
              f"peak RSS growth {(peak[0] - before) / 1024:.1f} MiB (RSS before {before / 1024:.1f} MiB)")
    finally:
        d.close()

if __name__ == "__main__":
    sys.exit(main())
