#!/usr/bin/env python3
"""qarn --watch end to end, on real folders, with real timing:

- files created in a watched folder are ordered once they have settled
  (with the default settle time of 5 s), never sooner;
- a file written slowly (a byte every 200 ms for 3 s, kept open or opened
  anew for each byte) is not moved while it changes, and is once it stops;
- a download written as "x.part" and renamed to "x" is moved only as "x";
- a file its owner may write but not read (mode 0200), held open by its
  writer, is not moved until it is closed, and then is (run as user nobody
  when the test runs as root, who could read it);
- a file written through a hard link from outside the folder, whose close
  the folder does not report, is moved once it is closed and settled, with
  no other change to the folder;
- with an age limit, a file that comes of age a few seconds after it
  arrived moves then, without any other change to the folder;
- SIGTERM and SIGINT end it with exit 0, when idle and in the middle of a
  run of thousands of files: every file is in its folder or
  in its subfolder, each moved one has its line, and --undo takes back
  exactly those;
- --undo is refused (exit 2) while a watch runs on the folder, and takes the
  run back once the watch was killed;
- the folder removed or renamed ends it with exit 1 and a report; a refused
  command line exits 2 as a run does; the runs go into the journal;
- "burst": 10,000 files copied in at once are all ordered, in a few runs
  (fewer than 50, and a few more for each second the copy took);
- "idle": a minute of waiting wakes the program at most a few times.

Every verdict waits for the event it is about, with PATIENCE only as a guard
against hanging: a machine busy with other builds makes them slower, never
red. How soon things happen is for a bench to measure.

    watch_e2e.py --qarn build/dev/bin/qarn [--case quick|burst|idle]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

FAILURES = []

# Seconds a test waits for an event before it calls the wait hung.
PATIENCE = 120


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)
    return condition


class Watch:
    """qarn --watch running, its lines gathered with the moment they came."""

    def __init__(self, qarn, state, folder, mask="*", sort="-t", older="0", settle=None, user=None):
        args = [qarn, "--watch"]
        if settle is not None:
            args += ["--settle", str(settle)]
        args += [folder, mask, sort, older]
        env = dict(os.environ, TZ="UTC", LC_ALL="C", XDG_STATE_HOME=state)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                     preexec_fn=as_user(user))
        self.lines = []  # (seconds since start, line)
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.err = b""

    def _read(self):
        for raw in self.proc.stdout:
            with self.lock:
                self.lines.append((time.monotonic() - self.started, raw.decode(errors="replace").rstrip("\n")))

    def texts(self):
        with self.lock:
            return [line for _, line in self.lines]

    def runs(self):
        return sum(1 for line in self.texts() if line.startswith("Processing"))

    def finished(self):
        return sum(1 for line in self.texts() if line == "Finished !")

    def wait_until(self, predicate, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return True
            if self.proc.poll() is not None:
                return predicate()
            time.sleep(0.05)
        return predicate()

    def line_time(self, text):
        with self.lock:
            for at, line in self.lines:
                if line == text:
                    return self.started + at
        return None

    def stop(self, sig=signal.SIGTERM, timeout=PATIENCE):
        """Sends `sig`; returns the exit code and the seconds it took."""
        sent = time.monotonic()
        self.proc.send_signal(sig)
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = self.proc.wait()
        took = time.monotonic() - sent
        self.reader.join()
        self.err = self.proc.stderr.read()
        return code, took

    def end(self, timeout):
        """Waits for the program to end by itself."""
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = None
        self.reader.join()
        self.err = self.proc.stderr.read()
        return code


def as_user(uid):
    """A preexec_fn that runs the child as `uid` (and its group); none for None."""
    if uid is None:
        return None

    def drop():
        os.setgroups([])
        os.setgid(uid)
        os.setuid(uid)

    return drop


def other_user():
    """User nobody when the test runs as root (root reads and leases any file);
    else None: the test's own user."""
    return 65534 if os.geteuid() == 0 else None


def moved(folder, name, key):
    return "file: %s moved to: %s/%s/" % (name, folder, key)


def started(watch):
    """The first run is over once its "Finished !" came."""
    return watch.wait_until(lambda: "Finished !" in watch.texts(), PATIENCE)


def case_arrivals(qarn, base):
    folder = os.path.join(base, "arrivals")
    os.mkdir(folder)
    w = Watch(qarn, os.path.join(base, "state"), folder)
    started(w)
    arrived = time.monotonic()
    for name in ("report.pdf", "photo.jpg", "notes.txt"):
        with open(os.path.join(folder, name), "w") as f:
            f.write(name)
    wanted = [moved(folder, n, n.split(".")[1]) for n in ("report.pdf", "photo.jpg", "notes.txt")]
    check(w.wait_until(lambda: all(l in w.texts() for l in wanted), PATIENCE), "arrivals: all three ordered")
    took = min(w.line_time(l) or 1e9 for l in wanted) - arrived
    print("arrivals: ordered %.1f s after they arrived (settle time 5 s)" % took)
    # (A file's change time is the kernel's coarse clock, a few ms behind.)
    check(took >= 4.95, "arrivals: ordered no sooner than the 5 s settle time (%.1f)" % took)
    check(sorted(os.listdir(folder)) == ["jpg", "pdf", "txt"], "arrivals: the folder holds the three subfolders")
    code, took = w.stop()
    check(code == 0, "arrivals: SIGTERM when idle exits 0 (%s)" % code)
    check(w.texts()[-1] == "Finished !", "arrivals: each run ends with Finished !")
    # The runs went into the journal: --undo takes back the last one.
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(base, "state"))
    undo = subprocess.run([qarn, "--undo", folder], capture_output=True, env=env)
    check(undo.returncode == 0 and b"moved back" in undo.stdout, "arrivals: --undo takes back a watch run")


# The settle time of the slow writers' watches, ten times their pause.
SLOW_SETTLE = 2


def write_slowly(path, reopen):
    """A byte every 200 ms for 3 s, in one open or opened anew for each byte.
    Returns the longest pause between two writes, and the moment the last
    write began."""
    f = None if reopen else open(path, "ab", buffering=0)
    longest, last = 0.0, None
    for i in range(15):
        if i > 0:
            time.sleep(0.2)
        began = time.monotonic()
        if last is not None:
            longest = max(longest, began - last)
        last = began
        if reopen:
            with open(path, "ab", buffering=0) as g:
                g.write(b"x")
        else:
            f.write(b"x")
    if f:
        f.close()
    return longest, last


def paused_past_settling(what, longest):
    """A writer held up by a busy machine for longer than the settle time
    leaves a file that has settled: moving it then is right, and the check
    that it was not moved says nothing. Said, rather than failed."""
    if longest < SLOW_SETTLE - 0.05:
        return False
    print("%s: a pause of %.2f s between writes let the file settle; not checked" % (what, longest))
    return True


def case_slow_writer(qarn, base):
    for reopen in (False, True):
        what = "slow writer (%s)" % ("opened anew for each byte" if reopen else "kept open")
        folder = os.path.join(base, "slow-%d" % reopen)
        os.mkdir(folder)
        w = Watch(qarn, os.path.join(base, "state"), folder, settle=SLOW_SETTLE)
        started(w)
        path = os.path.join(folder, "video.mp4")
        longest, last = write_slowly(path, reopen)
        # Had it moved while being written, the writes since would have made
        # a second file, or gone into the moved one.
        if not paused_past_settling(what, longest):
            check(not os.path.exists(os.path.join(folder, "mp4")), what + ": not moved while written")
        line = moved(folder, "video.mp4", "mp4")
        check(w.wait_until(lambda: line in w.texts(), PATIENCE), what + ": moved once it stopped changing")
        at = w.line_time(line)
        if at:
            # (A file's change time is the kernel's coarse clock, a few ms behind.)
            check(at - last >= SLOW_SETTLE - 0.05,
                  what + ": moved no sooner than the settle time after (%.2f s)" % (at - last))
        target = os.path.join(folder, "mp4", "video.mp4")
        check(os.path.exists(target) and os.path.getsize(target) == 15, what + ": whole, 15 bytes, in mp4/")
        check(not os.path.exists(path), what + ": nothing left under its name")
        code, _ = w.stop(signal.SIGINT)
        check(code == 0, what + ": SIGINT exits 0 (%s)" % code)


def case_part_rename(qarn, base):
    folder = os.path.join(base, "download")
    os.mkdir(folder)
    w = Watch(qarn, os.path.join(base, "state"), folder, settle=SLOW_SETTLE)
    started(w)
    part = os.path.join(folder, "x.part")
    longest, _ = write_slowly(part, reopen=False)
    os.rename(part, os.path.join(folder, "x"))
    line = moved(folder, "x", "noExt")
    check(w.wait_until(lambda: line in w.texts(), PATIENCE), "x.part: moved as x")
    w.stop()
    if not paused_past_settling("x.part", longest):
        check(not any("x.part" in l for l in w.texts()), "x.part: never named in a line")
        check(not os.path.exists(os.path.join(folder, "part")), "x.part: no part/ subfolder")
    target = os.path.join(folder, "noExt", "x")
    check(os.path.exists(target) and os.path.getsize(target) == 15, "x.part: x whole in noExt/")


# Creates the file write-only (umask 577: mode 0200), writes 600 bytes, says
# "open" and keeps it open until a line comes on its input. (A shell: the
# test's own Python may sit where user nobody cannot reach.)
WRITE_ONLY_WRITER = 'umask 577 && exec 3>"$1" && head -c 600 /dev/zero >&3 && echo open && read line'


def case_write_only(qarn, base):
    what = "write-only file"
    user = other_user()
    folder = os.path.join(base, "write-only")
    state = os.path.join(base, "state-write-only")
    for made in (folder, state):
        os.mkdir(made)
        if user is not None:
            os.chown(made, user, user)
    w = Watch(qarn, state, folder, settle=1, user=user)
    started(w)
    runs = w.finished()
    path = os.path.join(folder, "secret.bin")
    writer = subprocess.Popen(["/bin/sh", "-c", WRITE_ONLY_WRITER, "sh", path], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, preexec_fn=as_user(user))
    check(writer.stdout.readline() == b"open\n", what + ": the writer has it open")
    # The run after its arrival finds it settled (a second after its last
    # write) but open for writing, and leaves it.
    check(w.wait_until(lambda: w.finished() > runs, PATIENCE), what + ": a run after it arrived")
    check(os.path.exists(path) and not os.path.exists(os.path.join(folder, "bin")),
          what + ": not moved while its writer has it open")
    writer.stdin.write(b"close\n")
    writer.stdin.close()
    check(writer.wait(PATIENCE) == 0, what + ": the writer closed it")
    line = moved(folder, "secret.bin", "bin")
    check(w.wait_until(lambda: line in w.texts(), PATIENCE), what + ": moved once closed")
    target = os.path.join(folder, "bin", "secret.bin")
    check(os.path.exists(target) and os.path.getsize(target) == 600, what + ": whole, 600 bytes, in bin/")
    code, _ = w.stop()
    check(code == 0, what + ": SIGTERM exits 0 (%s)" % code)
    check(not any(l.startswith("file: ") and l != line for l in w.texts()), what + ": no other line")


def case_hard_link(qarn, base):
    what = "hard link"
    folder = os.path.join(base, "linked")
    outside = os.path.join(base, "outside")
    os.mkdir(folder)
    os.mkdir(outside)
    w = Watch(qarn, os.path.join(base, "state"), folder, settle=1)
    started(w)
    runs = w.finished()
    source = os.path.join(outside, "data.log")
    path = os.path.join(folder, "data.log")
    with open(source, "wb", buffering=0) as f:
        f.write(b"first\n")
        os.link(source, path)
        f.write(b"second\n")
        check(w.wait_until(lambda: w.finished() > runs, PATIENCE), what + ": a run after it arrived")
        check(os.path.exists(path), what + ": not moved while written")
        f.write(b"third\n")
    # Nothing in the folder tells of this write and close: the watch looks
    # at the file again by itself.
    line = moved(folder, "data.log", "log")
    check(w.wait_until(lambda: line in w.texts(), PATIENCE), what + ": moved once closed and settled")
    target = os.path.join(folder, "log", "data.log")
    contents = None
    if os.path.exists(target):
        with open(target, "rb") as f:
            contents = f.read()
    check(contents == b"first\nsecond\nthird\n", what + ": whole in log/ (%r)" % contents)
    w.stop()


def case_comes_of_age(qarn, base):
    folder = os.path.join(base, "age")
    os.mkdir(folder)
    w = Watch(qarn, os.path.join(base, "state"), folder, sort="-my", older="1", settle=1)
    started(w)
    path = os.path.join(folder, "scan.pdf")
    with open(path, "w") as f:
        f.write("scan")
    # 23 h 59 min 58 s old, by an even second (the age counts from the even
    # second at or below the file's time): it comes of age 2 s from now.
    mtime = int(time.time()) - 86398
    mtime += mtime % 2
    os.utime(path, (mtime, mtime))
    birthday = mtime + 86400
    year = time.strftime("%Y", time.gmtime(mtime))
    line = moved(folder, "scan.pdf", year)
    check(w.wait_until(lambda: line in w.texts(), PATIENCE), "age: moved once of age, with no other change")
    at = w.line_time(line)
    if at is not None:
        # Time of day from the monotonic moment of the line.
        at_wall = time.time() - (time.monotonic() - at)
        check(at_wall >= birthday - 0.05, "age: not moved before it came of age (%.2f s early)" % (birthday - at_wall))
        print("age: moved %.2f s after it came of age" % (at_wall - birthday))
    w.stop()


def case_stop_mid_run(qarn, base):
    folder = os.path.join(base, "many")
    os.mkdir(folder)
    old = time.time() - 3600
    for i in range(20000):
        path = os.path.join(folder, "f%05d.%s" % (i, ("txt", "jpg", "pdf", "doc")[i % 4]))
        with open(path, "w"):
            pass
    # Their change times are the moment they were made: wait out the settle time.
    time.sleep(1.1)
    state = os.path.join(base, "state-many")
    w = Watch(qarn, state, folder, settle=1)
    check(w.wait_until(lambda: any(l.startswith("file: ") for l in w.texts()), PATIENCE), "stop: the run began")
    code, _ = w.stop(signal.SIGTERM)
    check(code == 0, "stop: SIGTERM in a run exits 0 (%s)" % code)
    lines = w.texts()
    moved_lines = [l for l in lines if " moved to: " in l]
    check(0 < len(moved_lines) < 20000, "stop: stopped part way (%d moved)" % len(moved_lines))
    check("Finished !" not in lines, "stop: a stopped run does not say Finished !")
    top = [n for n in os.listdir(folder) if n not in ("txt", "jpg", "pdf", "doc")]
    inside = sum(len(os.listdir(os.path.join(folder, d))) for d in ("txt", "jpg", "pdf", "doc")
                 if os.path.isdir(os.path.join(folder, d)))
    check(len(top) + inside == 20000, "stop: no file lost (%d + %d)" % (len(top), inside))
    check(inside == len(moved_lines), "stop: each moved file has its line (%d, %d)" % (inside, len(moved_lines)))
    env = dict(os.environ, XDG_STATE_HOME=state)
    undo = subprocess.run([qarn, "--undo", folder], capture_output=True, env=env)
    back = undo.stdout.count(b" moved back to: ")
    check(undo.returncode == 0 and back == len(moved_lines), "stop: --undo takes back exactly the moved files (%d)" % back)
    check(len(os.listdir(folder)) == 20000, "stop: after --undo every file is back")


def case_folder_gone(qarn, base):
    for how in ("removed", "renamed"):
        folder = os.path.join(base, "gone-" + how)
        os.mkdir(folder)
        w = Watch(qarn, os.path.join(base, "state"), folder, settle=1)
        started(w)
        if how == "removed":
            os.rmdir(folder)
            reason = "the folder was removed"
        else:
            os.rename(folder, folder + "-elsewhere")
            reason = "the folder was renamed or moved"
        code = w.end(PATIENCE)
        check(code == 1, "gone (%s): exit 1 (%s)" % (how, code))
        expected = "qarn: error: Stopped watching %s (%s)\n" % (folder, reason)
        check(w.err.decode() == expected, "gone (%s): report %r" % (how, w.err))


def case_undo_while_watching(qarn, base):
    """--undo is refused while a watch runs on the folder, under any spelling
    of it; the lock goes with the watch's process, also when it is killed."""
    folder = os.path.join(base, "undo-watched")
    link = folder + "-link"
    os.mkdir(folder)
    os.symlink(folder, link)
    state = os.path.join(base, "state-undo")
    w = Watch(qarn, state, folder, settle=1)
    started(w)
    for name in ("a.txt", "b.pdf"):
        with open(os.path.join(folder, name), "w") as f:
            f.write(name)
    wanted = [moved(folder, "a.txt", "txt"), moved(folder, "b.pdf", "pdf")]
    check(w.wait_until(lambda: all(l in w.texts() for l in wanted), PATIENCE), "undo-watched: both ordered")
    # A second watch of the folder is no undo: it runs beside the first.
    second = Watch(qarn, state, link, settle=1)
    check(started(second), "undo-watched: a second watch of the folder starts")
    second.stop()
    env = dict(os.environ, XDG_STATE_HOME=state, LC_ALL="C")
    for spelling in (folder, folder + "/", link):
        undo = subprocess.run([qarn, "--undo", spelling], capture_output=True, env=env, timeout=PATIENCE)
        expected = "Error, qarn --watch is running on %s: stop it before --undo\n" % spelling
        check(undo.returncode == 2 and undo.stdout.decode() == expected and undo.stderr == b"",
              "undo-watched: refused for %s (%d %r %r)" % (spelling, undo.returncode, undo.stdout, undo.stderr))
    check(sorted(os.listdir(folder)) == ["pdf", "txt"], "undo-watched: the files stay ordered")
    w.proc.kill()
    check(w.end(PATIENCE) == -signal.SIGKILL, "undo-watched: the watch was killed")
    undo = subprocess.run([qarn, "--undo", folder], capture_output=True, env=env, timeout=PATIENCE)
    check(undo.returncode == 0 and undo.stdout.count(b" moved back to: ") == 2,
          "undo-watched: once the watch is gone, --undo takes the run back (%d %r)" % (undo.returncode, undo.stdout))
    check(sorted(os.listdir(folder)) == ["a.txt", "b.pdf"], "undo-watched: the files are back")


def case_refused(qarn, base):
    env = dict(os.environ, LC_ALL="C")
    cases = [
        ([os.path.join(base, "none"), "*", "-t", "0"], "Error, Folder does not exists"),
        ([base, "*", "-x", "0"], "Unknown sort type parameter"),
        (["--dry-run", "--watch", base, "*", "-t", "0"], "Error, --watch cannot preview"),
    ]
    for args, message in cases:
        if args[0] != "--dry-run":
            args = ["--watch"] + args
        result = subprocess.run([qarn] + args, capture_output=True, env=env, timeout=PATIENCE)
        check(result.returncode == 2 and result.stdout.decode() == message + "\n",
              "refused: %s -> %r %d" % (args, result.stdout, result.returncode))


def case_burst(qarn, base):
    source = os.path.join(base, "camera")
    folder = os.path.join(base, "photos")
    os.mkdir(source)
    os.mkdir(folder)
    names = ["IMG_%05d.%s" % (i, ("jpg", "png", "raw", "mov")[i % 4]) for i in range(10000)]
    for name in names:
        with open(os.path.join(source, name), "wb") as f:
            f.write(b"\xff\xd8" + name.encode())
    w = Watch(qarn, os.path.join(base, "state"), folder, settle=1)
    started(w)
    began = time.monotonic()
    subprocess.run(["cp", "-r", source + "/.", folder], check=True)
    copied = time.monotonic() - began

    def all_moved():
        return sum(1 for l in w.texts() if " moved to: " in l) >= 10000

    check(w.wait_until(all_moved, 4 * PATIENCE), "burst: all 10,000 ordered")
    took = time.monotonic() - began
    w.stop()
    runs = w.runs() - 1  # the first run, on the empty folder
    print("burst: 10,000 files copied in %.1f s, ordered %.1f s after the copy began, in %d runs"
          % (copied, took, runs))
    # A copy held up by a busy machine pauses for longer than the settle time
    # now and then, and each such pause rightly brings a run: the bound grows
    # with the copy's time. A run per file would be thousands.
    most = 50 + 2 * int(copied + 1)
    check(runs < most, "burst: in fewer than %d runs (%d)" % (most, runs))
    check(sorted(os.listdir(folder)) == ["jpg", "mov", "png", "raw"], "burst: only the four subfolders left")
    check(sum(len(os.listdir(os.path.join(folder, d))) for d in os.listdir(folder)) == 10000,
          "burst: 10,000 files in the subfolders")


def wakeups(pid):
    """How often the process's threads have been put to run, from the
    scheduler's own counts: a thread that waits for an event is not run
    until it comes, however busy the machine."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    total += int(line.split()[1])
    return total


def case_idle(qarn, base, seconds):
    folder = os.path.join(base, "idle")
    os.mkdir(folder)
    w = Watch(qarn, os.path.join(base, "state"), folder)
    started(w)
    time.sleep(1)
    before = wakeups(w.proc.pid)
    time.sleep(seconds)
    woke = wakeups(w.proc.pid) - before
    print("idle: woken %d times in %d s of waiting" % (woke, seconds))
    # A timer of a second would wake it sixty times a minute.
    check(woke <= 3, "idle: woken at most 3 times in %d s (%d)" % (seconds, woke))
    code, _ = w.stop()
    check(code == 0, "idle: SIGTERM exits 0")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--case", choices=["quick", "burst", "idle"], default="quick")
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--only", help="one case of the quick ones, by name (write_only, ...)")
    args = parser.parse_args()
    qarn = os.path.abspath(args.qarn)
    root = "/dev/shm" if os.path.isdir("/dev/shm") else None
    base = tempfile.mkdtemp(prefix="quarrin-watch-", dir=root)
    # Others may pass through it: a case may run as user nobody.
    os.chmod(base, 0o755)
    try:
        if args.case == "quick":
            for case in (case_refused, case_arrivals, case_slow_writer, case_part_rename,
                         case_write_only, case_hard_link, case_comes_of_age, case_folder_gone,
                         case_stop_mid_run, case_undo_while_watching):
                if args.only is None or case.__name__ == "case_" + args.only:
                    case(qarn, base)
        elif args.case == "burst":
            case_burst(qarn, base)
        else:
            case_idle(qarn, base, args.idle_seconds)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    print("watch %s: all passed" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
