#!/usr/bin/env python3
"""Runs qarn on seeded random folders and checks what must hold whatever the
folder holds:

- every entry that was there is still there exactly once, below the folder,
  with the same content (the same inode, so nothing was copied either);
- each one lies in the subfolder its key names or where it was, and exactly
  where a model of the run says, so a run that moved nothing would fail;
- nothing outside the folder changed;
- standard output is the start line, one true line per file tried, in the
  listing's order, and "Finished !"; standard error and the exit code are
  the documented ones;
- a --dry-run before each run prints what the run then prints, in the
  preview's words, with the same errors and exit code (except where the run
  met what only the file system's names can tell: a name it takes for another
  in other letter case, or a folder name it refuses), and changes nothing:
  not the folder (inodes, contents, times), not the state folder;
- --undo after the runs takes each back, latest first: every moved entry
  is back under its old name (the same inode, content and time), the
  subfolders the runs made are gone, one "moved back" line per entry, last
  moved first; then nothing is left to undo.

    invariant.py --qarn build/dev/bin/qarn --seeds 0:100 [--jobs 2]
    invariant.py --qarn build/dev/bin/qarn --minutes 10        # a soak run
    invariant.py --qarn build/dev/bin/qarn --seeds 0:40 --base /mnt/usb/tmp \
        --times 315705600:4354646400 --identity content       # on an exFAT stick

The random folders hold only what the file system under them stores, and the
model compares names as it does (fs_traits). Where this process is root and
the file system keeps owners, some folders are run by user nobody among
root's files or in a folder nobody may not write, and some are shared
folders (sticky, writable by all) holding nobody's links, run by root. The
last line counts the files lost: entries found nowhere after a run.
"""

import argparse
import atexit
import collections
import errno
import locale
import multiprocessing
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

from folder_model import FOREIGN_LINK, Expected, Run, User, now_ms
from fs_traits import Traits, as_other_user, other_uid
from qarn_oracle import DateKeys, snapshot, strerror, walk
from random_folder import Plan, build

RUN_TIMEOUT_SECONDS = 600


def available_locales():
    found = set()
    for name in ["C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8"]:
        try:
            locale.setlocale(locale.LC_TIME, name)
            found.add(name)
        except locale.Error:
            pass
    locale.setlocale(locale.LC_TIME, "C")
    return found


def test_bases(chosen=None):
    if chosen:
        return [os.fsencode(base) for base in chosen]
    bases = [tempfile.gettempdir().encode()]
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        bases.append(b"/dev/shm")  # tmpfs beside the disk: other times, other order
    return bases


def qarn_environment(plan, state):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["TZ"] = plan.zone
    env["LC_TIME"] = plan.lc_time
    env["XDG_STATE_HOME"] = state  # the journals stay beside the folder
    return env


def user_prefix(plan):
    """The command prefix that runs qarn as the plan's user."""
    return as_other_user() if plan.user else []


def folder_argument(plan, root, folder):
    if plan.folder_form == "relative":
        return b"folder", root
    if plan.folder_form == "trailing":
        return folder + b"/", None
    return folder, None


def by_content(tree):
    """A walk's record without inode numbers, for file systems that may number
    an entry anew while it stays (exfat-fuse, once the kernel forgets it)."""
    return {rel: (dev, None, description) for rel, (dev, ino, description) in tree.items()}


def compare_trees(before, after, expected):
    """The tree after the run against the one before with the model's moves;
    returns the problems and the number of entries found nowhere."""
    problems = []
    predicted = {}
    for rel, identity in before.items():
        predicted[expected.moves.get(rel, rel)] = identity
    for created in expected.created:
        predicted[created] = None
    for rel in sorted(set(predicted) | set(after)):
        if rel not in after:
            problems.append(f"missing after the run: {rel!r}")
        elif rel not in predicted:
            problems.append(f"appeared in the run: {rel!r}")
        elif predicted[rel] is None:
            if not stat.S_ISDIR(after[rel][2][0]):
                problems.append(f"expected a new subfolder: {rel!r}")
        elif predicted[rel] != after[rel]:
            problems.append(f"changed: {rel!r} {predicted[rel]} -> {after[rel]}")
    # Stated on its own, whatever the model says: one place for each entry.
    # Without inode numbers a folder is known by its path alone, above.
    def identity(dev, ino, description):
        return (dev, ino) if ino is not None else (dev, description)

    places = collections.Counter(identity(*entry) for entry in after.values())
    # Known by content, two links to one target are alike, and the names of
    # one file (hard links) are one inode: each is found as often as before.
    alike = collections.Counter(identity(*entry) for entry in before.values())
    lost = 0
    for dev, ino, description in before.values():
        if ino is None and stat.S_ISDIR(description[0]):
            continue
        found = places[identity(dev, ino, description)]
        wanted = alike[identity(dev, ino, description)]
        lost += found == 0
        if found != wanted:
            problems.append(f"{'inode ' + str(ino) if ino is not None else description} "
                            f"found {found} times" + (f" of {wanted}" if wanted != 1 else ""))
    return problems, lost


def state_record(state):
    return sorted((os.path.relpath(top, state), sorted(files))
                  for top, _, files in os.walk(state))


def as_run(preview):
    """A preview's output in the run's words."""
    return preview.replace(b" would not move to: ", b" not moved to: ").replace(
        b" would move to: ", b" moved to: ")


def check_output(result, expected, problems, what=""):
    if result.stdout != expected.out:
        problems.append(f"{what}stdout\n  expected {expected.out!r}\n  got      {result.stdout!r}")
    if result.stderr != expected.err:
        problems.append(f"{what}stderr\n  expected {expected.err!r}\n  got      {result.stderr!r}")
    if result.returncode != expected.exit_code:
        problems.append(f"{what}exit code {result.returncode}, expected {expected.exit_code}")


class Taken:
    """A run to take back: the folder before it, and what it moved."""

    def __init__(self, tree, times, moves):
        self.tree = tree
        self.times = times
        self.moves = moves


def file_times(folder):
    """Modification times of everything but folders, whose times a move in
    or out changes for good."""
    return {rel: os.lstat(os.path.join(folder, rel)).st_mtime_ns
            for rel, (_, _, description) in walk(folder).items()
            if not stat.S_ISDIR(description[0])}


def one_run(qarn, plan, root, mask, date_keys, traits, options, stats, taken):
    folder = os.path.join(root, b"folder")
    outside = os.path.join(root, b"outside")
    state = os.path.join(root, b"state")
    env = qarn_environment(plan, state)
    folder_arg, cwd = folder_argument(plan, root, folder)

    def record(tree):
        return by_content(tree) if options["identity"] == "content" else tree

    def record_outside():
        if options["identity"] == "content":
            return {rel: values[1:] for rel, values in snapshot(outside).items()}
        return snapshot(outside)

    outside_before = record_outside()
    root_before = sorted(os.listdir(root))
    before = record(walk(folder))

    model = None
    if mask == b"":
        # An empty argument is dropped, which leaves three: nothing is touched.
        # With --dry-run before them the same: the option is read before the
        # empty argument is dropped, never taken for the folder.
        expected = Expected()
        expected.out, expected.exit_code = b"Error, Not enough parameters\n", 2
    else:
        user = User(other_uid(), other_uid()) if plan.user else None
        model = Run(folder, folder_arg, plan.switch, mask, plan.age, date_keys, traits, user)
        expected = model.predict(now_ms())

    args = [qarn, folder_arg, mask, plan.switch.encode(), str(plan.age).encode()]
    prefix = user_prefix(plan)
    problems = []
    exact_before = snapshot(folder)
    state_before = state_record(state)
    # With an empty mask too: the option is read before the empty argument is
    # dropped, so the preview is refused as the run is, never taken for one.
    preview = subprocess.run(prefix + args[:1] + [b"--dry-run"] + args[1:], cwd=cwd,
                             env=env, capture_output=True, timeout=RUN_TIMEOUT_SECONDS)
    if snapshot(folder) != exact_before:
        problems.append("the preview changed the folder")
    if state_record(state) != state_before:
        problems.append("the preview changed the state folder")

    times_before = file_times(folder)
    result = subprocess.run(prefix + args, cwd=cwd, env=env, capture_output=True,
                            timeout=RUN_TIMEOUT_SECONDS)
    check_output(result, expected, problems)
    if model is not None and model.fs_specific:
        stats["previews the file system's names decide"] += 1
    else:
        # The preview is the run: its lines, its end, its exit code.
        ran = Expected()
        ran.out, ran.err, ran.exit_code = result.stdout, result.stderr, result.returncode
        preview.stdout = as_run(preview.stdout)
        check_output(preview, ran, problems, "--dry-run against the run: ")
        stats["previews"] += 1
    if expected.moves:
        taken.append(Taken(before, times_before, list(expected.moves)))

    tree_problems, lost = compare_trees(before, record(walk(folder)), expected)
    problems += tree_problems
    if record_outside() != outside_before or sorted(os.listdir(root)) != root_before:
        problems.append("something outside the folder changed")

    stats["files lost"] += lost
    stats["exit " + str(result.returncode)] += 1
    stats["lines moved"] += result.stdout.count(b" moved to: ") - result.stdout.count(
        b" not moved to: ")
    stats["lines not moved"] += result.stdout.count(b" not moved to: ")
    for reason in (errno.EEXIST, errno.ENOTDIR, errno.ENOENT, errno.ELOOP, errno.EACCES,
                   errno.EPERM):
        stats[os.strerror(reason)] += result.stdout.count(b" (" + strerror(reason) + b")\n")
    stats[FOREIGN_LINK.decode()] += result.stdout.count(b" (" + FOREIGN_LINK + b")\n")
    return problems


def undo_runs(qarn, plan, root, taken, options, stats):
    """Takes back the runs that moved anything, latest first, and checks the
    folder is as it was before each."""
    folder = os.path.join(root, b"folder")
    folder_arg, cwd = folder_argument(plan, root, folder)
    env = qarn_environment(plan, os.path.join(root, b"state"))
    problems = []

    def record(tree):
        return by_content(tree) if options["identity"] == "content" else tree

    def undo():
        return subprocess.run(user_prefix(plan) + [qarn, b"--undo", folder_arg], cwd=cwd,
                              env=env, capture_output=True, timeout=RUN_TIMEOUT_SECONDS)

    for run in reversed(taken):
        expected = Expected()
        expected.out = b"".join(b"file: " + name + b" moved back to: " + folder_arg + b"/\n"
                                for name in reversed(run.moves)) + b"Finished !\n"
        check_output(undo(), expected, problems, "--undo ")
        after = record(walk(folder))
        before = record(run.tree)
        for rel in sorted(set(before) | set(after)):
            if before.get(rel) != after.get(rel):
                problems.append(f"after the undo: {rel!r} {before.get(rel)} -> {after.get(rel)}")
        if file_times(folder) != run.times:
            problems.append("after the undo: times differ")
        stats["undos"] += 1
        stats["moved back"] += len(run.moves)
        if problems:
            return problems
    nothing = Expected()
    nothing.out, nothing.exit_code = b"Nothing to undo in " + folder_arg + b"\n", 2
    check_output(undo(), nothing, problems, "last --undo ")
    return problems


def run_seed(args):
    seed, qarn, locales, options = args
    stats = collections.Counter()
    bases = test_bases(options["bases"])
    plan = Plan(seed, bases[seed % len(bases)], locales, options["times"])
    date_keys = DateKeys(plan.zone, plan.lc_time)
    root = tempfile.mkdtemp(prefix=b"quarrin-invariant-", dir=plan.base)
    traits = None
    problems = []
    try:
        traits = Traits(plan.base)
        mask = build(plan, root, date_keys, traits)
        os.mkdir(os.path.join(root, b"state"))
        if plan.user:
            os.chown(os.path.join(root, b"state"), other_uid(), -1)
            stats["runs as " + plan.user + " (" + plan.rights + ")"] += 1
        elif plan.rights == "shared" and traits.other_user:
            stats["runs in a shared folder"] += 1
        stats["entries"] += len(os.listdir(os.path.join(root, b"folder")))
        taken = []
        for _ in range(2 if plan.second_run else 1):
            problems = one_run(qarn, plan, root, mask, date_keys, traits, options, stats, taken)
            stats["runs"] += 1
            if problems:
                break
        if not problems:
            problems = undo_runs(qarn, plan, root, taken, options, stats)
    except Exception as error:  # a broken seed is reported, not a crash of the whole test
        problems.append(f"{type(error).__name__}: {error}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
        if traits is not None:
            traits.close()
    if problems:
        header = (f"seed {seed}: qarn FOLDER {plan.switch} age {plan.age}, TZ={plan.zone} "
                  f"LC_TIME={plan.lc_time}, folder given {plan.folder_form}, base {plan.base!r}"
                  + (f", rights {plan.rights} as {plan.user or 'this user'}"
                     if plan.user or plan.rights == "shared" else ""))
        return seed, [header] + problems, stats
    return seed, [], stats


def again_command(arguments, seed):
    command = [sys.argv[0], "--qarn", arguments.qarn, "--seeds", f"{seed}:{seed + 1}"]
    for base in arguments.base or []:
        command += ["--base", base]
    if arguments.times:
        command += ["--times", arguments.times]
    if arguments.identity != "inode":
        command += ["--identity", arguments.identity]
    return command


def seeds_to_run(arguments):
    if arguments.seeds:
        first, last = (int(x) for x in arguments.seeds.split(":"))
        return iter(range(first, last))
    return iter(range(arguments.first_seed, sys.maxsize))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--seeds", help="FIRST:END, END not included")
    parser.add_argument("--minutes", type=float, help="run seeds until this time is up")
    parser.add_argument("--first-seed", type=int, default=0)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--base", action="append",
                        help="make the folders here (repeatable); default the temporary "
                             "folder and /dev/shm")
    parser.add_argument("--times", help="FIRST:LAST, the file times the file system keeps "
                                        "(seconds since 1970)")
    parser.add_argument("--identity", choices=["inode", "content"], default="inode",
                        help="tell entries apart by inode number or by kind and content")
    arguments = parser.parse_args()
    if not arguments.seeds and not arguments.minutes:
        parser.error("give --seeds or --minutes")
    options = {
        "bases": arguments.base,
        "times": tuple(int(x) for x in arguments.times.split(":")) if arguments.times else None,
        "identity": arguments.identity,
    }

    qarn = os.path.abspath(arguments.qarn).encode()
    # Where user nobody may run it: the build folder may be closed to them.
    binaries = None
    if os.geteuid() == 0:
        binaries = tempfile.mkdtemp(prefix=b"quarrin-invariant-bin-")
        os.chmod(binaries, 0o755)
        shutil.copy(qarn, os.path.join(binaries, b"qarn"))
        qarn = os.path.join(binaries, b"qarn")
        os.chmod(qarn, 0o755)
        atexit.register(shutil.rmtree, binaries, ignore_errors=True)
    locales = available_locales()
    started = time.monotonic()
    deadline = started + arguments.minutes * 60 if arguments.minutes else None
    totals = collections.Counter()
    failed = []
    seeds = seeds_to_run(arguments)

    # Batches rather than one endless stream: the pool would read all of it at once.
    with multiprocessing.Pool(arguments.jobs) as pool:
        while deadline is None or time.monotonic() < deadline:
            batch = [(seed, qarn, locales, options)
                     for _, seed in zip(range(4 * arguments.jobs), seeds)]
            if not batch:
                break
            for seed, problems, stats in pool.imap_unordered(run_seed, batch):
                totals.update(stats)
                totals["seeds"] += 1
                if problems:
                    failed.append(seed)
                    print("\n".join(problems), file=sys.stderr)
                    print(f"  again: {' '.join(again_command(arguments, seed))}",
                          file=sys.stderr)

    elapsed = time.monotonic() - started
    figures = ", ".join(f"{k} {v}" for k, v in sorted(totals.items())
                        if k not in ("seeds", "files lost"))
    print(f"invariant: {totals['seeds']} seeds in {elapsed:.1f} s ({figures}); "
          f"files lost {totals['files lost']}; "
          f"{len(failed)} failed{': ' + str(sorted(failed)) if failed else ''}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
