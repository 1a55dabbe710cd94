"""Seeded random folders of the awkward kind: names that are not UTF-8, hold
line breaks, start with "-", fill all 255 bytes or equal another file's key;
subfolders; links to files, to folders, dangling and looping; FIFOs and
sockets. Beside the folder lies an "outside" tree that links point into and
that a run must never change.

Only what the file system stores is made (fs_traits): a name it refuses is
passed over for another, kinds of entry it lacks are left out, and times stay
within the range the caller gives (exFAT keeps none before 1980).
"""

import os
import random
import stat
import time

from fs_traits import OTHER_USER, NameRefused, create, other_uid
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


def other_case(text):
    """The same characters in the other letter case, or None when nothing changes."""
    swapped = text.decode("utf-8", "surrogateescape").swapcase().encode(
        "utf-8", "surrogateescape")
    return swapped if swapped != text else None


# Moments far from now: the ends of 32-bit time, and beyond them as far as
# a file system keeps (ext4 from 1901 to 2446, tmpfs and XFS further); what
# it keeps is read back.
FAR_TIMES = [-2**31, -2**31 + 1, 2**31 - 1, 2**31, 2**32, 2**33, 10**10, -10**10, 16725225600]


def random_mtime(rng, now, times=None, far=False):
    """Whole days plus half a day away from now, so that no age limit falls
    within minutes of a file's age; a few fixed awkward moments besides, and
    with `far` moments centuries away. `times` (first, last) is the range
    the file system keeps."""
    if far and rng.random() < 0.3:
        seconds = rng.choice(FAR_TIMES)
    elif rng.random() < 0.1:
        seconds = rng.choice([0, -1, 1, 315532799, 315532800, 4354819200])
    else:
        days = rng.choice([rng.randint(-3, 40), rng.randint(-30000, 30000)])
        seconds = int(now) - days * 86400 - 43200 - rng.randint(0, 3600)
    if times is not None:
        seconds = min(max(seconds, times[0]), times[1])
    return seconds


class Plan:
    """What a seed makes: the run's parameters and the folder's entries."""

    def __init__(self, seed, base, available_locales, times=None):
        rng = random.Random(seed)
        self.rng = rng
        self.seed = seed
        self.switch = rng.choice(SWITCHES)
        self.age = 0 if rng.random() < 0.5 else rng.choice(AGES)
        self.zone = rng.choice(ZONES)
        self.lc_time = rng.choice([l for l in LOCALES if l in available_locales] or ["C"])
        self.folder_form = rng.choice(["absolute", "trailing", "relative"])
        self.second_run = rng.random() < 0.25
        self.far_times = rng.random() < 0.3
        # Whose rights the run has (where the file system and this process
        # allow another user; else root's or the test's own, as before):
        # "other": the folder and most of it belong to nobody, who runs, with
        # subfolders or the folder itself closed to writing; "sticky": a
        # shared folder of root's where nobody runs among root's files;
        # "shared": the same folder with nobody's links in it, where root runs.
        self.rights = rng.choice([None, None, None, None, "other", "other", "sticky", "shared"])
        self.user = None  # who runs qarn: None for this process's own user, else a name
        self.base = base
        self.times = times
        self.mask = None  # chosen once the names are known


def build(plan, root, date_keys, traits):
    """Makes root/folder and root/outside on the file system `traits` probed;
    returns the mask to run with."""
    rng = plan.rng
    now = time.time()
    folder = os.path.join(root, b"folder")
    outside = os.path.join(root, b"outside")
    os.makedirs(os.path.join(outside, b"dir"))
    with open(os.path.join(outside, b"file"), "wb") as f:
        f.write(b"outside file")
    os.utime(os.path.join(outside, b"file"),
             ns=(0, random_mtime(rng, now, plan.times, plan.far_times) * 10**9))
    with open(os.path.join(outside, b"dir", b"inner"), "wb") as f:
        f.write(b"outside inner")
    if traits.symlinks:
        os.symlink(b"loop-b", os.path.join(outside, b"loop-a"))
        os.symlink(b"loop-a", os.path.join(outside, b"loop-b"))
    os.mkdir(folder)

    taken = set()
    mtimes = {}

    def make_named(name, make):
        """Makes an entry under `name` unless the file system refuses it."""
        if not valid_name(name, taken):
            return False
        try:
            create(traits, make, os.path.join(folder, name))
        except NameRefused:
            return False
        taken.add(name)
        return True

    def fresh_entry(make):
        """A new name the file system stores, made with `make(path)`."""
        for _ in range(50):
            name = random_name(rng)
            if make_named(name, make):
                return name
        return None

    def write_file(content):
        def make(path):
            with open(path, "xb") as f:
                f.write(content(os.path.basename(path)))
        return make

    def set_mtime(name, follow=False):
        path = os.path.join(folder, name)
        if follow or traits.link_times or not os.path.islink(path):
            os.utime(path, ns=(0, random_mtime(rng, now, plan.times, plan.far_times) * 10**9),
                     follow_symlinks=follow)
        # As the file system keeps it (exfat-fuse keeps whole seconds).
        mtimes[name] = os.lstat(path).st_mtime_ns // 10**9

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
        kind = rng.random()
        last_byte = bytes([rng.randrange(256)])
        if kind < 0.08 and traits.fifos:
            make = os.mkfifo
        elif 0.08 <= kind < 0.14 and traits.sockets:
            make = lambda path: os.mknod(path, stat.S_IFSOCK | 0o600)  # noqa: E731
        else:
            make = write_file(lambda name, last=last_byte: b"content of " + name + last)
        name = fresh_entry(make)
        if name is None:
            continue
        set_mtime(name)
        plain.append(name)

    # Files whose key differs from another file's only in letter case: one
    # subfolder where the file system ignores case (exFAT), two elsewhere.
    if plan.switch in ("-t", "-a"):
        for name in rng.sample(plain, min(len(plain), rng.randint(0, 2))):
            twin = other_case(key_of(name))
            if twin is None:
                continue
            stem = rng.choice(STEMS[:14])
            twin_name = stem + b"." + twin if plan.switch == "-t" else twin + stem
            if make_named(twin_name,
                          write_file(lambda name: b"key in the other case: " + name)):
                set_mtime(twin_name)
                plain.append(twin_name)

    # Where links out of the folder cannot be read back (sshfs), a dangling
    # link names a file the folder lacks instead, and no link leads out.
    dangling = os.path.join(outside, b"missing") if traits.links_out else b"missing target"

    # Entries named after another file's key, of every kind. Contents differ
    # from file to file, so that a file is known by its content too.
    kinds = ["file", "dir", "dir-with-clash"]
    kinds += ["dangling", "loop"] if traits.symlinks else []
    kinds += ["fifo"] if traits.fifos else []
    keys = [k for k in (key_of(n) for n in plain) if k is not None]
    for key in rng.sample(keys, min(len(keys), rng.randint(0, 3))):
        kind = rng.choice(kinds)
        path = os.path.join(folder, key)
        if kind == "file":
            if make_named(key, write_file(lambda name: b"a file named like a key: " + name)):
                set_mtime(key)
                plain.append(key)
        elif kind == "fifo":
            if make_named(key, os.mkfifo):
                set_mtime(key)
        elif kind == "dangling":
            make_named(key, lambda path: os.symlink(dangling, path))
        elif kind == "loop":
            make_named(key, lambda path: os.symlink(key, path))
        elif make_named(key, os.mkdir) and kind == "dir-with-clash":
            # A name already taken in the subfolder: never replaced.
            # Or the name in the other letter case, taken only where case is ignored.
            clashing = [n for n in plain if key_of(n) == key]
            for name in clashing[:1]:
                if rng.random() < 0.3:
                    name = other_case(name) or name
                try:
                    create(traits, write_file(lambda name: b"ordered before: " + name),
                           os.path.join(path, name))
                except NameRefused:
                    pass

    # Subfolders with something inside, which a run never enters.
    subfolders = []
    for _ in range(rng.randint(0, 2)):
        name = fresh_entry(os.mkdir)
        if name is None:
            continue
        with open(os.path.join(folder, name, b"inside"), "wb") as f:
            f.write(b"in the subfolder " + name)
        subfolders.append(name)

    # Links of every sort.
    for _ in range(rng.randint(0, 5) if traits.symlinks else 0):
        choices = ["outside-file", "outside-dir", "outside-file", "outside-dir"]
        if rng.random() < 0.3:
            choices += ["dangling", "loop", "self-loop"]  # these end date runs early
        if not traits.links_out:
            choices = [c for c in choices if c not in ("outside-file", "outside-dir", "loop")]
        if plain:
            choices.append("inside-file")
        if subfolders:
            choices.append("inside-dir")
        if not choices:
            break
        kind = rng.choice(choices)
        target = {
            "outside-file": os.path.join(outside, b"file"),
            "outside-dir": os.path.join(outside, b"dir"),
            "dangling": dangling,
            "loop": os.path.join(outside, b"loop-a"),
            "self-loop": None,
            "inside-file": rng.choice(plain) if plain else b"",
            "inside-dir": rng.choice(subfolders) if subfolders else b"",
        }[kind]
        name = fresh_entry(lambda path, target=target: os.symlink(
            target if target is not None else os.path.basename(path), path))
        if name is None:
            continue
        set_mtime(name)

    # Links whose target a move changes: named after a key and leading to
    # another key (a subfolder that a move makes, or the other way round),
    # leading to a key or to a file of the folder that moves away, and links
    # to such links. Targets are names of the folder, some written "./name".
    def link_to(target):
        spelled = b"./" + target if rng.random() < 0.2 else target
        return lambda path: os.symlink(spelled, path)

    links_made = []
    # Fewer in the date modes, where a link that leads nowhere ends the run.
    for _ in range(rng.randint(0, 4 if plan.switch in ("-t", "-a") else 2)
                   if traits.symlinks else 0):
        keys_now = sorted({k for k in (key_of(n) for n in plain) if k not in (None, b"", b".")})
        kind = rng.choice(["key-to-key", "to-key", "to-file", "to-link"])
        if kind == "key-to-key" and len(keys_now) >= 2:
            name, target = rng.sample(keys_now, 2)
            if make_named(name, link_to(target)):
                links_made.append(name)
        elif kind == "to-key" and keys_now:
            name = fresh_entry(link_to(rng.choice(keys_now)))
        elif kind == "to-file" and plain:
            name = fresh_entry(link_to(rng.choice(plain)))
        elif kind == "to-link" and links_made:
            name = fresh_entry(link_to(rng.choice(links_made)))
        else:
            continue
        if name is not None:
            links_made.append(name)
            set_mtime(name)

    # Hard links: a second name of a file of the folder, or of the file
    # outside, which the run must leave as it is.
    if traits.hard_links:
        files = [n for n in plain if os.path.isfile(os.path.join(folder, n))
                 and not os.path.islink(os.path.join(folder, n))]
        for _ in range(rng.randint(0, 2)):
            source = (os.path.join(folder, rng.choice(files)) if files and rng.random() < 0.8
                      else os.path.join(outside, b"file"))
            name = fresh_entry(lambda path, source=source: os.link(source, path))
            if name is not None:
                mtimes[name] = os.lstat(os.path.join(folder, name)).st_mtime_ns // 10**9
                plain.append(name)

    # No key may name a link to a folder outside: files would leave through it.
    keys_now = {key_of(n) for n in taken}
    if plan.switch in DATE_SWITCHES - CREATION_SWITCHES:
        outside_seconds = os.stat(os.path.join(outside, b"file")).st_mtime_ns // 10**9
        keys_now.add(date_keys.key(plan.switch, even_second(outside_seconds)))
    keys_now.discard(None)
    for name in taken:
        path = os.path.join(folder, name)
        if traits.find(keys_now, name) is not None and os.path.islink(path) and os.readlink(
                path) == os.path.join(outside, b"dir"):
            os.unlink(path)
            os.symlink(os.path.join(outside, b"missing"), path)

    # A key that names a link to a subfolder: files go through it into that folder.
    if subfolders and keys and rng.random() < 0.2 and traits.symlinks:
        key = rng.choice(keys)
        target = rng.choice(subfolders)
        make_named(key, lambda path: os.symlink(target, path))

    rights = plan.rights = plan.rights if traits.other_user else None
    if rights in ("sticky", "other"):
        # Subfolders named after keys: for root's files, and to be closed.
        for name in plain:
            key = key_of(name)
            if key not in (None, b"", b".") and rng.random() < 0.5:
                make_named(key, os.mkdir)

    # The names read back as they were made, or the model would judge
    # entries that are not there.
    stored = set(os.listdir(folder))
    if stored != taken:
        raise RuntimeError(f"the file system keeps other names than made: "
                           f"{sorted(stored ^ taken)!r}")

    names = sorted(taken)
    masks = list(MASKS)
    if names:
        picked = rng.choice(names)
        masks.append(picked)
        masks.append(bytes(ord("?") if i % 2 else c for i, c in enumerate(picked)))
    mask = rng.choice([b"*", b"*.*"]) if rng.random() < 0.4 else rng.choice(masks)
    if rng.random() < 0.02:
        mask = b""  # dropped like any empty argument: the command line is refused
    if rights is not None:
        give_rights(plan, rights, root, folder, names, key_of, rng)
    return mask


def give_rights(plan, rights, root, folder, names, key_of, rng):
    """Owners and permissions of the plan's kind; sets plan.user."""
    nobody = other_uid()
    os.chmod(root, 0o755)
    paths = {name: os.path.join(folder, name) for name in names}

    def closed_or_not(path):
        os.chmod(path, rng.choice([0o555, 0o000, 0o500, 0o755, 0o777]))

    if rights == "other":
        plan.user = OTHER_USER
        for name, path in paths.items():
            # Some entries stay root's: in a folder that is not sticky, whose
            # they are does not matter to a move.
            if rng.random() < 0.8:
                os.chown(path, nobody, -1, follow_symlinks=False)
        for name, path in paths.items():
            if os.path.isdir(path) and not os.path.islink(path) and rng.random() < 0.7:
                closed_or_not(path)
        os.chown(folder, nobody, -1)
        if rng.random() < 0.15:
            os.chmod(folder, 0o555)  # nothing can move
        return
    os.chmod(folder, 0o1777)  # root's, writable by all, sticky: as /tmp
    if rights == "sticky":
        plan.user = OTHER_USER

        def real_dir(name):
            return (name in paths and os.path.isdir(paths[name])
                    and not os.path.islink(paths[name]))

        names_of = {}
        for name, path in paths.items():
            if real_dir(name):
                os.chown(path, nobody, -1)
                if rng.random() < 0.3:
                    closed_or_not(path)
            elif os.path.islink(path):
                os.chown(path, nobody, -1, follow_symlinks=False)
            else:
                names_of.setdefault(os.lstat(path).st_ino, []).append(name)
        # nobody may not move root's files: a file stays root's only where
        # each of its names finds its subfolder there, so that the run never
        # makes a subfolder that it then cannot use.
        for same in names_of.values():
            if not (all(real_dir(key_of(name)) for name in same) and rng.random() < 0.6):
                os.chown(paths[same[0]], nobody, -1)
        return
    # "shared": root runs among nobody's links, some of which name keys.
    for name, path in paths.items():
        if os.path.islink(path) and rng.random() < 0.6:
            os.chown(path, nobody, -1, follow_symlinks=False)
        elif rng.random() < 0.3:
            os.chown(path, nobody, -1, follow_symlinks=False)
