#!/usr/bin/env python3
"""Power cuts in the middle of saves.

Starts the real program again and again, drives document saves and media
uploads through the admin API, and kills it with SIGKILL at a random moment.
After every kill it checks, on the files the program left:
  - the preferences store passes SQLite's integrity check;
  - the mosque document is exactly one that was acknowledged, or one sent
    later (in flight when the power went), never an older or a mixed one;
  - no acknowledged save is lost: documents and uploaded files;
  - no partial media file is visible (an interrupted upload stays under a
    hidden temporary name, which the program removes at a later start once
    it is an hour old).

  power_cut.py ZENTARI_EXE [--iterations 300] [--seed N]
Prints the counts and exits non-zero on the first violation.
"""
import argparse
import hashlib
import http.client
import json
import os
import random
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

SAFE = re.compile(r"^[A-Za-z0-9._-]+$")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port, proc, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if proc.poll() is not None:
            raise RuntimeError(f"program exited with {proc.returncode}")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("admin server did not come up")


def read_store(path):
    db = sqlite3.connect(path)
    try:
        ok = db.execute("PRAGMA integrity_check").fetchone()[0]
        rows = dict(db.execute("SELECT key, value FROM prefs").fetchall())
    finally:
        db.close()
    return ok, rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--iterations", type=int, default=300)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    args = ap.parse_args()
    rnd = random.Random(args.seed)

    data = tempfile.mkdtemp(prefix="zentari-powercut-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software",
               HOME=data, XDG_CONFIG_HOME=os.path.join(data, "config"))
    store = os.path.join(data, "prefs.sqlite3")
    media = os.path.join(data, "media")
    pin = None
    acked_docs = []        # (seq, name) acknowledged, in order
    sent_docs = {}         # name -> seq of every document sent
    acked_media = {}       # name -> sha256
    sent_media = set()     # sha256 of every upload body sent
    counts = dict(kills=0, doc_acks=0, upload_acks=0, in_flight_kept=0)
    seq = 0

    def fail(msg):
        print(f"FAILED after {counts['kills']} kills (seed {args.seed}): {msg}")
        sys.exit(1)

    try:
        for it in range(args.iterations):
            port = free_port()
            proc = subprocess.Popen([args.exe, "--windowed", "--size", "800x600", "--data-dir", data,
                                     "--admin-port", str(port), "--data-service", "http://127.0.0.1:9",
                                     "--ipgeo-url", "http://127.0.0.1:9/"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            try:
                wait_port(port, proc)
            except RuntimeError as e:
                proc.kill()
                fail(str(e))
            if pin is None:
                _, rows = read_store(store)
                pin = json.loads(rows["app_settings_v1"])["pin"]
            stop = threading.Event()

            def driver():
                nonlocal seq
                while not stop.is_set():
                    try:
                        c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                        if rnd.random() < 0.7:
                            seq += 1
                            name = f"save-{seq}"
                            sent_docs[name] = seq
                            body = json.dumps({"config": {"name": name, "tabung": "x" * rnd.randint(0, 200000)}})
                            c.request("POST", "/api/config", body=body,
                                      headers={"X-Pin": pin, "Content-Type": "application/json"})
                            r = c.getresponse()
                            r.read()
                            if r.status == 200:
                                acked_docs.append((seq, name))
                                counts["doc_acks"] += 1
                        else:
                            blob = os.urandom(rnd.randint(1, 3 * 1024 * 1024))
                            digest = hashlib.sha256(blob).hexdigest()
                            sent_media.add(digest)
                            c.request("POST", "/api/media", body=blob, headers={"X-Pin": pin, "X-Filename": "p.jpg"})
                            r = c.getresponse()
                            answer = r.read()
                            if r.status == 200:
                                acked_media[json.loads(answer)["name"]] = digest
                                counts["upload_acks"] += 1
                        c.close()
                    except (OSError, http.client.HTTPException, ValueError):
                        return

            t = threading.Thread(target=driver)
            t.start()
            time.sleep(rnd.uniform(0.05, 1.2))
            os.kill(proc.pid, signal.SIGKILL)
            proc.wait()
            stop.set()
            t.join()
            counts["kills"] += 1

            ok, rows = read_store(store)
            if ok != "ok":
                fail(f"integrity check: {ok}")
            if acked_docs:
                last_seq, last_name = acked_docs[-1]
                stored = json.loads(rows["masjid_config_v1"])
                name = stored.get("name")
                if name not in sent_docs:
                    fail(f"stored document {name!r} was never sent")
                if sent_docs[name] < last_seq:
                    fail(f"acknowledged save {last_name} lost: store holds {name}")
                if sent_docs[name] > last_seq:
                    counts["in_flight_kept"] += 1
            for fname, digest in acked_media.items():
                path = os.path.join(media, fname)
                if not os.path.isfile(path):
                    fail(f"acknowledged upload {fname} lost")
                with open(path, "rb") as f:
                    if hashlib.sha256(f.read()).hexdigest() != digest:
                        fail(f"acknowledged upload {fname} damaged")
            for fname in os.listdir(media) if os.path.isdir(media) else []:
                if fname.startswith(".") or not SAFE.match(fname):
                    continue  # hidden temporary names are never served
                with open(os.path.join(media, fname), "rb") as f:
                    if hashlib.sha256(f.read()).hexdigest() not in sent_media:
                        fail(f"visible media file {fname} is not a complete upload")
        print(f"power cuts: {counts['kills']} kills, {counts['doc_acks']} acknowledged saves, "
              f"{counts['upload_acks']} acknowledged uploads, {counts['in_flight_kept']} in-flight saves kept, "
              f"{len([f for f in os.listdir(media) if f.startswith('.')]) if os.path.isdir(media) else 0} "
              f"hidden temporary files; no violation (seed {args.seed})")
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
