"""What qarn ought to do, worked out without its code: the keys, the mask,
the lines it prints, and a record of a folder to compare before and after.

Names are bytes throughout, as Linux stores them. The keys are computed the
way a user would check them by hand: the extension with bytes.rpartition,
the first character with Python's own UTF-8 decoder, dates with the C
library's strftime under the locale's own D_FMT.
"""

import atexit
import ctypes
import ctypes.util
import hashlib
import locale
import os
import shutil
import stat
import tempfile
import time

SWITCHES = ["-md", "-t", "-a", "-my", "-mm", "-cd", "-cy", "-cm"]

START_TEXTS = {
    "-md": "Processing, sort by file modification date ",
    "-t": "Processing, sort by file extention ",
    "-a": "Processing, sort by first character ",
    "-my": "Processing, sort by file modification year ",
    "-mm": "Processing, sort by file modification year.month ",
    "-cd": "Processing, sort by file creation date ",
    "-cy": "Processing, sort by file creation year ",
    "-cm": "Processing, sort by file creation year.month ",
}

DATE_SWITCHES = {"-md", "-my", "-mm", "-cd", "-cy", "-cm"}
CREATION_SWITCHES = {"-cd", "-cy", "-cm"}

MS_PER_DAY = 86_400_000


def strerror(number):
    return os.strerror(number).encode()


# --- keys -----------------------------------------------------------------


def extension_key(name):
    head, dot, tail = name.rpartition(b".")
    return tail if dot else b"noExt"


def first_character_key(name):
    # surrogateescape turns each byte that is not valid UTF-8 into one
    # character of its own, and gives back exactly that byte.
    text = name.decode("utf-8", "surrogateescape")
    return text[:1].encode("utf-8", "surrogateescape")


def even_second(seconds):
    """Modification times count to the even second below (towards the past)."""
    return seconds - seconds % 2


class DateKeys:
    """Date keys under one TZ and one LC_TIME, from the C library itself."""

    def __init__(self, tz, lc_time):
        os.environ["TZ"] = tz
        time.tzset()
        locale.setlocale(locale.LC_TIME, lc_time)
        self.d_fmt = locale.nl_langinfo(locale.D_FMT)

    def key(self, switch, seconds):
        local = time.localtime(seconds)
        if switch in ("-md", "-cd"):
            text = time.strftime(self.d_fmt, local).replace("/", "-")
        elif switch in ("-my", "-cy"):
            text = str(local.tm_year)
        else:
            text = f"{local.tm_year}-{local.tm_mon}"
        return text.encode().strip(bytes(range(0x21)))


def elapsed_days(file_ms, now_ms):
    return abs(now_ms - file_ms) // MS_PER_DAY


# --- the mask -------------------------------------------------------------


def _fold(ch):
    if "\udc80" <= ch <= "\udcff":
        return ch  # a byte that is not UTF-8 matches only itself
    upper = ch.upper()
    if len(upper) != 1:
        upper = ch
    lower = upper.lower()
    return lower if len(lower) == 1 else upper


def _units(raw):
    return [_fold(c) for c in raw.decode("utf-8", "surrogateescape")]


def mask_matches(mask, name):
    """"*" any run, "?" one character, letter case ignored, "*.*" everything."""
    if mask == b"":
        return False
    if mask in (b"*", b"*.*"):
        return True
    pattern = _units(mask)
    text = _units(name)
    # reachable[j]: the pattern so far can match the first j characters.
    reachable = [True] + [False] * len(text)
    for p in pattern:
        if p == "*":
            for j in range(1, len(text) + 1):
                reachable[j] = reachable[j] or reachable[j - 1]
        else:
            for j in range(len(text), 0, -1):
                reachable[j] = reachable[j - 1] and (p == "?" or p == text[j - 1])
            reachable[0] = False
    return reachable[len(text)]


# --- times of an entry ----------------------------------------------------


class _Timestamp(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_int64), ("tv_nsec", ctypes.c_uint32),
                ("reserved", ctypes.c_int32)]


class _Statx(ctypes.Structure):
    _fields_ = [("mask", ctypes.c_uint32), ("blksize", ctypes.c_uint32),
                ("attributes", ctypes.c_uint64), ("nlink", ctypes.c_uint32),
                ("uid", ctypes.c_uint32), ("gid", ctypes.c_uint32),
                ("mode", ctypes.c_uint16), ("spare0", ctypes.c_uint16),
                ("ino", ctypes.c_uint64), ("size", ctypes.c_uint64),
                ("blocks", ctypes.c_uint64), ("attributes_mask", ctypes.c_uint64),
                ("atime", _Timestamp), ("btime", _Timestamp), ("ctime", _Timestamp),
                ("mtime", _Timestamp), ("spare", ctypes.c_uint64 * 20)]


_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_AT_FDCWD = -100
_AT_SYMLINK_NOFOLLOW = 0x100
_STATX_MTIME = 0x40
_STATX_BTIME = 0x800


def creation_seconds(path):
    """The birth time of the entry itself, or its own modification time where
    the file system records no birth time."""
    buffer = _Statx()
    if _libc.statx(_AT_FDCWD, path, _AT_SYMLINK_NOFOLLOW, _STATX_MTIME | _STATX_BTIME,
                   ctypes.byref(buffer)) != 0:
        raise OSError(ctypes.get_errno(), "statx", path)
    if buffer.mask & _STATX_BTIME:
        return buffer.btime.tv_sec, buffer.btime.tv_nsec
    return buffer.mtime.tv_sec, buffer.mtime.tv_nsec


# --- a record of a tree ---------------------------------------------------


def describe(path):
    """What an entry is and holds, links not followed: enough to tell that it
    is the same entry with the same content."""
    st = os.lstat(path)
    if stat.S_ISREG(st.st_mode):
        with open(path, "rb") as f:
            content = hashlib.sha256(f.read()).hexdigest()
    elif stat.S_ISLNK(st.st_mode):
        content = os.readlink(path)
    else:
        content = None
    return (stat.S_IFMT(st.st_mode), st.st_nlink, content)


def walk(root):
    """Every entry below root as {relative path: (dev, ino, description)};
    links are not followed, real folders are entered."""
    found = {}
    pending = [b""]
    while pending:
        relative = pending.pop()
        for name in os.listdir(os.path.join(root, relative) if relative else root):
            rel = os.path.join(relative, name) if relative else name
            full = os.path.join(root, rel)
            st = os.lstat(full)
            found[rel] = (st.st_dev, st.st_ino, describe(full))
            if stat.S_ISDIR(st.st_mode):
                pending.append(rel)
    return found


def snapshot(root):
    """A record of a tree that changes when anything in it changes."""
    record = {}
    for rel, (dev, ino, description) in walk(root).items():
        st = os.lstat(os.path.join(root, rel))
        record[rel] = (ino, description, st.st_mtime_ns, st.st_mode)
    return record


def record_tree(root, folder_times=True):
    """Every entry below root as {relative path: (type, size, content, mtime)}:
    names as bytes, the content's hash (a link's target), and the time of
    last change, also of folders unless `folder_times` is false: moving an
    entry in or out of a folder changes its time, and an undo cannot give
    that back. Inode numbers and ctimes are left out."""
    record = {}
    for rel in walk(root):
        st = os.lstat(os.path.join(root, rel))
        kind, _, content = describe(os.path.join(root, rel))
        is_dir = stat.S_ISDIR(st.st_mode)
        record[rel] = (kind, None if is_dir else st.st_size, content,
                       st.st_mtime_ns if folder_times or not is_dir else None)
    return record


def private_state_folder():
    """Sends the journals of every qarn this process starts to a temporary
    folder, removed at exit: a test never writes to the user's own."""
    state = tempfile.mkdtemp(prefix="quarrin-state-")
    os.environ["XDG_STATE_HOME"] = state
    atexit.register(shutil.rmtree, state, ignore_errors=True)
    return state
