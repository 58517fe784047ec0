#!/usr/bin/env python3
"""Bytes and writes that kivron sends to an 80 x 25 terminal, measured on a pty under strace.

Typed as a person would (each key alone, the program given time to answer it):
  welcome page   every write before the program first reads a key, against the page's
                 cheapest form: its text rows with CR LF between them, plus the scroll
                 region, the erase, the cursor hidden, its shape and the cursor shown
  one character  a character typed at the end of a 70-character answer
  insert, Backspace, Del
                 in the middle of that answer (insert mode for the insert)
  Esc            on a 100-character answer
  listing        every write after the last answer's Enter up to the hand-back; and, without
                 strace, the time from sending that Enter to reading the listing's last byte
                 on the terminal side, against the time from one write of as many bytes to
                 reading its last (best of several runs each; the first includes computing
                 the listing)

Usage: bench/terminal_bench.py [KIVRON ...]   (default: build/kivron)
Exit status 0 whatever the figures: it measures, it does not judge.
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import termios
import threading
import time
import fcntl
import struct

QUIET = 0.25  # seconds without output that end the wait for one key's answer


def drain(fd, quiet=QUIET):
    data = b""
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return data
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk


def run(program, keys):
    log = tempfile.NamedTemporaryFile(prefix="kivron-strace-", delete=False).name
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ["LANG"] = "C.UTF-8"
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvp("strace", ["strace", "-qq", "-T", "-s", "0", "-e", "trace=read,write",
                             "-o", log, program])
    drain(master, 1.0)
    for key in keys:
        os.write(master, key)
        drain(master)
    os.waitpid(pid, 0)
    os.close(master)
    with open(log) as f:
        lines = f.read().splitlines()
    os.unlink(log)
    # One event per system call: ("read", n) from standard input, ("write", n, seconds) to it.
    events = []
    for line in lines:
        m = re.match(r'(read|write)\((\d+), .*\)\s+=\s+(-?\d+).*<([\d.]+)>', line)
        if not m:
            continue
        call, fd, result, seconds = m.group(1), int(m.group(2)), int(m.group(3)), float(m.group(4))
        if call == "read" and fd == 0:
            events.append(("read", result))
        elif call == "write" and fd == 1:
            events.append(("write", result, seconds))
    # The writes after each read of a key, and those before the first.
    groups = [[]]
    for event in events:
        if event[0] == "read":
            groups.append([])
        else:
            groups[-1].append(event)
    return groups


def figures(group):
    return sum(e[1] for e in group), len(group), sum(e[2] for e in group)


def receive_seconds(master, count, start=None):
    """From `start` (or the first byte read on `master`) to the count-th byte."""
    got = 0
    while got < count:
        ready, _, _ = select.select([master], [], [], 2.0)
        if not ready:
            break
        chunk = os.read(master, 65536)
        if not chunk:
            break
        if start is None:
            start = time.perf_counter()
        got += len(chunk)
    return time.perf_counter() - start if start else 0.0


def listing_seconds(program, count, repeats=15):
    """The listing's draw time on the terminal side, the program run without strace."""
    best = None
    for _ in range(repeats):
        pid, master = pty.fork()
        if pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.environ["LANG"] = "C.UTF-8"
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execv(program, [program])
        drain(master, 0.5)
        for key in [b"S\r", b"PARIS, TEXAS\r", b"33.7\r"]:
            os.write(master, key)
            drain(master, 0.15)
        os.write(master, b"95.5")
        drain(master, 0.15)
        start = time.perf_counter()
        os.write(master, b"\r")
        elapsed = receive_seconds(master, count, start)
        drain(master, 0.2)
        os.waitpid(pid, 0)
        os.close(master)
        best = elapsed if best is None else min(best, elapsed)
    return best


def one_write_seconds(count, repeats=15):
    data = b"x" * count
    best = None
    for _ in range(repeats):
        master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST
        termios.tcsetattr(slave, termios.TCSANOW, attrs)

        result = {}
        began = threading.Event()

        def reader():
            began.wait()
            result["seconds"] = receive_seconds(master, count, result["start"])

        t = threading.Thread(target=reader)
        t.start()
        time.sleep(0.01)  # the reader is waiting
        result["start"] = time.perf_counter()
        began.set()
        view = memoryview(data)
        while view:
            n = os.write(slave, view)
            view = view[n:]
        t.join()
        elapsed = result["seconds"]
        os.close(master)
        os.close(slave)
        best = elapsed if best is None else min(best, elapsed)
    return best


WELCOME_ROWS = 24  # the 23 rows of the page and the question


def cheapest_welcome(golden):
    rows = [line.rstrip(" \n") for line in golden[:WELCOME_ROWS]]
    rows[-1] = "Display output to (S)creen or (P)rinter: "
    text = "\r\n".join(rows).encode()
    # ESC[1;24r ESC[?25l ESC[2J ... ESC[3 q ESC[?25h
    return len(text) + len(b"\x1b[1;24r\x1b[?25l\x1b[2J\x1b[3 q\x1b[?25h")


def measure(program, golden):
    line70 = [bytes([ord("a") + i % 26]) for i in range(70)]
    keys = [b"S\r"]                       # 1: the location question
    keys += [b"".join(line70[:69])]      # 2: 69 characters typed ahead (one read)
    keys += [line70[69]]                 # 3: a character at the end
    keys += [b"\x1b[H"]                  # 4: Home
    keys += [b"\x1b[C" * 35]             # 5: to the middle
    keys += [b"\x1b[2~"]                 # 6: Ins
    keys += [b"X"]                       # 7: inserted in the middle
    keys += [b"\x7f"]                    # 8: Backspace in the middle
    keys += [b"\x1b[3~"]                 # 9: Del in the middle
    keys += [b"\x1b[F", b"\x1b[2~"]      # 10, 11: End, overwrite mode
    keys += [b"q" * 31]                  # 12: up to 100 characters
    keys += [b"\x1b"]                    # 13: Esc on 100 characters
    keys += [b"PARIS, TEXAS\r", b"33.7\r", b"95.5\r"]  # the listing after the last
    groups = run(program, keys)

    # Reads: each key sent alone is one read, except typed-ahead bytes read together; find
    # the groups by their order.
    result = {}
    result["welcome page"] = figures(groups[0])
    listing = groups[-1]
    result["listing"] = figures(listing[:-1])  # the last write is the hand-back
    # groups[1] is "S\r" (maybe two reads); locate by counting from the end instead.
    tail = groups[-len(keys) - 1:] if len(groups) > len(keys) else groups
    names = ["S Enter", "69 typed", "a character at the end", "Home", "Right x35", "Ins",
             "insert mid-line", "Backspace mid-line", "Del mid-line", "End", "Ins off",
             "31 typed", "Esc on 100 characters"]
    # Each key of `keys` was one read; "S\r" and a burst may be one read each.
    reads = groups[1:]
    offset = len(reads) - (len(keys))
    for i, name in enumerate(names):
        group = reads[offset + i] if 0 <= offset + i < len(reads) else []
        result[name] = figures(group)
    return result


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    programs = sys.argv[1:] or [os.path.join(root, "build", "kivron")]
    with open(os.path.join(root, "tests", "golden", "paris_texas_screen.txt")) as f:
        golden = f.readlines()
    cheapest = cheapest_welcome(golden)
    shown = ["welcome page", "listing", "a character at the end", "insert mid-line",
             "Backspace mid-line", "Del mid-line", "Esc on 100 characters"]
    for program in programs:
        r = measure(program, golden)
        print(program)
        for name in shown:
            b, w, s = r[name]
            extra = ""
            if name == "welcome page":
                extra = f"  ({b / cheapest:.2f} x its cheapest form, {cheapest} bytes)"
            if name == "listing":
                drawn = listing_seconds(program, b)
                one = one_write_seconds(b)
                extra = (f"  drawn in {drawn * 1e6:.0f} us, one write of as many bytes "
                         f"{one * 1e6:.0f} us")
            print(f"  {name:24s} {b:6d} bytes {w:4d} writes{extra}")


if __name__ == "__main__":
    main()
