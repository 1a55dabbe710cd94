#!/usr/bin/env python3
"""qarn killed with SIGKILL in the middle of a run or of an undo, over a
folder of a few thousand files: the undo that follows puts every file back
under its old name with its content and time, removes the subfolders the
run made and leaves the others as they were.

Each round ends one program at a random moment (seeded), within the time a
whole run or undo takes:
- run:  a run is killed; one undo takes back what it moved;
- undo: a whole run, its undo killed; a second undo finishes the job;
- both: a run is killed, then its undo; a second undo finishes.
The undo that finishes must print one "moved back" line for each file then
still in a subfolder, and exit 0; or, where the kill came before any move,
find nothing to undo.

Random moments seldom fall between two steps that belong together, so the
same is done first at set steps of a run and of an undo over two files:
strace holds the program at one system call (before it, or after it
returned) and it is killed there.

    crash_undo.py --qarn build/dev/bin/qarn [--files 3000] [--rounds 30] [--seed 1]
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from qarn_oracle import record_tree

EXTENSIONS = [b"jpg", b"JPG", b"png", b"pdf", b"txt", b"mp4", b"docx", b"tar.gz", b"zip",
              b"heic", b"csv", b""]
STEMS = [b"IMG_%05d", b"scan-%d", b"Report final v%d", b"caf\xc3\xa9 %d", b"\xe5\x86\x99\xe7"
         b"\x9c\x9f_%d", b"download (%d)", b"notes.%d.backup", b"._%d"]
SWITCHES = [b"-t", b"-a", b"-my", b"-mm"]
FIRST = 1104537600  # 2005-01-01
LAST = 1735603200   # 2024-12-31


def generate(folder, files, rng):
    """Files of several kinds of name and time, two subfolders that exist
    already (one holding a name a file of the folder has), and a file
    named like a key."""
    os.makedirs(os.path.join(folder, b"jpg"))
    os.makedirs(os.path.join(folder, b"2010"))
    names = set()
    while len(names) < files:
        stem = rng.choice(STEMS) % rng.randrange(100000)
        ext = rng.choice(EXTENSIONS)
        names.add(stem + b"." + ext if ext else stem)
    names.add(b"pdf")
    for name in sorted(names):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(b"content of " + name + b" " * rng.randrange(64))
        seconds = rng.randrange(FIRST, LAST)
        os.utime(path, ns=(seconds * 10**9, seconds * 10**9 + rng.randrange(10**9)))
    clash = next(n for n in sorted(names) if n.endswith(b".jpg"))
    with open(os.path.join(folder, b"jpg", clash), "wb") as f:
        f.write(b"there before the run")
    with open(os.path.join(folder, b"2010", b"kept"), "wb") as f:
        f.write(b"there before the run")
    return names


class Qarn:
    def __init__(self, binary, state):
        self.binary = binary
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
        env.update({"TZ": "UTC", "LC_ALL": "C", "XDG_STATE_HOME": state})
        self.env = env

    def start(self, args):
        return subprocess.Popen([self.binary] + args, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def run(self, args):
        started = time.monotonic()
        process = self.start(args)
        out, err = process.communicate(timeout=600)
        return process.returncode, out, err, time.monotonic() - started

    def killed(self, args, after):
        process = self.start(args)
        time.sleep(after)
        process.send_signal(signal.SIGKILL)
        out, _ = process.communicate(timeout=600)
        return process.returncode, out


# Who is killed, and where: strace's inject rule for the call it is held at.
STEPS = [
    ("run", "renameat2:delay_enter=DELAY:when=1", "before its first move, written down"),
    ("run", "mkdirat:delay_exit=DELAY:when=1", "right after making a subfolder"),
    ("run", "renameat2:delay_exit=DELAY:when=2", "right after its first move"),
    ("undo", "renameat2:delay_exit=DELAY:when=1", "right after moving a file back"),
    ("undo", "unlinkat:delay_exit=DELAY:when=1", "right after removing a subfolder"),
    ("undo", "renameat2:delay_enter=DELAY:when=3", "before marking the run taken back"),
]


def strace_path():
    return shutil.which("strace")


def held_and_killed(strace, qarn, args, rule):
    """Runs qarn under strace, which holds it at the call `rule` names for a
    long while; kills it there with SIGKILL. False when it never got there."""
    call = rule.split(":")[0]
    tracer = subprocess.Popen([strace, "-qq", "-o", os.devnull, "-e", "trace=" + call,
                               "-e", "inject=" + rule.replace("DELAY", "20000000"),
                               qarn.binary] + args, env=qarn.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    children = f"/proc/{tracer.pid}/task/{tracer.pid}/children"
    held_since = None
    deadline = time.monotonic() + 300
    try:
        while time.monotonic() < deadline and tracer.poll() is None:
            try:
                with open(children) as f:
                    tracee = int(f.read().split()[0])
                with open(f"/proc/{tracee}/stat") as f:
                    state = f.read().rpartition(")")[2].split()[0]
            except (OSError, IndexError, ValueError):
                state, tracee = None, None
            if state == "t":
                # Other stops at the call last microseconds: held means a while.
                held_since = held_since or time.monotonic()
                if time.monotonic() - held_since > 0.3:
                    os.kill(tracee, signal.SIGKILL)
                    return True
            else:
                held_since = None
            time.sleep(0.02)
        return False
    finally:
        if tracer.poll() is None:
            tracer.kill()
        tracer.wait()


def stepwise(qarn_path, base):
    strace = strace_path()
    if strace is None:
        return ["strace is needed to kill qarn at set steps"]
    failures = []
    for who, rule, where in STEPS:
        what = f"{who} killed {where} ({rule.split('=')[0]})"
        root = tempfile.mkdtemp(prefix=b"quarrin-crash-step-", dir=base)
        folder = os.path.join(root, b"tidy")
        qarn = Qarn(qarn_path, os.path.join(root, b"state"))
        try:
            for name in (b"a.txt", b"b.pdf"):
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(b"content of " + name)
            reference = record_tree(folder, folder_times=False)
            run_args = [folder, b"*", b"-t", b"0"]
            if who == "undo":
                qarn.run(run_args)
            if not held_and_killed(strace, qarn, [b"--undo", folder] if who == "undo" else
                                   run_args, rule):
                failures.append(f"{what}: never held at that call")
                continue
            away = sum(1 for name in (b"a.txt", b"b.pdf")
                       if not os.path.isfile(os.path.join(folder, name)))
            code, out, err, _ = qarn.run([b"--undo", folder])
            if code != 0 or out.count(b" moved back to: ") != away:
                failures.append(f"{what}: the undo after it ended with {code}, {away} files away:"
                                f" {out!r} {err!r}")
            found = record_tree(folder, folder_times=False)
            if found != reference:
                failures.append(f"{what}: the folder differs after the undo\n" +
                                "\n".join(differences(reference, found)))
        finally:
            shutil.rmtree(root, ignore_errors=True)
    return failures


def differences(expected, found):
    problems = []
    for rel in sorted(set(expected) | set(found)):
        if expected.get(rel) != found.get(rel):
            problems.append(f"  {rel!r}: {expected.get(rel)} -> {found.get(rel)}")
    return problems


def run_rounds(arguments, qarn_path, base):
    rng = random.Random(arguments.seed)
    root = tempfile.mkdtemp(prefix=b"quarrin-crash-", dir=base)
    folder = os.path.join(root, b"tidy")
    qarn = Qarn(qarn_path, os.path.join(root, b"state"))
    failures = []
    counts = {"run": 0, "undo": 0, "kills before the first move": 0, "files moved back": 0}
    try:
        names = generate(folder, arguments.files, rng)
        reference = record_tree(folder, folder_times=False)

        def displaced():
            """The files of the folder that are not at their old names now."""
            # "pdf" may be a subfolder by now, made after the file pdf moved away.
            return sum(1 for name in names if os.path.islink(os.path.join(folder, name)) or
                       not os.path.isfile(os.path.join(folder, name)))

        def finish(what):
            """The undo that must leave the folder as it was."""
            away = displaced()
            code, out, err, _ = qarn.run([b"--undo", folder])
            back = out.count(b" moved back to: ")
            counts["files moved back"] += back
            if code == 2 and away == 0:
                counts["kills before the first move"] += 1
            elif code != 0 or back != away or err:
                failures.append(f"{what}: the undo ended with {code}, moved back {back} of "
                                f"{away} files away, stderr {err[-300:]!r}")
            found = record_tree(folder, folder_times=False)
            if found != reference:
                failures.append(f"{what}: the folder differs after the undo\n" +
                                "\n".join(differences(reference, found)[:20]))
                return False
            return not failures

        # A whole run and undo first: how long each takes bounds the kills.
        switch = rng.choice(SWITCHES)
        code, _, err, run_time = qarn.run([folder, b"*", switch, b"0"])
        if code not in (0, 3):
            failures.append(f"a whole run ended with {code}: {err!r}")
            return counts, failures
        started = time.monotonic()
        if not finish("a whole run"):
            return counts, failures
        undo_time = time.monotonic() - started

        for index in range(arguments.rounds):
            kind = ("run", "undo", "both")[index % 3]
            switch = rng.choice(SWITCHES)
            what = f"round {index} ({kind}, {switch.decode()})"
            run_args = [folder, b"*", switch, b"0"]
            if kind in ("run", "both"):
                qarn.killed(run_args, rng.uniform(0, run_time * 1.1))
                counts["run"] += 1
            else:
                code, _, err, _ = qarn.run(run_args)
                if code not in (0, 3):
                    failures.append(f"{what}: the run ended with {code}: {err!r}")
                    break
            if kind in ("undo", "both"):
                qarn.killed([b"--undo", folder], rng.uniform(0, undo_time * 1.1))
                counts["undo"] += 1
            if not finish(what):
                break
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return counts, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--files", type=int, default=3000)
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--base", help="where the folder is made (default /dev/shm, else the "
                                       "temporary folder)")
    arguments = parser.parse_args()
    base = arguments.base
    if base is None:
        shm = "/dev/shm"
        base = shm if os.path.isdir(shm) and os.access(shm, os.W_OK) else tempfile.gettempdir()

    started = time.monotonic()
    failures = stepwise(os.path.abspath(arguments.qarn).encode(), os.fsencode(base))
    counts, more = run_rounds(arguments, os.path.abspath(arguments.qarn).encode(),
                                  os.fsencode(base))
    failures += more
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print(f"  again: {sys.argv[0]} --qarn {arguments.qarn} --files {arguments.files} "
              f"--rounds {arguments.rounds} --seed {arguments.seed}", file=sys.stderr)
    print(f"crash-undo: {len(STEPS)} set steps; {arguments.files} files, {counts['run']} runs "
          f"and {counts['undo']} "
          f"undos killed ({counts['kills before the first move']} before any move), "
          f"{counts['files moved back']} files moved back in "
          f"{time.monotonic() - started:.1f} s; {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
