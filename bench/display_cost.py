#!/usr/bin/env python3
"""CPU time and memory of the running display per minute, on the home screen
and on the mosque board, rendered offscreen at 1920x1080.

  bench/display_cost.py BUILD_DIR [--seconds 60]
"""
import argparse
import http.client
import json
import os
import sys
import time

from zentari_proc import Display


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(d, seconds):
    c0, t0 = cpu_seconds(d.proc.pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu_seconds(d.proc.pid), time.monotonic()
    return (c1 - c0) / (t1 - t0) * 60, d.rss_kib() / 1024, d.rss_kib("VmHWM") / 1024


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seconds", type=float, default=60)
    args = ap.parse_args()
    exe = os.path.join(args.build, "src/app/zentari")
    for mode in ("rumah", "masjid"):
        d = Display(exe, extra=("--size", "1920x1080"))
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
            print(f"{mode:6} 1920x1080: {cpu:.1f} CPU-seconds per minute, RSS {rss:.1f} MiB (peak {hwm:.1f} MiB)")
        finally:
            d.close()


if __name__ == "__main__":
    sys.exit(main())
