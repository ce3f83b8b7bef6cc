#!/usr/bin/env python3
"""The package on a fresh machine: bootstraps a minimal Debian bookworm into a
folder of its own (debootstrap), installs the built .deb there with apt (which
must find every dependency from the package's own declarations), then runs
the installed program inside that root:

- `zentari --print-times` against a local stand-in of the data service prints
  the published minutes of the fixture months;
- the home screen and the settings page render offscreen to PNG at 1920x1080,
  which loads every QML module, plugin, font and asset the package relies on;
- the desktop entry, the icon and the typefaces are where the desktop and the
  program look for them.

Needs root (debootstrap, chroot) and Debian's mirror. One command:
  sudo packaging/fresh_install_check.py BUILD_DIR [--root DIR] [--keep]
BUILD_DIR holds the .deb made by `cpack`; the screenshots are left beside it.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
MIRROR = "http://deb.debian.org/debian"
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import fake_data_service  # noqa: E402


def run(cmd, **kw):
    print("+", " ".join(cmd), flush=True)
    return subprocess.run(cmd, check=True, **kw)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--root", help="folder for the fresh system (default: BUILD/fresh-root)")
    ap.add_argument("--keep", action="store_true", help="keep the fresh system afterwards")
    args = ap.parse_args()
    if os.geteuid() != 0:
        sys.exit("needs root: debootstrap and chroot")
    debs = sorted(glob.glob(os.path.join(args.build, "zentari_*.deb")), key=os.path.getmtime)
    if not debs:
        sys.exit(f"no zentari_*.deb in {args.build}: run cpack there first")
    deb = debs[-1]
    root = os.path.abspath(args.root or os.path.join(args.build, "fresh-root"))
    if shutil.which("debootstrap") is None:
        run(["apt-get", "install", "-y", "--no-install-recommends", "debootstrap"])

    if os.path.exists(root):
        shutil.rmtree(root)
    started = time.monotonic()
    run(["debootstrap", "--variant=minbase", "bookworm", root, MIRROR], stdout=subprocess.DEVNULL)
    print(f"bootstrapped a minimal bookworm in {time.monotonic() - started:.0f} s", flush=True)
    shutil.copy("/etc/resolv.conf", os.path.join(root, "etc", "resolv.conf"))
    proc_dir = os.path.join(root, "proc")
    run(["mount", "-t", "proc", "proc", proc_dir])
    service = None
    failures = 0
    try:
        def inside(*cmd, env=None, **kw):
            base = ["chroot", root, "env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
                    "TZ=Asia/Kuala_Lumpur", "LANG=C.UTF-8"]
            return subprocess.run(base + [f"{k}={v}" for k, v in (env or {}).items()] + list(cmd), **kw)

        shutil.copy(deb, os.path.join(root, "tmp", "zentari.deb"))
        print("+ apt-get install ./zentari.deb (inside)", flush=True)
        env = {"DEBIAN_FRONTEND": "noninteractive"}
        inside("apt-get", "update", "-q", env=env, check=True, stdout=subprocess.DEVNULL)
        r = inside("apt-get", "install", "-y", "-q", "--no-install-recommends", "/tmp/zentari.deb", env=env,
                   capture_output=True, text=True)
        if r.returncode != 0:
            print(r.stdout[-4000:], r.stderr[-4000:])
            sys.exit("FAIL: the package does not install")
        count = len(inside("dpkg-query", "-f", "${Package}\n", "-W", capture_output=True, text=True,
                           check=True).stdout.split())
        print(f"ok: installed with its dependencies ({count} packages in the fresh system)")

        service = fake_data_service.start()
        url = service.url

        r = inside("zentari", "--version", capture_output=True, text=True)
        print(f"{'ok' if r.returncode == 0 else 'FAIL'}: zentari --version: {r.stdout.strip()}")
        failures += r.returncode != 0

        with open(os.path.join(ROOT, "tests", "data", "jakim", "expected.tsv")) as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
        want_times = next(r[4:11] for r in rows if r[:4] == ["WLY01", "2024", "3", "8"])
        names = ["Imsak", "Subuh", "Syuruk", "Zohor", "Asar", "Maghrib", "Isyak"]
        want = ["Zon: WLY01 (Kuala Lumpur, W.P.)", "Hijri: 27 Syaaban 1445H"] + \
               [f"{n} {t}" for n, t in zip(names, want_times)]
        r = inside("zentari", "--print-times", "--data-dir", "/tmp/zentari-times", "--clock", "2024-03-08T13:00:00",
                   "--data-service", url, "--ipgeo-url", url + "/ipgeo", capture_output=True, text=True, timeout=120)
        got = r.stdout.splitlines()
        if r.returncode == 0 and got == want:
            print("ok: zentari --print-times --data-service ... prints the published minutes:")
            print("    " + "\n    ".join(got))
        else:
            failures += 1
            print(f"FAIL: --print-times rc={r.returncode}\n got  {got}\n want {want}\n{r.stderr}")

        for name, extra in (("home", []), ("settings", ["--open-settings"])):
            shot = f"/tmp/zentari-{name}.png"
            r = inside("zentari", "--screenshot", shot, "--size", "1920x1080", "--data-dir", f"/tmp/zentari-{name}",
                       "--clock", "2024-03-08T13:00:00", "--data-service", url, "--ipgeo-url", url + "/ipgeo", *extra,
                       env={"QT_QPA_PLATFORM": "offscreen", "XDG_RUNTIME_DIR": "/tmp"},
                       capture_output=True, text=True, timeout=180)
            host_shot = os.path.join(root, shot.lstrip("/"))
            problems = [l for l in r.stderr.splitlines() if "qrc:/" in l or "module" in l.lower()]
            if r.returncode == 0 and os.path.getsize(host_shot) > 10000 and not problems:
                out = os.path.join(args.build, f"fresh-install-{name}.png")
                shutil.copy(host_shot, out)
                print(f"ok: the {name} screen renders in the fresh system ({out})")
            else:
                failures += 1
                print(f"FAIL: {name} screenshot rc={r.returncode}\n{r.stderr[-3000:]}")

        for path in ("usr/share/applications/zentari.desktop", "usr/share/icons/hicolor/scalable/apps/zentari.svg",
                     "usr/share/zentari/assets/admin.html", "usr/share/zentari/assets/beep.wav"):
            ok = os.path.isfile(os.path.join(root, path))
            failures += not ok
            print(f"{'ok' if ok else 'FAIL'}: /{path}")
        fonts = glob.glob(os.path.join(root, "usr/share/zentari/assets/fonts/*.ttf"))
        failures += len(fonts) < 3
        print(f"{'ok' if len(fonts) >= 3 else 'FAIL'}: {len(fonts)} typefaces in /usr/share/zentari/assets/fonts")
        with open(os.path.join(root, "usr/share/applications/zentari.desktop")) as f:
            entry = f.read()
        ok = "Exec=zentari" in entry and "Icon=zentari" in entry
        failures += not ok
        print(f"{'ok' if ok else 'FAIL'}: the desktop entry starts zentari with its icon")
    finally:
        if service:
            service.shutdown()
        subprocess.run(["umount", proc_dir])
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    print("fresh install: " + ("all checks passed" if failures == 0 else f"{failures} checks FAILED"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
