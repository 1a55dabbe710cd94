"""A model of one run of qarn over a folder: from the folder as it lies on
disk before the run, the exact standard output, standard error and exit
code to expect, and where every entry must be afterwards.

The model walks the listing in the order the file system gives it, and keeps
track of what the run changes (entries moved, subfolders made), so that a
link whose target moved away, or a key whose subfolder an earlier file
created, is judged as the run meets it.

Names are compared as the file system compares them (fs_traits): on exFAT
the keys "txt" and "TXT" lead to one subfolder, and a file "A.txt" finds its
name taken by "a.txt". A subfolder whose name the file system refuses is not
made, and the line gives the reason it refused.
"""

import errno
import os
import stat
import time

from qarn_oracle import (CREATION_SWITCHES, DATE_SWITCHES, START_TEXTS, creation_seconds,
                         elapsed_days, even_second, extension_key, first_character_key,
                         mask_matches, strerror)

MAX_LINK_DEPTH = 40

# The reason given for a file that is already where its key puts it.
IN_PLACE = b"already in that folder"


class Entry:
    def __init__(self, kind, target=None, mtime=None, creation=None):
        self.kind = kind        # "file" (any non-folder, non-link), "dir" or "link"
        self.target = target    # a link's target, bytes
        self.mtime = mtime      # seconds, the entry's own
        self.creation = creation


class Expected:
    def __init__(self):
        self.out = b""
        self.err = b""
        self.exit_code = 0
        self.moves = {}         # entry name -> relative path it goes to
        self.created = set()    # subfolders the run makes


def read_folder(folder):
    """The folder's top level and its subfolders' names, as the model needs them."""
    entries = {}
    contents = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        st = os.lstat(path)
        if stat.S_ISDIR(st.st_mode):
            entries[name] = Entry("dir")
            contents[name] = set(os.listdir(path))
            continue
        seconds, _ = creation_seconds(path)
        kind = "link" if stat.S_ISLNK(st.st_mode) else "file"
        target = os.readlink(path) if kind == "link" else None
        entries[name] = Entry(kind, target, st.st_mtime_ns // 10**9, seconds)
    return entries, contents


class ExactNames:
    """A file system where a name is its bytes and every name can be made."""

    case_insensitive = False

    @staticmethod
    def find(names, name):
        return name if name in names else None

    @staticmethod
    def folder_refusal(name):
        return None


class Run:
    def __init__(self, folder, folder_arg, switch, mask, age, date_keys, traits=ExactNames):
        self.folder = folder
        self.prefix = folder_arg + b"/"
        self.switch = switch
        self.mask = mask
        self.age = age
        self.date_keys = date_keys
        self.traits = traits
        self.entries, self.contents = read_folder(folder)
        self.listing = os.listdir(folder)  # the order readdir gives
        # A preview moves nothing: what it reads on the disk stays as it was,
        # and only the subfolders it would make and the names it would free
        # are kept in mind.
        self.original = dict(self.entries)
        self.made = set()
        self.freed = set()

    def resolve(self, name, depth=0, entries=None):
        """What a name of the top level leads to now, links followed:
        ("dir", folder name or None), ("file", mtime), ("missing",) or ("loop",)."""
        entries = self.entries if entries is None else entries
        stored = self.traits.find(entries, name)
        if stored is None:
            return ("missing",)
        entry = entries[stored]
        if entry.kind == "dir":
            return ("dir", stored)
        if entry.kind == "file":
            return ("file", entry.mtime)
        if depth >= MAX_LINK_DEPTH:
            return ("loop",)
        if entry.target.startswith(b"/"):
            return resolve_outside(entry.target)
        return self.resolve(entry.target, depth + 1, entries)

    def predict(self, now_ms, preview=False):
        """What the run prints and does; with `preview`, what a --dry-run
        prints, in the same words but for "would"."""
        verbs = ((b" would move to: ", b" would not move to: ") if preview else
                 (b" moved to: ", b" not moved to: "))
        expected = Expected()
        out = [START_TEXTS[self.switch].encode() + self.mask + b"..."]
        any_stayed = False
        for name in self.listing:
            if not mask_matches(self.mask, name):
                continue
            entry = self.entries[name]
            followed = self.resolve(name, entries=self.original if preview else None)
            if followed[0] == "dir":
                continue
            unreadable = followed[0] in ("missing", "loop")
            reads_mtime = self.switch not in CREATION_SWITCHES and (
                self.age > 0 or self.switch in DATE_SWITCHES)
            if unreadable and reads_mtime:
                reason = strerror(errno.ELOOP if followed[0] == "loop" else errno.ENOENT)
                expected.err = (b"qarn: error: Invalid argument to date encode (reading the "
                                b"modification time of " + self.prefix + name + b": " +
                                reason + b")\n")
                expected.exit_code = 1
                expected.out = b"".join(line + b"\n" for line in out)
                return expected
            if self.age > 0:
                if self.switch in CREATION_SWITCHES:
                    file_ms = entry.creation * 1000
                else:
                    file_ms = even_second(followed[1]) * 1000
                if elapsed_days(file_ms, now_ms) < self.age:
                    continue
            key = self.key(name, entry, followed)
            reason = self.foresee(name, key) if preview else self.move(name, key, expected)
            verb = verbs[0] if reason is None else verbs[1]
            line = b"file: " + name + verb + self.prefix + key + b"/"
            if reason is not None:
                line += b" (" + reason + b")"
                any_stayed = any_stayed or reason != IN_PLACE
            out.append(line)
        out.append(b"Finished !")
        expected.out = b"".join(line + b"\n" for line in out)
        expected.exit_code = 3 if any_stayed else 0
        return expected

    def key(self, name, entry, followed):
        if self.switch == "-t":
            return extension_key(name)
        if self.switch == "-a":
            return first_character_key(name)
        if self.switch in CREATION_SWITCHES:
            return self.date_keys.key(self.switch, entry.creation)
        return self.date_keys.key(self.switch, even_second(followed[1]))

    def foresee(self, name, key):
        """What a preview says of the move: the folder as it is on the disk,
        but for the subfolders made and the names freed by the moves it
        foretold before. What only the move can tell (a name the file system
        refuses for a folder) it cannot know."""
        if key in (b"", b"."):
            return IN_PLACE
        if key in self.made:
            self.freed.add(name)
            return None
        into = ("missing",) if key in self.freed else self.resolve(key, entries=self.original)
        if into[0] == "missing" and (key in self.freed or
                                     self.traits.find(self.original, key) is None):
            self.made.add(key)
            self.freed.add(name)
            return None
        if into[0] == "missing":
            return strerror(errno.ENOENT)
        if into[0] == "loop":
            return strerror(errno.ELOOP)
        if into[0] == "file":
            return strerror(errno.ENOTDIR)
        subfolder = into[1]
        if subfolder is None:
            raise AssertionError("a key leads out of the folder: the plan should prevent it")
        if self.traits.find(self.contents[subfolder], name) is not None:
            return strerror(errno.EEXIST)
        self.freed.add(name)
        return None

    def move(self, name, key, expected):
        """Applies the move to the model; None when it succeeds, else the
        reason the line gives."""
        if key in (b"", b"."):
            return IN_PLACE  # the key names the folder itself: nothing to do
        into = self.resolve(key)
        if into[0] == "missing" and self.traits.find(self.entries, key) is None:
            refusal = self.traits.folder_refusal(key)
            if refusal is not None:
                return strerror(refusal)  # the move finds no folder, making one fails
            self.entries[key] = Entry("dir")
            self.contents[key] = set()
            expected.created.add(key)
            into = ("dir", key)
        if into[0] == "missing":
            return strerror(errno.ENOENT)  # a dangling link bears the key's name
        if into[0] == "loop":
            return strerror(errno.ELOOP)
        if into[0] == "file":
            return strerror(errno.ENOTDIR)
        subfolder = into[1]
        if subfolder is None:
            raise AssertionError("a key leads out of the folder: the plan should prevent it")
        if self.traits.find(self.contents[subfolder], name) is not None:
            return strerror(errno.EEXIST)
        self.contents[subfolder].add(name)
        del self.entries[name]
        expected.moves[name] = os.path.join(subfolder, name)
        return None


def resolve_outside(target):
    try:
        st = os.stat(target)
    except OSError as error:
        return ("loop",) if error.errno == errno.ELOOP else ("missing",)
    if stat.S_ISDIR(st.st_mode):
        return ("dir", None)
    return ("file", st.st_mtime_ns // 10**9)


def now_ms():
    return time.time_ns() // 1_000_000
