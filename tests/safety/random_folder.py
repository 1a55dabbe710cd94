"""Seeded random folders of the awkward kind: names that are not UTF-8, hold
line breaks, start with "-", fill all 255 bytes or equal another file's key;
subfolders; links to files, to folders, dangling and looping; FIFOs and
sockets. Beside the folder lies an "outside" tree that links point into and
that a run must never change.
"""

import os
import random
import stat
import time

from qarn_oracle import (CREATION_SWITCHES, DATE_SWITCHES, SWITCHES, even_second,
                         extension_key, first_character_key)

STEMS = [
    b"report", b"Notes", b"IMG_0042", b"a", b"B", b"x y", b"data-2024",
    b"\xc3\xa9t\xc3\xa9", b"\xc3\x89T\xc3\x89", b"\xd0\xb6\xd0\x96", b"\xe4\xb8\xad\xe6\x96\x87",
    b"\xf0\x9f\x98\x80", b"\xcf\x82\xce\xa3", b"\xc3\x9f",
    b"caf\xe9", b"\xff\xfe", b"\xed\xa0\x80x", b"\xc0\xaf", b"\xe4\xb8",
    b"line\nbreak", b"\n", b"-rf", b"--help", b"*", b"?", b"a\\b", b"c:d",
    b"\tTab", b" lead", b"trail ", b"\x01ctl", b"#", b"%d",
]
EXTENSIONS = [
    b".txt", b".TXT", b".pdf", b".tar.gz", b".jpg", b".JPG", b"", b"", b"", b".",
    b".\xc3\xa9", b".\xc3\x89", b".\xff", b". x", b".\n", b"..", b".noExt",
]
MASKS = [
    b"*", b"*.*", b"*.txt", b"*.TXT", b"?", b"??*", b"*?", b"a*", b"A*", b"*a*", b"-*",
    b".*", b"*.", b"\xc3\x89*", b"\xc3\xa9*", b"*\xff*", b"*\n*", b"**", b"*.*.*", b"*x*y*",
    b"\xce\xa3*", b"*.jpg", b"[a]*",
]
LOCALES = ["C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8"]
ZONES = ["UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Pacific/Chatham",
         "Australia/Lord_Howe"]
AGES = [1, 2, 30, 365, 3650, 40000, 2147483647]


def random_name(rng):
    roll = rng.random()
    if roll < 0.08:  # as long as a name may be
        fill = rng.choice(STEMS[:14]) or b"L"
        ext = rng.choice(EXTENSIONS)
        body = (fill * 255)[:255 - len(ext)]
        return body + ext
    name = b"".join(rng.choice(STEMS) for _ in range(rng.randint(1, 2)))
    name += rng.choice(EXTENSIONS)
    if rng.random() < 0.12:
        name = b"." + name
    if rng.random() < 0.06:
        name = b"-" + name
    return name


def valid_name(name, taken):
    return (name not in (b"", b".", b"..") and b"/" not in name and b"\0" not in name
            and len(name) <= 255 and name not in taken)


def random_mtime(rng, now):
    """Whole days plus half a day away from now, so that no age limit falls
    within minutes of a file's age; a few fixed awkward moments besides."""
    if rng.random() < 0.1:
        return rng.choice([0, -1, 1, 315532799, 315532800, 4354819200])
    days = rng.choice([rng.randint(-3, 40), rng.randint(-30000, 30000)])
    return int(now) - days * 86400 - 43200 - rng.randint(0, 3600)


class Plan:
    """What a seed makes: the run's parameters and the folder's entries."""

    def __init__(self, seed, base, available_locales):
        rng = random.Random(seed)
        self.rng = rng
        self.seed = seed
        self.switch = rng.choice(SWITCHES)
        self.age = 0 if rng.random() < 0.5 else rng.choice(AGES)
        self.zone = rng.choice(ZONES)
        self.lc_time = rng.choice([l for l in LOCALES if l in available_locales] or ["C"])
        self.folder_form = rng.choice(["absolute", "trailing", "relative"])
        self.second_run = rng.random() < 0.25
        self.base = base
        self.mask = None  # chosen once the names are known


def build(plan, root, date_keys):
    """Makes root/folder and root/outside; returns the mask to run with."""
    rng = plan.rng
    now = time.time()
    folder = os.path.join(root, b"folder")
    outside = os.path.join(root, b"outside")
    os.makedirs(os.path.join(outside, b"dir"))
    with open(os.path.join(outside, b"file"), "wb") as f:
        f.write(b"outside file")
    os.utime(os.path.join(outside, b"file"), ns=(0, random_mtime(rng, now) * 10**9))
    with open(os.path.join(outside, b"dir", b"inner"), "wb") as f:
        f.write(b"outside inner")
    os.symlink(b"loop-b", os.path.join(outside, b"loop-a"))
    os.symlink(b"loop-a", os.path.join(outside, b"loop-b"))
    os.mkdir(folder)

    taken = set()
    mtimes = {}

    def fresh_name():
        for _ in range(50):
            name = random_name(rng)
            if valid_name(name, taken):
                taken.add(name)
                return name
        return None

    def set_mtime(name, follow=False):
        seconds = random_mtime(rng, now)
        mtimes[name] = seconds
        os.utime(os.path.join(folder, name), ns=(0, seconds * 10**9), follow_symlinks=follow)

    def key_of(name):
        if plan.switch == "-t":
            return extension_key(name)
        if plan.switch == "-a":
            return first_character_key(name)
        if plan.switch in CREATION_SWITCHES:
            return date_keys.key(plan.switch, int(now))
        return date_keys.key(plan.switch, even_second(mtimes[name])) if name in mtimes else None

    # Files, FIFOs and sockets.
    plain = []
    for _ in range(rng.randint(0, 12)):
        name = fresh_name()
        if name is None:
            continue
        path = os.path.join(folder, name)
        kind = rng.random()
        if kind < 0.08:
            os.mkfifo(path)
        elif kind < 0.14:
            os.mknod(path, stat.S_IFSOCK | 0o600)
        else:
            with open(path, "wb") as f:
                f.write(b"content of " + name + bytes([rng.randrange(256)]))
        set_mtime(name)
        plain.append(name)

    # Entries named after another file's key, of every kind.
    keys = [k for k in (key_of(n) for n in plain) if k is not None]
    for key in rng.sample(keys, min(len(keys), rng.randint(0, 3))):
        if not valid_name(key, taken):
            continue
        taken.add(key)
        path = os.path.join(folder, key)
        kind = rng.choice(["file", "dir", "dir-with-clash", "dangling", "loop", "fifo"])
        if kind == "file":
            with open(path, "wb") as f:
                f.write(b"a file named like a key")
            set_mtime(key)
            plain.append(key)
        elif kind == "fifo":
            os.mkfifo(path)
            set_mtime(key)
        elif kind == "dangling":
            os.symlink(os.path.join(outside, b"missing"), path)
        elif kind == "loop":
            os.symlink(key, path)
        else:
            os.mkdir(path)
            if kind == "dir-with-clash":
                # A name already taken in the subfolder: never replaced.
                clashing = [n for n in plain if key_of(n) == key]
                for name in clashing[:1]:
                    with open(os.path.join(path, name), "wb") as f:
                        f.write(b"ordered before")

    # Subfolders with something inside, which a run never enters.
    subfolders = []
    for _ in range(rng.randint(0, 2)):
        name = fresh_name()
        if name is None:
            continue
        os.mkdir(os.path.join(folder, name))
        with open(os.path.join(folder, name, b"inside"), "wb") as f:
            f.write(b"in a subfolder")
        subfolders.append(name)

    # Links of every sort.
    for _ in range(rng.randint(0, 5)):
        name = fresh_name()
        if name is None:
            continue
        choices = ["outside-file", "outside-dir", "outside-file", "outside-dir"]
        if rng.random() < 0.3:
            choices += ["dangling", "loop", "self-loop"]  # these end date runs early
        if plain:
            choices.append("inside-file")
        if subfolders:
            choices.append("inside-dir")
        kind = rng.choice(choices)
        target = {
            "outside-file": os.path.join(outside, b"file"),
            "outside-dir": os.path.join(outside, b"dir"),
            "dangling": os.path.join(outside, b"missing"),
            "loop": os.path.join(outside, b"loop-a"),
            "self-loop": name,
            "inside-file": rng.choice(plain) if plain else b"",
            "inside-dir": rng.choice(subfolders) if subfolders else b"",
        }[kind]
        os.symlink(target, os.path.join(folder, name))
        set_mtime(name)

    # No key may name a link to a folder outside: files would leave through it.
    keys_now = {key_of(n) for n in taken}
    if plan.switch in DATE_SWITCHES - CREATION_SWITCHES:
        outside_seconds = os.stat(os.path.join(outside, b"file")).st_mtime_ns // 10**9
        keys_now.add(date_keys.key(plan.switch, even_second(outside_seconds)))
    for name in taken:
        path = os.path.join(folder, name)
        if name in keys_now and os.path.islink(path) and os.readlink(path) == os.path.join(
                outside, b"dir"):
            os.unlink(path)
            os.symlink(os.path.join(outside, b"missing"), path)

    # A key that names a link to a subfolder: files go through it into that folder.
    if subfolders and keys and rng.random() < 0.2:
        key = rng.choice(keys)
        if valid_name(key, taken):
            taken.add(key)
            os.symlink(rng.choice(subfolders), os.path.join(folder, key))

    names = sorted(taken)
    masks = list(MASKS)
    if names:
        picked = rng.choice(names)
        masks.append(picked)
        masks.append(bytes(ord("?") if i % 2 else c for i, c in enumerate(picked)))
    mask = rng.choice([b"*", b"*.*"]) if rng.random() < 0.4 else rng.choice(masks)
    if rng.random() < 0.02:
        mask = b""  # dropped like any empty argument: the command line is refused
    return mask
