#!/usr/bin/env python3
"""Start-up time, then CPU time and memory of the running display per minute,
rendered offscreen at 1920x1080: the home screen without pictures, the home
screen cycling a folder of 500 large (12-megapixel) pictures every 3 s, and the
mosque board.

Start-up is timed from the program's launch to its first frame, and to the
first frame showing the day's times (fetched from a local stand-in of the data
service), over several starts with a fresh data folder each: the worst case,
as the zone and the month must be fetched first.

  bench/display_cost.py BUILD_DIR [--seconds 60]
"""
import argparse
import http.client
import json
import os
import sqlite3
import struct
import sys
import tempfile
import time
import zlib

from zentari_proc import ROOT, Display

sys.path.insert(0, os.path.join(ROOT, "scripts"))
import fake_data_service  # noqa: E402


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(d, seconds):
    c0, t0 = cpu_seconds(d.proc.pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu_seconds(d.proc.pid), time.monotonic()
    return (c1 - c0) / (t1 - t0) * 60, d.rss_kib() / 1024, d.rss_kib("VmHWM") / 1024


def big_png(path, w=4000, h=3000):
    """A 12-megapixel picture: a gradient, so it compresses small but decodes large."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        v = y * 255 // h
        rows.extend(bytes((v, 90, 160)) * w)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def with_pictures(exe, count):
    """A data folder whose settings show a folder of @count large pictures every 3 s."""
    data = tempfile.mkdtemp(prefix="zentari-")
    pics = os.path.join(data, "pictures")
    os.makedirs(pics)
    big_png(os.path.join(pics, "p0000.png"))
    for i in range(1, count):
        os.link(os.path.join(pics, "p0000.png"), os.path.join(pics, f"p{i:04d}.png"))
    first = Display(exe, data=data)  # writes the default settings
    first.proc.terminate()
    first.proc.wait()
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    s = json.loads(db.execute("SELECT value FROM prefs WHERE key='app_settings_v1'").fetchone()[0])
    s.update(folder=pics, interval=3)
    db.execute("UPDATE prefs SET value=? WHERE key='app_settings_v1'", (json.dumps(s),))
    db.commit()
    db.close()
    return data


def startup(exe, runs):
    service = fake_data_service.start()
    url = service.url
    frames, shown = [], []
    try:
        for _ in range(runs):
            d = Display(exe, extra=("--size", "1920x1080", "--data-service", url, "--ipgeo-url", url + "/ipgeo",
                                    "--clock", "2024-01-15T13:00:00"))
            try:
                first, times = d.wait_startup("first frame"), d.wait_startup("times shown")
                if first and times:
                    frames.append(first)
                    shown.append(times)
            finally:
                d.close()
    finally:
        service.shutdown()
    if len(frames) < runs:
        print(f"start-up: only {len(frames)} of {runs} starts reported their first frames")
        return
    def line(what, values):
        wall = sorted(v[0] * 1000 for v in values)
        own = sorted(v[1] for v in values)
        print(f"start to {what} (1920x1080, {runs} starts): median {wall[len(wall) // 2]:.0f} ms, worst {wall[-1]:.0f} ms"
              f" from launch; median {own[len(own) // 2]} ms from main()")
    line("first frame", frames)
    line("the day's times on screen", shown)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--starts", type=int, default=7)
    args = ap.parse_args()
    exe = os.path.join(args.build, "src/app/zentari")
    startup(exe, args.starts)
    for mode in ("rumah", "rumah+500", "masjid"):
        data = with_pictures(exe, 500) if mode == "rumah+500" else None
        d = Display(exe, extra=("--size", "1920x1080"), data=data)
        try:
            if mode == "masjid":
                c = http.client.HTTPConnection("127.0.0.1", d.port, timeout=10)
                c.request("GET", "/api/config", headers={"X-Pin": d.pin})
                doc = json.loads(c.getresponse().read())["config"]
                c = http.client.HTTPConnection("127.0.0.1", d.port, timeout=10)
                c.request("POST", "/api/config", body=json.dumps({"config": doc, "mode": "masjid"}),
                          headers={"X-Pin": d.pin})
                c.getresponse().read()
            time.sleep(5)
            cpu, rss, hwm = measure(d, args.seconds)
            print(f"{mode:9} 1920x1080: {cpu:.1f} CPU-seconds per minute, RSS {rss:.1f} MiB (peak {hwm:.1f} MiB)")
        finally:
            d.close()


if __name__ == "__main__":
    sys.exit(main())
