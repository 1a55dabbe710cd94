#!/usr/bin/env python3
"""qarn --dry-run, a run and --undo on small fixtures, end to end:

- the preview prints what the run that follows prints, line for line and
  reason for reason ("would move to" for "moved to"), with the same exit
  code, and changes nothing: not the folder (names, kinds, sizes, contents,
  times), not the state folder;
- --undo puts every moved file back under its old name with its content and
  times, removes the subfolders the run made and leaves the others, prints
  one "moved back" line per file, last moved first; a second --undo takes
  back the run before; with nothing left, exit 2 and "Nothing to undo in";
- a file changed behind the run's back after it (renamed, deleted,
  replaced, its old name taken) is never lost nor replaced, and its line
  says why; an edited file still goes back; a file the run failed to move
  is not mentioned;
- a state folder that cannot be written stops the run before its first
  move, and the folder stays as it was;
- a damaged journal is told line by line, or as a whole, and never passed
  over for the run before it;
- journals older than 30 days, and all but the newest 100, are removed;
- the undo knows a file, a subfolder and a run for what they are: a new
  file or folder under a freed number (ext4 with and without birth times,
  mounted from an image where the machine allows), a folder made under the
  name of the run's, "." in another folder (exFAT through FUSE), and a run
  made after the clock was set back.

    undo_e2e.py --qarn build/dev/bin/qarn

Each case makes its folder and its state folder (XDG_STATE_HOME) in a
temporary folder, on /dev/shm where there is one: tmpfs lists a folder
newest first, which the first case counts on to meet a subfolder made under
a moved file's old name.
"""

import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

from qarn_oracle import record_tree, strerror

DAY = 86400
OLD = 1584273600  # 2020-03-15 12:00 UTC
NOBODY = 65534


class Link:
    def __init__(self, target):
        self.target = target


DIR = object()


def make_entries(folder, entries):
    """entries: (relative path, content | DIR | Link), made in that order;
    files get a time of their own, days apart."""
    os.makedirs(folder, exist_ok=True)
    for index, (rel, what) in enumerate(entries):
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if what is DIR:
            os.makedirs(path, exist_ok=True)
        elif isinstance(what, Link):
            os.symlink(what.target, path)
        else:
            with open(path, "xb") as f:
                f.write(what)
            seconds = what_time(rel, index)
            os.utime(path, ns=(seconds * 10**9, seconds * 10**9 + 123456789))


def what_time(rel, index):
    # Files whose names start with "new" are two days old: younger than any age limit used.
    if os.path.basename(rel).startswith(b"new"):
        return int(time.time()) - 2 * DAY
    return OLD + index * 40 * DAY


class Qarn:
    def __init__(self, binary, state, prefix=()):
        self.binary = binary
        self.prefix = list(prefix)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("LC_") and k != "LANG"}
        self.env.update({"TZ": "UTC", "LC_ALL": "C", "XDG_STATE_HOME": state})

    def __call__(self, *args, cwd=None):
        return subprocess.run(self.prefix + [self.binary] + list(args), cwd=cwd, env=self.env,
                              capture_output=True, timeout=600)


class Checks:
    def __init__(self):
        self.failures = []
        self.case = ""

    def equal(self, what, got, expected):
        if got != expected:
            self.failures.append(f"{self.case}: {what}\n  expected {expected!r}\n"
                                 f"  got      {got!r}")

    def true(self, what, condition):
        if not condition:
            self.failures.append(f"{self.case}: {what}")


def as_run(preview_out):
    return preview_out.replace(b" would not move to: ", b" not moved to: ").replace(
        b" would move to: ", b" moved to: ")


def moved_in_order(out, names):
    """The fixture's names the run's output says it moved, in its order."""
    places = [(out.find(b"file: " + name + b" moved to: "), name) for name in names]
    return [name for place, name in sorted(places) if place >= 0]


def journals(state):
    folder = os.path.join(state, b"quarrin")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def undo_lines(folder_arg, names):
    return b"".join(b"file: " + n + b" moved back to: " + folder_arg + b"/\n"
                    for n in reversed(names)) + b"Finished !\n"


def nothing_to_undo(checks, result, folder_arg):
    checks.equal("exit code of an undo with nothing left", result.returncode, 2)
    checks.equal("output of an undo with nothing left", result.stdout,
                 b"Nothing to undo in " + folder_arg + b"\n")


# name, sort switch, mask, age, entries, how the run and the undo name the
# folder, lines the run must print (FOLDER for the folder as given; with two
# names, only where the listing gives the first before the second).
ROUND_TRIPS = [
    ("extensions: a clash in a subfolder that exists, a name already in place, "
     "a file that is its own key's name, names that are not UTF-8 or hold a line break",
     "-t", b"*", 0,
     [(b"a.txt", b"a"), (b"txt", b"a file named txt"), (b"b.TXT", b"b"),
      (b"c.pdf", b"c"), (b"d.pdf", b"d, the newer"), (b"notes.", b"in place"),
      (b"caf\xe9.jpg", b"latin-1"), (b"line\nbreak.txt", b"two lines"),
      (b"pdf/d.pdf", b"d, the older"), (b"pdf/old.pdf", b"was there"), (b"empty", DIR)],
     "absolute", "absolute",
     [b"file: d.pdf not moved to: FOLDER/pdf/ (File exists)",
      b"file: notes. not moved to: FOLDER// (already in that folder)",
      b"file: c.pdf moved to: FOLDER/pdf/", b"file: caf\xe9.jpg moved to: FOLDER/jpg/",
      # Where the listing gives txt first, a.txt goes into a subfolder made
      # under the name txt had: the undo removes it before txt comes back.
      (b"file: a.txt moved to: FOLDER/txt/", b"txt", b"a.txt")]),
    ("first characters: a file that is its own key stays, names that start alike",
     "-a", b"*.*", 0,
     [(b"r", b"the key r itself"), (b"report.txt", b"r1"), (b"Notes", b"N"), (b"notes", b"n"),
      (b"\xc3\xa9t\xc3\xa9", b"e acute"), (b"-rf", b"dash"), (b".profile", b"dot")],
     "trailing", "trailing",
     [b"file: report.txt not moved to: FOLDER/r/ (Not a directory)",
      b"file: Notes moved to: FOLDER/N/", b"file: notes moved to: FOLDER/n/"]),
    ("months, with an age: young files stay; the folder given relative, the undo absolute",
     "-mm", b"*", 30,
     [(b"old1.txt", b"1"), (b"old2.txt", b"2"), (b"new.txt", b"young"), (b"old3.txt", b"3"),
      (b"2020-7", DIR), (b"2020-7/kept", b"kept")],
     "relative", "absolute",
     [b"file: old1.txt moved to: FOLDER/2020-3/", b"file: old3.txt moved to: FOLDER/2020-7/"]),
    ("links named like keys: to a subfolder, dangling, looping",
     "-t", b"?.*", 0,
     [(b"a.txt", b"a"), (b"b.pdf", b"b"), (b"c.jpg", b"c"), (b"sub", DIR),
      (b"txt", Link(b"sub")), (b"pdf", Link(b"../missing")), (b"jpg", Link(b"jpg"))],
     "absolute", "absolute",
     [b"file: a.txt moved to: FOLDER/txt/",
      b"file: b.pdf not moved to: FOLDER/pdf/ (No such file or directory)",
      b"file: c.jpg not moved to: FOLDER/jpg/ (Too many levels of symbolic links)"]),
    ("links moved themselves, into a subfolder made for them", "-t", b"*", 0,
     [(b"to-file", Link(b"a.txt")), (b"a.txt", b"a"), (b"dangling.lnk", Link(b"gone")),
      (b"loop.lnk", Link(b"loop.lnk")), (b"out.lnk", Link(b"../outside"))],
     "absolute", "absolute",
     [b"file: loop.lnk moved to: FOLDER/lnk/", b"file: to-file moved to: FOLDER/noExt/"]),
    ("nothing to move: no journal, nothing to undo",
     "-t", b"*.none", 0, [(b"a.txt", b"a")], "absolute", "absolute", []),
]


class Case:
    def __init__(self, base, qarn):
        self.root = tempfile.mkdtemp(prefix=b"quarrin-undo-", dir=base)
        self.folder = os.path.join(self.root, b"tidy")
        self.state = os.path.join(self.root, b"state")
        self.qarn = Qarn(qarn, self.state)

    def arg(self, form):
        if form == "relative":
            return b"tidy", self.root
        if form == "trailing":
            return self.folder + b"/", None
        return self.folder, None

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def round_trip(checks, base, qarn, row):
    name, switch, mask, age, entries, run_form, undo_form, shows = row
    checks.case = name
    case = Case(base, qarn)
    try:
        make_entries(case.folder, entries)
        before = record_tree(case.folder)
        listing = os.listdir(case.folder)  # in the order the run meets the names
        folder_arg, cwd = case.arg(run_form)
        run_args = [folder_arg, mask, switch.encode(), str(age).encode()]

        preview = case.qarn(b"--dry-run", *run_args, cwd=cwd)
        checks.equal("the folder after the preview", record_tree(case.folder), before)
        checks.true("the preview made the state folder", not os.path.exists(case.state))

        run = case.qarn(*run_args, cwd=cwd)
        checks.equal("the preview's output, as a run's", as_run(preview.stdout), run.stdout)
        checks.true("the preview says would", b" would " in preview.stdout or b" moved" not in
                    run.stdout)
        checks.equal("the preview's errors", preview.stderr, run.stderr)
        checks.equal("the preview's exit code", preview.returncode, run.returncode)
        for line in shows:
            if isinstance(line, tuple):
                line, earlier, later = line
                if listing.index(earlier) > listing.index(later):
                    continue
            checks.true(f"the run prints {line!r}: {run.stdout!r}",
                        line.replace(b"FOLDER", folder_arg) + b"\n" in run.stdout)

        top = [rel for rel, what in entries if b"/" not in rel]
        moved = moved_in_order(run.stdout, top)
        kept = journals(case.state)
        checks.equal("journals after the run", [j.endswith(b".journal") for j in kept],
                     [True] if moved else [])

        undo_arg, undo_cwd = case.arg(undo_form)
        undo = case.qarn(b"--undo", undo_arg, cwd=undo_cwd)
        if moved:
            checks.equal("the undo's output", undo.stdout, undo_lines(undo_arg, moved))
            checks.equal("the undo's errors", undo.stderr, b"")
            checks.equal("the undo's exit code", undo.returncode, 0)
            checks.equal("the folder after the undo", record_tree(case.folder, False),
                         without_folder_times(before))
            checks.equal("journals after the undo", [j.endswith(b".undone")
                                                     for j in journals(case.state)], [True])
        else:
            nothing_to_undo(checks, undo, undo_arg)
            checks.equal("the folder", record_tree(case.folder), before)
        nothing_to_undo(checks, case.qarn(b"--undo", undo_arg, cwd=undo_cwd), undo_arg)
    finally:
        case.close()


def without_folder_times(record):
    return {rel: v[:3] + ((None,) if v[0] == stat.S_IFDIR else v[3:]) for rel, v in record.items()}


def two_runs(checks, base, qarn):
    """Each undo takes back the latest run not taken back yet; the second run
    made a subfolder under the name the first run freed."""
    checks.case = "two runs, two undos"
    case = Case(base, qarn)
    try:
        make_entries(case.folder, [(b"a.txt", b"a"), (b"txt", b"named like the key")])
        before = record_tree(case.folder, False)
        first = case.qarn(case.folder, b"txt", b"-t", b"0")
        checks.equal("first run", first.stdout, b"Processing, sort by file extention txt...\n"
                     b"file: txt moved to: " + case.folder + b"/noExt/\nFinished !\n")
        between = record_tree(case.folder, False)
        second = case.qarn(case.folder, b"*.txt", b"-t", b"0")
        checks.true("second run moves a.txt", b"file: a.txt moved to: " in second.stdout)

        undo = case.qarn(b"--undo", case.folder)
        checks.equal("first undo", undo.stdout, undo_lines(case.folder, [b"a.txt"]))
        checks.equal("the folder after the first undo", record_tree(case.folder, False), between)
        undo = case.qarn(b"--undo", case.folder)
        checks.equal("second undo", undo.stdout, undo_lines(case.folder, [b"txt"]))
        checks.equal("the folder after the second undo", record_tree(case.folder, False), before)
        nothing_to_undo(checks, case.qarn(b"--undo", case.folder), case.folder)
    finally:
        case.close()


def interference(checks, base, qarn):
    checks.case = "undo after the folder changed"
    case = Case(base, qarn)
    names = [b"renamed.txt", b"deleted.txt", b"replaced.txt", b"taken.txt", b"edited.txt",
             b"kept.txt"]
    try:
        make_entries(case.folder, [(n, b"first " + n) for n in names] +
                     [(b"clash.txt", b"never moved"), (b"txt/clash.txt", b"there before")])
        run = case.qarn(case.folder, b"*", b"-t", b"0")
        moved = moved_in_order(run.stdout, names + [b"clash.txt"])
        checks.equal("files moved", sorted(moved), sorted(names))
        # A file the run did not move is none of the undo's business, wherever it went.
        os.unlink(os.path.join(case.folder, b"clash.txt"))
        sub = os.path.join(case.folder, b"txt")
        os.rename(os.path.join(sub, b"renamed.txt"), os.path.join(sub, b"renamed-later.txt"))
        os.unlink(os.path.join(sub, b"deleted.txt"))
        os.unlink(os.path.join(sub, b"replaced.txt"))
        make_entries(case.folder, [(b"txt/replaced.txt", b"another file"),
                                   (b"taken.txt", b"a new file under the old name")])
        with open(os.path.join(sub, b"edited.txt"), "ab") as f:
            f.write(b", and edited")  # the same file: it goes back
        after_changes = record_tree(case.folder, False)

        undo = case.qarn(b"--undo", case.folder)
        reasons = {
            b"renamed.txt": b"no longer in its subfolder",
            b"deleted.txt": b"no longer in its subfolder",
            b"replaced.txt": b"another file has taken its place in its subfolder",
            b"taken.txt": strerror(17),
        }
        lines = b""
        for n in reversed(moved):
            if n in reasons:
                lines += b"file: " + n + b" not moved back to: " + case.folder + b"/ (" + \
                    reasons[n] + b")\n"
            else:
                lines += b"file: " + n + b" moved back to: " + case.folder + b"/\n"
        checks.equal("the undo's output", undo.stdout, lines + b"Finished !\n")
        checks.equal("the undo's exit code", undo.returncode, 3)
        expected = dict(after_changes)
        for n in (b"edited.txt", b"kept.txt"):
            expected[n] = expected.pop(b"txt/" + n)
        checks.equal("the folder after the undo", record_tree(case.folder, False), expected)
        nothing_to_undo(checks, case.qarn(b"--undo", case.folder), case.folder)
    finally:
        case.close()


REPLACED = b"another file has taken its place in its subfolder"
GONE = b"no longer in its subfolder"

# ext4 with birth times (inodes of 256 bytes, the default) and without
# (inodes of 128 bytes, as old or small file systems have): there the size
# and the last-write time tell a file. Both hand a freed inode number to the
# next new entry.
EXT4_KINDS = [("ext4", ["-I", "256"]), ("ext4 without birth times", ["-I", "128"])]


def mounted_file_system(name, mkfs_options, parent):
    """A with-block mounting a small image of `name` ("ext4" or "exfat"), as
    filesystems.py makes them; raises filesystems.Skip where the machine
    cannot."""
    import filesystems
    known = next(fs for fs in filesystems.FILE_SYSTEMS if fs.name == name)
    fs = filesystems.FileSystem(known.name, known.label, known.size_mib,
                                mkfs=known.mkfs + mkfs_options, mount=known.mount,
                                kernel=known.kernel, fuse=known.fuse)
    filesystems.check_machine(fs)
    return filesystems.Mounted(fs, parent)


def renew_under_same_number(path, make):
    """Removes the entry at `path` and makes a new one there with `make`
    until the file system gives it the number the old one had; False when
    it does not within a few tries."""
    number = os.lstat(path).st_ino
    for _ in range(20):
        if os.path.isdir(path):
            os.rmdir(path)
        else:
            os.unlink(path)
        make(path)
        if os.lstat(path).st_ino == number:
            return True
    return False


def write_file(content):
    def make(path):
        with open(path, "xb") as f:
            f.write(content)
    return make


def lines_in_any_order(out):
    """The output's lines, sorted: the undo takes the moves back last first,
    and the run made them in the order the listing gave the names."""
    return sorted(out.splitlines())


def same_number_cases(checks, base, qarn, kind):
    """A file, and a folder, deleted and made anew under the number the run
    knew them by: the undo leaves the newcomers alone."""
    checks.case = f"{kind}: a new file under the number of one moved"
    case = Case(base, qarn)
    try:
        make_entries(case.folder, [(b"a.txt", b"first a"), (b"b.pdf", b"b")])
        run = case.qarn(case.folder, b"*", b"-t", b"0")
        checks.equal("the run's exit code", run.returncode, 0)
        moved = os.path.join(case.folder, b"txt", b"a.txt")
        checks.true("the file system gave the freed number to the new file",
                    renew_under_same_number(moved, write_file(b"a newcomer")))
        undo = case.qarn(b"--undo", case.folder)
        checks.equal("the undo's output", lines_in_any_order(undo.stdout), [
            b"Finished !",
            b"file: a.txt not moved back to: " + case.folder + b"/ (" + REPLACED + b")",
            b"file: b.pdf moved back to: " + case.folder + b"/"])
        checks.equal("the undo's exit code", undo.returncode, 3)
        checks.true("the newcomer stays", os.path.isfile(moved) and
                    open(moved, "rb").read() == b"a newcomer")
        checks.true("nothing at the old name", not os.path.lexists(
            os.path.join(case.folder, b"a.txt")))
    finally:
        case.close()

    checks.case = f"{kind}: a new folder under the number of one the run made"
    case = Case(base, qarn)
    try:
        make_entries(case.folder, [(b"c.pdf", b"c")])
        case.qarn(case.folder, b"*", b"-t", b"0")
        made = os.path.join(case.folder, b"pdf")
        os.rename(os.path.join(made, b"c.pdf"), os.path.join(case.folder, b"kept.pdf"))
        checks.true("the file system gave the freed number to the new folder",
                    renew_under_same_number(made, os.mkdir))
        undo = case.qarn(b"--undo", case.folder)
        checks.equal("the undo's output", undo.stdout, b"file: c.pdf not moved back to: " +
                     case.folder + b"/ (" + GONE + b")\nFinished !\n")
        checks.true("the user's new folder stays", os.path.isdir(made))
    finally:
        case.close()


def folder_renamed_and_made_again(checks, base, qarn):
    """`mv d/pdf d/pdf.old; mkdir d/pdf` after a run: the undo removes no
    folder but the one the run made, and leaves the user's new one."""
    checks.case = "a subfolder of the run renamed away, and one made under its name"
    case = Case(base, qarn)
    try:
        make_entries(case.folder, [(b"c.pdf", b"c"), (b"a.txt", b"a")])
        case.qarn(case.folder, b"*", b"-t", b"0")
        made = os.path.join(case.folder, b"pdf")
        os.rename(made, made + b".old")
        os.mkdir(made)
        undo = case.qarn(b"--undo", case.folder)
        checks.equal("the undo's output", lines_in_any_order(undo.stdout), [
            b"Finished !", b"file: a.txt moved back to: " + case.folder + b"/",
            b"file: c.pdf not moved back to: " + case.folder + b"/ (" + GONE + b")"])
        checks.true("the user's new folder stays", os.path.isdir(made))
        checks.true("the renamed one keeps its file",
                    os.path.isfile(os.path.join(made + b".old", b"c.pdf")))
        checks.true("the run's txt is gone", not os.path.exists(os.path.join(case.folder,
                                                                             b"txt")))
    finally:
        case.close()


def same_spelling_elsewhere(checks, base, qarn, kind):
    """Two folders, both "." from within: the undo in one does not take back
    the run made in the other, even with files alike in both."""
    checks.case = f"{kind}: \".\" in another folder"
    case = Case(base, qarn)
    try:
        a = os.path.join(case.root, b"A")
        b = os.path.join(case.root, b"B")
        make_entries(a, [(b"a.txt", b"same")])
        make_entries(b, [(b"txt/a.txt", b"same")])
        before_b = record_tree(b)
        run = case.qarn(b".", b"*", b"-t", b"0", cwd=a)
        checks.equal("the run in A", run.returncode, 0)
        nothing_to_undo(checks, case.qarn(b"--undo", b".", cwd=b), b".")
        checks.equal("B after an undo there", record_tree(b), before_b)
        undo = case.qarn(b"--undo", a)
        checks.equal("the undo of A by its full path", undo.stdout, undo_lines(a, [b"a.txt"]))
    finally:
        case.close()


def clock_set_back(checks, base, qarn):
    """A run made after the clock was set back is still the latest: its
    journal is taken back first."""
    checks.case = "the clock set back between two runs"
    case = Case(base, qarn)
    try:
        make_entries(case.folder, [(b"a.txt", b"a")])
        case.qarn(case.folder, b"*", b"-t", b"0")
        # The first run's journal as the clock an hour ahead would have named
        # it: the second run, on a clock set back, starts before it.
        [first] = journals(case.state)
        store = os.path.join(case.state, b"quarrin")
        ahead = int(first[4:24]) + 3600 * 10**6
        os.rename(os.path.join(store, first), os.path.join(store, b"run-%020d" % ahead +
                                                           first[24:]))
        make_entries(case.folder, [(b"b.pdf", b"b")])
        case.qarn(case.folder, b"*", b"-t", b"0")
        undo = case.qarn(b"--undo", case.folder)
        checks.equal("the first undo takes back the second run", undo.stdout,
                     undo_lines(case.folder, [b"b.pdf"]))
        undo = case.qarn(b"--undo", case.folder)
        checks.equal("the second undo the first run", undo.stdout,
                     undo_lines(case.folder, [b"a.txt"]))
    finally:
        case.close()


def identities(checks, base, qarn):
    """The cases where the undo has to know a file, a folder or a run for
    what it is, on the file systems that show each: ext4 gives freed numbers
    again at once; exFAT (through FUSE) keeps no lasting numbers at all."""
    folder_renamed_and_made_again(checks, base, qarn)
    clock_set_back(checks, base, qarn)
    mounts = [(kind, "ext4", options, same_number_cases) for kind, options in EXT4_KINDS]
    mounts.append(("exFAT", "exfat", [], same_spelling_elsewhere))
    skipped = []
    import filesystems
    for kind, name, options, test in mounts:
        try:
            with mounted_file_system(name, options, tempfile.gettempdir()) as mounted:
                test(checks, os.fsencode(mounted.tmp), qarn, kind)
        except filesystems.Skip as why:
            skipped.append(f"{kind}: {why}")
    for why in skipped:
        print(f"undo-e2e: skipped {why}")
    return len(mounts) - len(skipped)


def unprivileged_prefix():
    for setpriv in ("/usr/bin/setpriv", "/bin/setpriv"):
        if os.access(setpriv, os.X_OK):
            return [setpriv, f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
    return None


def journal_refused(checks, base, qarn):
    """A journal that cannot be written stops the run before its first move."""
    def file_for_folder(state):
        os.makedirs(state)
        with open(os.path.join(state, b"quarrin"), "wb") as f:
            f.write(b"in the way")

    def file_for_state(state):
        with open(state, "wb") as f:
            f.write(b"in the way")

    def read_only(state):
        os.makedirs(os.path.join(state, b"quarrin"))
        os.chmod(os.path.join(state, b"quarrin"), 0o500)

    rows = [
        ("a file where the state folder should be", file_for_folder, strerror(20), False),
        ("XDG_STATE_HOME names a file", file_for_state, strerror(20), False),
        ("a state folder that cannot be written", read_only, strerror(13), True),
    ]
    for name, spoil, reason, unprivileged in rows:
        checks.case = "journal refused: " + name
        case = Case(base, qarn)
        try:
            if unprivileged and os.geteuid() == 0:
                prefix = unprivileged_prefix()
                if prefix is None:
                    print(f"skipped ({name}): setpriv is needed to drop root's privileges")
                    continue
                # The program and the folders are made reachable for that user.
                copy = os.path.join(case.root, b"qarn")
                shutil.copy(qarn, copy)
                os.chmod(copy, 0o755)
                os.chmod(case.root, 0o755)
                case.qarn = Qarn(copy, case.state, prefix)
                if os.path.dirname(case.root) != b"/dev/shm":
                    os.chmod(os.path.dirname(case.root), 0o755)
            make_entries(case.folder, [(b"a.txt", b"a"), (b"b.pdf", b"b")])
            os.chmod(case.folder, 0o777)
            spoil(case.state)
            if unprivileged and os.geteuid() == 0:
                os.chown(case.state, NOBODY, NOBODY)
                os.chown(os.path.join(case.state, b"quarrin"), NOBODY, NOBODY)
            before = record_tree(case.folder)
            run = case.qarn(case.folder, b"*", b"-t", b"0")
            checks.equal("exit code", run.returncode, 1)
            checks.equal("output", run.stdout, b"Processing, sort by file extention *...\n")
            checks.equal("errors", run.stderr, b"qarn: error: Can't write the journal in " +
                         case.state + b"/quarrin (" + reason + b")\n")
            checks.equal("the folder", record_tree(case.folder), before)

            preview = case.qarn(b"--dry-run", case.folder, b"*", b"-t", b"0")
            checks.equal("the preview's exit code", preview.returncode, 0)
            checks.equal("the folder after the preview", record_tree(case.folder), before)
            unjournaled = case.qarn(b"--no-journal", case.folder, b"*", b"-t", b"0")
            checks.equal("exit code with --no-journal", unjournaled.returncode, 0)
            checks.true("--no-journal moves", os.path.exists(
                os.path.join(case.folder, b"txt", b"a.txt")))
            nothing_to_undo(checks, case.qarn(b"--undo", case.folder), case.folder)
        finally:
            case.close()


def damaged_journals(checks, base, qarn):
    """A journal that cannot be read all through is never passed over: each
    line that cannot be read is told (exit 3) and the run is not marked, so
    the next undo says so again and takes back no run before it; one whose
    header cannot be read is an error that names it and touches nothing. A
    last line cut off, as a kill leaves it, is no damage."""
    def bad_escape(text):
        return text.replace(b"M txt b.txt ", b"M txt b%.txt ")

    def unknown_record(text):
        at = text.index(b"\n", text.index(b"M txt b.txt ")) + 1
        return text[:at] + b"Q 1\n" + text[at:]

    def line_of(text, part):
        return text[:text.index(part)].count(b"\n") + 1

    # name, damage, the line told and why (None: the whole journal), exit
    # code, the files moved back by the first undo
    rows = [
        ("a name badly escaped", bad_escape, (b"M txt b%.txt ", b"a malformed name"), 3,
         [b"a.txt"]),
        ("an unknown record", unknown_record, (b"Q 1\n", b"an unknown record"), 3,
         [b"a.txt", b"b.txt"]),
        ("the first line", lambda text: b"Quarrel" + text[7:],
         b"line 1: not a journal this version can read", 1, []),
        ("cut off within its header", lambda text: text[:text.index(b"folder ") + 9],
         b"cut off within its header", 1, []),
        ("its last line cut off, as by a kill", lambda text: text[:-3], None, 0,
         [b"a.txt", b"b.txt"]),
    ]
    for name, damage, told, code, back in rows:
        checks.case = "damaged journal: " + name
        case = Case(base, qarn)
        try:
            make_entries(case.folder, [(b"old.txt", b"moved by the run before")])
            case.qarn(case.folder, b"*", b"-t", b"0")
            make_entries(case.folder, [(b"a.txt", b"a"), (b"b.txt", b"b")])
            run = case.qarn(case.folder, b"*", b"-t", b"0")
            moved = moved_in_order(run.stdout, [b"a.txt", b"b.txt"])
            checks.equal("files moved", sorted(moved), [b"a.txt", b"b.txt"])
            newest = journals(case.state)[-1]
            path = os.path.join(case.state, b"quarrin", newest)
            with open(path, "rb") as f:
                text = damage(f.read())
            with open(path, "wb") as f:
                f.write(text)
            before = record_tree(case.folder, False)

            undo = case.qarn(b"--undo", case.folder)
            checks.equal("exit code", undo.returncode, code)
            expected = b"".join(b"file: " + n + b" moved back to: " + case.folder + b"/\n"
                                for n in reversed(moved) if n in back)
            if code == 1:
                checks.equal("output", undo.stdout, b"")
                checks.equal("errors", undo.stderr, b"qarn: error: Can't read the journal " +
                             path + b" (" + told + b")\n")
                checks.equal("the folder", record_tree(case.folder, False), before)
            elif told is not None:
                part, why = told
                line = b"journal: %s line %d not read (%s)\n" % (path, line_of(text, part), why)
                checks.equal("output", undo.stdout, expected + line + b"Finished !\n")
                again = case.qarn(b"--undo", case.folder)
                checks.equal("exit code of the undo after", again.returncode, 3)
                checks.equal("output of the undo after", again.stdout, line + b"Finished !\n")
            else:
                checks.equal("output", undo.stdout, expected + b"Finished !\n")
            checks.equal("journal marked taken back", journals(case.state)[-1].endswith(
                b".undone"), code == 0)
            checks.true("the run before not taken back", code == 0 or os.path.exists(
                os.path.join(case.folder, b"txt", b"old.txt")))
        finally:
            case.close()


def journals_kept(checks, base, qarn):
    """A run removes the journals older than 30 days and keeps the newest 100."""
    rows = [
        ("older than 30 days", [31 * DAY, 29 * DAY, 40 * DAY], [29 * DAY]),
        ("at most 100", list(range(60, 60 * 121, 60)), list(range(60, 60 * 100, 60))),
    ]
    for name, ages, kept_ages in rows:
        checks.case = "journals kept: " + name
        case = Case(base, qarn)
        try:
            store = os.path.join(case.state, b"quarrin")
            os.makedirs(store)
            now_us = int(time.time() * 1e6)
            planted = {}
            for index, age in enumerate(ages):
                started = now_us - age * 10**6
                journal = b"run-%020d-%d.%s" % (started, index + 1,
                                               b"undone" if index % 2 else b"journal")
                with open(os.path.join(store, journal), "wb") as f:
                    f.write(b"quarrin-journal 1\nfolder /elsewhere\nidentity -\nsort 2\n"
                            b"started %d\nend 0\n" % started)
                planted[age] = journal
            make_entries(case.folder, [(b"a.txt", b"a")])
            run = case.qarn(case.folder, b"*", b"-t", b"0")
            checks.equal("exit code", run.returncode, 0)
            left = journals(case.state)
            checks.equal("planted journals left", sorted(j for j in left if j in
                                                         planted.values()),
                         sorted(planted[age] for age in kept_ages))
            checks.equal("journals of the run", len(left) - len(kept_ages), 1)
            undo = case.qarn(b"--undo", case.folder)
            checks.equal("the undo finds its run among the others", undo.stdout,
                         undo_lines(case.folder, [b"a.txt"]))
        finally:
            case.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--base", help="where the fixtures are made (default /dev/shm, "
                                       "else the temporary folder)")
    arguments = parser.parse_args()
    qarn = os.path.abspath(arguments.qarn).encode()
    base = arguments.base
    if base is None:
        shm = "/dev/shm"
        base = shm if os.path.isdir(shm) and os.access(shm, os.W_OK) else tempfile.gettempdir()
    base = os.fsencode(base)

    checks = Checks()
    for row in ROUND_TRIPS:
        round_trip(checks, base, qarn, row)
    two_runs(checks, base, qarn)
    interference(checks, base, qarn)
    journal_refused(checks, base, qarn)
    damaged_journals(checks, base, qarn)
    journals_kept(checks, base, qarn)
    mounted = identities(checks, base, qarn)
    for failure in checks.failures:
        print(failure, file=sys.stderr)
    print(f"undo-e2e: {len(ROUND_TRIPS)} round trips, two runs, interference, "
          f"refused journals, damaged journals, journals kept, identities "
          f"({mounted} file systems mounted); {len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
