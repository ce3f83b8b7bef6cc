#!/usr/bin/env python3
"""Soak of the real program: the mosque board rendered offscreen at 1920x1080
with its clock running fast (--clock-speed) through DAYS days of prayers,
Fridays, a month end and the nightly rest period, while a local stand-in of
the data service fails one request in four and is down altogether for two
days, and a phone polls the admin panel and saves the document now and then.

It reads the program's journal ("Sound: ..." lines) and checks that every azan
and every beep was played exactly once, within one tick of its instant (at
this speed a tick of the real program spans several clock seconds), and it
samples the process's memory and open files.

  bench/soak_program.py BUILD_DIR [--days 30] [--speed 1440]
"""
import argparse
import datetime as dt
import http.client
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

from zentari_proc import ROOT, api, free_port, status_kib

sys.path.insert(0, os.path.join(ROOT, "scripts"))
from fake_data_service import DATA as JAKIM, DataService, start  # noqa: E402

START = dt.datetime(2024, 1, 15, 0, 0, 0)
PRAYERS = [("subuh", "fajr"), ("zohor", "dhuhr"), ("asar", "asr"), ("maghrib", "maghrib"), ("isyak", "isha")]
KL = dt.timezone(dt.timedelta(hours=8))


class FailingService(DataService):
    """Every fourth request fails, and everything fails while `down` is set."""

    def __init__(self):
        super().__init__()
        self.lock = threading.Lock()
        self.requests = self.failed = 0
        self.down = False

    def fails(self, path):
        with self.lock:
            self.requests += 1
            fail = self.down or self.requests % 4 == 0
            self.failed += fail
            return fail


def expected_sounds(config, days):
    """(instant, kind) of every azan and beep from START for @days days."""
    months = {}
    out = []
    for n in range(days):
        day = (START + dt.timedelta(days=n)).date()
        key = (day.year, day.month)
        if key not in months:
            with open(os.path.join(JAKIM, f"WLY01_{day.year}_{day.month}.json")) as f:
                months[key] = {p["day"]: p for p in json.load(f)["prayers"]}
        row = months[key][day.day]
        for name, field in PRAYERS:
            azan = dt.datetime.fromtimestamp(row[field], KL).replace(tzinfo=None)
            out.append((azan, "azan"))
            if not (day.isoweekday() == 5 and name == "zohor"):
                out.append((azan + dt.timedelta(minutes=config["iqamah"][name]), "beep"))
    return sorted(out)


def open_files(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--days", type=int, default=30)
    ap.add_argument("--speed", type=float, default=1440)
    args = ap.parse_args()
    exe = os.path.join(args.build, "src/app/zentari")

    service = start(FailingService())
    url = service.url
    data = tempfile.mkdtemp(prefix="zentari-soak-")
    port = free_port()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software", TZ="Asia/Kuala_Lumpur",
               HOME=data, XDG_CONFIG_HOME=os.path.join(data, "config"))
    base = [exe, "--windowed", "--size", "1920x1080", "--data-dir", data, "--admin-port", str(port),
            "--data-service", url, "--ipgeo-url", url + "/ipgeo"]

    def launch(extra, stderr):
        p = subprocess.Popen(base + extra, stdout=subprocess.DEVNULL, stderr=stderr, env=env)
        for _ in range(300):
            try:
                api(port, "", "GET", "/api/status")
                return p
            except OSError:
                time.sleep(0.1)
        raise SystemExit("the program did not start")

    # Set-up at real speed: the mosque board for WLY01, an azan recording and
    # a rest period over the night.
    setup = launch(["--clock", START.isoformat()], subprocess.DEVNULL)
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    settings = json.loads(db.execute("SELECT value FROM prefs WHERE key='app_settings_v1'").fetchone()[0])
    db.close()
    pin = settings["pin"]
    with open(os.path.join(ROOT, "assets", "beep.wav"), "rb") as f:
        status, answer = api(port, pin, "POST", "/api/media", f.read(), {"X-Filename": "azan.wav"})
    if status != 200:
        raise SystemExit(f"set-up: the azan upload got {status}")
    azan_name = json.loads(answer)["name"]
    status, answer = api(port, pin, "GET", "/api/config")
    config = json.loads(answer)["config"]
    config["azanAudio"] = azan_name
    config["rest"] = {"enabled": True, "start": "23:30", "end": "04:30"}
    status, _ = api(port, pin, "POST", "/api/config", json.dumps({"config": config, "mode": "masjid"}))
    if status != 200:
        raise SystemExit(f"set-up: saving the document got {status}")
    setup.terminate()
    setup.wait()
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    settings = json.loads(db.execute("SELECT value FROM prefs WHERE key='app_settings_v1'").fetchone()[0])
    settings.update(mode="masjid", autoLocation=False, manualZone="WLY01")
    db.execute("UPDATE prefs SET value=? WHERE key='app_settings_v1'", (json.dumps(settings),))
    db.commit()
    db.close()

    sounds = []
    journal_lock = threading.Lock()
    pattern = re.compile(rb"Sound: (azan|beep)\b.* at (\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")

    # The clock starts a little before the first day, so that the start-up
    # (which only remembers the phase) is over before the first prayer.
    clock_start = START - dt.timedelta(minutes=30)
    proc = launch(["--clock", clock_start.isoformat(), "--clock-speed", str(args.speed)], subprocess.PIPE)
    launched = time.monotonic()

    def read():
        for line in proc.stderr:
            m = pattern.search(line)
            if m:
                with journal_lock:
                    sounds.append((dt.datetime.fromisoformat(m.group(2).decode()), m.group(1).decode()))

    threading.Thread(target=read, daemon=True).start()

    def clock_now():
        return clock_start + dt.timedelta(seconds=(time.monotonic() - launched) * args.speed)

    end = START + dt.timedelta(days=args.days)
    samples = []
    saves = polls = 0
    next_print = START + dt.timedelta(days=1)
    while clock_now() < end + dt.timedelta(minutes=30) and proc.poll() is None:
        now = clock_now()
        day = (now - START).days
        service.down = 8 <= day < 10 # two days without any answer
        try:
            api(port, pin, "GET", "/api/status")
            polls += 1
            if int(time.monotonic()) % 20 == 0:
                status, _ = api(port, pin, "POST", "/api/config", json.dumps({"config": config, "mode": "masjid"}))
                saves += status == 200
        except (OSError, http.client.HTTPException):
            pass
        samples.append((now, status_kib(proc.pid, "VmRSS"), open_files(proc.pid)))
        if now >= next_print:
            print(f"day {(now - START).days:2}: VmRSS {samples[-1][1] / 1024:.1f} MiB, open files {samples[-1][2]}",
                  flush=True)
            next_print += dt.timedelta(days=5 if next_print > START + dt.timedelta(days=1) else 4)
        time.sleep(1)
    alive = proc.poll() is None
    hwm = status_kib(proc.pid, "VmHWM") if alive else -1
    wall = time.monotonic() - launched
    proc.terminate()
    proc.wait()
    service.shutdown()
    shutil.rmtree(data, ignore_errors=True)

    expected = expected_sounds(config, args.days)
    with journal_lock:
        played = sorted(s for s in sounds if START <= s[0] < end + dt.timedelta(minutes=30))
    # Pair each expected sound with the first play of its kind at or after its
    # instant and before the next expected sound of any kind.
    late, missing, used = [], [], set()
    for i, (instant, kind) in enumerate(expected):
        limit = expected[i + 1][0] if i + 1 < len(expected) else end + dt.timedelta(minutes=30)
        match = next((j for j, (t, k) in enumerate(played)
                      if j not in used and k == kind and instant <= t < limit), None)
        if match is None:
            missing.append((instant, kind))
        else:
            used.add(match)
            late.append((played[match][0] - instant).total_seconds())
    extra = [played[j] for j in range(len(played)) if j not in used]
    day1 = next((s for s in samples if s[0] >= START + dt.timedelta(days=1)), samples[0])
    late.sort()

    print(f"soak of the program: {args.days} days at {args.speed:g}x in {wall:.0f} s wall, still running: {alive}")
    print(f"data service: {service.requests} requests, {service.failed} failed on purpose (one in four, and all of them during days 8 and 9)")
    print(f"admin panel: {polls} status polls, {saves} document saves")
    print(f"sounds: {len(played)} played, {len(expected)} expected, {len(missing)} missing, {len(extra)} extra")
    if late:
        print(f"  clock seconds after the instant: median {late[len(late) // 2]:.0f}, worst {late[-1]:.0f}"
              f" (one tick at {args.speed:g}x is about {args.speed * 0.003:.0f})")
    for instant, kind in missing[:5]:
        print(f"  missing: {kind} at {instant.isoformat()}")
    for t, kind in extra[:5]:
        print(f"  extra: {kind} at {t.isoformat()}")
    print(f"memory: VmRSS after day 1 {day1[1] / 1024:.1f} MiB, at the end {samples[-1][1] / 1024:.1f} MiB"
          f" (peak {hwm / 1024:.1f} MiB)")
    print(f"open files: after day 1 {day1[2]}, at the end {samples[-1][2]}, most {max(s[2] for s in samples)}")
    ok = alive and not missing and not extra and late and late[-1] <= 120
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
