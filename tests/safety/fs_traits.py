"""What the file system under a folder stores and how it compares names,
found out by trying it in a scratch folder of its own, not from a table of
file system names: the random folders then hold only what it can store, and
the model of a run compares names as it does.

On ext4, XFS, Btrfs and tmpfs every name is its bytes and every kind of entry
can be made. exFAT (exfat-fuse) and NTFS (ntfs-3g with windows_names) store
names as UTF-16, refuse bytes that are no UTF-8 and the characters Windows
forbids; exFAT compares names without letter case and has neither links,
FIFOs nor sockets.
"""

import errno
import os
import pwd
import shutil
import stat
import subprocess
import tempfile

# The user whose files, links and rights the random folders use beside root's.
OTHER_USER = "nobody"


def other_uid():
    return pwd.getpwnam(OTHER_USER).pw_uid


def as_other_user():
    """The command prefix that runs a program as that user, with its group alone."""
    uid = other_uid()
    gid = pwd.getpwnam(OTHER_USER).pw_gid
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups"]

# How a file system says that it cannot store a name: exfat-fuse answers
# ENOENT for the characters Windows forbids, ntfs-3g EINVAL, both EILSEQ for
# bytes that are no UTF-8.
NAME_REFUSALS = {errno.EINVAL, errno.EILSEQ, errno.ENOENT, errno.ENAMETOOLONG}
# A name that differs from one already there only in letter case.
CASE_COLLISION = errno.EEXIST


class NameRefused(Exception):
    """The file system cannot store this name; nothing was made."""


def strict_utf8(name):
    """UTF-8 without encoded surrogates or overlong forms (Python's decoder
    refuses both)."""
    try:
        name.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def entry_name(name):
    """Whether a name can be an entry's name at all."""
    return name not in (b"", b".", b"..") and b"/" not in name and b"\0" not in name


class Traits:
    """Probes the file system of `base` in a scratch folder made there, which
    close() removes."""

    def __init__(self, base):
        self.scratch = tempfile.mkdtemp(prefix=b"quarrin-probe-", dir=base)
        self._serial = 0
        self._same = {}
        self._folder_refusals = {}
        self.case_insensitive = self._case_insensitive()
        # exfat-fuse stores an encoded surrogate (and an overlong form) and
        # then fails to read it back: its daemon dies, and the mount with it.
        # A file system that refuses bytes that are no UTF-8 is offered only
        # strict UTF-8.
        self.names_must_be_utf8 = self._refuses(b"\xff")
        self.symlinks = self._makes(lambda p: os.symlink(b"target", p))
        # sshfs makes a link whose target holds a "/", yet reading it back
        # fails (EPERM: the server's answer is a plain failure), and a run
        # following it fails the same way; on the share the random folders
        # hold links to names in the folder only.
        self.links_out = self.symlinks and self._reads_back(os.path.join(b"..", b"x"))
        # sshfs sets a link's times on its target (SFTP has no call for the
        # link itself), and those of a dangling link not at all.
        self.link_times = self.symlinks and self._sets_link_time()
        self.fifos = self._makes(os.mkfifo)
        self.sockets = self._makes(lambda p: os.mknod(p, stat.S_IFSOCK | 0o600))
        self.hard_links = self._makes_hard_link()
        # Whether another user (nobody) can work here with the owners and
        # permissions this process gives: it must be root, the file system
        # must keep owners, and the mount must serve other users (a FUSE
        # mount without allow_other does not).
        self.other_user = self._serves_other_user()

    def close(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def _fresh(self):
        """An empty folder of its own for each probe: a FUSE file system's
        cached lookups of one probe cannot answer the next."""
        self._serial += 1
        folder = os.path.join(self.scratch, str(self._serial).encode())
        os.mkdir(folder)
        return folder

    def _case_insensitive(self):
        folder = self._fresh()
        open(os.path.join(folder, b"Qq"), "xb").close()
        return os.path.lexists(os.path.join(folder, b"qQ"))

    def _refuses(self, name):
        try:
            open(os.path.join(self._fresh(), name), "xb").close()
            return False
        except OSError as error:
            if error.errno not in NAME_REFUSALS:
                raise
            return True

    def _makes(self, make):
        path = os.path.join(self._fresh(), b"entry")
        try:
            make(path)
            return True
        except OSError:
            return False  # exfat-fuse: ENOSYS for links, EIO for FIFOs and sockets

    def _makes_hard_link(self):
        folder = self._fresh()
        open(os.path.join(folder, b"file"), "xb").close()
        try:
            os.link(os.path.join(folder, b"file"), os.path.join(folder, b"link"))
            return True
        except OSError:
            return False

    def _serves_other_user(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            return False
        try:
            nobody = pwd.getpwnam(OTHER_USER).pw_uid
        except KeyError:
            return False
        os.chmod(self.scratch, 0o755)
        folder = self._fresh()
        try:
            os.chown(folder, nobody, -1)
        except OSError:
            return False
        os.chmod(folder, 0o700)
        if os.lstat(folder).st_uid != nobody:
            return False
        # Only its owner may enter it now: nobody may, and root's copy of
        # that check must say so too.
        probe = subprocess.run(as_other_user() + ["/bin/sh", "-c", 'test -w "$0" && test -x "$0"',
                                                  folder], capture_output=True)
        return probe.returncode == 0

    def _reads_back(self, target):
        path = os.path.join(self._fresh(), b"entry")
        os.symlink(target, path)
        try:
            return os.readlink(path) == target
        except OSError:
            return False

    def _sets_link_time(self):
        folder = self._fresh()
        open(os.path.join(folder, b"file"), "xb").close()
        link = os.path.join(folder, b"link")
        os.symlink(b"file", link)
        try:
            os.utime(link, ns=(0, 10**18), follow_symlinks=False)
        except OSError:
            return False
        return (os.lstat(link).st_mtime_ns == 10**18
                and os.stat(link).st_mtime_ns != 10**18)

    def offers(self, name):
        """Whether a name is worth trying on this file system at all."""
        return strict_utf8(name) or not self.names_must_be_utf8

    def same_name(self, a, b):
        """Whether two names lead to one entry here."""
        if a == b:
            return True
        if not self.case_insensitive or not (entry_name(a) and entry_name(b)):
            return False
        pair = (a, b) if a < b else (b, a)
        if pair not in self._same:
            folder = self._fresh()
            try:
                open(os.path.join(folder, pair[0]), "xb").close()
            except OSError as error:
                if error.errno not in NAME_REFUSALS:
                    raise
                self._same[pair] = False
            else:
                self._same[pair] = os.path.lexists(os.path.join(folder, pair[1]))
        return self._same[pair]

    def find(self, names, name):
        """The name among `names` that `name` leads to here, or None."""
        if name in names:
            return name
        if not self.case_insensitive:
            return None
        for candidate in names:
            if self.same_name(candidate, name):
                return candidate
        return None

    def folder_refusal(self, name):
        """The errno with which making a folder of this name fails here, or
        None when it can be made."""
        if name not in self._folder_refusals:
            try:
                os.mkdir(os.path.join(self._fresh(), name))
                self._folder_refusals[name] = None
            except OSError as error:
                if error.errno not in NAME_REFUSALS:
                    raise
                self._folder_refusals[name] = error.errno
        return self._folder_refusals[name]


def create(traits, make, path):
    """Makes an entry with `make(path)`, where a name that differs only in
    letter case from one there must not open that one; raises NameRefused
    when the file system cannot store the name."""
    name = os.path.basename(path)
    if not traits.offers(name):
        raise NameRefused(name)
    try:
        make(path)
    except OSError as error:
        # ENOENT means a refused name only where the folder is there.
        refused = (error.errno in NAME_REFUSALS and os.path.isdir(os.path.dirname(path))) or (
            error.errno == CASE_COLLISION and traits.case_insensitive)
        if not refused:
            raise
        if error.errno != CASE_COLLISION and os.path.lexists(path):
            raise  # refused, yet made: a fault of the file system, not a refusal
        raise NameRefused(name) from error
