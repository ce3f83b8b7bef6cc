#!/usr/bin/env python3
"""The installer's check, end to end: the real program with --print-times
against a local stand-in of the data service prints the published minutes,
and fails (non-zero, with the status message) when no times can be had."""
import os
import subprocess
import sys
import tempfile

exe, root = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(root, "scripts"))
import fake_data_service  # noqa: E402

server = fake_data_service.start()
url = server.url
failures = 0
try:
    expected = {}
    with open(os.path.join(root, "tests", "data", "jakim", "expected.tsv")) as f:
        for line in f:
            z, y, m, d, *times, hijri = line.rstrip("\n").split("\t")
            expected[(z, int(y), int(m), int(d))] = times
    env = dict(os.environ, TZ="Asia/Kuala_Lumpur", QT_QPA_PLATFORM="offscreen")
    names = ["Imsak", "Subuh", "Syuruk", "Zohor", "Asar", "Maghrib", "Isyak"]
    cases = [("2024-03-08T13:00:00", ("WLY01", 2024, 3, 8), "27 Syaaban 1445H"),
             ("2024-02-29T05:00:00", ("WLY01", 2024, 2, 29), None),
             ("2025-03-31T23:59:00", ("WLY01", 2025, 3, 31), None)]
    for clock, key, hijri in cases:
        with tempfile.TemporaryDirectory() as data:
            r = subprocess.run([exe, "--print-times", "--data-dir", data, "--clock", clock,
                                "--data-service", url, "--ipgeo-url", url + "/ipgeo"],
                               capture_output=True, text=True, env=env, timeout=60)
        want = ["Zon: WLY01 (Kuala Lumpur, W.P.)"] + ([f"Hijri: {hijri}"] if hijri else []) + \
               [f"{n} {t}" for n, t in zip(names, expected[key])]
        got = [l for l in r.stdout.splitlines() if hijri or not l.startswith("Hijri:")]
        if r.returncode != 0 or got != want:
            failures += 1
            print(f"FAIL {clock}: rc={r.returncode}\n got  {got}\n want {want}")
        else:
            print(f"ok {clock}")
    with tempfile.TemporaryDirectory() as data:
        r = subprocess.run([exe, "--print-times", "--data-dir", data, "--data-service", "http://127.0.0.1:9",
                            "--ipgeo-url", "http://127.0.0.1:9/"], capture_output=True, text=True, env=env, timeout=60)
    if r.returncode == 0 or "Lokasi belum dapat dikesan" not in r.stdout:
        failures += 1
        print(f"FAIL offline: rc={r.returncode} out={r.stdout!r}")
    else:
        print("ok offline")
finally:
    server.shutdown()
sys.exit(1 if failures else 0)
