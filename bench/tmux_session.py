"""What the terminal comparisons share: tmux commands, reading a pane,
waiting for a screen, and a process's peak memory."""
import subprocess, time


def tmux(*args):
    return subprocess.run(["tmux", *args], capture_output=True, text=True).stdout


def capture(session):
    return tmux("capture-pane", "-p", "-t", session)


def wait_until(session, test, limit=60.0, poll=0.002):
    """The first moment the pane's text passes test, or None after limit."""
    start = time.monotonic()
    while time.monotonic() - start < limit:
        if test(capture(session)):
            return time.monotonic()
        time.sleep(poll)
    return None


def vm_hwm(pid):
    """Peak resident memory of pid in MiB (NaN when it is gone)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float("nan")
