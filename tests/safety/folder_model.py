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

The user running has the rights the kernel gives it (User): a folder it may
not write or enter refuses the move, a sticky folder refuses it another
user's file, and in a shared folder (sticky, writable by all) another user's
link is not followed to a subfolder.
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


# The reason given for a move through a link that another user made in a
# shared folder.
FOREIGN_LINK = b"a link of another user in a shared folder"


class Entry:
    def __init__(self, kind, target=None, mtime=None, creation=None, st=None):
        self.kind = kind        # "file" (any non-folder, non-link), "dir" or "link"
        self.target = target    # a link's target, bytes
        self.mtime = mtime      # seconds, the entry's own
        self.creation = creation
        self.uid = st.st_uid if st else os.geteuid()
        self.gid = st.st_gid if st else os.getegid()
        self.mode = st.st_mode if st else stat.S_IFDIR | 0o755


class User:
    """Whose rights a run has, and what the kernel lets that user do."""

    def __init__(self, uid, gid):
        self.uid = uid
        self.gid = gid

    def may(self, entry, want):
        """Whether the user has the permission bits `want` (2 write, 1 search)
        on a folder."""
        if self.uid == 0:
            return True  # root passes both on folders
        if entry.uid == self.uid:
            bits = entry.mode >> 6
        elif entry.gid == self.gid:
            bits = entry.mode >> 3
        else:
            bits = entry.mode
        return bits & want == want


def sibling(target):
    """The name of the folder a link's target names, else None."""
    while target.startswith(b"./"):
        target = target[2:].lstrip(b"/")
    if target in (b"", b".", b"..") or b"/" in target:
        return None
    return target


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
            entries[name] = Entry("dir", st=st)
            contents[name] = set(os.listdir(path))
            continue
        seconds, _ = creation_seconds(path)
        kind = "link" if stat.S_ISLNK(st.st_mode) else "file"
        target = os.readlink(path) if kind == "link" else None
        entries[name] = Entry(kind, target, st.st_mtime_ns // 10**9, seconds, st)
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
    def __init__(self, folder, folder_arg, switch, mask, age, date_keys, traits=ExactNames,
                 user=None):
        self.folder = folder
        self.prefix = folder_arg + b"/"
        self.switch = switch
        self.mask = mask
        self.age = age
        self.date_keys = date_keys
        self.traits = traits
        self.user = user or User(os.geteuid(), os.getegid())
        self.entries, self.contents = read_folder(folder)
        self.itself = Entry("dir", st=os.stat(folder))
        self.listing = os.listdir(folder)  # the order readdir gives
        # The run met what only this file system does: a name it takes for
        # another in other letter case, or a folder name it refuses. A
        # preview, which makes no folder, cannot know these.
        self.fs_specific = False

    def find(self, names, name):
        stored = self.traits.find(names, name)
        if stored is not None and stored != name:
            self.fs_specific = True
        return stored

    def resolve(self, name, depth=0):
        """What a name of the top level leads to now, links followed:
        ("dir", folder name or None), ("file", mtime), ("missing",) or ("loop",)."""
        stored = self.find(self.entries, name)
        if stored is None:
            return ("missing",)
        entry = self.entries[stored]
        if entry.kind == "dir":
            return ("dir", stored)
        if entry.kind == "file":
            return ("file", entry.mtime)
        if depth >= MAX_LINK_DEPTH:
            return ("loop",)
        if entry.target.startswith(b"/"):
            return resolve_outside(entry.target)
        if sibling(entry.target) is None:
            raise AssertionError(f"a link the model cannot follow: {entry.target!r}")
        return self.resolve(sibling(entry.target), depth + 1)

    def predict(self, now_ms):
        """What the run prints and does."""
        expected = Expected()
        out = [START_TEXTS[self.switch].encode() + self.mask + b"..."]
        any_stayed = False
        for name in self.listing:
            if not mask_matches(self.mask, name):
                continue
            entry = self.entries[name]
            followed = self.resolve(name)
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
            reason = self.move(name, key, expected)
            line = b"file: " + name + (b" moved to: " if reason is None else b" not moved to: ")
            line += self.prefix + key + b"/"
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

    def foreign_link(self, key):
        """Whether the key's subfolder is reached through a link that another
        user made in a shared folder (sticky, writable by all): the run's
        rule, as the kernel's fs.protected_symlinks, checked along the links
        of the folder that name one another."""
        if not (self.itself.mode & stat.S_ISVTX and self.itself.mode & stat.S_IWOTH):
            return False
        name = key
        for _ in range(MAX_LINK_DEPTH):
            stored = self.find(self.entries, name)
            if stored is None or self.entries[stored].kind != "link":
                return False
            link = self.entries[stored]
            if link.uid not in (self.user.uid, self.itself.uid):
                return True
            name = sibling(link.target)
            if name is None:
                return False
        return False

    def move(self, name, key, expected):
        """Applies the move to the model; None when it succeeds, else the
        reason the line gives. The kernel's checks in its order: the folders
        on the path may be searched, the name is free, the file may be taken
        out of the folder (written; sticky: the user's file or folder), and
        put into the subfolder (written)."""
        if key in (b"", b"."):
            return IN_PLACE  # the key names the folder itself: nothing to do
        if self.foreign_link(key):
            return FOREIGN_LINK
        user = self.user
        into = self.resolve(key)
        if into[0] == "missing" and self.find(self.entries, key) is None:
            refusal = self.traits.folder_refusal(key)
            if refusal is not None:
                self.fs_specific = True
                return strerror(refusal)  # the move finds no folder, making one fails
            if not user.may(self.itself, 3):
                return strerror(errno.EACCES)
            self.entries[key] = Entry("dir")
            self.entries[key].uid, self.entries[key].gid = user.uid, user.gid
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
        sub = self.entries[subfolder]
        if not user.may(sub, 1):
            return strerror(errno.EACCES)
        if self.find(self.contents[subfolder], name) is not None:
            return strerror(errno.EEXIST)
        if not user.may(self.itself, 3):
            return strerror(errno.EACCES)
        if (self.itself.mode & stat.S_ISVTX and user.uid not in (0, self.itself.uid)
                and self.entries[name].uid != user.uid):
            return strerror(errno.EPERM)
        if not user.may(sub, 3):
            return strerror(errno.EACCES)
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
