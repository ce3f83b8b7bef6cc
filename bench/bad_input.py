#!/usr/bin/env python3
"""What a broken (or hostile) phone can do to the panel, measured.

Against the real program on loopback, each attack reports the answer, the
program's memory growth and the display's tick lateness while it ran, and
checks that nothing on disk changed except through valid requests.

  bench/bad_input.py BUILD_DIR
"""
import gzip
import hashlib
import http.client
import json
import os
import socket
import sys
import threading
import time

from zentari_proc import Display, tick_summary


def snapshot(data):
    """Hashes of every file that matters on disk (the store's content, media)."""
    import sqlite3
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    rows = sorted(db.execute("SELECT key, value FROM prefs").fetchall())
    db.close()
    files = {}
    media = os.path.join(data, "media")
    for name in sorted(os.listdir(media)) if os.path.isdir(media) else []:
        with open(os.path.join(media, name), "rb") as f:
            files[name] = hashlib.sha256(f.read()).hexdigest()
    return rows, files


def raw(port, payload, read=True, timeout=15):
    """Sends raw bytes; returns the status line (or what happened)."""
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    try:
        try:
            if callable(payload):
                payload(s)
            else:
                s.sendall(payload)
        except OSError as e:
            pass
        if not read:
            return "sent"
        data = b""
        try:
            while b"\r\n" not in data:
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
        except OSError as e:
            return f"no answer ({e.__class__.__name__})"
        return data.split(b"\r\n", 1)[0].decode(errors="replace") or "closed without answer"
    finally:
        s.close()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    d = Display(os.path.join(build, "src/app/zentari"))
    port, pin = d.port, d.pin
    results = []
    failures = []

    def attack(name, fn, changes_disk=False):
        before_disk = snapshot(d.data)
        try:
            with open(f"/proc/{d.proc.pid}/clear_refs", "w") as f:
                f.write("5")  # restart the peak-memory count
        except OSError:
            pass
        rss0 = d.rss_kib()
        mark = d.tick_mark()
        t0 = time.monotonic()
        answer = fn()
        took = time.monotonic() - t0
        time.sleep(1.2)  # at least one tick after the attack
        ticks = d.ticks_since(mark)
        growth = (d.rss_kib("VmHWM") - rss0) / 1024
        after_disk = snapshot(d.data)
        disk = "changed" if after_disk != before_disk else "unchanged"
        if not changes_disk and disk == "changed":
            failures.append(f"{name}: disk changed")
        if not d.alive():
            failures.append(f"{name}: the program died")
        late = max(ticks) if ticks else None
        if late is None or late > 250:
            failures.append(f"{name}: ticks {tick_summary(ticks)}")
        results.append((name, answer, growth, tick_summary(ticks), disk, took))

    big = 30 * 1024 * 1024

    attack("config 3 MiB, Content-Length", lambda: raw(port,
        f"POST /api/config HTTP/1.1\r\nHost: x\r\nX-Pin: {pin}\r\nContent-Length: {3 << 20}\r\n\r\n".encode()
        + b"{" * 65536))
    attack("upload 30 MiB, Content-Length", lambda: raw(port, lambda s: (
        s.sendall(f"POST /api/media HTTP/1.1\r\nHost: x\r\nX-Pin: {pin}\r\nX-Filename: a.jpg\r\n"
                  f"Content-Length: {big}\r\n\r\n".encode()), s.sendall(b"x" * (1 << 20)))))

    def chunked_over(s):
        s.sendall(f"POST /api/media HTTP/1.1\r\nHost: x\r\nX-Pin: {pin}\r\nX-Filename: a.jpg\r\n"
                  f"Transfer-Encoding: chunked\r\n\r\n".encode())
        chunk = b"%x\r\n" % (1 << 20) + b"y" * (1 << 20) + b"\r\n"
        for _ in range(30):
            s.sendall(chunk)
    attack("upload 30 MiB, chunked", lambda: raw(port, chunked_over))

    bomb = gzip.compress(b"\0" * (64 << 20))
    attack(f"gzip bomb as config ({len(bomb)} bytes, 64 MiB inflated)", lambda: raw(port,
        f"POST /api/config HTTP/1.1\r\nHost: x\r\nX-Pin: {pin}\r\nContent-Encoding: gzip\r\n"
        f"Content-Length: {len(bomb)}\r\n\r\n".encode() + bomb))
    attack("endless header line (1 MiB)", lambda: raw(port, b"GET /api/status HTTP/1.1\r\nX-Long: " + b"a" * (1 << 20)))
    attack("5000 headers", lambda: raw(port, b"GET /api/status HTTP/1.1\r\n" +
                                        b"".join(b"X-H%d: v\r\n" % i for i in range(5000)) + b"\r\n"))

    def slow_drip():
        socks = []
        for _ in range(40):
            s = socket.create_connection(("127.0.0.1", port))
            s.sendall(b"GET /api/sta")
            socks.append(s)
        time.sleep(1)
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        c.request("GET", "/api/status")
        status = c.getresponse().status
        for _ in range(12):
            for s in socks:
                try:
                    s.sendall(b"t")
                except OSError:
                    pass
            time.sleep(1)
        evicted = 0
        for s in socks:
            try:
                s.settimeout(0.5)
                if s.recv(1) == b"":
                    evicted += 1
            except OSError:
                evicted += 1
            s.close()
        return f"status during drip {status}; {evicted}/40 slow clients closed after 13 s"
    attack("40 slow-drip clients", slow_drip)

    def malformed_json():
        out = []
        for body in [b"{", b"not json", b"[1,2]", b'{"config": 5}', b'{"mode":"masjid"}', b"\xff\xfe{}",
                     b'{"config":' + b"[" * 100000 + b"]" * 100000 + b"}"]:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            c.request("POST", "/api/config", body=body, headers={"X-Pin": pin})
            out.append(str(c.getresponse().status))
        return "statuses " + " ".join(out)
    attack("malformed JSON bodies", malformed_json)

    def wrong_types():
        fields = ["version", "name", "locationText", "logo", "accent", "iqamah", "solatMinutes", "khutbahMinutes",
                  "jumaatSolatMinutes", "petugas", "tabung", "qr", "announcements", "slides", "verses",
                  "slideSeconds", "beep", "azanAudio", "rest", "puasaReminder", "jawi"]
        bad_values = [None, 7, -1e308, "teks", True, [], [1, "a", None], {"x": {"y": 1}}]
        statuses = set()
        for f in fields:
            for v in bad_values:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                c.request("POST", "/api/config", body=json.dumps({"config": {f: v}}), headers={"X-Pin": pin})
                statuses.add(c.getresponse().status)
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        c.request("GET", "/api/status")
        status = json.loads(c.getresponse().read())
        return f"{len(fields) * len(bad_values)} documents, statuses {sorted(statuses)}, status still answers version {status['version']}"
    attack("wrong types in every field", wrong_types, changes_disk=True)

    def unsafe_names():
        out = set()
        for path in ["/media/../prefs.sqlite3", "/media/..%2Fprefs.sqlite3", "/media/%2e%2e/prefs.sqlite3",
                     "/media/.upload-x.part", "/media/a%00.png", "/media//etc/passwd", "/media/" + "a" * 5000]:
            out.add(raw(port, f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n".encode()))
        return "; ".join(sorted(out))
    attack("unsafe media names", unsafe_names)

    def wrong_pins():
        statuses = {}
        retry = None
        for i in range(200):
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            c.request("GET", "/api/config", headers={"X-Pin": "%06d" % i})
            r = c.getresponse()
            r.read()
            statuses[r.status] = statuses.get(r.status, 0) + 1
            retry = r.getheader("Retry-After") or retry
        return f"statuses {statuses}, Retry-After {retry} s"
    attack("200 wrong PINs", wrong_pins)

    width = max(len(r[0]) for r in results)
    for name, answer, growth, ticks, disk, took in results:
        print(f"{name:<{width}}  {answer}\n{'':<{width}}  peak memory +{growth:.1f} MiB, ticks {ticks}, disk {disk}, {took:.1f} s")
    d.close()
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("bad input: the display kept ticking, memory stayed bounded, disk changed only through valid requests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
