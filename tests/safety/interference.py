#!/usr/bin/env python3
"""qarn while another process changes the folder under it.

Three kinds of interference, each for a few rounds:
- taken:  another process creates files under the very names qarn is about
          to move files to;
- vanish: files are deleted or moved out of the folder after the listing;
- swap:   the subfolder the files go to is renamed away and a plain file put
          in its place, again and again.
Whatever the timing: no file is ever replaced or lost, each file has exactly
one line and the line is true, and the run ends in one of the documented ways.

Each kind runs in both ways a move goes on Linux (MODES): the no-replace
rename, and the hard link and unlink that stand in for it where a file
system refuses the flag. The move shim (LD_PRELOAD) refuses the flag for the
second, and makes each move wait a little, so that the interference falls
inside the run rather than before or after it.

    interference.py --qarn build/dev/bin/qarn --shim build/dev/.../libqarn_move_shim.so
"""

import argparse
import errno
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from qarn_oracle import DateKeys, private_state_folder, strerror

FILES = 300

# The ways a move goes: the shim's settings that choose each, and the calls
# one move then makes.
MODES = {
    "renameat2": ({}, [b"renameat2"]),
    "link and unlink": ({"QARN_SHIM_REFUSE": "renameat2"}, [b"renameat2", b"linkat", b"unlinkat"]),
}


def environment(shim, mode, delay_us):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("LC_", "QARN_SHIM_")) and k != "LANG"}
    env.update({"TZ": "UTC", "LC_TIME": "C", "LD_PRELOAD": shim,
                "QARN_SHIM_DELAY_US": str(delay_us)})
    env.update(MODES[mode][0])
    # The shim is preloaded ahead of the sanitizer's runtime on purpose.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
    return env


def make_folder(root, rng):
    folder = os.path.join(root, b"folder")
    os.makedirs(os.path.join(folder, b"txt"))
    os.makedirs(os.path.join(root, b"elsewhere"))
    names = [b"f%04d.txt" % i for i in range(FILES)]
    ten_days_ago = int(time.time()) - 10 * 86400
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(b"qarn's " + name)
        os.utime(path, (ten_days_ago, ten_days_ago))
    rng.shuffle(names)
    return folder, names, ten_days_ago


def run_with(qarn, folder, switch, age, interfere):
    """Runs qarn on the folder with `interfere(process)` going on beside it."""
    process = subprocess.Popen([qarn.path, folder, b"f*", switch, str(age).encode()],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=environment(qarn.shim, qarn.mode, 300))
    worker = threading.Thread(target=interfere, args=(process,))
    worker.start()
    out, err = process.communicate(timeout=600)
    worker.join()
    return process.returncode, out, err


def wait_for_first_move(process, subfolder):
    """Waits until qarn has made its listing and moved a first file, so that
    what follows happens to entries it has listed."""
    while process.poll() is None:
        try:
            if os.listdir(subfolder):
                return
        except FileNotFoundError:
            pass
        time.sleep(0.0005)


def lines_by_name(out, names, folder, keys):
    """Each name's one line (None without one); problems when a name has
    more than one or a line belongs to no name."""
    found = {}
    problems = []
    lines = out.split(b"\n")
    for line in lines[1:]:
        if line in (b"Finished !", b""):
            continue
        name = line[len(b"file: "):].split(b" ", 1)[0]
        if not line.startswith(b"file: ") or name not in names:
            problems.append(f"a line for no file: {line!r}")
            continue
        if name in found:
            problems.append(f"two lines for {name!r}")
        found[name] = line
    moved = {n: b"file: " + n + b" moved to: " + folder + b"/" + keys + b"/" for n in names}
    for name, line in found.items():
        if line != moved[name] and not line.startswith(
                b"file: " + name + b" not moved to: " + folder + b"/" + keys + b"/ ("):
            problems.append(f"a line of the wrong form: {line!r}")
    return {n: found.get(n) for n in names}, problems


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def taken(qarn, root, rng):
    folder, names, _ = make_folder(root, rng)
    created = set()

    def interfere(process):
        wait_for_first_move(process, os.path.join(folder, b"txt"))
        for name in names:
            if process.poll() is not None:
                return
            try:
                fd = os.open(os.path.join(folder, b"txt", name), os.O_WRONLY | os.O_CREAT | os.O_EXCL)
            except FileExistsError:
                continue  # qarn was first
            os.write(fd, b"theirs " + name)
            os.close(fd)
            created.add(name)
            time.sleep(0.0003)

    code, out, err = run_with(qarn, folder, b"-t", 0, interfere)
    lines, problems = lines_by_name(out, names, folder, b"txt")
    raced = 0
    for name in names:
        line = lines[name]
        mine, theirs = b"qarn's " + name, b"theirs " + name
        inside = read(os.path.join(folder, b"txt", name))
        if line is None:
            problems.append(f"no line for {name!r}")
        elif b" not moved to: " in line:
            raced += 1
            if not line.endswith(b"(" + strerror(errno.EEXIST) + b")"):
                problems.append(f"unexpected reason: {line!r}")
            if read(os.path.join(folder, name)) != mine or inside != theirs:
                problems.append(f"{name!r} said not moved, but the files are not both intact")
        elif inside != mine or name in created or os.path.lexists(os.path.join(folder, name)):
            problems.append(f"{name!r} said moved, but txt/ holds {inside!r}")
    expected_code = 3 if raced else 0
    if code != expected_code or err or not out.endswith(b"Finished !\n"):
        problems.append(f"ended with {code}, expected {expected_code}: {err!r}")
    return problems, raced


def vanish(qarn, root, rng, switch, age):
    folder, names, mtime = make_folder(root, rng)
    elsewhere = os.path.join(root, b"elsewhere")
    gone = set()
    key = DateKeys("UTC", "C").key("-md", mtime - mtime % 2) if switch == b"-md" else b"txt"

    def interfere(process):
        wait_for_first_move(process, os.path.join(folder, key))
        for i, name in enumerate(names[: FILES // 2]):
            if process.poll() is not None:
                return
            try:
                if i % 2:
                    os.unlink(os.path.join(folder, name))
                else:
                    os.rename(os.path.join(folder, name), os.path.join(elsewhere, name))
                gone.add(name)
            except FileNotFoundError:
                pass  # qarn was first
            time.sleep(0.0003)

    code, out, err = run_with(qarn, folder, switch, age, interfere)
    lines, problems = lines_by_name(out, names, folder, key)
    ended_at = None
    if code == 1:
        prefix = (b"qarn: error: Invalid argument to date encode (reading the modification time of "
                  + folder + b"/")
        suffix = b": " + strerror(errno.ENOENT) + b")\n"
        ended_at = err[len(prefix):-len(suffix)]
        if not (err.startswith(prefix) and err.endswith(suffix) and ended_at in gone):
            problems.append(f"an unexpected error: {err!r}")
        if out.endswith(b"Finished !\n"):
            problems.append("finished after an error")
    elif code not in (0, 3) or err or not out.endswith(b"Finished !\n"):
        problems.append(f"ended with {code}: {err!r}")
    raced = int(code == 1)
    for name in names:
        line = lines[name]
        mine = b"qarn's " + name
        at_place = read(os.path.join(folder, name))
        inside = read(os.path.join(folder, key, name))
        outside = read(os.path.join(elsewhere, name))
        places = [p for p in (at_place, inside, outside) if p is not None]
        if any(p != mine for p in places) or len(places) > 1:
            problems.append(f"{name!r} is found {len(places)} times or changed")
        if name in gone:
            if inside is not None:
                problems.append(f"{name!r} both moved by qarn and taken away")
            if line is not None:
                raced += 1
                if not line.endswith(b"(" + strerror(errno.ENOENT) + b")"):
                    problems.append(f"a vanished file's line: {line!r}")
        elif line is None:
            if code != 1 and at_place is None:
                problems.append(f"no line for {name!r}, which is gone")
            if code != 1 and at_place is not None:
                problems.append(f"no line for {name!r}")
        elif b" not moved to: " in line or inside != mine:
            problems.append(f"{name!r} stayed, yet nothing took it away: {line!r}")
    if code == 3 and not any(l is not None and b" not moved to: " in l for l in lines.values()):
        problems.append("exit code 3 without a file left")
    return problems, raced


def swap(qarn, root, rng):
    folder, names, _ = make_folder(root, rng)
    txt = os.path.join(folder, b"txt")
    old_folders = []

    def interfere(process):
        wait_for_first_move(process, txt)
        round_number = 0
        while process.poll() is None:
            round_number += 1
            aside = os.path.join(folder, b"txt-old-%d" % round_number)
            try:
                os.rename(txt, aside)
                old_folders.append(aside)
            except FileNotFoundError:
                pass
            try:
                fd = os.open(txt, os.O_WRONLY | os.O_CREAT | os.O_EXCL)
                os.close(fd)
                time.sleep(0.002)
                os.unlink(txt)
            except FileExistsError:
                pass  # qarn made the folder again first
            try:
                os.mkdir(txt)
            except FileExistsError:
                pass
            time.sleep(0.002)

    code, out, err = run_with(qarn, folder, b"-t", 0, interfere)
    lines, problems = lines_by_name(out, names, folder, b"txt")
    folders = [txt] + old_folders
    # Files spread over several folders show that the swaps met the run.
    holding = sum(1 for d in folders if os.path.isdir(d) and os.listdir(d))
    raced = max(0, holding - 1)
    for name in names:
        line = lines[name]
        mine = b"qarn's " + name
        places = [read(os.path.join(d, name)) for d in [folder] + folders]
        found = [p for p in places if p is not None]
        if found != [mine]:
            problems.append(f"{name!r} is found {len(found)} times or changed")
        if line is None:
            problems.append(f"no line for {name!r}")
        elif b" not moved to: " in line:
            raced += 1
            reasons = (b"(" + strerror(errno.ENOTDIR) + b")", b"(" + strerror(errno.ENOENT) + b")")
            if places[0] != mine or not line.endswith(reasons):
                problems.append(f"{name!r}: {line!r}")
        elif places[0] is not None:
            problems.append(f"{name!r} said moved but stayed")
    if code not in (0, 3) or err or not out.endswith(b"Finished !\n"):
        problems.append(f"ended with {code}: {err!r}")
    return problems, raced


def calls_of_one_move(qarn, root):
    """The calls qarn makes to move one file in this mode, as the shim logs them."""
    folder = os.path.join(root, b"one")
    os.makedirs(os.path.join(folder, b"txt"))
    with open(os.path.join(folder, b"f.txt"), "wb"):
        pass
    log = os.path.join(root, b"calls.log")
    env = environment(qarn.shim, qarn.mode, 0)
    env["QARN_SHIM_LOG"] = os.fsdecode(log)
    subprocess.run([qarn.path, folder, b"f*", b"-t", b"0"], env=env, capture_output=True,
                   check=True, timeout=60)
    with open(log, "rb") as f:
        return f.read().split()


class Qarn:
    """The program under test, the shim and the way its moves go."""

    def __init__(self, path, shim, mode):
        self.path, self.shim, self.mode = path, shim, mode


def main():
    global FILES
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--files", type=int, default=FILES,
                        help="files in each folder (fewer on a network share, where each "
                             "move waits for the server)")
    parser.add_argument("--modes", default=",".join(MODES),
                        help="the ways of moving to test, comma-separated, of: " +
                             ", ".join(MODES))
    arguments = parser.parse_args()
    FILES = arguments.files
    modes = arguments.modes.split(",")
    for mode in modes:
        if mode not in MODES:
            parser.error(f"unknown mode {mode!r}")
    path = os.path.abspath(arguments.qarn).encode()
    shim = os.path.abspath(arguments.shim)
    private_state_folder()

    scenarios = {
        "taken": taken,
        "vanish -t 0": lambda qarn, root, rng: vanish(qarn, root, rng, b"-t", 0),
        "vanish -t 1": lambda qarn, root, rng: vanish(qarn, root, rng, b"-t", 1),
        "vanish -md 0": lambda qarn, root, rng: vanish(qarn, root, rng, b"-md", 0),
        "swap": swap,
    }
    failed = False
    started = time.monotonic()
    for mode in modes:
        calls = MODES[mode][1]
        qarn = Qarn(path, shim, mode)
        root = tempfile.mkdtemp(prefix=b"quarrin-interference-")
        try:
            seen = calls_of_one_move(qarn, root)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        if seen != calls:
            failed = True
            print(f"{mode}: one move made the calls {seen}, not {calls}", file=sys.stderr)
        for name, scenario in scenarios.items():
            title = f"{name}, {mode}"
            raced_total = 0
            for round_number in range(arguments.rounds):
                root = tempfile.mkdtemp(prefix=b"quarrin-interference-")
                try:
                    problems, raced = scenario(qarn, root, random.Random(round_number))
                finally:
                    shutil.rmtree(root, ignore_errors=True)
                raced_total += raced
                if problems:
                    failed = True
                    print(f"{title}, round {round_number}:", *problems[:20], sep="\n  ",
                          file=sys.stderr)
            print(f"interference {title}: {arguments.rounds} rounds, {raced_total} races seen")
            if raced_total == 0:
                # Nothing overlapped the run, so nothing was shown.
                failed = True
                print(f"{title}: the interference never met the run", file=sys.stderr)
    print(f"interference: {time.monotonic() - started:.1f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
