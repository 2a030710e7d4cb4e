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
STARTUP_GOAL = 1.05
PICTURE_GOAL = 0.5
# The launcher's picture and points of it the witness reads on the screen: the moon, a lit castle
# window, the frame's corner and right edge, the hills; opaque, and clear of the buttons and of
# the login page over the picture.
PICTURE = os.path.join(HERE, "..", "..", "res", "png", "153.png")
PICTURE_POINTS = ["250,180", "200,200", "300,220", "250,240", "262,383", "1265,42", "1268,415", "90,375"]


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

def figure_compose(build, label=""):
    out = subprocess.run([os.path.join(build, "tools/bench/velmora_compose_bench"), "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    runs = json.loads(out)["benchmarks"]
    compose = [b["real_time"] for b in runs if b["name"].startswith("compose/")]
    copy = [b["real_time"] for b in runs if b["name"].startswith("memcpy/")]
    size = next(b for b in runs if b["name"].startswith("compose/"))
    log("%scompose: %d runs, median %.3f ms; memcpy median %.3f ms (%dx%d)" % (
        label, len(compose), statistics.median(compose) / 1e6, statistics.median(copy) / 1e6,
        size.get("width", 0), size.get("height", 0)))
    return dict(name=label + "launcher composition (1304x832, six buttons) vs memcpy of the surface",
                value=round(median_ratio(compose, copy), 2), unit="x",
                baseline="memcpy %.3f ms, composition %.3f ms" % (statistics.median(copy) / 1e6,
                                                                  statistics.median(compose) / 1e6),
                goal="<= 3", met=median_ratio(compose, copy) <= 3)


class Witness:
    """velmora_picture_witness, started before the program: the moment the launcher's picture is
    on the screen, seen from outside the program, on the beacon's clock (CLOCK_MONOTONIC)."""

    def __init__(self, build):
        self.proc = subprocess.Popen(
            [os.path.join(build, "tools/bench/velmora_picture_witness"), "--timeout", "60", PICTURE, *PICTURE_POINTS],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "READY":
            raise SystemExit("picture witness did not start: %s" % self.proc.stderr.read()[-500:])

    def stamps(self):
        """{"MAPPED": ns, "PICTURE": ns} of what it saw, waiting a little for a picture still to come."""
        try:
            out, _ = self.proc.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, _ = self.proc.communicate()
        return {w[0]: int(w[1]) for w in (l.split() for l in out.splitlines()) if len(w) == 2}


def start_until(beacon, argv, env, match, witness=None):
    since = beacon.count()
    t0 = time.monotonic_ns()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stamp = beacon.wait(since, match)
    if witness is None:
        return proc, (stamp - t0) / 1e6 if stamp else None
    seen = {what: (ns - t0) / 1e6 for what, ns in witness.stamps().items()}
    return proc, (stamp - t0) / 1e6 if stamp else None, seen


def start_figures(build, bare, beacon, work, later, label=""):
    """The first start of each side in a fresh home, or (later) a start after one earlier start in
    the same home: the program has installed itself then, and both engines have their caches.
    The same starts of the program give the moment its picture is on the screen."""
    landing = beacon.base + "/url/weiduan.php?gn=qzlt"
    ours, base, pictures, mapped = [], [], [], []
    for i in range(RUNS):
        for side, argv in (("ours", [os.path.join(build, "velmora")]), ("bare", [bare, "--size", LOGIN_SIZE, landing])):
            env, home = fresh_env(work, "start-" + side)
            if later:
                proc, ms = start_until(beacon, argv, env, is_landing)
                stop(proc)
                if ms is None:
                    raise SystemExit("%s: the landing page never reported its load" % side)
            if side == "ours":
                proc, ms, seen = start_until(beacon, argv, env, is_landing, Witness(build))
                pictures.append(seen.get("PICTURE"))
                mapped.append(seen.get("MAPPED"))
            else:
                proc, ms = start_until(beacon, argv, env, is_landing)
            stop(proc)
            shutil.rmtree(home, ignore_errors=True)
            if ms is None:
                raise SystemExit("%s: the landing page never reported its load" % side)
            (ours if side == "ours" else base).append(ms)
        log("%s%s start %d: velmora %.0f ms (picture on screen %s), bare %.0f ms" % (
            label, "later" if later else "first", i + 1, ours[-1],
            "%.0f ms" % pictures[-1] if pictures[-1] is not None else "never", base[-1]))
    ratio = median_ratio(ours, base)
    what = ("a later start (installed, caches warm on both sides)" if later
            else "the first start (the program installs itself; both sides' caches empty)")
    startup = dict(name=label + "start to the landing page loaded vs a bare WebKitGTK window: " + what,
                   value=round(ratio, 3), unit="x",
                   baseline="bare %.0f ms, velmora %.0f ms (medians of %d)" % (
                       statistics.median(base), statistics.median(ours), RUNS),
                   goal="<= %.2f" % STARTUP_GOAL, met=ratio <= STARTUP_GOAL,
                   runs_ms=dict(velmora=[round(v, 1) for v in ours], bare=[round(v, 1) for v in base]))
    seen = [p for p in pictures if p is not None]
    missing = len(pictures) - len(seen)
    picture_ratio = statistics.median(seen) / statistics.median(base) if seen else None
    picture = dict(name=label + "start to the launcher's picture on screen vs the bare window's page loaded: " + what,
                   value=round(picture_ratio, 3) if seen else None, unit="x",
                   baseline="bare page loaded %.0f ms, picture on screen %s, its window mapped %s (medians of %d)%s" % (
                       statistics.median(base), "%.0f ms" % statistics.median(seen) if seen else "never",
                       "%.0f ms" % statistics.median([m for m in mapped if m is not None]) if any(mapped) else "never", RUNS,
                       ", not seen in %d runs" % missing if missing else ""),
                   goal="<= %.2f" % PICTURE_GOAL, met=bool(seen) and not missing and picture_ratio <= PICTURE_GOAL,
                   runs_ms=[round(v, 1) if v is not None else None for v in pictures])
    return [startup, picture]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def cpu_ticks(root):
    """CPU time (clock ticks, user and system) of a process and its descendants."""
    total = 0
    for pid in descendants(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        total += int(fields[11]) + int(fields[12])
    return total


SETTLE_MIN_S, SETTLE_MAX_S, SAMPLES, SAMPLE_GAP_S = 4.0, 15.0, 25, 0.25


def settle_pss(pid, loaded_at):
    """PSS of a side once it has settled after its pages loaded (at monotonic `loaded_at`): its
    pages animate, so its processes never stop using the CPU, but the engine's start-up burst is
    over once the CPU time of all of them grows at a steady rate (within 20 % over two seconds
    running), and at least four seconds have passed. Their garbage is collected now and then, so
    one reading can be 30 MB off the next: the median of 25 readings over six seconds. Both sides
    are read the same way, at about the same age."""
    clock = os.sysconf("SC_CLK_TCK")
    rates = []
    last_ticks, last_t = cpu_ticks(pid), time.monotonic()
    while time.monotonic() - loaded_at < SETTLE_MAX_S:
        time.sleep(1.0)
        ticks, t = cpu_ticks(pid), time.monotonic()
        rates.append((ticks - last_ticks) / clock / (t - last_t))
        last_ticks, last_t = ticks, t
        steady = len(rates) >= 2 and abs(rates[-1] - rates[-2]) <= 0.2 * max(rates[-1], rates[-2], 0.05)
        if steady and t - loaded_at >= SETTLE_MIN_S:
            break
    age = time.monotonic() - loaded_at
    ticks0, t0 = cpu_ticks(pid), time.monotonic()
    readings = []
    for _ in range(SAMPLES):
        readings.append(pss_kb(pid))
        time.sleep(SAMPLE_GAP_S)
    cpu = (cpu_ticks(pid) - ticks0) / clock / (time.monotonic() - t0)
    return dict(kb=statistics.median(readings), min_kb=min(readings), max_kb=max(readings),
                age_s=round(age, 1), cpu=round(cpu, 2), processes=len(descendants(pid)))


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
    loaded_at = stamp / 1e9  # the beacon's clock is time.monotonic's
    game = next(page for _, page in beacon.lines()[since:] if is_game(page))
    reading = settle_pss(proc.pid, loaded_at)
    stop(proc)
    shutil.rmtree(home, ignore_errors=True)
    return reading, game


def mb(kb):
    return round(kb / 1024, 1)


def figure_memory(build, bare, beacon, work):
    """Both sides in turns, several runs; each run's reading is a median of its own (settle_pss).
    The figure is the median over the runs, judged on the median of each run's difference."""
    import urllib.parse
    ours, base = [], []
    for i in range(int(os.environ.get("BENCH_MEMORY_RUNS", "5"))):
        reading, game = game_in_velmora(build, beacon, work)
        ours.append(reading)
        env, home = fresh_env(work, "mem-bare")
        since = beacon.count()
        pages = ["--size", LOGIN_SIZE, beacon.base + "/url/weiduan.php?gn=qzlt",
                 "--size", GAME_SIZE, beacon.base + urllib.parse.unquote(game.strip())]
        proc = subprocess.Popen([bare, *pages], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 60
        loaded = None
        while time.monotonic() < end:
            seen = beacon.lines()[since:]
            stamps = [int(t) for t, p in seen if is_landing(p)], [int(t) for t, p in seen if is_game(p)]
            if all(stamps):
                loaded = max(min(stamps[0]), min(stamps[1]))
                break
            time.sleep(0.05)
        if loaded is None:
            stop(proc)
            raise SystemExit("bare: the pages never reported their loads")
        base.append(settle_pss(proc.pid, loaded / 1e9))
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)
        log("memory %d: velmora %.1f MB (readings %.1f-%.1f, %d processes, %.1fs after load, CPU %.2f), "
            "bare %.1f MB (readings %.1f-%.1f, %d processes, %.1fs after load, CPU %.2f)" % (
                i + 1, *(v for r in (ours[-1], base[-1]) for v in (
                    mb(r["kb"]), mb(r["min_kb"]), mb(r["max_kb"]), r["processes"], r["age_s"], r["cpu"]))))
    diffs = [(o["kb"] - b["kb"]) / 1024 for o, b in zip(ours, base)]
    diff = statistics.median(diffs)
    ours_kb, base_kb = [r["kb"] for r in ours], [r["kb"] for r in base]
    return dict(name="memory (PSS, program and web processes) with the game page vs bare WebKitGTK, two views",
                value=mb(statistics.median(ours_kb)), unit="MB",
                baseline="bare %.1f MB (difference %+.1f MB; %d runs: velmora %.1f-%.1f, bare %.1f-%.1f, "
                         "differences %+.1f to %+.1f MB)" % (
                             mb(statistics.median(base_kb)), diff, len(diffs), mb(min(ours_kb)), mb(max(ours_kb)),
                             mb(min(base_kb)), mb(max(base_kb)), min(diffs), max(diffs)),
                goal="<= baseline + 10 MB", met=diff <= 10,
                spread=dict(velmora_mb=[mb(min(ours_kb)), mb(max(ours_kb))],
                            bare_mb=[mb(min(base_kb)), mb(max(base_kb))],
                            difference_mb=[round(min(diffs), 1), round(max(diffs), 1)]),
                runs=dict(velmora=ours, bare=base, difference_mb=[round(d, 1) for d in diffs]))


def figure_handoff(build, beacon, work, label=""):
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
    log("%shand-off: handler returns after %.1f ms, window shown and loading after %.1f ms (medians)" % (
        label, statistics.median(returned), statistics.median(shown)))
    value = statistics.median(shown)
    return dict(name=label + "hand-off: pre-navigation event to game window shown with its navigation started",
                value=round(value, 1), unit="ms",
                baseline="event handler returns after %.1f ms (median of %d)" % (statistics.median(returned), len(shown)),
                goal="<= 50", met=value <= 50)


def figure_size(exe):
    size = os.path.getsize(exe)
    return dict(name="release program (i686, stripped, pictures inside): " + os.path.basename(exe),
                value=round(size / 1e6, 3), unit="MB (10^6 bytes)", baseline="%d bytes" % size,
                goal="<= 1.3", met=size <= 1.3e6)


def busy_loops(count):
    """Processes that each keep one core busy, as a game download and its unpacking would."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--win32-exe", required=True)
    parser.add_argument("--port", type=int, default=18183)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", default="compose,startup,memory,handoff,size")
    parser.add_argument("--busy", type=int, default=int(os.environ.get("BENCH_BUSY", "0")),
                        help="then the timed figures once more with this many busy loops beside them")
    args = parser.parse_args()
    only = args.only.split(",")
    work = tempfile.mkdtemp(prefix="velmora-bench.")
    bare = os.path.join(args.build, "tools/bench/velmora_bare_webview")
    beacon = Beacon(args.port, work)
    figures = []

    def timed(label):
        if "compose" in only:
            figures.append(figure_compose(args.build, label))
        if "startup" in only:
            figures.extend(start_figures(args.build, bare, beacon, work, False, label))
            figures.extend(start_figures(args.build, bare, beacon, work, True, label))
        if "handoff" in only:
            figures.append(figure_handoff(args.build, beacon, work, label))

    loops = []
    try:
        timed("")
        if "memory" in only:
            figures.append(figure_memory(args.build, bare, beacon, work))
        if "size" in only:
            figures.append(figure_size(args.win32_exe))
        if args.busy > 0:
            loops = busy_loops(args.busy)
            timed("busy (%d busy loops beside it): " % args.busy)
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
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
