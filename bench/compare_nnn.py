#!/usr/bin/env python3
"""Side-by-side timing of kx2 and nnn in tmux (80x25): time from start to
the first full screen, peak memory (VmHWM) at that point, and keys in the
list (End, Home, PgDn) from the key to the settled screen. Rounds of the
two programs are interleaved and medians reported, so that drifts of the
machine's speed hit both alike.

  bench/compare_nnn.py KX2_BINARY FIXTURE_ROOT [counts...] [--rounds N]

Fixtures: directories FIXTURE_ROOT/f<count> of <count> empty files named
f0000000 ... (made here when missing). With KX_USR_BIN set, /usr/bin is
timed too, up to the screen that stays the same. nnn is only run when
installed. KX_HOME is the program directory kx2 gets (its setup)."""
import os, shutil, statistics, sys, time

from tmux_session import capture, tmux, vm_hwm, wait_until

def make_fixture(root, count):
    d = os.path.join(root, "f%d" % count)
    mark = os.path.join(d, ".made")
    if os.path.exists(mark):
        return d
    os.makedirs(d, exist_ok=True)
    for i in range(count):
        fd = os.open(os.path.join(d, "f%07d" % i), os.O_CREAT | os.O_WRONLY, 0o644)
        os.close(fd)
    open(mark, "w").close()
    return d

def wait_settled(session, quiet=0.3, limit=30.0):
    """Time of the last change of the screen (its first row, kx2's clock,
    left out) before it stayed the same for `quiet` seconds."""
    start = time.monotonic()
    last, changed = None, start
    while time.monotonic() - start < limit:
        screen = "\n".join(capture(session).split("\n")[1:])
        now = time.monotonic()
        if screen != last:
            last, changed = screen, now
        elif now - changed >= quiet and screen.strip():
            return changed
        time.sleep(0.002)
    return None

def run_once(name, command, directory, last_name, copies, keys):
    session = "cmp_%s_%d" % (name, os.getpid())
    tmux("kill-session", "-t", session)
    env = "KAVOREX=%s " % os.environ.get("KX_HOME", "/tmp/kx_bench_home")
    t0 = time.monotonic()
    tmux("new-session", "-d", "-s", session, "-x", "80", "-y", "25",
         "cd '%s' && %s exec %s" % (directory, env, command))
    pid = int(tmux("display", "-p", "-t", session, "#{pane_pid}").strip() or 0)
    first = "f0000005"
    if copies == 0:
        shown = wait_settled(session)
    else:
        shown = wait_until(session, lambda s: s.count(first) >= copies)
    result = {"screen": (shown - t0) if shown else float("nan")}
    time.sleep(0.3)
    result["mem"] = vm_hwm(pid)
    if keys:
        for key, test in (("End", lambda s: last_name in s),
                          ("Home", lambda s: s.count("f0000000") >= copies and last_name not in s),
                          ("PPage", None), ("NPage", None)):
            before = capture(session)
            t = time.monotonic()
            tmux("send-keys", "-t", session, key)
            done = wait_until(session, (lambda s, b=before: s != b) if test is None else test, 10.0)
            result[key] = (done - t) if done else float("nan")
            time.sleep(0.2)
    tmux("kill-session", "-t", session)
    return result

def main():
    args = [a for a in sys.argv[1:]]
    rounds = 3
    if "--rounds" in args:
        i = args.index("--rounds")
        rounds = int(args[i + 1])
        del args[i:i + 2]
    kx2, root = os.path.abspath(args[0]), args[1]
    counts = [int(c) for c in args[2:]] or [10000, 100000, 1000000]
    os.makedirs(os.environ.get("KX_HOME", "/tmp/kx_bench_home"), exist_ok=True)
    nnn = shutil.which("nnn")
    print("| directory | kx2 screen | nnn screen | time kx2/nnn | kx2 MiB | nnn MiB | memory kx2/nnn |"
          " kx2 End/Home/PgDn ms | nnn End/Home/PgDn ms |")
    print("|---|---|---|---|---|---|---|---|---|")
    dirs = [(str(c), make_fixture(root, c), "f%07d" % (c - 1)) for c in counts]
    if "KX_USR_BIN" in os.environ:
        dirs.append(("/usr/bin", "/usr/bin", None))
    for label, d, last in dirs:
        res = {"kx2": [], "nnn": []}
        for _ in range(rounds):
            if last:
                res["kx2"].append(run_once("kx2", kx2, d, last, 2, True))
                if nnn:
                    res["nnn"].append(run_once("nnn", nnn, d, last, 1, True))
            else:
                res["kx2"].append(run_once("kx2", kx2, d, None, 0, False))
                if nnn:
                    res["nnn"].append(run_once("nnn", nnn, d, None, 0, False))
        def med(who, key):
            vals = [r[key] for r in res[who] if key in r and r[key] == r[key]]
            return statistics.median(vals) if vals else float("nan")
        ks, ns = med("kx2", "screen"), med("nnn", "screen")
        km, nm = med("kx2", "mem"), med("nnn", "mem")
        keys = lambda who: "/".join("%.0f" % (1000 * med(who, k)) for k in ("End", "Home", "NPage"))
        print("| %s | %.0f ms | %.0f ms | %.2f | %.1f | %.1f | %.2f | %s | %s |" %
              (label, 1000 * ks, 1000 * ns, ks / ns if ns else float("nan"), km, nm,
               km / nm if nm else float("nan"), keys("kx2"), keys("nnn")))
        sys.stdout.flush()

if __name__ == "__main__":
    main()
