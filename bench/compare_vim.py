#!/usr/bin/env python3
"""The editor of kx2 against vim in the same terminal (tmux, 80x25): a
large text file opened to the first full screen, peak memory (VmHWM) at
that point, Ctrl+End from the key to the screen showing the last line, and
saving the file unchanged from the key to the program waiting for keys
again, against cp (and cp with a flush of the copy). Rounds of the
programs are interleaved and medians reported, so that drifts of the
machine's speed hit all alike.

  bench/compare_vim.py KX2_BINARY WORK_DIR [--size MB] [--rounds N]

WORK_DIR gets the text file (made when missing: numbered lines of prose,
about 74 bytes each) and its copies; it should lie on the disk to be
measured. vim runs as `vim -u NONE -i NONE -n` (no setup, no viminfo, no
swap file). KX_HOME is the program directory kx2 gets (its setup), the
repository's share/ its shipped files (the keyword file among them); the
binary must be named kx2, since its files are named after it."""
import os, statistics, subprocess, sys, time

from tmux_session import capture, tmux, vm_hwm, wait_until

WORDS = ("der Editor liest die Datei ganz ein und zeigt den ersten Schirm "
         "sobald die Zeilen gezählt sind und der Rest folgt").split()


def make_fixture(directory, megabytes):
    path = os.path.join(directory, "gross%d.txt" % megabytes)
    want = megabytes * 1000 * 1000
    if os.path.exists(path) and os.path.getsize(path) >= want:
        return path
    os.makedirs(directory, exist_ok=True)
    with open(path, "w") as f:
        size, n = 0, 0
        while size < want:
            n += 1
            words = " ".join(WORDS[(n + i) % len(WORDS)] for i in range(8))
            line = "%07d %s\n" % (n, words)
            f.write(line)
            size += len(line.encode())
    return path


def last_line(path):
    with open(path, "rb") as f:
        f.seek(-200, os.SEEK_END)
        return f.read().rstrip(b"\n").split(b"\n")[-1].decode()


def waiting_for_keys(pid):
    """True when the program's main thread sits in a call that waits for
    input (read, poll, select and their kin; kx2's main thread waits on a
    futex for its input thread) rather than working."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            field = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return field in ("0", "7", "23", "202", "270", "271", "232", "281")


def wait_idle(pid, condition, limit=60.0):
    """The first moment condition holds and the program waits, seen twice
    in a row so that a short wait on a lock in the middle does not count."""
    start = time.monotonic()
    seen = None
    while time.monotonic() - start < limit:
        if condition() and waiting_for_keys(pid):
            if seen is not None:
                return seen
            seen = time.monotonic()
        else:
            seen = None
        time.sleep(0.0005)
    return None


def changed_since(path, before):
    try:
        now = os.stat(path)
    except OSError:
        return False
    return now.st_ino != before.st_ino or now.st_mtime_ns != before.st_mtime_ns


def drop_backups(path):
    base = os.path.splitext(path)[0]
    for name in (base + ".BAK", path + "~"):
        if os.path.exists(name):
            os.unlink(name)


def vim_loaded(screen):
    # vim's message after reading: "name" 1930147 lines, 100000009 bytes
    # (or 1930147L, 100000009B)
    rows = [row.rstrip() for row in screen.split("\n")]
    return any(row.startswith('"') and (row.endswith("bytes") or row.endswith("B")) for row in rows)


PROGRAMS = {
    # name: (command, the first full screen)
    "kx2": (None, lambda s, first: first in s and "Zeile 1 " in s),
    "vim": ("vim -u NONE -i NONE -n", lambda s, first: first in s and vim_loaded(s)),
}


def run_once(name, command, path, first, last):
    session = "cmpvim_%s_%d" % (name, os.getpid())
    tmux("kill-session", "-t", session)
    share = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "share")
    env = "KAVOREX=%s KAVOREX_SHARE=%s " % (os.environ.get("KX_HOME", "/tmp/kx_bench_home"), share)
    shown_test = PROGRAMS[name][1]
    drop_backups(path)
    t0 = time.monotonic()
    tmux("new-session", "-d", "-s", session, "-x", "80", "-y", "25",
         "cd '%s' && %s exec %s '%s'" % (os.path.dirname(path), env, command, os.path.basename(path)))
    pid = int(tmux("display", "-p", "-t", session, "#{pane_pid}").strip() or 0)
    shown = wait_until(session, lambda s: shown_test(s, first), poll=0.001)
    result = {"screen": (shown - t0) if shown else float("nan")}
    time.sleep(0.3)
    result["mem"] = vm_hwm(pid)
    # Ctrl+End: the last line on the screen.
    t = time.monotonic()
    tmux("send-keys", "-t", session, "C-End")
    done = wait_until(session, lambda s: last in s, 10.0, 0.001)
    result["end"] = (done - t) if done else float("nan")
    time.sleep(0.3)
    tmux("send-keys", "-t", session, "C-Home")
    wait_until(session, lambda s: first in s, 10.0, 0.001)
    time.sleep(0.3)
    # Saving unchanged under the same name, twice (the second time over the
    # backup the first one left), from the key that starts the write to the
    # program waiting for keys with the new file in place.
    for key in ("save", "save2"):
        before = os.stat(path)
        if name == "kx2":
            tmux("send-keys", "-t", session, "F2")
            wait_until(session, lambda s: "Dateiname" in s, 10.0, 0.001)
        else:
            tmux("send-keys", "-t", session, ":w!")
        time.sleep(0.3)
        t = time.monotonic()
        tmux("send-keys", "-t", session, "Enter")
        saved = wait_idle(pid, lambda: changed_since(path, before), 60.0)
        result[key] = (saved - t) if saved else float("nan")
        time.sleep(0.3)
    tmux("kill-session", "-t", session)
    drop_backups(path)
    return result


def time_cp(path, flush, fresh):
    """cp of the file to a new name. With fresh the previous copy is
    deleted first, untimed, so the kernel has its pages free for the new
    one; otherwise it stays until the copy is made, as the editor's old
    text stays until the new one is in place."""
    old, new = path + ".kopie1", path + ".kopie2"
    if not os.path.exists(old):
        subprocess.run(["cp", path, old], check=True)
    if fresh:
        os.unlink(old)
    subprocess.run(["sync"])
    t = time.monotonic()
    subprocess.run(["cp", path, new], check=True)
    if flush:
        subprocess.run(["sync", new], check=True)
    elapsed = time.monotonic() - t
    if os.path.exists(old):
        os.unlink(old)
    os.rename(new, old)
    return elapsed


def main():
    args = sys.argv[1:]
    rounds, megabytes = 5, 100
    for flag in ("--rounds", "--size"):
        if flag in args:
            i = args.index(flag)
            value = int(args[i + 1])
            del args[i:i + 2]
            if flag == "--rounds":
                rounds = value
            else:
                megabytes = value
    kx2, directory = os.path.abspath(args[0]), os.path.abspath(args[1])
    PROGRAMS["kx2"] = (kx2,) + PROGRAMS["kx2"][1:]
    os.makedirs(os.environ.get("KX_HOME", "/tmp/kx_bench_home"), exist_ok=True)
    path = make_fixture(directory, megabytes)
    with open(path) as f:
        first = f.readline().rstrip("\n")[:60]
    last = last_line(path)[:60]
    size_mib = os.path.getsize(path) / 1048576.0
    res = {"kx2": [], "vim": [], "cp": [], "cp+sync": [], "cp fresh": []}
    for _ in range(rounds):
        for name in ("kx2", "vim"):
            res[name].append(run_once(name, PROGRAMS[name][0], path, first, last))
        res["cp"].append({"save": time_cp(path, False, False)})
        res["cp+sync"].append({"save": time_cp(path, True, False)})
        res["cp fresh"].append({"save": time_cp(path, False, True)})

    def med(who, key):
        vals = [r[key] for r in res[who] if key in r and r[key] == r[key]]
        return statistics.median(vals) if vals else float("nan")

    ks, vs = med("kx2", "screen"), med("vim", "screen")
    km, vm = med("kx2", "mem"), med("vim", "mem")
    print("file: %s, %.1f MiB, %d rounds, medians" % (path, size_mib, rounds))
    print("| what | kx2 | vim | kx2/vim |")
    print("|---|---|---|---|")
    print("| first full screen | %.0f ms | %.0f ms | %.2f |" % (1000 * ks, 1000 * vs, ks / vs))
    print("| peak memory (VmHWM) | %.1f MiB (%.2f x file) | %.1f MiB (%.2f x file) | %.2f |" %
          (km, km / size_mib, vm, vm / size_mib, km / vm))
    print("| Ctrl+End to the last line on screen | %.1f ms | %.1f ms | %.2f |" %
          (1000 * med("kx2", "end"), 1000 * med("vim", "end"), med("kx2", "end") / med("vim", "end")))
    kw, vw = med("kx2", "save"), med("vim", "save")
    cp, cps, cpf = med("cp", "save"), med("cp+sync", "save"), med("cp fresh", "save")
    print("| save unchanged (kx2 F2 Enter, vim :w!) | %.0f ms | %.0f ms | %.2f |" % (1000 * kw, 1000 * vw, kw / vw))
    kw2, vw2 = med("kx2", "save2"), med("vim", "save2")
    print("| the same again, over the first save's backup | %.0f ms | %.0f ms | %.2f |" %
          (1000 * kw2, 1000 * vw2, kw2 / vw2))
    print("| cp to a new name beside the previous copy / the same + sync of the copy | %.0f ms / %.0f ms | | kx2/cp %.2f / %.2f, kx2/(cp+sync) %.2f / %.2f |" %
          (1000 * cp, 1000 * cps, kw / cp, kw2 / cp, kw / cps, kw2 / cps))
    print("| cp after deleting the previous copy (its pages free) | %.0f ms | | kx2/cp %.2f / %.2f |" %
          (1000 * cpf, kw / cpf, kw2 / cpf))
    for name in (path + ".kopie1", path + ".kopie2"):
        if os.path.exists(name):
            os.unlink(name)


if __name__ == "__main__":
    main()
