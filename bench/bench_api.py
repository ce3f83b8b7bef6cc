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
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def rss_kib(pid, field="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


class TickLog:
    """Collects the per-tick lateness lines the program prints."""

    def __init__(self, stream):
        self.values = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        pat = re.compile(rb"tick (\d+)")
        for line in stream:
            m = pat.search(line)
            if m:
                with self.lock:
                    self.values.append(int(m.group(1)))

    def mark(self):
        with self.lock:
            return len(self.values)

    def since(self, mark):
        with self.lock:
            return self.values[mark:]


def summary(values):
    if not values:
        return "no ticks"
    v = sorted(values)
    return f"median {v[len(v) // 2]} ms, worst {v[-1]} ms ({len(v)} ticks)"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--clients", type=int, default=8)
    args = ap.parse_args()

    exe = os.path.join(args.build, "src/app/zentari")
    data = tempfile.mkdtemp(prefix="zentari-bench-")
    port = free_port()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software",
               QT_LOGGING_RULES="zentari.tick.debug=true", HOME=data, XDG_CONFIG_HOME=data)
    proc = subprocess.Popen([exe, "--windowed", "--size", "1280x720", "--data-dir", data,
                             "--admin-port", str(port), "--data-service", "http://127.0.0.1:9",
                             "--ipgeo-url", "http://127.0.0.1:9/"],
                            stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env)
    ticks = TickLog(proc.stderr)
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        conn.request("GET", "/api/config", headers={"X-Pin": "x"})
        conn.getresponse().read()

        time.sleep(5)
        idle_mark = ticks.mark()
        time.sleep(5)
        idle = ticks.since(idle_mark)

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

        load_mark = ticks.mark()
        threads = [threading.Thread(target=client) for _ in range(args.clients)]
        t0 = time.monotonic()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        elapsed = time.monotonic() - t0
        loaded = ticks.since(load_mark)
        latencies.sort()
        print(f"GET /api/status, {args.clients} clients, {elapsed:.1f} s: "
              f"{len(latencies) / elapsed:.0f} req/s, p50 {latencies[len(latencies) // 2] * 1000:.2f} ms, "
              f"p99 {latencies[int(len(latencies) * 0.99)] * 1000:.2f} ms")
        print(f"tick lateness idle: {summary(idle)}")
        print(f"tick lateness under load: {summary(loaded)}")

        # One 25 MiB upload (needs the PIN from the store the program wrote).
        import sqlite3, json
        db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
        pin = json.loads(db.execute("SELECT value FROM prefs WHERE key='app_settings_v1'").fetchone()[0])["pin"]
        db.close()
        body = os.urandom(25 * 1024 * 1024)
        before = rss_kib(proc.pid)
        peak = [before]
        done = threading.Event()

        def sample():
            while not done.is_set():
                peak[0] = max(peak[0], rss_kib(proc.pid))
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
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
        subprocess.run(["rm", "-rf", data])


if __name__ == "__main__":
    sys.exit(main())
