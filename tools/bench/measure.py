#!/usr/bin/env python3
"""Measures the figures of tools/bench/run.sh on this machine; see README "Performance".

Run by run.sh with the programs built and an X server on $DISPLAY:
    measure.py --build DIR --win32-exe FILE --port N --out results.json

Timed figures are ratios against a baseline measured in the same run, the two sides taking turns,
medians of at least ten runs each.  Start-up is timed from just before the program is started to
the landing page's load event, which the page reports to the bench portal (beacon_portal.py): the
same witness for the program and for the bare web view.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# The program's views: the login page on the launcher, and the game page filling the game window
# maximized on the bench's 1920 x 1080 screen less its frame and toolbar band. The bare views get
# the same sizes, since the engine's memory follows the area it paints.
LOGIN_SIZE = "660x440"
GAME_SIZE = "1916x1038"
HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = int(os.environ.get("BENCH_RUNS", "10"))


def log(*args):
    print(*args, file=sys.stderr, flush=True)


class Beacon:
    """The bench portal, and the load events its pages report."""

    def __init__(self, port, work):
        self.port = port
        self.file = os.path.join(work, "beacon.log")
        open(self.file, "w").close()
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "beacon_portal.py"), "--port", str(port), "--beacon", self.file],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        if "listening" not in line:
            raise SystemExit("bench portal did not start on port %d" % port)
        self.base = "http://127.0.0.1:%d" % port

    def lines(self):
        with open(self.file) as f:
            return [l.split(" ", 1) for l in f.read().splitlines() if " " in l]

    def wait(self, since, match, timeout=60.0):
        """Monotonic ns of the first load event after line `since` whose page matches."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for stamp, page in self.lines()[since:]:
                if match(page):
                    return int(stamp)
            time.sleep(0.01)
        return None

    def count(self):
        return len(self.lines())

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def is_landing(page):
    return "weiduan.php" in page and "uid%3D" not in page and "uid=" not in page


def is_game(page):
    return "weiduan.php" in page and ("uid%3D" in page or "uid=" in page)


def fresh_env(work, name):
    home = tempfile.mkdtemp(prefix=name + ".", dir=work)
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache")
    os.makedirs(home + "/Desktop", exist_ok=True)
    return env, home


def descendants(root):
    parent = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        parent[int(entry)] = int(stat[stat.rfind(")") + 2:].split()[1])
    found = [root]
    changed = True
    while changed:
        changed = False
        for pid, up in parent.items():
            if up in found and pid not in found:
                found.append(pid)
                changed = True
    return found


def pss_kb(root):
    total = 0
    for pid in descendants(root):
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def stop(proc):
    if proc.poll() is None:
        for pid in reversed(descendants(proc.pid)[1:]):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        proc.kill()
    proc.wait()


def median_ratio(ours, base):
    return statistics.median(ours) / statistics.median(base)


# ------------------------------------------------------------------------------ the figures

def figure_compose(build):
    out = subprocess.run([os.path.join(build, "tools/bench/velmora_compose_bench"), "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    runs = json.loads(out)["benchmarks"]
    compose = [b["real_time"] for b in runs if b["name"].startswith("compose/")]
    copy = [b["real_time"] for b in runs if b["name"].startswith("memcpy/")]
    size = next(b for b in runs if b["name"].startswith("compose/"))
    log("compose: %d runs, median %.3f ms; memcpy median %.3f ms (%dx%d)" % (
        len(compose), statistics.median(compose) / 1e6, statistics.median(copy) / 1e6,
        size.get("width", 0), size.get("height", 0)))
    return dict(name="launcher composition (1304x832, six buttons) vs memcpy of the surface",
                value=round(median_ratio(compose, copy), 2), unit="x",
                baseline="memcpy %.3f ms, composition %.3f ms" % (statistics.median(copy) / 1e6,
                                                                  statistics.median(compose) / 1e6),
                goal="<= 3", met=median_ratio(compose, copy) <= 3)


def start_until(beacon, argv, env, match):
    since = beacon.count()
    t0 = time.monotonic_ns()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stamp = beacon.wait(since, match)
    return proc, (stamp - t0) / 1e6 if stamp else None


def figure_startup(build, bare, beacon, work, later):
    """The first start of each side in a fresh home, or (later) a start after one earlier start in
    the same home: the program has installed itself then, and both engines have their caches."""
    landing = beacon.base + "/url/weiduan.php?gn=qzlt"
    ours, base = [], []
    for i in range(RUNS):
        for side, argv, into in (("ours", [os.path.join(build, "velmora")], ours), ("bare", [bare, "--size", LOGIN_SIZE, landing], base)):
            env, home = fresh_env(work, "start-" + side)
            if later:
                proc, ms = start_until(beacon, argv, env, is_landing)
                stop(proc)
                if ms is None:
                    raise SystemExit("%s: the landing page never reported its load" % side)
            proc, ms = start_until(beacon, argv, env, is_landing)
            stop(proc)
            shutil.rmtree(home, ignore_errors=True)
            if ms is None:
                raise SystemExit("%s: the landing page never reported its load" % side)
            into.append(ms)
        log("%s start %d: velmora %.0f ms, bare %.0f ms" % ("later" if later else "first", i + 1, ours[-1], base[-1]))
    ratio = median_ratio(ours, base)
    what = ("a later start (installed, caches warm on both sides)" if later
            else "the first start (the program installs itself; both sides' caches empty)")
    return dict(name="start to the landing page loaded vs a bare WebKitGTK window: " + what,
                value=round(ratio, 3), unit="x",
                baseline="bare %.0f ms, velmora %.0f ms (medians of %d)" % (
                    statistics.median(base), statistics.median(ours), RUNS),
                goal="<= 1.10", met=ratio <= 1.10)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def settle_pss(pid):
    # The pages have loaded; memory is read once the engine has finished its start-up work, taken
    # as three readings in a row within 1 MB of each other (at most ten seconds).
    readings = []
    end = time.monotonic() + 10
    while time.monotonic() < end:
        readings.append(pss_kb(pid))
        if len(readings) >= 3 and max(readings[-3:]) - min(readings[-3:]) < 1024:
            break
        time.sleep(0.5)
    return statistics.median(readings[-3:])


def game_in_velmora(build, beacon, work):
    env, home = fresh_env(work, "mem-ours")
    proc, ms = start_until(beacon, [os.path.join(build, "velmora")], env, is_landing)
    if ms is None:
        stop(proc)
        raise SystemExit("velmora: the landing page never reported its load")
    # The login page sits on the launcher (the program's window of its picture's size) at
    # (470, 214).
    x = y = None
    for _ in range(100):
        for w in xdotool("search", "--onlyvisible", "--pid", str(proc.pid)).split():
            geo = dict(l.split("=") for l in xdotool("getwindowgeometry", "--shell", w).splitlines() if "=" in l)
            if geo.get("WIDTH") == "1304" and geo.get("HEIGHT") == "832":
                x, y = int(geo["X"]) + 470, int(geo["Y"]) + 214
        if x is not None:
            break
        time.sleep(0.1)
    if x is None:
        stop(proc)
        raise SystemExit("velmora: no launcher window")
    since = beacon.count()
    xdotool("mousemove", str(x + 497), str(y + 131), "click", "1")
    xdotool("type", "--delay", "20", "player1")
    xdotool("key", "Tab")
    xdotool("type", "--delay", "20", "secret")
    xdotool("key", "Return")
    stamp = None
    for _ in range(30):  # the server list replaces the form in the page; its first entry starts the game
        xdotool("mousemove", str(x + 497), str(y + 156), "click", "1")
        stamp = beacon.wait(since, is_game, timeout=1.0)
        if stamp:
            break
    if not stamp:
        stop(proc)
        raise SystemExit("velmora: the game page never reported its load")
    game = next(page for _, page in beacon.lines()[since:] if is_game(page))
    kb = settle_pss(proc.pid)
    stop(proc)
    shutil.rmtree(home, ignore_errors=True)
    return kb, game


def figure_memory(build, bare, beacon, work):
    import urllib.parse
    ours, base = [], []
    for i in range(int(os.environ.get("BENCH_MEMORY_RUNS", "3"))):
        kb, game = game_in_velmora(build, beacon, work)
        ours.append(kb)
        env, home = fresh_env(work, "mem-bare")
        since = beacon.count()
        pages = ["--size", LOGIN_SIZE, beacon.base + "/url/weiduan.php?gn=qzlt",
                 "--size", GAME_SIZE, beacon.base + urllib.parse.unquote(game.strip())]
        proc = subprocess.Popen([bare, *pages], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 60
        while time.monotonic() < end:
            seen = [p for _, p in beacon.lines()[since:]]
            if any(is_landing(p) for p in seen) and any(is_game(p) for p in seen):
                break
            time.sleep(0.05)
        base.append(settle_pss(proc.pid))
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)
        log("memory %d: velmora %.1f MB, bare %.1f MB" % (i + 1, ours[-1] / 1024, base[-1] / 1024))
    diff = (statistics.median(ours) - statistics.median(base)) / 1024
    return dict(name="memory (PSS, program and web processes) with the game page vs bare WebKitGTK, two views",
                value=round(statistics.median(ours) / 1024, 1), unit="MB",
                baseline="bare %.1f MB (difference %+.1f MB)" % (statistics.median(base) / 1024, diff),
                goal="<= baseline + 10 MB", met=diff <= 10)


def figure_handoff(build, beacon, work):
    address = beacon.base + "/url/weiduan.php?gn=qzlt&uid=1001&token=bench&sid=5&acc=player1&isclient=1"
    shown, returned = [], []
    for i in range(max(RUNS, 10)):
        env, home = fresh_env(work, "handoff")
        proc = subprocess.run([os.path.join(build, "tools/bench/velmora_handoff_bench"), address],
                              env=env, capture_output=True, text=True, timeout=60)
        shutil.rmtree(home, ignore_errors=True)
        line = next((l for l in proc.stdout.splitlines() if l.startswith("HANDOFF ")), None)
        if not line:
            raise SystemExit("hand-off probe gave no figure: %s" % proc.stderr[-500:])
        r, s = map(float, line.split()[1:])
        returned.append(r)
        shown.append(s)
    log("hand-off: handler returns after %.1f ms, window shown and loading after %.1f ms (medians)" % (
        statistics.median(returned), statistics.median(shown)))
    value = statistics.median(shown)
    return dict(name="hand-off: pre-navigation event to game window shown with its navigation started",
                value=round(value, 1), unit="ms",
                baseline="event handler returns after %.1f ms (median of %d)" % (statistics.median(returned), len(shown)),
                goal="<= 50", met=value <= 50)


def figure_size(exe):
    size = os.path.getsize(exe)
    return dict(name="release program (i686, stripped, pictures inside): " + os.path.basename(exe),
                value=round(size / 1e6, 3), unit="MB (10^6 bytes)", baseline="%d bytes" % size,
                goal="<= 1.3", met=size <= 1.3e6)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--win32-exe", required=True)
    parser.add_argument("--port", type=int, default=18183)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", default="compose,startup,memory,handoff,size")
    args = parser.parse_args()
    only = args.only.split(",")
    work = tempfile.mkdtemp(prefix="velmora-bench.")
    bare = os.path.join(args.build, "tools/bench/velmora_bare_webview")
    beacon = Beacon(args.port, work)
    figures = []
    try:
        if "compose" in only:
            figures.append(figure_compose(args.build))
        if "startup" in only:
            figures.append(figure_startup(args.build, bare, beacon, work, later=False))
            figures.append(figure_startup(args.build, bare, beacon, work, later=True))
        if "memory" in only:
            figures.append(figure_memory(args.build, bare, beacon, work))
        if "handoff" in only:
            figures.append(figure_handoff(args.build, beacon, work))
        if "size" in only:
            figures.append(figure_size(args.win32_exe))
    finally:
        beacon.stop()
        shutil.rmtree(work, ignore_errors=True)
        with open(args.out, "w") as f:
            json.dump({"figures": figures}, f, indent=2, ensure_ascii=False)
    for fig in figures:
        print("%-4s %-95s %10s %-3s goal %-22s baseline: %s" % (
            "ok" if fig["met"] else "MISS", fig["name"], fig["value"], fig["unit"], fig["goal"], fig["baseline"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
