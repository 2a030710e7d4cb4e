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
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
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
    try:
        until_shown(x + LOGIN_BUTTON[0], y + LOGIN_BUTTON[1], LOGIN_BUTTON_RGB, "velmora: the login form never showed")
    except SystemExit:
        stop(proc)
        raise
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
        proc = subprocess.Popen([bare, *pages], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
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


# ------------------------------------------------------------------------------ the game figures

# The program's game window, borderless and maximized on the bench's 1920 x 1080 screen, and its
# web view within it below the toolbar band; a bare view of GAME_SIZE is all view.
GAME_WINDOW = "1920x1080"
GAME_VIEW = "2,40,1916,1038"
# Points of the login page (660 x 440 in the launcher): the account field, the first entry of the
# server list (the recommended server) and that entry's colour; in a larger view the page sits
# centred, 40 pixels down.
ACCOUNT_FIELD, FIRST_SERVER, SERVER_ENTRY_RGB = (497, 131), (497, 156), (23, 21, 46)
# A point of the login form's button and its colour: once it shows, the form takes clicks and keys
# (a click on the page before it is laid out is lost, and the typing with it).
LOGIN_BUTTON, LOGIN_BUTTON_RGB = (462, 293), (207, 158, 62)
# The toolbar's refresh button in the program's game window. A new installation has no boss key:
# the hidden figure's home gets Ctrl+Alt+Z stored (the Windows hot key word 0x065A) in the
# program's settings file, as a player would choose it in its dialog.
REFRESH_BUTTON = (1482, 26)
BOSS_KEY, BOSS_KEY_SETTINGS = "ctrl+alt+z", "velmora-settings 1\nkey Software\\TovraMicroClient\nvalue 4 5a060000 hotkey\n"
FIRST_FRAME_GOAL, WHITE_GOAL_MS, FPS_GOAL, HIDDEN_GOAL, REST_GOAL_S = 1.0, 0, 0.97, 0.02, 1.0
# The sprite scene: sprites, warm-up and counted span (ms) of each run. WebGL in Xvfb is Mesa's
# software renderer, whose frame rate follows the cores it gets: it is given the same threads on
# both sides (BENCH_GL_THREADS, LP_NUM_THREADS; 0 leaves it to Mesa), so that on a shared machine
# the figure measures the two sides' work rather than the cores other work left free.
SPRITES, SPRITES_WARM_MS, SPRITES_SPAN_MS = 1000, 3000, 10000
GL_THREADS = os.environ.get("BENCH_GL_THREADS", "2")


def gl_env(env):
    if GL_THREADS != "0":
        env["LP_NUM_THREADS"] = GL_THREADS
    return env


def pixel(x, y):
    """The screen's colour at (x, y), as (r, g, b) 0-255."""
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         capture_output=True, text=True).stdout
    for word in out.split():
        if word.startswith("#") and len(word) in (7, 9):
            return tuple(int(word[i:i + 2], 16) for i in (1, 3, 5))
    return None


def near(a, b, tolerance=10):
    return a is not None and all(abs(p - q) <= tolerance for p, q in zip(a, b))


def window_of(pid, width, height, timeout=30.0):
    """(id, x, y) of a viewable window of the process with the given size, its place on the root."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for w in xdotool("search", "--onlyvisible", "--pid", str(pid)).split():
            info = subprocess.run(["xwininfo", "-id", w], capture_output=True, text=True).stdout
            geo = {k.strip(): v.strip() for k, v in (l.split(":", 1) for l in info.splitlines() if ":" in l)}
            if geo.get("Width") == str(width) and geo.get("Height") == str(height) and \
                    geo.get("Map State") == "IsViewable":
                return int(w), int(geo["Absolute upper-left X"]), int(geo["Absolute upper-left Y"])
        time.sleep(0.1)
    return None


def until_shown(x, y, rgb, what, timeout=20):
    end = time.monotonic() + timeout
    while not near(pixel(x, y), rgb):
        if time.monotonic() > end:
            raise SystemExit(what)
        time.sleep(0.05)


def log_in(ox, oy, what):
    """Logs in on the login page whose origin is at (ox, oy) on the screen, until its server list
    is shown; the pointer is left on the first server, not yet clicked."""
    until_shown(ox + LOGIN_BUTTON[0], oy + LOGIN_BUTTON[1], LOGIN_BUTTON_RGB, "%s: the login form never showed" % what)
    xdotool("mousemove", str(ox + ACCOUNT_FIELD[0]), str(oy + ACCOUNT_FIELD[1]), "click", "1")
    xdotool("type", "--delay", "20", "player1")
    xdotool("key", "Tab")
    xdotool("type", "--delay", "20", "secret")
    xdotool("key", "Return")
    spot = ox + FIRST_SERVER[0], oy + FIRST_SERVER[1]
    until_shown(*spot, SERVER_ENTRY_RGB, "%s: the server list never showed after the login" % what)
    xdotool("mousemove", str(spot[0]), str(spot[1]))
    return spot


def start_side(argv, env, stdin=None):
    return subprocess.Popen(argv, env=env, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def velmora_at_servers(build, beacon, env):
    """The program started and logged in, its server list shown: (process, first server's spot)."""
    proc, ms = start_until(beacon, [os.path.join(build, "velmora")], env, is_landing)
    found = window_of(proc.pid, 660, 440) if ms is not None else None
    if not found:
        stop(proc)
        raise SystemExit("velmora: no login page")
    return proc, log_in(found[1], found[2], "velmora")


def bare_at_servers(bare, beacon, env, size=GAME_SIZE):
    """A bare view of the game's size on the landing page, logged in: (process, window, spot)."""
    since = beacon.count()
    proc = start_side([bare, "--size", size, beacon.base + "/url/weiduan.php?gn=qzlt"], env, subprocess.PIPE)
    width, height = map(int, size.split("x"))
    found = window_of(proc.pid, width, height) if beacon.wait(since, is_landing) else None
    if not found:
        stop(proc)
        raise SystemExit("bare: no landing page")
    window, x, y = found
    return proc, window, log_in(x + (width - 660) // 2, y + 40, "bare")


class FrameWitness:
    """velmora_frame_witness, started just before the click on a server."""

    def __init__(self, build, size, view, window=None):
        argv = [os.path.join(build, "tools/bench/velmora_frame_witness"), "--timeout", "30", "--size", size,
                "--view", view]
        if window:
            argv += ["--window", str(window)]
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "READY":
            raise SystemExit("frame witness did not start: %s" % self.proc.stderr.read()[-500:])

    def seen(self, t0):
        """{"MAPPED": ms, "FRAME": ms} after t0 (monotonic ns) and {"WHITE": ms shown}."""
        try:
            out, _ = self.proc.communicate(timeout=40)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, _ = self.proc.communicate()
        words = [l.split() for l in out.splitlines()]
        seen = {w[0]: (int(w[1]) - t0) / 1e6 for w in words if len(w) == 2 and w[0] in ("MAPPED", "FRAME")}
        seen.update({w[0]: float(w[1]) for w in words if len(w) == 2 and w[0] == "WHITE"})
        return seen


def click_server(build, beacon, spot, size, view, window=None):
    """Clicks the server at `spot` and follows the game's first frame: {what: ms after the click}."""
    witness = FrameWitness(build, size, view, window)
    since = beacon.count()
    t0 = time.monotonic_ns()
    xdotool("click", "1")
    seen = witness.seen(t0)
    stamp = beacon.wait(since, is_game, timeout=10)
    seen["LOADED"] = (stamp - t0) / 1e6 if stamp else None
    return seen


def figure_first_frame(build, bare, beacon, work):
    """Click on a server to the game's first frame on screen at its final size: the program's game
    window against a bare view of the game's size that goes from the landing page to the game page
    itself; and the white shown in the game's window before that frame."""
    ours, base = [], []
    for i in range(RUNS):
        env, home = fresh_env(work, "frame-ours")
        proc, spot = velmora_at_servers(build, beacon, env)
        ours.append(click_server(build, beacon, spot, GAME_WINDOW, GAME_VIEW))
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)
        env, home = fresh_env(work, "frame-bare")
        proc, window, spot = bare_at_servers(bare, beacon, env)
        width, height = GAME_SIZE.split("x")
        base.append(click_server(build, beacon, spot, GAME_SIZE, "0,0,%s,%s" % (width, height), window))
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)
        log("first frame %d: velmora %s ms (window mapped %s, page loaded %s, white %s ms), bare %s ms "
            "(page loaded %s, white %s ms)" % (i + 1, *(
                "%.0f" % v if v is not None else "never" for v in (
                    ours[-1].get("FRAME"), ours[-1].get("MAPPED"), ours[-1].get("LOADED"), ours[-1].get("WHITE"),
                    base[-1].get("FRAME"), base[-1].get("LOADED"), base[-1].get("WHITE")))))
    frames = [r.get("FRAME") for r in ours], [r.get("FRAME") for r in base]
    missing = sum(v is None for side in frames for v in side)
    seen = [v for v in frames[0] if v is not None], [v for v in frames[1] if v is not None]
    ratio = statistics.median(seen[0]) / statistics.median(seen[1]) if all(seen) else None
    white = [r.get("WHITE", 0.0) for r in ours]
    bare_white = [r.get("WHITE", 0.0) for r in base]

    def med(runs, key):
        values = [r[key] for r in runs if r.get(key) is not None]
        return "%.0f ms" % statistics.median(values) if values else "never"
    first = dict(name="click on a server to the game's first frame on screen at its final size vs a bare view "
                      "navigating to the game page",
                 value=round(ratio, 3) if ratio else None, unit="x",
                 baseline="bare %s (page loaded %s), velmora %s (game window mapped %s, page loaded %s); "
                          "medians of %d%s" % (
                              med(base, "FRAME"), med(base, "LOADED"), med(ours, "FRAME"), med(ours, "MAPPED"),
                              med(ours, "LOADED"), RUNS, ", no frame seen in %d runs" % missing if missing else ""),
                 goal="<= %.1f" % FIRST_FRAME_GOAL, met=bool(ratio) and not missing and ratio <= FIRST_FRAME_GOAL,
                 runs_ms=dict(velmora=frames[0], bare=frames[1]))
    shown = statistics.median(white)
    white_figure = dict(name="white shown in the game window between the click on a server and the game's first frame",
                        value=round(shown, 1), unit="ms",
                        baseline="median of %d runs, %.0f-%.0f ms; the bare view: median %.1f ms" % (
                            RUNS, min(white), max(white), statistics.median(bare_white)),
                        goal="<= %d" % WHITE_GOAL_MS, met=max(white) <= WHITE_GOAL_MS,
                        runs_ms=dict(velmora=white, bare=bare_white))
    return [first, white_figure]


def set_game(beacon, mode):
    import urllib.request
    query = "mode=%s&count=%d&warm=%d&span=%d" % (mode, SPRITES, SPRITES_WARM_MS, SPRITES_SPAN_MS)
    urllib.request.urlopen(beacon.base + "/bench-game?" + query).read()


def fps_lines(beacon, since):
    import urllib.parse
    return [(int(t), dict(urllib.parse.parse_qsl(p[4:].strip()))) for t, p in beacon.lines()[since:]
            if p.startswith("fps:")]


def count_frames(beacon, since, pid, what):
    """Frames the sprite scene counts and the CPU time of the side's processes over the same span."""
    clock = os.sysconf("SC_CLK_TCK")
    end = time.monotonic() + 60
    start = None
    while time.monotonic() < end:
        lines = fps_lines(beacon, since)
        if any("error" in l for _, l in lines):
            raise SystemExit("%s: the sprite scene failed: %s" % (what, lines))
        if start is None and any(l.get("phase") == "start" for _, l in lines):
            start = cpu_ticks(pid), next(l for _, l in lines if l.get("phase") == "start")
        done = [l for _, l in lines if l.get("phase") == "end"]
        if start and done:
            cpu = (cpu_ticks(pid) - start[0]) / clock
            frames, ms = int(done[0]["frames"]), float(done[0]["ms"])
            return dict(fps=frames / ms * 1e3, frames_per_cpu_s=frames / cpu, cpu_cores=cpu / ms * 1e3,
                        renderer=start[1].get("renderer"), size=start[1].get("size"))
        time.sleep(0.01)
    raise SystemExit("%s: the sprite scene never reported its frames" % what)


def figure_fps(build, bare, beacon, work):
    """The sprite scene as the game page in the program's game window against a bare view of the
    same size, and a second bare view against the first (A/A), in turns; judged on the median of
    the paired runs' ratios."""
    runs = int(os.environ.get("BENCH_FPS_RUNS", "5"))
    set_game(beacon, "sprites")
    sides = dict(velmora=[], bare=[], bare2=[])
    try:
        for i in range(runs):
            env, home = fresh_env(work, "fps-ours")
            since = beacon.count()
            proc, spot = velmora_at_servers(build, beacon, gl_env(env))
            xdotool("click", "1")
            sides["velmora"].append(count_frames(beacon, since, proc.pid, "velmora"))
            stop(proc)
            shutil.rmtree(home, ignore_errors=True)
            for side in ("bare", "bare2"):
                env, home = fresh_env(work, "fps-" + side)
                since = beacon.count()
                address = beacon.base + "/url/weiduan.php?gn=qzlt&uid=1001&token=bench&sid=5&acc=player1&isclient=1"
                proc = start_side([bare, "--size", GAME_SIZE, address], gl_env(env), subprocess.DEVNULL)
                sides[side].append(count_frames(beacon, since, proc.pid, side))
                stop(proc)
                shutil.rmtree(home, ignore_errors=True)
            log("frame rate %d: %s" % (i + 1, ", ".join(
                "%s %.1f fps, %.2f frames per CPU-second (%.2f cores, %s)" % (
                    side, r[-1]["fps"], r[-1]["frames_per_cpu_s"], r[-1]["cpu_cores"], r[-1]["size"])
                for side, r in sides.items())))
    finally:
        set_game(beacon, "demo")

    def paired(key, a, b):
        return statistics.median(x[key] / y[key] for x, y in zip(sides[a], sides[b]))
    renderer = sides["velmora"][0]["renderer"]
    figures = []
    for key, what in (("fps", "frame rate"), ("frames_per_cpu_s", "frames per CPU-second")):
        ratio, aa = paired(key, "velmora", "bare"), paired(key, "bare2", "bare")
        aa_runs = [x[key] / y[key] for x, y in zip(sides["bare2"], sides["bare"])]
        figures.append(dict(
            name="sprite scene (pixi.js %d sprites, WebGL renderer %s, %s software threads): %s in the game "
                 "window vs a bare view of its size" % (SPRITES, renderer, GL_THREADS if GL_THREADS != "0" else "Mesa's",
                                                       what),
            value=round(ratio, 3), unit="x",
            baseline="median of %d paired runs; velmora %.1f, bare %.1f (medians); A/A bare vs bare %.3f "
                     "(%.3f-%.3f)" % (runs, statistics.median(r[key] for r in sides["velmora"]),
                                      statistics.median(r[key] for r in sides["bare"]), aa, min(aa_runs), max(aa_runs)),
            goal=">= %.2f" % FPS_GOAL, met=ratio >= FPS_GOAL,
            aa=round(aa, 3), runs=sides))
    return figures


def cpu_s(root):
    """CPU seconds of a process and its descendants, their ended threads' too (which a sum over
    the live threads' finer counters would lose), in clock ticks: 10 ms."""
    return cpu_ticks(root) / os.sysconf("SC_CLK_TCK")


def cores_over(pid, seconds):
    t0, c0 = time.monotonic(), cpu_s(pid)
    time.sleep(seconds)
    return (cpu_s(pid) - c0) / (time.monotonic() - t0)


def rest_after(pid, window_s=1.0, follow_s=6.0, step_s=0.05):
    """Seconds from now until the processes are at rest (below the goal's cores over the next
    second), following them for follow_s; None if they never were."""
    t0 = time.monotonic()
    samples = []
    while time.monotonic() - t0 < follow_s + window_s:
        samples.append((time.monotonic() - t0, cpu_s(pid)))
        time.sleep(step_s)
    for i, (t, c) in enumerate(samples):
        later = [s for s in samples[i:] if s[0] - t >= window_s]
        if not later:
            break
        t2, c2 = later[0]
        if (c2 - c) / (t2 - t) < HIDDEN_GOAL:
            return t
    return None


def mapped(window):
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    return "IsViewable" in info


def figure_hidden(build, beacon, work):
    """The whole program (its processes and their web processes) with the demo game shown, hidden
    by the boss key and minimised: cores used, and how soon after the boss key it is at rest."""
    runs = int(os.environ.get("BENCH_HIDDEN_RUNS", "3"))
    shown, hidden, minimised, rest = [], [], [], []
    width, height = map(int, GAME_WINDOW.split("x"))
    for i in range(runs):
        env, home = fresh_env(work, "hidden")
        os.makedirs(env["XDG_CONFIG_HOME"] + "/velmora", exist_ok=True)
        with open(env["XDG_CONFIG_HOME"] + "/velmora/settings", "w") as f:
            f.write(BOSS_KEY_SETTINGS)
        since = beacon.count()
        proc, spot = velmora_at_servers(build, beacon, env)
        xdotool("click", "1")
        found = window_of(proc.pid, width, height) if beacon.wait(since, is_game) else None
        if not found:
            stop(proc)
            raise SystemExit("velmora: no game window")
        game = found[0]
        time.sleep(3)  # past the page's start-up
        shown.append(cores_over(proc.pid, 3))
        xdotool("key", BOSS_KEY)
        rest.append(rest_after(proc.pid))
        if mapped(game):
            stop(proc)
            raise SystemExit("velmora: the boss key (%s) did not hide the game window" % BOSS_KEY)
        hidden.append(cores_over(proc.pid, 5))
        xdotool("key", BOSS_KEY)
        for _ in range(100):
            if mapped(game):
                break
            time.sleep(0.05)
        time.sleep(2)
        xdotool("windowminimize", "--sync", str(game))
        time.sleep(1)
        minimised.append(cores_over(proc.pid, 5))
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)
        log("hidden %d: shown %.3f cores, hidden by the boss key %.4f (at rest %s after the key), minimised %.4f" % (
            i + 1, shown[-1], hidden[-1], "%.2f s" % rest[-1] if rest[-1] is not None else "never", minimised[-1]))
    rests = [r for r in rest if r is not None]
    return [
        dict(name="CPU of the whole program with the game hidden by the boss key", value=round(max(hidden), 4),
             unit="cores", baseline="highest of %d runs (%s); the game shown: %.2f cores" % (
                 runs, ", ".join("%.4f" % v for v in hidden), statistics.median(shown)),
             goal="< %.2f" % HIDDEN_GOAL, met=max(hidden) < HIDDEN_GOAL),
        dict(name="CPU of the whole program with the game window minimised", value=round(max(minimised), 4),
             unit="cores", baseline="highest of %d runs (%s)" % (runs, ", ".join("%.4f" % v for v in minimised)),
             goal="< %.2f" % HIDDEN_GOAL, met=max(minimised) < HIDDEN_GOAL),
        dict(name="boss key pressed to the whole program at rest (below %.2f cores over a second)" % HIDDEN_GOAL,
             value=round(max(rests), 2) if len(rests) == len(rest) else None, unit="s",
             baseline="%d runs: %s" % (runs, ", ".join("%.2f" % r if r is not None else "never" for r in rest)),
             goal="<= %.1f" % REST_GOAL_S, met=len(rests) == len(rest) and max(rests) <= REST_GOAL_S),
    ]


def figure_refresh_memory(build, bare, beacon, work):
    """PSS after the game page's 20 refreshes: the program's toolbar refresh button against the bare
    view reloading its game page as often (beside its landing page view, as in the memory figure)."""
    import urllib.parse
    refreshes, runs = 20, int(os.environ.get("BENCH_REFRESH_RUNS", "3"))
    ours, base = [], []
    width, height = map(int, GAME_WINDOW.split("x"))

    def refresh(what, press):
        # A player's pace: each refresh once the page before has loaded, and no sooner than GTK's
        # double-click time (400 ms) after the last, since a second click on a button that soon
        # is a double click, which the program's toolbar takes for no click at all.
        last = 0.0
        for n in range(refreshes):
            time.sleep(max(0.0, last + 0.5 - time.monotonic()))
            since = beacon.count()
            last = time.monotonic()
            press()
            if not beacon.wait(since, is_game, timeout=30):
                raise SystemExit("%s: refresh %d never loaded" % (what, n + 1))
        return time.monotonic()

    for i in range(runs):
        env, home = fresh_env(work, "refresh-ours")
        since = beacon.count()
        proc, spot = velmora_at_servers(build, beacon, env)
        xdotool("click", "1")
        found = window_of(proc.pid, width, height) if beacon.wait(since, is_game) else None
        if not found:
            stop(proc)
            raise SystemExit("velmora: no game window")
        game = next(page for _, page in beacon.lines()[since:] if is_game(page))
        x, y = found[1] + REFRESH_BUTTON[0], found[2] + REFRESH_BUTTON[1]
        loaded = refresh("velmora", lambda: xdotool("mousemove", str(x), str(y), "click", "1"))
        ours.append(settle_pss(proc.pid, loaded))
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)
        env, home = fresh_env(work, "refresh-bare")
        since = beacon.count()
        proc = start_side([bare, "--size", LOGIN_SIZE, beacon.base + "/url/weiduan.php?gn=qzlt", "--size", GAME_SIZE,
                           beacon.base + urllib.parse.unquote(game.strip())], env, subprocess.PIPE)
        if not (beacon.wait(since, is_landing) and beacon.wait(since, is_game)):
            stop(proc)
            raise SystemExit("bare: the pages never reported their loads")

        def reload():
            proc.stdin.write(b"RELOAD\n")
            proc.stdin.flush()
        loaded = refresh("bare", reload)
        base.append(settle_pss(proc.pid, loaded))
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)
        log("refreshed memory %d: velmora %.1f MB (readings %.1f-%.1f), bare %.1f MB (readings %.1f-%.1f)" % (
            i + 1, mb(ours[-1]["kb"]), mb(ours[-1]["min_kb"]), mb(ours[-1]["max_kb"]),
            mb(base[-1]["kb"]), mb(base[-1]["min_kb"]), mb(base[-1]["max_kb"])))
    diffs = [(o["kb"] - b["kb"]) / 1024 for o, b in zip(ours, base)]
    diff = statistics.median(diffs)
    ours_kb, base_kb = [r["kb"] for r in ours], [r["kb"] for r in base]
    return dict(name="memory (PSS, program and web processes) after %d refreshes of the game page vs bare "
                     "WebKitGTK reloading as often" % refreshes,
                value=mb(statistics.median(ours_kb)), unit="MB",
                baseline="bare %.1f MB (difference %+.1f MB; %d runs: velmora %.1f-%.1f, bare %.1f-%.1f, "
                         "differences %+.1f to %+.1f MB)" % (
                             mb(statistics.median(base_kb)), diff, len(diffs), mb(min(ours_kb)), mb(max(ours_kb)),
                             mb(min(base_kb)), mb(max(base_kb)), min(diffs), max(diffs)),
                goal="<= baseline + 10 MB", met=diff <= 10,
                runs=dict(velmora=ours, bare=base, difference_mb=[round(d, 1) for d in diffs]))


def busy_loops(count):
    """Processes that each keep one core busy, as a game download and its unpacking would."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--win32-exe", required=True)
    parser.add_argument("--port", type=int, default=18183)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", default="compose,startup,memory,handoff,size,game-first-frame,game-fps,game-hidden,"
                        "game-refresh-memory")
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
        if "game-first-frame" in only:
            figures.extend(figure_first_frame(args.build, bare, beacon, work))
        if "game-fps" in only:
            figures.extend(figure_fps(args.build, bare, beacon, work))
        if "game-hidden" in only:
            figures.extend(figure_hidden(args.build, beacon, work))
        if "game-refresh-memory" in only:
            figures.append(figure_refresh_memory(args.build, bare, beacon, work))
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
