#!/usr/bin/python3
"""The measuring half of scripts/bench.sh: runs the sections, saves their
figures in build/native/bench-results/ and writes docs/BENCHMARKS.md with the
plot docs/benchmarks.png. Run it through scripts/bench.sh, which builds the
programs and installs the packages it uses."""

import argparse
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

SECTIONS = ["effects", "xfade", "startup", "build", "web", "size", "startup32"]

W, H = 1920, 1080
PIVOTS = {120, 121, 122, 123}
FADE = 119
# Effects allowed 2 ms a frame at 1080p by their own issue (Fade also has the
# tighter 0.6 ms below); every other effect, and these too for the stricter
# reading, 1.5 ms.
TWO_MS = {119, 168, 169, 170, 171, 172}
TARGET_1080 = 1.5
TARGET_PIVOT = 5.0
TARGET_TWO = 2.0
TARGET_FADE = 0.6
TARGET_FADE_FLOOR = 3.0
TARGET_2160 = 4.0
TARGET_XFADE = 5.0
# The two clocks every frame is timed by.
CLOCKS = ["wall", "cpu"]
CLOCK_NAMES = {"wall": "wall clock", "cpu": "thread time"}

# FFmpeg's xfade transition and the effect it is compared with.
XFADE_PEERS = [
    ("fade", 119),
    ("wiperight", 5),   # Reveal from left
    ("wipeleft", 6),    # Reveal from right
    ("wipedown", 22),   # Reveal from top
    ("wipeup", 23),     # Reveal from bottom
    ("pixelize", 168),
    ("dissolve", 169),
    ("circleopen", 84),   # Elliptic reveal out from centre
    ("circleclose", 85),  # Elliptic reveal in to centre
]
XFADE_FRAMES = 100
XFADE_RATE = 25
XFADE_ROUNDS = 5

PICTURE_W, PICTURE_H = 6000, 4000  # 24 MP
PICTURE_POOL = 24
STUB_BYTES = 1_500_000
PACKAGES = [("10 MB", 10_000_000), ("500 MB", 500_000_000), ("1.5 GB", 1_500_000_000)]
# The largest package is measured once more with a password: its pictures
# sealed, the prompt answered by the probe.
BENCH_PASSWORD = "Замер Lumiver 1"
TARGET_SEALED_EXTRA = 0.10
# The runs with and without the password alternate, so that both meet the
# same load.
PAIRED_RUNS = 7
BUILD_BYTES = 1_000_000_000
PROBE_RUNS = 3
BUILD_ROUNDS = 5
TARGET_STARTUP_MS = 300.0
TARGET_PEAK_MB = 200.0
TARGET_FIRST_FRAME_MS = 100.0
TARGET_TRANSITION_MS = 1000.0
TARGET_BUILD_RATIO = 1.5
# The 32-bit release player (build/win32) under wine32, whose code qemu
# emulates on this machine: the slideshows of the smallest and the largest
# package, started as a user starts them, on a virtual screen of W x H that
# scripts/bench.sh starts with the wine prefix.
STARTUP32_PACKAGES = [PACKAGES[0], PACKAGES[-1]]
STARTUP32_RUNS = 5
STARTUP32_TIMEOUT_S = 300
# The show has come up when the middle of the screen has not changed for this long.
STARTUP32_STEADY_S = 3.0
# The web page: each effect's frame in Chromium's WebAssembly against the
# native median of the same run, and the whole frame on the canvas.
TARGET_WEB_RATIO = 3.0
TARGET_WEB_FRAME_MS = 16.0
WEB_ROUNDS = 2
# Every slideshow carries the player: the one the 32-bit maker carries stays
# within 1.0 MB (scripts/release.sh refuses a bigger one).
PLAYER_LIMIT = 1_048_576
# The programs as each build makes them (scripts/bench.sh builds both).
SIZE_BUILDS = [("i686", "build/win32", "i686-w64-mingw32"), ("x86_64", "build/win64-release", "x86_64-w64-mingw32")]
SIZE_PROGRAMS = [("LumiverPlayer.exe", "player/LumiverPlayer.exe"), ("lmv.exe", "maker/lmv.exe")]
# The bytes of each program before the size work and after each of its steps,
# measured once on this machine when the step was made (Release builds; the
# x86_64 ones with the win64 toolchain, the first of them unstripped).
SIZE_STEPS = [
    ("Before (main at 59d8136)", 4_145_405, 8_687_100, 4_386_128, 9_167_275),
    ("Release programs linked without symbols (-s)", 2_467_328, 5_259_264, 2_350_080, 5_021_184),
    ("MinGW libraries a section per function, --gc-sections", 2_184_192, 4_691_456, 2_332_672, 4_981_248),
    ("-Os for code off the transitions' hot paths", 2_028_544, 4_296_704, 2_192_896, 4_621_312),
    ("lmv::Path instead of std::filesystem::path (no locale library)", 1_139_200, 3_407_872, 1_387_520, 3_816_448),
    ("The libraries' printf and scanf from msvcrt", 1_106_432, 3_357_184, 1_353_728, 3_763_712),
    ("std::to_string for the music folder's name", 1_093_632, 3_344_384, 1_342_464, 3_752_448),
    ("libpng and libjpeg-turbo with only what the decoder uses", 1_004_032, 3_165_184, 1_235_968, 3_539_968),
    ("main at cf4a6d8: the web slideshow, the English interface, the screensaver", 1_024_512, 3_897_344, 1_254_400,
     4_195_840),
    ("The gapless music (waveOut, ACM, Media Foundation, the audio library) merged", 1_055_232, 3_959_296, 1_282_048,
     4_251_136),
    ("The programs' own handler of an uncaught exception (no demangler)", 1_006_592, 3_862_016, 1_235_456, 4_157_952),
    ("No snprintf in the decoders and the package (no MinGW printf)", 978_432, 3_834_368, 1_211_392, 4_134_400),
    ("main at decfe41: the web build's own vector kernels, the pivots in one pass (i686 only measured)", 983_552,
     3_854_848, None, None),
]


def log(*a):
    print("bench:", *a, flush=True)


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def now_utc():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")


def timed(cmd, **kw):
    """Runs cmd; returns (wall seconds, user+system seconds of the child, stdout, stderr, exit code)."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    out, err = p.communicate()
    wall = time.monotonic() - start
    return wall, None, out, err, p.returncode


def timed_rusage(cmd):
    """Runs cmd with its output discarded; returns (wall seconds, user+system seconds)."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # wait4 gives the child's own resource use; stderr is small (errors only).
    err = p.stderr.read()
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, cmd))} failed: {err.decode(errors='replace')[-500:]}")
    return wall, ru.ru_utime + ru.ru_stime


class Context:
    def __init__(self, args):
        self.root = Path(args.root)
        self.build = self.root / "build" / "native"
        self.results = self.build / "bench-results"
        self.results.mkdir(parents=True, exist_ok=True)
        self.work = Path(args.work) if args.work else Path(os.environ.get("TMPDIR", "/tmp")) / "lumiver-bench"
        self.keep = args.keep

    def program(self, name):
        p = self.build / "bench" / name
        if p.is_file() and os.access(p, os.X_OK):
            return p
        for c in self.build.rglob(name):
            if c.is_file() and os.access(c, os.X_OK):
                return c
        return None

    def save(self, section, data, started, load_before):
        record = {
            "section": section,
            "started": started,
            "finished": now_utc(),
            "load_before": load_before,
            "load_after": loadavg(),
            "commit": commit(self.root),
            "data": data,
        }
        (self.results / f"{section}.json").write_text(json.dumps(record, indent=1))

    def load(self, section):
        p = self.results / f"{section}.json"
        return json.loads(p.read_text()) if p.exists() else None


def commit(root):
    try:
        head = subprocess.run(["git", "-C", str(root), "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, check=True).stdout.strip()
        # The report itself changes with every run: only other changes count.
        dirty = subprocess.run(["git", "-C", str(root), "status", "--porcelain", "--untracked-files=no", "--", ".",
                                ":(exclude)docs/BENCHMARKS.md", ":(exclude)docs/benchmarks.png"],
                               capture_output=True, text=True).stdout.strip()
        return head + (" (with uncommitted changes)" if dirty else "")
    except (subprocess.CalledProcessError, FileNotFoundError):
        return "unknown"


# ---------------------------------------------------------------------------
# Effects


def run_effects_bench(ctx, pattern, out_name, core=None):
    exe = ctx.program("effects_bench")
    if not exe:
        raise RuntimeError("effects_bench was not built")
    out = ctx.results / out_name
    cmd = [str(exe), f"--benchmark_filter={pattern}", f"--benchmark_out={out}", "--benchmark_out_format=json"]
    log(" ".join(cmd) + (f" (on core {core})" if core is not None else ""))
    pin = (lambda: os.sched_setaffinity(0, {core})) if core is not None else None
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, preexec_fn=pin)
    return json.loads(out.read_text())


# Effects whose 2160p frames pick the core the effect frames are measured on:
# an expand and a pivot, one bound by memory and one by the processor.
CORE_PROBE = (1, 120)
CORE_PROBE_ROUNDS = 2


def quietest_core(ctx):
    """The core on which the probe effects draw fastest, and each core's figures.

    On a virtual machine one core can share its physical core with other work
    the machine does not see: the same frames then take up to half as long
    again on it, whichever program draws them. The effect frames are measured
    on the quietest core, and the report shows what every core gave."""
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 2:
        return None, {}
    pattern = "^Frame/2160/(" + "|".join(str(n) for n in CORE_PROBE) + ")/"
    probe = {c: {str(n): [] for n in CORE_PROBE} for c in cores}
    for _ in range(CORE_PROBE_ROUNDS):
        for c in cores:
            raw = run_effects_bench(ctx, pattern, "effects-core-probe.json", core=c)
            for b in raw["benchmarks"]:
                probe[c][b["name"].split("/")[2]].append(b["wall_median_ms"])
    best = {c: {n: min(v) for n, v in probe[c].items()} for c in cores}
    chosen = min(cores, key=lambda c: sum(best[c].values()))
    return chosen, {str(c): best[c] for c in cores}


def counters(b):
    return {k: b[k] for k in b if k.endswith("_ms")}


def section_effects(ctx):
    core, probe = quietest_core(ctx)
    raw = run_effects_bench(ctx, "^(Floor|Frame)/", "effects-raw.json", core=core)
    floor, effects = {}, {}
    for b in raw["benchmarks"]:
        parts = b["name"].split("/")
        if parts[0] == "Floor":
            floor[parts[1]] = counters(b)
        elif parts[0] == "Frame":
            n = int(parts[2])
            e = effects.setdefault(str(n), {"name": b.get("label", "")})
            e[parts[1]] = counters(b)
    return {"floor": floor, "effects": effects, "context": raw.get("context", {}), "core": core, "core_probe": probe}


# ---------------------------------------------------------------------------
# Against FFmpeg's xfade


def ffmpeg_cmd(graph, threads):
    """FFmpeg filtering two 1920 x 1080 pictures through `graph` (inputs [a] and [b], output [v]) into nothing.

    Each source draws one frame, converts it to planar 8-bit RGB and the loop
    filter hands the same frame on for every further frame, so the run costs
    the filter under test and FFmpeg's own overhead, which the baseline
    measures."""
    frames = XFADE_FRAMES
    src = f"s={W}x{H}:r={XFADE_RATE}:d={1 / XFADE_RATE:g},format=gbrp,loop=loop={frames - 1}:size=1:start=0"
    return ["ffmpeg", "-hide_banner", "-nostdin", "-v", "error",
            "-filter_threads", str(threads), "-filter_complex_threads", str(threads),
            "-filter_complex", f"testsrc2={src}[a];rgbtestsrc={src}[b];{graph}",
            "-map", "[v]", "-f", "null", "-"]


def section_xfade(ctx):
    threads = os.cpu_count() or 1
    seconds = XFADE_FRAMES / XFADE_RATE
    # The baseline makes both sources exactly as the xfade runs do and passes
    # one of them on untouched.
    base = ffmpeg_cmd("[a]null[v];[b]nullsink", threads)
    version = subprocess.run(["ffmpeg", "-version"], capture_output=True, text=True).stdout.splitlines()[0]
    runs = {name: [] for name, _ in XFADE_PEERS}
    baselines = []
    for r in range(XFADE_ROUNDS):
        log(f"xfade round {r + 1}/{XFADE_ROUNDS}")
        before = timed_rusage(base)
        for name, _ in XFADE_PEERS:
            graph = f"[a][b]xfade=transition={name}:duration={seconds:g}:offset=0[v]"
            runs[name].append(timed_rusage(ffmpeg_cmd(graph, threads)))
        after = timed_rusage(base)
        baselines.append(((before[0] + after[0]) / 2, (before[1] + after[1]) / 2))

    raw = run_effects_bench(ctx, "^Transition/", "xfade-ours-raw.json")
    ours = {}
    for b in raw["benchmarks"]:
        parts = b["name"].split("/")
        ours[parts[1]] = dict(counters(b), name=b.get("label", ""))

    rows = []
    for name, style in XFADE_PEERS:
        wall = [(x[0] - b[0]) * 1e3 / XFADE_FRAMES for x, b in zip(runs[name], baselines)]
        cpu = [(x[1] - b[1]) * 1e3 / XFADE_FRAMES for x, b in zip(runs[name], baselines)]
        rows.append({
            "xfade": name, "style": style, "ours": ours.get(str(style), {}),
            "xfade_wall_ms": statistics.median(wall), "xfade_cpu_ms": statistics.median(cpu),
            "xfade_wall_runs_ms": wall, "xfade_cpu_runs_ms": cpu,
        })
    return {
        "ffmpeg": version, "threads": threads, "frames": XFADE_FRAMES, "rounds": XFADE_ROUNDS,
        "baseline_wall_s": [b[0] for b in baselines], "baseline_cpu_s": [b[1] for b in baselines],
        "rows": rows,
    }


# ---------------------------------------------------------------------------
# Pictures and packages


def picture_pool(ctx):
    pool = ctx.work / "pictures"
    pictures = sorted(pool.glob("pic_*.jpg"))
    if len(pictures) == PICTURE_POOL:
        log(f"reusing {len(pictures)} pictures in {pool}")
        return pictures
    pool.mkdir(parents=True, exist_ok=True)
    for p in pictures:
        p.unlink()
    log(f"making {PICTURE_POOL} JPEGs of {PICTURE_W} x {PICTURE_H} in {pool}")
    # A moving test pattern with film grain: every picture differs and
    # compresses like a photograph rather than like flat colour.
    subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                    f"testsrc2=s={PICTURE_W}x{PICTURE_H}:r=1,noise=alls=14:allf=t+u",
                    "-frames:v", str(PICTURE_POOL), "-q:v", "2", "-pix_fmt", "yuvj420p",
                    str(pool / "pic_%03d.jpg")], check=True)
    return sorted(pool.glob("pic_*.jpg"))


def picture_set(ctx, label, total):
    """Hard links to the pool's pictures under distinct names, as many as bring their sum closest to `total` bytes."""
    pool = picture_pool(ctx)
    folder = ctx.work / "sets" / label.replace(" ", "").replace(".", "_")
    folder.mkdir(parents=True, exist_ok=True)
    files, size, i = [], 0, 0
    while not files or size + pool[i % len(pool)].stat().st_size / 2 <= total:
        src = pool[i % len(pool)]
        dst = folder / f"photo_{i:04d}.jpg"
        if not dst.exists():
            os.link(src, dst)
        files.append(dst)
        size += dst.stat().st_size
        i += 1
    return files, size


def player_stub(ctx):
    """Stands in for the player program in front of the package: the package is found from the file's end."""
    stub = ctx.work / "player-stub.bin"
    if not stub.exists() or stub.stat().st_size != STUB_BYTES:
        stub.parent.mkdir(parents=True, exist_ok=True)
        stub.write_bytes(b"MZ" + bytes(STUB_BYTES - 2))
    return stub


def parse_fields(line):
    return {k: float(v) for k, v in re.findall(r"(\w+)=([-+0-9.eE]+)", line)}


def build_package(ctx, out, files, password=None):
    probe = ctx.program("build_probe")
    sealing = ["--password", password] if password else []
    wall, _, stdout, stderr, rc = timed([str(probe), *sealing, str(out), str(player_stub(ctx)), *map(str, files)])
    if rc != 0:
        raise RuntimeError(f"build_probe failed: {stderr.strip()}")
    return parse_fields(stdout)


def warm(files):
    for f in files:
        with open(f, "rb") as h:
            while h.read(1 << 20):
                pass


def startup_package(ctx, label, total, password=None):
    files, size = picture_set(ctx, label, total)
    sealed = "-sealed" if password else ""
    pkg = ctx.work / "packages" / f"package-{label.replace(' ', '').replace('.', '_')}-{len(files)}{sealed}.exe"
    pkg.parent.mkdir(parents=True, exist_ok=True)
    if not pkg.exists():
        log(f"building the {label} package ({len(files)} pictures{', sealed' if password else ''})")
        build_package(ctx, pkg, files, password)
    else:
        log(f"reusing {pkg}")
    return files, pkg


def probe_run(ctx, row, pkg, password, transition, into):
    probe = ctx.program("startup_probe")
    cmd = [str(probe), *(["--transition"] if transition else []), *(["--password", password] if password else []),
           str(pkg), str(W), str(H)]
    _, _, out, err, rc = timed(cmd)
    if rc == 0:
        into.append(parse_fields(out))
    else:
        row["errors"].append(f"{'--transition ' if transition else ''}exit {rc}: {err.strip()[-300:]}")


def section_startup(ctx):
    if not ctx.program("startup_probe"):
        return {"missing": True}
    rows = []
    for label, total in PACKAGES:
        files, pkg = startup_package(ctx, label, total)
        row = {"label": label, "pictures": len(files), "bytes": pkg.stat().st_size, "runs": [], "transition_runs": [],
               "errors": []}
        warm([pkg])
        for _ in range(PROBE_RUNS):
            probe_run(ctx, row, pkg, None, False, row["runs"])
            # The transitions are timed on the second and third pictures.
            if len(files) >= 3:
                probe_run(ctx, row, pkg, None, True, row["transition_runs"])
        rows.append(row)
    # The largest package once more with its pictures sealed, its runs
    # alternating with runs of the same package without a password.
    label, total = PACKAGES[-1]
    files, plain = startup_package(ctx, label, total)
    files, pkg = startup_package(ctx, label, total, BENCH_PASSWORD)
    row = {"label": label + ", password", "password": True, "pictures": len(files), "bytes": pkg.stat().st_size,
           "runs": [], "transition_runs": [], "paired_plain_runs": [], "errors": []}
    warm([plain, pkg])
    for i in range(PAIRED_RUNS):
        probe_run(ctx, row, plain, None, False, row["paired_plain_runs"])
        probe_run(ctx, row, pkg, BENCH_PASSWORD, False, row["runs"])
        if i < PROBE_RUNS:
            probe_run(ctx, row, pkg, BENCH_PASSWORD, True, row["transition_runs"])
    rows.append(row)
    return {"missing": False, "rows": rows, "screen": f"{W}x{H}"}


def screen_middle():
    """The bytes of the 32 x 32 pixels in the middle of the X screen ($DISPLAY), read with xwd."""
    raw = subprocess.run(["xwd", "-root", "-silent"], capture_output=True).stdout
    if len(raw) < 100:
        return None  # the screen could not be read this time (the server busy with a window coming up)
    f = struct.unpack(">25I", raw[:100])
    header, width, height, bits, line, colours = f[0], f[4], f[5], f[11], f[12], f[19]
    start, size = header + colours * 12, bits // 8
    return b"".join(raw[start + y * line + (width // 2 - 16) * size:][:32 * size]
                    for y in range(height // 2 - 16, height // 2 + 16))


def emulated_pids(name):
    """The processes qemu runs whose command line names the file `name`."""
    pids = []
    for p in Path("/proc").iterdir():
        if p.name.isdigit():
            try:
                cmd = (p / "cmdline").read_bytes()
            except OSError:
                continue
            if b"qemu-i386" in cmd and name.encode() in cmd:
                pids.append(int(p.name))
    return pids


def emulated_memory(pid):
    """(the peak resident bytes of the emulator process, which hold the guest's pages and qemu's own; the bytes
    the 32-bit guest has mapped with some access below 4 GiB, its address space in use)."""
    try:
        status = Path(f"/proc/{pid}/status").read_text()
        maps = Path(f"/proc/{pid}/maps").read_text()
    except OSError:
        return 0, 0
    peak = int(re.search(r"^VmHWM:\s+(\d+) kB", status, re.M).group(1)) * 1024
    mapped = 0
    for line in maps.splitlines():
        f = line.split()
        a, b = (int(x, 16) for x in f[0].split("-"))
        if b <= 1 << 32 and f[1] != "---p":
            mapped += b - a
    return peak, mapped


def show32_run(show):
    """Starts the slideshow under wine32 and watches it: the time until the middle of the screen shows what it
    then keeps showing (the first picture of a click show), and the largest memory figures seen on the way."""
    wine32 = os.environ.get("LMV_WINE32", "/usr/lib/wine/wine")
    wineserver = os.environ.get("LMV_WINESERVER", "/usr/lib/wine/wineserver")
    before = None
    while before is None:
        before = screen_middle()
    samples, peak, mapped = [], 0, 0
    start = time.monotonic()
    proc = subprocess.Popen([wine32, str(show)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < STARTUP32_TIMEOUT_S:
            for pid in emulated_pids(show.name):
                p, m = emulated_memory(pid)
                peak, mapped = max(peak, p), max(mapped, m)
            now = screen_middle()
            if now is None:
                continue
            samples.append((time.monotonic() - start, now))
            shown = [t for t, c in samples if c == now]
            if now != before and any(now) and samples[-1][0] - shown[0] >= STARTUP32_STEADY_S and \
                    all(c == now for t, c in samples if t >= shown[0]):
                return {"startup_ms": shown[0] * 1000, "peak_rss_mb": peak / 1e6, "mapped_mb": mapped / 1e6}
            time.sleep(0.05)
        raise RuntimeError(f"the show did not come up within {STARTUP32_TIMEOUT_S} s")
    finally:
        subprocess.run([wineserver, "-k"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        proc.wait()


def section_startup32(ctx):
    player = ctx.root / "build" / "win32" / "player" / "LumiverPlayer.exe"
    tool = ctx.program("lmv-build")
    if not player.is_file() or not tool or not os.environ.get("WINEPREFIX"):
        return {"missing": True}
    rows = []
    for label, total in STARTUP32_PACKAGES:
        files, _ = picture_set(ctx, label, total)
        show = ctx.work / "packages" / f"show32-{label.replace(' ', '').replace('.', '_')}-{len(files)}.exe"
        show.parent.mkdir(parents=True, exist_ok=True)
        if not show.exists() or show.stat().st_mtime < player.stat().st_mtime:
            log(f"building the {label} slideshow with the 32-bit player ({len(files)} pictures)")
            subprocess.run([str(tool), "--player", str(player), "--out", str(show), *map(str, files)], check=True,
                           stdout=subprocess.DEVNULL)
        warm([show])
        row = {"label": label, "pictures": len(files), "bytes": show.stat().st_size, "runs": [], "errors": []}
        for _ in range(STARTUP32_RUNS):
            try:
                row["runs"].append(show32_run(show))
            except (RuntimeError, subprocess.CalledProcessError) as e:
                row["errors"].append(str(e))
        rows.append(row)
    qemu = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "qemu-user"], capture_output=True, text=True).stdout
    return {"missing": False, "rows": rows, "screen": f"{W}x{H}", "player_bytes": player.stat().st_size,
            "qemu": qemu.strip()}


def startup32_report(rec):
    """The subsection of section 3 on the 32-bit player, as Markdown lines."""
    out = ["### The 32-bit release player under emulation\n"]
    if not rec or rec["data"].get("missing"):
        out.append("Not measured yet (run `scripts/bench.sh --only startup32`; it needs wine32 and qemu, which "
                   "`scripts/setup.sh` installs).\n")
        return out
    d = rec["data"]
    out.append(f"_{when(rec)}._\n")
    out.append(
        f"**Method.** The release player (`build/win32`, {d['player_bytes']:,} bytes, i686) with the pictures of "
        f"the 10 MB and the 1.5 GB packages above behind it (`lmv-build`, a click show), started under wine32 as a "
        f"user starts a slideshow, on a virtual screen of {d['screen'].replace('x', ' × ')}. This machine runs no "
        f"32-bit code: qemu {d['qemu']} emulates the processor, several times slower than a real one runs the same "
        "code, so the times say how the two packages compare, not what a user waits. Start-up is the time from "
        "the start of the program to the first picture on the screen (the middle of the screen, read every 50 ms "
        f"or so, showing what it then keeps showing for {STARTUP32_STEADY_S:.0f} s). Peak RSS is the emulator "
        "process's largest resident size, the guest's pages and qemu's own; address space is the most the 32-bit "
        "process had mapped with some access below 4 GiB (its heaps, stacks, images and file views: a package "
        f"read whole or mapped whole would show here). {STARTUP32_RUNS} runs each, median start-up, largest "
        "memory figures.\n")
    out.append("| Package | Pictures | Slideshow bytes | Start-up ms | Peak RSS MB | Address space MB |")
    out.append("|---|---:|---:|---:|---:|---:|")
    for r in d["rows"]:
        runs = r["runs"]
        out.append(f"| {r['label']} | {r['pictures']} | {r['bytes']:,} | "
                   f"{fmt(statistics.median(x['startup_ms'] for x in runs)) if runs else '–'} | "
                   f"{fmt(max((x['peak_rss_mb'] for x in runs), default=None))} | "
                   f"{fmt(max((x['mapped_mb'] for x in runs), default=None))} |")
    out.append("")
    for r in d["rows"]:
        for e in r["errors"]:
            out.append(f"{r['label']}: a run failed ({e}).\n")
    return out


def section_build(ctx):
    files, size = picture_set(ctx, "1 GB", BUILD_BYTES)
    stub = player_stub(ctx)
    out_dir = ctx.work / "build"
    out_dir.mkdir(parents=True, exist_ok=True)
    built, copied = out_dir / "slideshow.exe", out_dir / "copy.bin"
    builds, copies = [], []
    warm([stub, *files])
    for r in range(BUILD_ROUNDS):
        log(f"build round {r + 1}/{BUILD_ROUNDS}")
        for f in (built, copied):
            f.unlink(missing_ok=True)
        subprocess.run(["sync"], check=False)
        builds.append(build_package(ctx, built, files))
        built.unlink()
        subprocess.run(["sync"], check=False)
        # The same bytes through cat, then flushed to disk as the builder
        # flushes its file before renaming it over the target.
        wall, _, _, err, rc = timed(["sh", "-c", 'out=$1; shift; cat "$@" > "$out" && sync "$out"', "sh",
                                     str(copied), str(stub), *map(str, files)])
        if rc != 0:
            raise RuntimeError(f"copy failed: {err}")
        copies.append({"copy_ms": wall * 1e3, "bytes": copied.stat().st_size})
        copied.unlink()
    return {"pictures": len(files), "picture_bytes": size, "builds": builds, "copies": copies}


# ---------------------------------------------------------------------------
# Program sizes


def size_by_part(map_text):
    """The bytes a GNU ld map puts into the program (debug sections aside), by
    the library or object they come from."""
    parts = {}
    lines = map_text.split("\n")
    start = next((i for i, l in enumerate(lines) if l.startswith("Linker script and memory map")), len(lines))
    section, pending = None, None
    for line in lines[start:]:
        m = re.match(r"^(\.\S+)\s", line)
        if m:
            section = m.group(1)
        if section is None or section.startswith((".debug", ".bss")):
            continue
        m = re.match(r"^ (\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(.+)$", line)
        if m:
            size, source = int(m.group(2), 16), m.group(3)
        else:
            if re.match(r"^ \S+$", line):
                pending = True
                continue
            m = re.match(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(.+)$", line)
            if not (m and pending):
                pending = None
                continue
            size, source, pending = int(m.group(1), 16), m.group(2), None
        name = re.sub(r"\(.*\)$", "", source.strip()).split("/")[-1]
        parts[name] = parts.get(name, 0) + size
    return parts


def section_size(ctx):
    builds = {}
    for arch, folder, _ in SIZE_BUILDS:
        files = {name: (ctx.root / folder / rel) for name, rel in SIZE_PROGRAMS}
        builds[arch] = {name: f.stat().st_size if f.is_file() else None for name, f in files.items()}
    # The i686 player linked once more with a map, to say what it is made of.
    parts = None
    folder = ctx.root / SIZE_BUILDS[0][1]
    try:
        cmd = subprocess.run(["ninja", "-C", str(folder), "-t", "commands", "player/LumiverPlayer.exe"],
                             capture_output=True, text=True, check=True).stdout.strip().splitlines()[-1]
        mapped = ctx.work / "player.map"
        ctx.work.mkdir(parents=True, exist_ok=True)
        cmd = cmd.replace("-o player/LumiverPlayer.exe", f"-o {ctx.work / 'player.exe'} -Wl,-Map,{mapped}")
        subprocess.run(["sh", "-c", cmd], cwd=folder, check=True, capture_output=True)
        parts = size_by_part(mapped.read_text(errors="replace"))
        mapped.unlink()
        (ctx.work / "player.exe").unlink()
    except (subprocess.CalledProcessError, FileNotFoundError, IndexError) as e:
        log(f"no map of the player: {e}")
    return {"builds": builds, "parts": parts}


# The parts of the player as the size table groups them.
def part_group(name):
    if name.startswith("liblmv_engine") or name.startswith("liblmv_raster") or name.startswith("liblmv_effect"):
        return "the engine: effects, raster, downscaling (-O3)"
    if name.startswith("liblmv_codec"):
        return "the picture decoders' own code (-O3)"
    if name.startswith("liblmv_") or name.endswith(".cpp.obj"):
        return "the window, toolkit, music, package and settings (-Os)"
    if name in ("libjpeg.a", "libpng.a", "libz.a"):
        return {"libjpeg.a": "libjpeg-turbo (decoder, SIMD)", "libpng.a": "libpng (reader)",
                "libz.a": "zlib (inflate)"}[name]
    if name.startswith("libstdc++"):
        return "libstdc++ (strings, exceptions, threads)"
    if name.endswith(".res.o"):
        return "resources (icon, version, manifest)"
    if name in ("libgcc.a", "libgcc_eh.a", "libpthread.a"):
        return "libgcc, its unwinder and winpthreads"
    return "MinGW runtime and import tables"


# ---------------------------------------------------------------------------
# The report


def section_web(ctx):
    """Every effect at 1080p in Chromium's WebAssembly, and natively in the same run."""
    if not (ctx.root / "build" / "web" / "CMakeCache.txt").exists():
        subprocess.run(["cmake", "--preset", "web"], cwd=ctx.root, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "web", "--target", "lmv_web_bench"], cwd=ctx.root, check=True,
                   stdout=subprocess.DEVNULL)
    module = ctx.root / "build" / "web" / "web" / "lumiver-bench.js"
    runner = ctx.root / "web" / "tests" / "effects-bench.mjs"
    log(f"node {runner} {module} {WEB_ROUNDS}")
    web = json.loads(subprocess.run(["node", str(runner), str(module), str(WEB_ROUNDS)], check=True,
                                    capture_output=True, text=True).stdout)
    raw = run_effects_bench(ctx, "^Frame/1080/", "web-native-raw.json")
    native = {}
    for b in raw["benchmarks"]:
        native[b["name"].split("/")[2]] = counters(b)
    return {"web": web, "native": native}


def fmt(v, digits=3):
    if v is None:
        return "–"
    if v >= 100:
        return f"{v:.0f}"
    if v >= 10:
        return f"{v:.1f}"
    return f"{v:.{digits}f}"


def misses(items, limit=12):
    """The first `limit` misses by name and time, and how many more the table shows."""
    shown = ", ".join(f"{n} {name} {ms:.2f} ms" for n, name, ms in items[:limit])
    rest = len(items) - limit
    return shown + (f" and {rest} more (see the table)" if rest > 0 else "")


def mark(ok):
    return "✓" if ok else "✗"


def machine_info(ctx):
    cpu, mem = "unknown", "unknown"
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
            if line.startswith("Model name:"):
                cpu = line.split(":", 1)[1].strip()
    except FileNotFoundError:
        pass
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                mem = f"{int(line.split()[1]) / 1048576:.1f} GiB"
    compiler = "unknown"
    cache = ctx.build / "CMakeCache.txt"
    build_type = "unknown"
    if cache.exists():
        text = cache.read_text(errors="replace")
        m = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.*)$", text, re.M)
        if m:
            try:
                compiler = subprocess.run([m.group(1), "--version"], capture_output=True,
                                          text=True).stdout.splitlines()[0]
            except (FileNotFoundError, IndexError):
                pass
        m = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", text, re.M)
        if m:
            build_type = m.group(1)
    return [
        ("CPU", cpu),
        ("Cores", str(os.cpu_count())),
        ("Memory", mem),
        ("System", f"{platform.system()} {platform.release()}"),
        ("Compiler", f"{compiler}, {build_type} (native preset)"),
        ("Report written", now_utc()),
        ("Commit", commit(ctx.root)),
    ]


def effect_targets(n):
    """The 1080p targets of effect n as (limit in ms, text)."""
    if n in PIVOTS:
        return TARGET_PIVOT, f"< {TARGET_PIVOT:g}"
    if n == FADE:
        return TARGET_FADE, f"< {TARGET_FADE:g}, ≤ {TARGET_FADE_FLOOR:g}× floor"
    if n in TWO_MS:
        return TARGET_TWO, f"< {TARGET_TWO:g}"
    return TARGET_1080, f"< {TARGET_1080:g}"


def judge_1080(n, ms, floor):
    """(passes, mark text) of effect n at 1080p."""
    limit, _ = effect_targets(n)
    if n == FADE:
        ok = ms < limit and ms <= TARGET_FADE_FLOOR * floor
        return ok, mark(ok)
    if n in TWO_MS and n != FADE:
        if ms < TARGET_1080:
            return True, "✓"
        return ms < limit, ("✓ (over 1.5)" if ms < limit else "✗")
    ok = ms < limit
    return ok, mark(ok)


def plot(ctx, eff, out):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    data = eff["data"]
    ns = sorted(int(n) for n in data["effects"])
    frame = lambda n, h, c: data["effects"][str(n)].get(h, {}).get(f"{c}_median_ms")
    y1080 = [frame(n, "1080", "cpu") for n in ns]
    w1080 = [frame(n, "1080", "wall") for n in ns]
    y2160 = [frame(n, "2160", "cpu") for n in ns]
    floor1080 = data["floor"]["1080"]["cpu_median_ms"]
    floor2160 = data["floor"].get("2160", {}).get("cpu_median_ms")

    fig, ax = plt.subplots(figsize=(16, 7.5), dpi=110)
    ax.set_yscale("log")
    colours = ["tab:red" if not judge_1080(n, y, floor1080)[0] else "tab:blue" for n, y in zip(ns, y1080)]
    ax.bar(ns, y1080, color=colours, width=0.8,
           label="1920 × 1080, median frame, thread time (red: misses its target)")
    ax.scatter(ns, w1080, s=10, marker="_", color="black", zorder=3, label="1920 × 1080, median frame, wall clock")
    ax.scatter([n for n, y in zip(ns, y2160) if y], [y for y in y2160 if y], s=9, color="tab:orange", zorder=3,
               label="3840 × 2160, median frame, thread time")
    ax.axhline(floor1080, color="black", lw=1.2, ls="-", label=f"memcpy of one 1080p frame ({floor1080:.3f} ms)")
    if floor2160:
        ax.axhline(floor2160, color="grey", lw=1, ls="-", label=f"memcpy of one 2160p frame ({floor2160:.3f} ms)")
    ax.axhline(TARGET_1080, color="tab:green", lw=1.2, ls="--", label="1080p target 1.5 ms")
    ax.axhline(TARGET_TWO, color="tab:olive", lw=1, ls=":", label="1080p target 2 ms (Fade, Pixelate, Dissolve, random bars, Channel Mix)")
    ax.axhline(TARGET_PIVOT, color="tab:purple", lw=1, ls="--", label="1080p target for pivots 120–123, 5 ms")
    ax.axhline(TARGET_FADE, color="tab:cyan", lw=1, ls="--", label="1080p target for Fade, 0.6 ms")
    ax.axhline(TARGET_2160, color="tab:orange", lw=1, ls="--", label=f"2160p target {TARGET_2160:g} ms")
    ax.set_xlim(0, max(ns) + 1)
    ax.set_xticks(range(0, max(ns) + 1, 10))
    ax.set_xlabel("effect number")
    ax.set_ylabel("ms per frame (log scale)")
    ax.set_title("Composing one transition frame (the old frame with the effect over it), one thread")
    ax.grid(True, which="both", axis="y", alpha=0.3)
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.1), fontsize=8, ncol=3, frameon=False)
    fig.tight_layout()
    fig.savefig(out)
    plt.close(fig)


def when(rec):
    return f"measured {rec['started']} – {rec['finished']}, load average (1, 5, 15 min) {rec['load_before']} before, {rec['load_after']} after, commit {rec['commit']}"


def high_load(rec):
    try:
        return max(float(rec["load_before"].split()[0]), float(rec["load_after"].split()[0])) > (os.cpu_count() or 1)
    except (KeyError, ValueError, IndexError):
        return False


def write_report(ctx):
    eff, xf, st, bd, wb, sz, s32 = (ctx.load(s) for s in SECTIONS)
    docs = ctx.root / "docs"
    docs.mkdir(exist_ok=True)
    md = []
    md.append("# Benchmarks\n")
    md.append("Written by `scripts/bench.sh` (see its header for options); the figures of each section are saved "
              "in `build/native/bench-results/`. Every figure below was measured on the machine described here; "
              "nothing is copied from elsewhere.\n")
    md.append("## Machine\n")
    md.append("| | |\n|---|---|")
    for k, v in machine_info(ctx):
        md.append(f"| {k} | {v} |")
    for name, rec in zip(SECTIONS, (eff, xf, st, bd, wb, sz, s32)):
        if rec and name != "size":
            md.append(f"| Load, {name} | {rec['load_before']} before, {rec['load_after']} after ({rec['started']}) |")
    md.append("")
    loaded = [name for name, rec in zip(SECTIONS, (eff, xf, st, bd, wb, sz, s32))
              if rec and name != "size" and high_load(rec)]
    if loaded:
        md.append(f"**The machine was shared with other jobs while these ran**: the load average exceeded the number "
                  f"of cores during {', '.join(loaded)}. Wall-clock figures then include time spent waiting for a core "
                  "and memory bandwidth taken by other processes; the per-frame thread-time columns leave the first "
                  "out, not the second. Expect lower figures on an idle machine.\n")

    summary = []
    body = []

    # Effects
    body.append("## 1. Effect frame times\n")
    if eff:
        d = eff["data"]
        floor = {c: d["floor"]["1080"][f"{c}_median_ms"] for c in CLOCKS}
        floor4k = {c: d["floor"].get("2160", {}).get(f"{c}_median_ms") for c in CLOCKS}
        body.append(f"_{when(eff)}._\n")
        body.append(
            "**Method.** `effects_bench` (Google Benchmark; `Floor/…` and `Frame/…`) composes frames exactly as the "
            "control does (`ComposeTransitionFrame`): the old frame on the screen bitmap with the effect at that "
            "progress over it, drawn in one pass where the effect can, else copied first and drawn over. Both "
            "pictures are noise (no effect can take a short cut on flat colour). At 1920 × 1080 every effect draws "
            "progress 1, 2, …, 99 twice (198 frames), at 3840 × 2160 once (99 frames), on one thread after one "
            "untimed warm-up frame; each frame is timed on its own, by the wall clock and by the processor time of "
            "the drawing thread (which leaves out time spent waiting for a core on a busy machine). The table gives "
            "the **median frame** by both clocks and judges each against the targets. The floor is a plain "
            "`memcpy` of one frame of the same size between two bitmaps, measured the same way in the same run: "
            f"1080p **{floor['wall']:.3f} ms** wall, {floor['cpu']:.3f} ms thread"
            + (f"; 2160p **{floor4k['wall']:.3f} ms** wall, {floor4k['cpu']:.3f} ms thread" if floor4k["wall"] else "")
            + ". × floor compares thread times."
            + (f" At 2160p one frame is {W * H * 16:,} bytes; the floor is {floor4k['cpu'] / floor['cpu']:.1f}× the "
               "1080p floor for 4× the pixels, consistent with the 2160p bitmaps no longer fitting in the processor's caches."
               if floor4k["cpu"] else "") + "\n")
        if d.get("core") is not None:
            probe = "; ".join(f"core {c}: " + ", ".join(f"{n} {ms:.2f} ms" for n, ms in sorted(v.items(), key=lambda i: int(i[0])))
                              for c, v in sorted(d["core_probe"].items(), key=lambda i: int(i[0])))
            body.append(
                f"**Core.** All of the above ran pinned to core {d['core']}, the quickest of the machine's cores in a "
                f"probe run just before: effects {', '.join(str(n) for n in CORE_PROBE)} at 3840 × 2160, the best "
                f"median of {CORE_PROBE_ROUNDS} runs on each core ({probe}). On a virtual machine a core can share its "
                "physical core with work of other machines that the load average does not show; the same frames then "
                "take up to half as long again there, whichever program draws them.\n")
        body.append("![Per-effect frame times](benchmarks.png)\n")
        body.append("Targets at 1920 × 1080: every effect under 1.5 ms; the pivots 120–123 under 5 ms; Fade, Pixelate, "
                    "Dissolve, the random bars and Channel Mix under 2 ms (their own issue; \"✓ (over 1.5)\" marks one "
                    "that meets 2 ms but not the general 1.5 ms), Fade under 0.6 ms and within 3× the floor. At "
                    f"3840 × 2160 every effect at most {TARGET_2160:g} ms. Marks: wall / thread.\n")
        body.append("| # | Effect | 1080p ms wall | 1080p ms thread | × floor | 1080p target ms | wall | thread | "
                    "2160p ms wall | 2160p ms thread | wall | thread |")
        body.append("|---:|---|---:|---:|---:|---|:-:|:-:|---:|---:|:-:|:-:|")
        miss1080 = {c: [] for c in CLOCKS}
        miss2160 = {c: [] for c in CLOCKS}
        over15 = {c: [] for c in CLOCKS}
        for n in sorted(int(k) for k in d["effects"]):
            e = d["effects"][str(n)]
            row = [f"{n}", e["name"], fmt(e["1080"]["wall_median_ms"]), fmt(e["1080"]["cpu_median_ms"]),
                   f"{e['1080']['cpu_median_ms'] / floor['cpu']:.1f}", effect_targets(n)[1]]
            for c in CLOCKS:
                ms = e["1080"][f"{c}_median_ms"]
                ok, m = judge_1080(n, ms, floor[c])
                if not ok:
                    miss1080[c].append((n, e["name"], ms))
                elif n in TWO_MS and ms >= TARGET_1080:
                    over15[c].append((n, e["name"], ms))
                row.append(m)
            k = e.get("2160")
            row += [fmt(k["wall_median_ms"]) if k else "–", fmt(k["cpu_median_ms"]) if k else "–"]
            for c in CLOCKS:
                if not k:
                    row.append("–")
                    continue
                ms4 = k[f"{c}_median_ms"]
                if ms4 > TARGET_2160:
                    miss2160[c].append((n, e["name"], ms4))
                row.append(mark(ms4 <= TARGET_2160))
            body.append("| " + " | ".join(row) + " |")
        body.append("")
        total = len(d["effects"])
        for c in CLOCKS:
            summary.append((f"Every effect at 1080p within its target (median frame, {CLOCK_NAMES[c]})",
                            f"{total - len(miss1080[c])} of {total} meet it" +
                            (": misses " + misses(miss1080[c]) if miss1080[c] else ""), not miss1080[c]))
        for c in CLOCKS:
            if over15[c]:
                summary.append((f"The 2 ms effects also under the general 1.5 ms ({CLOCK_NAMES[c]})",
                                "over 1.5 ms: " + misses(over15[c]), False))
        fade = d["effects"].get(str(FADE), {}).get("1080")
        if fade:
            for c in CLOCKS:
                f = fade[f"{c}_median_ms"]
                summary.append((f"Fade under 0.6 ms and within 3× the memcpy floor ({CLOCK_NAMES[c]})",
                                f"{f:.3f} ms = {f / floor[c]:.1f}× floor ({floor[c]:.3f} ms)",
                                f < TARGET_FADE and f <= TARGET_FADE_FLOOR * floor[c]))
        for c in CLOCKS:
            summary.append((f"Every effect at 2160p at most {TARGET_2160:g} ms ({CLOCK_NAMES[c]})",
                            f"{total - len(miss2160[c])} of {total} meet it" +
                            (": misses " + misses(miss2160[c]) if miss2160[c] else ""), not miss2160[c]))
        plot(ctx, eff, docs / "benchmarks.png")
    else:
        body.append("Not measured yet (run `scripts/bench.sh --only effects`).\n")

    # xfade
    body.append("## 2. Against FFmpeg's xfade\n")
    if xf:
        d = xf["data"]
        body.append(f"_{when(xf)}; {d['ffmpeg']}._\n")
        body.append(
            f"**Method.** FFmpeg runs `xfade` over a transition of {d['frames']} frames at 1920 × 1080 "
            f"({XFADE_RATE} frames a second, `duration={d['frames'] / XFADE_RATE:g}:offset=0`, so every output frame "
            "is a transition frame) between two pictures into the null muxer, with "
            f"{d['threads']} filter threads (all cores). Each picture is drawn once inside the filter graph "
            "(`testsrc2` and `rgbtestsrc`, converted to planar 8-bit RGB `gbrp`) and repeated by the `loop` filter, "
            "which passes the same frame on, so no frame is generated or copied per transition frame. The same "
            "pipeline with `xfade` replaced by a pass-through (`null`, the second picture into `nullsink`) measures "
            "what remains (start-up, the two pictures, FFmpeg's frame handling); it runs before and after each "
            "round, and the mean of the two is subtracted. Per-frame "
            f"cost = (xfade run − baseline) / {d['frames']}, median of {d['rounds']} rounds; wall clock and the "
            "processes' user + system time. Ours: `effects_bench` `Transition/N/100`, the same number of frames "
            "with progress spread evenly over 1..99, composed as the control does (copy of the old frame, then the "
            "effect; BGRA 4 bytes a pixel against xfade's 3), one thread, mean frame of three transitions.\n")
        body.append("| xfade | ms/frame wall (all cores) | ms/frame CPU | Our effect | ms/frame wall (1 thread) | "
                    "ms/frame thread | speed-up (wall) | speed-up (CPU) | ≥ 5× wall | ≥ 5× CPU |")
        body.append("|---|---:|---:|---|---:|---:|---:|---:|:-:|:-:|")
        worst = {"wall": None, "cpu": None}
        for r in d["rows"]:
            o = r["ours"]
            speed = {c: (r[f"xfade_{c}_ms"] / o[f"{c}_mean_ms"] if o.get(f"{c}_mean_ms") else None) for c in CLOCKS}
            for c in CLOCKS:
                if speed[c] is not None and (worst[c] is None or speed[c] < worst[c]):
                    worst[c] = speed[c]
            body.append(f"| {r['xfade']} | {fmt(r['xfade_wall_ms'])} | {fmt(r['xfade_cpu_ms'])} | "
                        f"{r['style']} {o.get('name', '')} | {fmt(o.get('wall_mean_ms'))} | {fmt(o.get('cpu_mean_ms'))} | "
                        f"{speed['wall']:.1f}× | {speed['cpu']:.1f}× | "
                        f"{mark(speed['wall'] >= TARGET_XFADE)} | {mark(speed['cpu'] >= TARGET_XFADE)} |")
        body.append("")
        body.append("The wall-clock comparison is the one the target names (xfade on all cores against ours on one "
                    "thread); on a machine shared with other work it also counts the time each side waited for a "
                    "core, so the CPU columns (xfade: user + system time of the process; ours: the drawing thread's "
                    "time) are given beside it.\n")
        body.append("Baseline (the same run without xfade), wall seconds per round: " +
                    ", ".join(f"{b:.2f}" for b in d["baseline_wall_s"]) + ".\n")
        for c in CLOCKS:
            w = worst[c]
            summary.append(("Each compared effect ≥ 5× faster per frame than xfade "
                            + ("(wall clock, ours 1 thread, xfade all cores)" if c == "wall" else "(processor time)"),
                            f"smallest speed-up {w:.1f}×" if w else "–", w is not None and w >= TARGET_XFADE))
    else:
        body.append("Not measured yet (run `scripts/bench.sh --only xfade`).\n")

    # Start-up
    body.append("## 3. Player start-up and memory\n")
    if st and st["data"].get("missing"):
        body.append(f"_{when(st)}._\n")
        body.append("Not measured (startup_probe missing).\n")
        summary.append(("Player start-up < 300 ms and peak < 200 MB with a 1.5 GB package",
                        "not measured (startup_probe missing)", None))
    elif st:
        d = st["data"]
        body.append(f"_{when(st)}._\n")
        body.append(
            f"**Method.** Packages of about 10 MB, 500 MB and 1.5 GB of 24-megapixel JPEGs ({PICTURE_W} × "
            f"{PICTURE_H}, made with ffmpeg from a moving test pattern with grain; {PICTURE_POOL} distinct pictures, "
            "repeated under distinct names) are built with `build_probe` behind a 1.5 MB stand-in for the player "
            f"program. `startup_probe PACKAGE {W} {H}` reports the time to start-up, to the first transition frame, "
            f"and the peak resident memory; `startup_probe --transition` the time from the tick to the first frame "
            f"and the length of one transition, at the package's step (the slideshow default, 5: 20 frames of 40 ms, "
            "800 ms) and at the control's defaults (step 4, delay 40: 25 frames, 1 s). "
            f"{PROBE_RUNS} runs each, median times, largest peak. "
            "The package files are in the page cache (just built or read once before). "
            "The 1.5 GB package is built and measured once more with a password (`build_probe --password`, "
            "`startup_probe --password`): its pictures are sealed (AES-256-GCM) and each is opened where it is "
            "decoded. The probe answers the prompt as \"Принять\" does, the record checked while the package key "
            "is derived on a second thread (Password ms); start-up and first frame leave that time out (they are the "
            "time to the prompt plus the time from the key to the show and its first frame), so that they compare "
            f"with the package without a password: {PAIRED_RUNS} runs of each, alternating, so that both meet the "
            "same load (the comparison below takes these runs of the package without a password, not the three "
            "of its own row). Opening ms is one more opening of the first picture, timed after the show's "
            "figures: the part of its first frame spent on decryption.\n")
        body.append("| Package | Pictures | Bytes | Start-up ms | First frame ms | Peak RSS MB | Tick → first frame ms "
                    "| Transition ms (step 5) | Transition ms (step 4, 1 s) | Password ms | Opening ms |")
        body.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        failures = []
        for r in d["rows"]:
            def med(key, runs):
                v = [x[key] for x in runs if key in x]
                return statistics.median(v) if v else None
            peak = max((x.get("peak_rss_mb", 0) for x in r["runs"]), default=None)
            body.append(f"| {r['label']} | {r['pictures']} | {r['bytes']:,} | {fmt(med('startup_ms', r['runs']))} | "
                        f"{fmt(med('first_frame_ms', r['runs']))} | {fmt(peak)} | "
                        f"{fmt(med('tick_to_first_frame_ms', r['transition_runs']))} | "
                        f"{fmt(med('transition_ms', r['transition_runs']))} | "
                        f"{fmt(med('default_transition_ms', r['transition_runs']))} | "
                        f"{fmt(med('unlock_ms', r['runs']))} | {fmt(med('open_ms', r['runs']))} |")
            for e in r["errors"]:
                if (r["label"], e) not in failures:
                    failures.append((r["label"], e))
        body.append("")
        # After the table, once each: a line inside it would end it.
        for label, e in failures:
            body.append(f"{label}: probe failed ({e}).\n")
        plain_rows = [r for r in d["rows"] if not r.get("password")]
        sealed_rows = [r for r in d["rows"] if r.get("password")]
        big = plain_rows[-1]
        if sealed_rows:
            def median_of(key, runs):
                v = [x[key] for x in runs if key in x]
                return statistics.median(v) if v else None
            sealed = sealed_rows[-1]
            extras, pairs = [], []
            for key in ("startup_ms", "first_frame_ms"):
                a, b = median_of(key, sealed.get("paired_plain_runs", big["runs"])), median_of(key, sealed["runs"])
                if a and b:
                    extras.append((key, b / a - 1))
                    pairs.append(f"{'start-up' if key == 'startup_ms' else 'first frame'} {a:.0f} ms without, "
                                 f"{b:.0f} ms with a password")
            if pairs:
                body.append(f"Alternating runs of the 1.5 GB package (medians): {'; '.join(pairs)}.\n")
            if extras:
                summary.append(("Opening sealed pictures adds ≤ 10 % to start-up and first frame (1.5 GB package)",
                                ", ".join(f"{'start-up' if k == 'startup_ms' else 'first frame'} {e * 100:+.1f} %"
                                          for k, e in extras),
                                all(e <= TARGET_SEALED_EXTRA for _, e in extras)))
        ff = [x["first_frame_ms"] for x in big["runs"] if "first_frame_ms" in x]
        peak = max((x.get("peak_rss_mb", 0) for x in big["runs"]), default=None)
        if ff and peak is not None:
            summary.append(("Start-up to the first transition frame < 300 ms, peak < 200 MB (1.5 GB package)",
                            f"{statistics.median(ff):.0f} ms, {peak:.0f} MB",
                            statistics.median(ff) < TARGET_STARTUP_MS and peak < TARGET_PEAK_MB))
        tt = [x for x in big["transition_runs"] if "default_transition_ms" in x]
        if tt:
            tick = statistics.median(x["tick_to_first_frame_ms"] for x in tt)
            length = statistics.median(x["default_transition_ms"] for x in tt)
            summary.append(("24 MP transition: first frame ≤ 100 ms after the tick, 1 s (step 4) within 10 %",
                            f"{tick:.0f} ms, {length:.0f} ms",
                            tick <= TARGET_FIRST_FRAME_MS and abs(length - TARGET_TRANSITION_MS) <= 100))
    else:
        body.append("Not measured yet (run `scripts/bench.sh --only startup`).\n")
    body.extend(startup32_report(s32))

    # Build
    body.append("## 4. Building a 1 GB slideshow\n")
    if bd:
        d = bd["data"]
        body.append(f"_{when(bd)}._\n")
        bt = statistics.median(b["build_ms"] for b in d["builds"])
        ct = statistics.median(c["copy_ms"] for c in d["copies"])
        peak = max(b["peak_rss_mb"] for b in d["builds"])
        body.append(
            f"**Method.** {d['pictures']} 24 MP JPEGs ({d['picture_bytes']:,} bytes; the pictures of section 3, "
            "repeated under distinct names as hard links) behind the 1.5 MB player stand-in. `build_probe OUT "
            "PLAYER FILES…` calls `WriteSlideshow` as the maker does (every input opened first, blocks copied into "
            "a temporary file that is flushed to disk and renamed over the target) and reports its time and the "
            "process's peak resident memory. The copy is `cat` of the same player and pictures into one file "
            "followed by `sync` of that file (the builder flushes its file too). All inputs are read once "
            f"beforehand, so both find them in the page cache; outputs are deleted and `sync` runs before each of "
            f"the {len(d['builds'])} alternating rounds. Medians.\n")
        body.append("| | ms per round | median ms | peak RSS MB |")
        body.append("|---|---|---:|---:|")
        build_runs = ", ".join(f"{b['build_ms']:.0f}" for b in d["builds"])
        copy_runs = ", ".join(f"{c['copy_ms']:.0f}" for c in d["copies"])
        body.append(f"| build_probe | {build_runs} | {bt:.0f} | {peak:.1f} |")
        body.append(f"| cat + sync | {copy_runs} | {ct:.0f} | – |")
        body.append("")
        body.append(f"Build / copy = **{bt / ct:.2f}×** (target ≤ {TARGET_BUILD_RATIO:g}×); builder peak "
                    f"**{peak:.1f} MB** (target < {TARGET_PEAK_MB:g} MB).\n")
        summary.append(("Building 1 GB within 1.5× of copying it", f"{bt / ct:.2f}× ({bt:.0f} ms against {ct:.0f} ms)",
                        bt / ct <= TARGET_BUILD_RATIO))
        summary.append(("Builder's peak memory < 200 MB", f"{peak:.1f} MB", peak < TARGET_PEAK_MB))
    else:
        body.append("Not measured yet (run `scripts/bench.sh --only build`).\n")

    # The web page
    body.append("## 5. The web page: frames in Chromium's WebAssembly\n")
    if wb:
        d = wb["data"]
        web = d["web"]
        body.append(f"_{when(wb)}; {web['chromium']}, headless, software drawing (`--disable-gpu`)._\n")
        body.append(
            "**Method.** The web build's benchmark module (`lmv_web_bench`, the engine compiled by emscripten with "
            "`-O3 -msimd128 -mbulk-memory`, as the page's, with the web build's own vector kernels: pixel runs "
            "copied by 16-byte loads and stores, the stretching copies' picks by byte shuffles, the pivots' source "
            "indices four at a time; the blends and Dissolve's and the random bars' selections are the compiler's "
            "vector types, built for 16-byte vectors) composes every effect at 1920 × 1080 from the same noise pictures as "
            f"`effects_bench`, progress 1, 2, …, 99 {web['rounds']} times after one warm-up frame, in Chromium "
            "driven by `web/tests/effects-bench.mjs`. The page is served from 127.0.0.1 cross-origin isolated, so "
            "that `performance.now()` reads to microseconds. Each frame is timed three ways: the composition "
            "(`ComposeTransitionFrame`, timed inside the module), the conversion of the frame to canvas pixels "
            "(rows turned top-down, bytes to R, G, B, A, four pixels per vector instruction), and the **whole "
            "frame** as the page puts it on screen: composition, conversion and `putImageData` into a 1920 × 1080 "
            "canvas (the browser's own copy, and its swizzle into its native pixel order, included; its "
            "compositing and display afterwards are not). The native figure is the median frame of "
            "`effects_bench`'s `Frame/1080/N` (wall clock) measured in the same run, right after the browser's. "
            "Then every effect is composed alone, progress 1..99 one frame after the other as `effects_bench` "
            f"composes them, {web['rounds']} passes: **wasm ms** is the median frame of the quicker pass, and "
            "× native compares it with the native median (like with like: frames composed back to back on both "
            "sides). **wasm ms between frames** is the composition's median among the whole frames, where each "
            "composition follows the conversion and `putImageData` of the frame before, which sweep the frame "
            "through the cache; it is what the page meets, and the whole frame counts it. "
            "Medians by the wall clock. The CPU columns compare the time each "
            "side's drawing thread spent on the processor, mean frame (the page's thread by Chromium's "
            "`ThreadTime` around progress 1..99 composed only, the least of "
            f"{web['rounds']} such passes; `effects_bench`'s thread time): on a machine shared with other work "
            "they leave out the time a thread waited for a core, which the wall clock counts.\n")
        if high_load(wb):
            body.append(f"**The machine was shared with other jobs while this ran** (load average "
                        f"{wb['load_before']} before, {wb['load_after']} after, on {os.cpu_count()} cores): the "
                        "wall-clock columns of both sides include time spent waiting for a core, and not alike (the "
                        "browser ran first, the native benchmark right after), so their ratios are rough; the CPU "
                        "columns are steadier. Expect lower figures on an idle machine.\n")
        ratio_miss, frame_miss = [], []
        rows = []
        for n in sorted(web["effects"], key=int):
            w = web["effects"][n]
            nat = d["native"].get(n, {}).get("wall_median_ms")
            # Frames composed one after the other, as effects_bench composes
            # them; older results have only the frames composed between others.
            alone = w.get("compose_alone_median_ms", w["compose_median_ms"])
            ratio = alone / nat if nat else None
            whole = w["whole_median_ms"]
            ok_ratio = ratio is not None and ratio <= TARGET_WEB_RATIO
            ok_frame = whole <= TARGET_WEB_FRAME_MS
            if not ok_ratio:
                ratio_miss.append(f"{n} {w['name']} {fmt(ratio, 1)}×")
            if not ok_frame:
                frame_miss.append((n, w["name"], whole))
            nat_cpu = d["native"].get(n, {}).get("cpu_mean_ms")
            web_cpu = w.get("compose_thread_mean_ms")
            cpu_ratio = web_cpu / nat_cpu if web_cpu is not None and nat_cpu else None
            rows.append(f"| {n} | {w['name']} | {fmt(nat)} | {fmt(alone)} | {fmt(w['compose_median_ms'])} | "
                        f"{fmt(ratio, 1)} | "
                        f"{fmt(nat_cpu)} | {fmt(web_cpu)} | {fmt(cpu_ratio, 1)} | "
                        f"{fmt(w['convert_median_ms'])} | {fmt(whole)} | {mark(ok_ratio)} | {mark(ok_frame)} |")
        convert = statistics.median(w["convert_median_ms"] for w in web["effects"].values())
        body.append(f"Converting one 1080p frame to canvas pixels: **{convert:.3f} ms** (median over all frames).\n")
        body.append(f"Targets: composition within {TARGET_WEB_RATIO:g}× native; the whole frame under "
                    f"{TARGET_WEB_FRAME_MS:g} ms (60 frames a second).\n")
        body.append("| # | Effect | native ms | wasm ms | wasm ms between frames | × native | native CPU ms | "
                    "wasm CPU ms | × native (CPU) | to canvas ms | whole frame ms | ≤ 3× | ≤ 16 ms |")
        body.append("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|:-:|:-:|")
        body.extend(rows)
        body.append("")
        total = len(web["effects"])
        summary.append(("Every effect in Chromium's WebAssembly within 3× native (median frame, 1080p)",
                        f"{total - len(ratio_miss)} of {total} meet it" +
                        (": misses " + ", ".join(ratio_miss[:12]) +
                         (f" and {len(ratio_miss) - 12} more (see the table)" if len(ratio_miss) > 12 else "")
                         if ratio_miss else ""), not ratio_miss))
        summary.append(("Whole web frame (composition, conversion, putImageData) under 16 ms at 1080p",
                        f"{total - len(frame_miss)} of {total} meet it" +
                        (": misses " + misses(frame_miss) if frame_miss else ""), not frame_miss))
    else:
        body.append("Not measured yet (run `scripts/bench.sh --only web`).\n")

    # Sizes
    body.append("## 6. Program sizes\n")
    if sz:
        d = sz["data"]
        body.append(f"_{when(sz)}._\n")
        body.append(
            "**Method.** The bytes of the programs as the builds make them: i686 by the `win32` preset (Release, "
            "what `scripts/release.sh` ships), x86_64 from the same sources with the x86_64 toolchain in Release "
            "(`build/win64-release`; the `win64` preset's programs keep their debugging information). The maker "
            "carries the player of its build as a resource, and every slideshow starts with it.\n")
        body.append("| Program | i686 bytes | x86_64 bytes |")
        body.append("|---|---:|---:|")
        b = d["builds"]
        for name, _ in SIZE_PROGRAMS:
            cells = [f"{b[a][name]:,}" if b.get(a, {}).get(name) else "not built" for a, _, _ in SIZE_BUILDS]
            body.append(f"| {name} | " + " | ".join(cells) + " |")
        body.append("")
        player = b.get("i686", {}).get("LumiverPlayer.exe")
        summary.append(("The player the 32-bit maker carries ≤ 1.0 MB (1,048,576 bytes)",
                        f"{player:,} bytes ({player / PLAYER_LIMIT:.0%})" if player else "not built",
                        player is not None and player <= PLAYER_LIMIT))
        if d.get("parts"):
            groups = {}
            for name, size in d["parts"].items():
                groups[part_group(name)] = groups.get(part_group(name), 0) + size
            total = sum(groups.values())
            body.append("What the i686 player is made of: the bytes each part puts into the program (code, data, "
                        "unwind tables), from the map of one more link of it; the file adds its headers and "
                        "section alignment.\n")
            body.append("| Part | Bytes | Share |")
            body.append("|---|---:|---:|")
            for g, size in sorted(groups.items(), key=lambda kv: -kv[1]):
                body.append(f"| {g} | {size:,} | {size / total:.0%} |")
            body.append(f"| all | {total:,} | |")
            body.append("")
        body.append("How the sizes came down, one step at a time (measured when each step was made; the first "
                    "x86_64 figures are of an unstripped program):\n")
        body.append("| Step | Player i686 | Maker i686 | Player x86_64 | Maker x86_64 |")
        body.append("|---|---:|---:|---:|---:|")
        for step, *sizes in SIZE_STEPS:
            body.append(f"| {step} | " + " | ".join("—" if v is None else f"{v:,}" for v in sizes) + " |")
        body.append("")
    else:
        body.append("Not measured yet (run `scripts/bench.sh --only size`).\n")

    md.append("## Targets\n")
    md.append("| Target | Measured | |")
    md.append("|---|---|:-:|")
    for t, m, ok in summary:
        md.append(f"| {t} | {m} | {'–' if ok is None else mark(ok)} |")
    md.append("")
    md.extend(body)
    (docs / "BENCHMARKS.md").write_text("\n".join(md) + "\n")
    log(f"wrote {docs / 'BENCHMARKS.md'}")


def cleanup(ctx):
    if ctx.keep:
        log(f"keeping {ctx.work}")
        return
    for sub in ("pictures", "sets", "packages", "build"):
        p = ctx.work / sub
        if p.is_dir():
            shutil.rmtree(p)
    (ctx.work / "player-stub.bin").unlink(missing_ok=True)
    try:
        ctx.work.rmdir()
    except OSError:
        pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--only", default=",".join(SECTIONS))
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--work")
    ap.add_argument("--report-only", action="store_true")
    args = ap.parse_args()
    ctx = Context(args)
    chosen = [] if args.report_only else [s.strip() for s in args.only.split(",") if s.strip()]
    for s in chosen:
        if s not in SECTIONS:
            sys.exit(f"bench: unknown section {s!r} (choose from {', '.join(SECTIONS)})")
    run = {"effects": section_effects, "xfade": section_xfade, "startup": section_startup, "build": section_build,
           "web": section_web, "size": section_size, "startup32": section_startup32}
    try:
        for s in SECTIONS:
            if s in chosen:
                log(f"section {s}, load average {loadavg()}")
                started, before = now_utc(), loadavg()
                t0 = time.monotonic()
                data = run[s](ctx)
                ctx.save(s, data, started, before)
                log(f"section {s} took {time.monotonic() - t0:.0f} s")
    finally:
        if chosen:
            cleanup(ctx)
    write_report(ctx)


if __name__ == "__main__":
    main()
