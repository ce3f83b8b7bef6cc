"""Runs the real program headless for the scripts in this folder."""
import http.client
import json
import os
import re
import shutil
import socket
import sqlite3
import subprocess
import tempfile
import threading
import time


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Display:
    """The program with a fresh data folder, offline, its tick lateness logged."""

    def __init__(self, exe, extra=(), data=None):
        self.data = data or tempfile.mkdtemp(prefix="zentari-")
        self.startup = {}  # "first frame" / "times shown": (seconds after spawn, ms the program counted)
        self.port = free_port()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software",
                   QT_LOGGING_RULES="zentari.tick.debug=true", HOME=self.data,
                   XDG_CONFIG_HOME=os.path.join(self.data, "config"))
        self.started = time.monotonic()
        self.proc = subprocess.Popen([exe, "--windowed", "--size", "1280x720", "--data-dir", self.data,
                                      "--admin-port", str(self.port), "--data-service", "http://127.0.0.1:9",
                                      "--ipgeo-url", "http://127.0.0.1:9/", *extra],
                                     stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env)
        self._ticks = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        for _ in range(300):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        db = sqlite3.connect(os.path.join(self.data, "prefs.sqlite3"))
        self.pin = json.loads(db.execute("SELECT value FROM prefs WHERE key='app_settings_v1'").fetchone()[0])["pin"]
        db.close()

    def _read(self):
        pat = re.compile(rb"tick (\d+)")
        frame = re.compile(rb"first frame (after the first refresh )?(\d+) ms after start")
        for line in self.proc.stderr:
            m = pat.search(line)
            if m:
                with self._lock:
                    self._ticks.append(int(m.group(1)))
                continue
            m = frame.search(line)
            if m:
                with self._lock:
                    key = "times shown" if m.group(1) else "first frame"
                    self.startup[key] = (time.monotonic() - self.started, int(m.group(2)))

    def wait_startup(self, key, timeout=60):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with self._lock:
                if key in self.startup:
                    return self.startup[key]
            time.sleep(0.01)
        return None

    def tick_mark(self):
        with self._lock:
            return len(self._ticks)

    def ticks_since(self, mark):
        with self._lock:
            return list(self._ticks[mark:])

    def rss_kib(self, field="VmRSS"):
        return status_kib(self.proc.pid, field)

    def alive(self):
        return self.proc.poll() is None

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.data, ignore_errors=True)


def status_kib(pid, field):
    """A /proc/PID/status figure in KiB (VmRSS, VmHWM, ...)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def api(port, pin, method, path, body=None, headers=None):
    """One admin API request on a connection of its own: (status, body)."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        c.request(method, path, body=body, headers={"X-Pin": pin, **(headers or {})})
        r = c.getresponse()
        return r.status, r.read()
    finally:
        c.close()


def tick_summary(values):
    if not values:
        return "no ticks"
    v = sorted(values)
    return f"median {v[len(v) // 2]} ms, worst {v[-1]} ms over {len(v)} ticks"
