#!/usr/bin/env bash
# Bytes that reach the caller: the door (--frontend=door) against the terminal front end,
# both on an 80x25 pseudo-terminal, the same keys typed. Figures, not a test.
#   typing one character into a field of page 1 (10 characters, largest and mean)
#   a page change: from the Tab that leaves page 1 until page 2 stands (fades included)
# Usage: bench/door_bytes.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
build=${1:-build/release}
exe="$build/vokapp/vokapp"
[ -x "$exe" ] || { echo "door_bytes: no $exe (build vokapp first)" >&2; exit 1; }

/usr/bin/python3 - "$exe" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time

exe = sys.argv[1]

def session(frontend):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(exe, [exe, "--frontend=" + frontend])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd

def collect(fd, seconds, answer=False):
    got = b""
    end = time.time() + seconds
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], max(0, end - time.time()))
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            got += chunk
            if answer and b"\x1b[<c" in chunk:
                os.write(fd, b"\x1b[<0;1;2;3c")  # a client with bright backgrounds
    return got

def measure(frontend):
    pid, fd = session(frontend)
    collect(fd, 2.0, answer=True)          # the logo
    os.write(fd, b"x")
    collect(fd, 3.0)                        # to page 1, faded in
    typed = []
    for ch in b"nightowlzz":
        os.write(fd, bytes([ch]))
        typed.append(len(collect(fd, 0.3)))
    os.kill(pid, 15)
    collect(fd, 1.0)
    os.close(fd)
    os.waitpid(pid, 0)
    return typed

def page_change(frontend):
    pid, fd = session(frontend)
    collect(fd, 2.0, answer=True)
    os.write(fd, b"x")
    collect(fd, 3.0)
    for _ in range(18):
        os.write(fd, b"\t")
        collect(fd, 0.15)
    os.write(fd, b"\t")                     # leaves the last field of page 1
    n = len(collect(fd, 4.0))               # fade out, page 2, fade in
    os.kill(pid, 15)
    collect(fd, 1.0)
    os.close(fd)
    os.waitpid(pid, 0)
    return n

print("%-10s %28s %28s" % ("front end", "bytes per typed character", "bytes per page change"))
for frontend in ("door", "terminal"):
    typed = measure(frontend)
    change = page_change(frontend)
    print("%-10s %16s max %3d mean %5.1f %28d" % (frontend, "", max(typed), sum(typed) / len(typed), change))
PY
