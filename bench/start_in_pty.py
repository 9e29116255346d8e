#!/usr/bin/env python3
"""Time from start to a text on the screen, in a pseudo-terminal of 80x25
without a terminal emulator in between (so without tmux's own start and
polling): the program's start-up alone. Medians of N runs (env N, 30).

  bench/start_in_pty.py DIRECTORY MARKER PROGRAM [ARGS...]

  e.g. bench/start_in_pty.py /usr/bin HILFE build/kx2   (the key bar)
       bench/start_in_pty.py /usr/bin 1/12 nnn          (its status line)

kx2 gets KAVOREX=/tmp/kxb/home (env KX_HOME overrides); the cursor
position and device attribute queries are answered as a terminal would."""
import os, pty, sys, time, select, signal, statistics, struct, fcntl, termios
def once(argv, marker, cwd):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd); os.environ["PWD"] = cwd
        os.environ["KAVOREX"] = os.environ.get("KX_HOME", "/tmp/kxb/home")
        os.environ["TERM"] = "xterm-256color"
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    t0 = time.monotonic(); buf = b""; t = None
    while time.monotonic() - t0 < 10:
        r, _, _ = select.select([fd], [], [], 0.5)
        if not r: continue
        try: data = os.read(fd, 65536)
        except OSError: break
        buf += data
        # answer cursor position / device attribute queries like a terminal
        if b"\x1b[6n" in data: os.write(fd, b"\x1b[2;2R")
        if b"\x1b[c" in data or b"\x1b[0c" in data: os.write(fd, b"\x1b[?1;2c")
        if marker in buf:
            t = time.monotonic() - t0; break
    os.kill(pid, signal.SIGKILL); os.waitpid(pid, 0); os.close(fd)
    return t
argv = sys.argv[3:]
if "/" in argv[0]:
    argv[0] = os.path.abspath(argv[0])  # the child starts in DIRECTORY
ts = [once(argv, sys.argv[2].encode(), sys.argv[1]) for _ in range(int(os.environ.get("N", "30")))]
ts = [x for x in ts if x]
if not ts:
    sys.exit("%s: the text %r never came" % (argv[0], sys.argv[2]))
print("%s: median %.1f ms  min %.1f  n=%d" % (argv[0], 1000*statistics.median(ts), 1000*min(ts), len(ts)))
