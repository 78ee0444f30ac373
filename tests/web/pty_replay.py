#!/usr/bin/env python3
"""Replays keys into the native simeq at a pseudo-terminal and writes what it
wrote to the terminal, byte for byte, to standard output.

Usage: pty_replay.py SIMEQ CHUNKS.json [ARGUMENT]

CHUNKS.json is a list of strings, one byte per character (latin-1). Each chunk
is written in one go once simeq waits for a key: blocked in poll() without a
timeout, having read every byte sent before. After the last chunk the
run must end by itself; its exit status is written to standard error.
"""
import fcntl
import json
import os
import select
import sys
import termios
import time

SYS_POLL = 7  # x86-64
TIMEOUT_S = 20


def waiting_for_key(pid, sent):
    """Whether simeq is blocked waiting for a key, having read all `sent` bytes."""
    try:
        with open(f"/proc/{pid}/io") as f:
            read = int(next(l for l in f if l.startswith("rchar:")).split()[1])
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    if read < sent:
        return False
    # poll(fds, nfds, timeout) with a timeout of -1
    return (len(fields) > 3 and fields[0] == str(SYS_POLL)
            and int(fields[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF)


def drain(master, out):
    while True:
        ready, _, _ = select.select([master], [], [], 0)
        if not ready:
            return True
        try:
            data = os.read(master, 65536)
        except OSError:
            return False  # the other side is closed: the run is over
        if not data:
            return False
        out.extend(data)


def main():
    simeq, chunks_path = sys.argv[1], sys.argv[2]
    argument = sys.argv[3:4]
    with open(chunks_path, encoding="utf-8") as f:
        chunks = [c.encode("latin-1") for c in json.load(f)]
    master, slave = os.openpty()
    # A terminal wide enough for every record, as the page's is.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, (40).to_bytes(2, "little") +
                (100).to_bytes(2, "little") + b"\0\0\0\0")
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.close(master)
        os.execv(simeq, [simeq] + argument)
    out = bytearray()
    deadline = time.monotonic() + TIMEOUT_S
    sent = None  # what simeq read before the first chunk, and the chunks since
    for chunk in chunks:
        while not waiting_for_key(pid, sent or 0):
            drain(master, out)
            if time.monotonic() > deadline:
                sys.exit("simeq never waited for a key")
            time.sleep(0.001)
        drain(master, out)
        if sent is None:
            with open(f"/proc/{pid}/io") as f:
                sent = int(next(l for l in f if l.startswith("rchar:")).split()[1])
        os.write(master, chunk)
        sent += len(chunk)
    status = None
    while status is None:
        alive = drain(master, out)
        done, raw = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(raw)
        elif not alive or time.monotonic() > deadline:
            if time.monotonic() > deadline:
                os.kill(pid, 9)
                sys.stdout.buffer.write(out)
                sys.exit("simeq did not end after the last chunk")
        time.sleep(0.001)
    os.close(slave)
    while drain(master, out):
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            break
    os.close(master)
    sys.stdout.buffer.write(out)
    sys.stderr.write(f"{status}\n")


if __name__ == "__main__":
    main()
