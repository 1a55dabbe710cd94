#!/usr/bin/env python3
"""qarn --dry-run against the run, end to end, on small folders where the
outcome of a file depends on what a move before it changed (links that lead
to a subfolder made by the run, or to a file it took away), on the rights of
the user running (as user nobody when the test runs as root), and on links
that another user made in a shared folder. For each folder the preview's
lines, standard error and exit code must be the run's, the preview must
change nothing, and the run must print the lines given.

    preview_e2e.py --qarn build/dev/bin/qarn [--base /dev/shm]

Rows whose user or listing order cannot be had here are skipped and said so.
"""

import argparse
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile

from qarn_oracle import snapshot

NOBODY = "nobody"
OLD = 1577880000  # 2020-01-01 12:00 UTC


class File:
    def __init__(self, owner=None, mtime=OLD):
        self.owner = owner
        self.mtime = mtime


class Link:
    def __init__(self, target, owner=None):
        self.target = target
        self.owner = owner


class Dir:
    def __init__(self, mode=0o755, owner=None):
        self.mode = mode
        self.owner = owner


class Row:
    def __init__(self, what, entries, args, lines, exit_code=0, err=b"", user=None,
                 folder_mode=0o755, folder_owner=None, outside=(), order=None):
        self.what = what
        self.entries = entries          # (name, File | Link | Dir), made in this order
        self.args = args                # after the folder
        self.lines = lines              # after the start line; FOLDER for the folder
        self.exit_code = exit_code
        self.err = err
        self.user = user                # who runs qarn; None: the test's own user
        self.folder_mode = folder_mode
        self.folder_owner = folder_owner
        self.outside = outside          # (name, Dir) beside the folder
        self.order = order              # names whose listing order matters, in that order


# Entries are made in the order given: where the listing order matters
# (`order`), the reverse of it, which tmpfs lists newest first; elsewhere the
# reverse order is tried too.
ROWS = [
    Row("a link named after a key leads to the subfolder a move before made",
        [(b"txt", Link(b"pdf")), (b"a.txt", File()), (b"b.pdf", File())],
        [b"*.*", b"-t", b"0"],
        [b"file: b.pdf moved to: FOLDER/pdf/", b"file: a.txt moved to: FOLDER/txt/",
         b"Finished !"],
        order=[b"b.pdf", b"a.txt", b"txt"]),
    Row("a link to a file that a move before took away ends a date run",
        [(b"link.txt", Link(b"b.pdf")), (b"b.pdf", File())],
        [b"*", b"-my", b"0"],
        [b"file: b.pdf moved to: FOLDER/2020/"], exit_code=1,
        err=b"qarn: error: Invalid argument to date encode (reading the modification time of "
            b"FOLDER/link.txt: No such file or directory)\n",
        order=[b"b.pdf", b"link.txt"]),
    Row("a key that leads through two links of the folder to a subfolder a move before made",
        [(b"doc", Link(b"jpg")), (b"md", Link(b"./doc")), (b"c.md", File()),
         (b"p.jpg", File())],
        [b"*.*", b"-t", b"0"],
        [b"file: p.jpg moved to: FOLDER/jpg/", b"file: c.md moved to: FOLDER/md/",
         b"Finished !"],
        order=[b"p.jpg", b"c.md", b"md", b"doc"]),
    Row("as root in a shared folder, another user's link to a subfolder is not followed; "
        "the user's own is",
        [(b"payroll.pdf", File()), (b"pdf", Link(b"../theirs", owner=NOBODY)),
         (b"photo.jpg", File()), (b"jpg", Link(b"../mine"))],
        [b"*.*", b"-t", b"0"],
        [b"file: payroll.pdf not moved to: FOLDER/pdf/ "
         b"(a link of another user in a shared folder)",
         b"file: photo.jpg moved to: FOLDER/jpg/", b"Finished !"], exit_code=3,
        folder_mode=0o1777, outside=[(b"theirs", Dir(0o777, NOBODY)), (b"mine", Dir())]),
    Row("nor through a link of the folder's own that names another user's link",
        [(b"payroll.pdf", File()), (b"pdf", Link(b"inbox")),
         (b"inbox", Link(b"../theirs", owner=NOBODY))],
        [b"*.*", b"-t", b"0"],
        [b"file: payroll.pdf not moved to: FOLDER/pdf/ "
         b"(a link of another user in a shared folder)", b"Finished !"], exit_code=3,
        folder_mode=0o1777, outside=[(b"theirs", Dir(0o777, NOBODY))]),
    Row("in a shared folder of another user, the owner's link is followed",
        [(b"payroll.pdf", File()), (b"pdf", Link(b"../theirs", owner=NOBODY))],
        [b"*.*", b"-t", b"0"],
        [b"file: payroll.pdf moved to: FOLDER/pdf/", b"Finished !"],
        folder_mode=0o1777, folder_owner=NOBODY, outside=[(b"theirs", Dir(0o777, NOBODY))]),
    Row("outside a shared folder another user's link is followed as before",
        [(b"payroll.pdf", File()), (b"pdf", Link(b"../theirs", owner=NOBODY))],
        [b"*.*", b"-t", b"0"],
        [b"file: payroll.pdf moved to: FOLDER/pdf/", b"Finished !"],
        outside=[(b"theirs", Dir(0o777, NOBODY))]),
    Row("a subfolder the user may not write, and one the user may not enter",
        [(b"txt", Dir(0o555)), (b"md", Dir(0o000)), (b"a.txt", File()), (b"b.pdf", File()),
         (b"c.md", File())],
        [b"*.*", b"-t", b"0"],
        [b"file: a.txt not moved to: FOLDER/txt/ (Permission denied)",
         b"file: b.pdf moved to: FOLDER/pdf/",
         b"file: c.md not moved to: FOLDER/md/ (Permission denied)", b"Finished !"],
        exit_code=3, user=NOBODY, folder_owner=NOBODY),
    Row("a folder the user may not write",
        [(b"txt", Dir()), (b"a.txt", File()), (b"b.pdf", File())],
        [b"*.*", b"-t", b"0"],
        [b"file: a.txt not moved to: FOLDER/txt/ (Permission denied)",
         b"file: b.pdf not moved to: FOLDER/pdf/ (Permission denied)", b"Finished !"],
        exit_code=3, user=NOBODY),
    Row("a sticky folder: another user's file stays, the user's own moves",
        [(b"a.txt", File()), (b"b.txt", File(owner=NOBODY)), (b"c.pdf", File(owner=NOBODY)),
         (b"d.pdf", File())],
        [b"*.*", b"-t", b"0"],
        [b"file: a.txt not moved to: FOLDER/txt/ (Operation not permitted)",
         b"file: b.txt moved to: FOLDER/txt/", b"file: c.pdf moved to: FOLDER/pdf/",
         b"file: d.pdf not moved to: FOLDER/pdf/ (Operation not permitted)", b"Finished !"],
        exit_code=3, user=NOBODY, folder_mode=0o1777),
]


def as_run(out):
    return out.replace(b" would not move to: ", b" not moved to: ").replace(
        b" would move to: ", b" moved to: ")


def uid_of(user):
    return None if user is None else pwd.getpwnam(user).pw_uid


def make(row, root):
    """The folder and what lies beside it; the folder's path."""
    folder = os.path.join(root, b"folder")
    os.mkdir(folder)
    for name, what in row.outside:
        path = os.path.join(root, name)
        os.mkdir(path)
        os.chmod(path, what.mode)
        if what.owner:
            os.chown(path, uid_of(what.owner), -1)
    for name, what in row.entries:
        path = os.path.join(folder, name)
        if isinstance(what, Link):
            os.symlink(what.target, path)
        elif isinstance(what, Dir):
            os.mkdir(path)
        else:
            with open(path, "xb") as f:
                f.write(b"content of " + name)
            os.utime(path, (what.mtime, what.mtime))
        if what.owner:
            os.chown(path, uid_of(what.owner), -1, follow_symlinks=False)
    for name, what in row.entries:
        if isinstance(what, Dir):
            os.chmod(os.path.join(folder, name), what.mode)
    if row.folder_owner:
        os.chown(folder, uid_of(row.folder_owner), -1)
    os.chmod(folder, row.folder_mode)
    return folder


def listing_order_holds(row, folder):
    if row.order is None:
        return True
    listed = [name for name in os.listdir(folder) if name in row.order]
    return listed == row.order


def build(row, base):
    """The row's folder in a new temporary folder, made in the order given and
    else in the reverse order, until the listing gives the order the row
    needs; None when neither does."""
    for entries in (row.entries, list(reversed(row.entries))):
        root = tempfile.mkdtemp(prefix=b"quarrin-preview-", dir=base)
        os.chmod(root, 0o755)
        made = Row(row.what, entries, row.args, row.lines, folder_mode=row.folder_mode,
                   folder_owner=row.folder_owner, outside=row.outside)
        folder = make(made, root)
        if listing_order_holds(row, folder):
            return root, folder
        remove(root)
    return None, None


def remove(root):
    for top, dirs, _ in os.walk(root):
        for name in dirs:
            os.chmod(os.path.join(top, name), 0o755)
    shutil.rmtree(root, ignore_errors=True)


def run_qarn(qarn, args, user, state):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env.update({"TZ": "UTC", "LC_ALL": "C", "XDG_STATE_HOME": state})
    prefix = []
    if user is not None:
        uid = uid_of(user)
        prefix = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]
    return subprocess.run(prefix + [qarn] + args, env=env, capture_output=True, timeout=60)


def check(row, qarn, base):
    """The row's problems, or None when it cannot run here."""
    if row.user is not None and (os.geteuid() != 0 or shutil.which("setpriv") is None):
        return None
    if os.geteuid() != 0 and (row.user or row.folder_owner or any(
            getattr(what, "owner", None) for _, what in list(row.entries) + list(row.outside))):
        return None
    root, folder = build(row, base)
    if root is None:
        return None
    try:
        state = os.path.join(root, b"state")
        os.mkdir(state)
        os.chmod(state, 0o777)
        before = snapshot(folder)
        preview = run_qarn(qarn, [b"--dry-run", folder] + row.args, row.user, state)
        problems = []
        if snapshot(folder) != before:
            problems.append("the preview changed the folder")
        run = run_qarn(qarn, [folder] + row.args, row.user, state)
        start = run.stdout.split(b"\n", 1)[0]
        expected = [line.replace(b"FOLDER", folder) for line in row.lines]
        got = run.stdout.split(b"\n")[1:-1]
        if row.order is None:  # the lines in any order, "Finished !" last
            expected[:-1], got[:-1] = sorted(expected[:-1]), sorted(got[:-1])
        if got != expected:
            problems.append(f"the run's lines\n  expected {expected!r}\n  got      "
                            f"{run.stdout!r}")
        if run.stderr != row.err.replace(b"FOLDER", folder) or run.returncode != row.exit_code:
            problems.append(f"the run's end: exit {run.returncode}, {run.stderr!r}")
        if (as_run(preview.stdout), preview.stderr, preview.returncode) != (
                run.stdout, run.stderr, run.returncode):
            problems.append(f"the preview is not the run\n  preview {preview.stdout!r} "
                            f"{preview.stderr!r} exit {preview.returncode}\n  run     "
                            f"{run.stdout!r} {run.stderr!r} exit {run.returncode}")
        if not start.startswith(b"Processing, "):
            problems.append(f"the start line: {start!r}")
        return problems
    finally:
        remove(root)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--base", help="where the folders are made (default /dev/shm, "
                                       "else the temporary folder)")
    arguments = parser.parse_args()
    base = arguments.base
    if base is None:
        base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else tempfile.gettempdir()
    base = os.fsencode(base)
    # The binary where another user may run it: the build folder may be closed to them.
    binaries = tempfile.mkdtemp(prefix="quarrin-preview-bin-")
    try:
        os.chmod(binaries, 0o755)
        qarn = os.path.join(binaries, "qarn")
        shutil.copy(arguments.qarn, qarn)
        os.chmod(qarn, 0o755)
        failed = skipped = 0
        for row in ROWS:
            problems = check(row, qarn.encode(), base)
            if problems is None:
                skipped += 1
                print(f"skipped (needs root and setpriv, or a listing order this file "
                      f"system does not give): {row.what}")
                continue
            if problems:
                failed += 1
                print(f"{row.what}:\n  " + "\n  ".join(problems), file=sys.stderr)
    finally:
        shutil.rmtree(binaries, ignore_errors=True)
    print(f"preview-e2e: {len(ROWS)} folders, {skipped} skipped, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
