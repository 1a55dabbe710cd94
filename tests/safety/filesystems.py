#!/usr/bin/env python3
"""Runs the random-folder test and the end-to-end suites on real file
systems, each made in a small sparse image file and mounted for the run:
ext4, XFS and Btrfs through loop devices, exFAT through exfat-fuse, NTFS
through ntfs-3g (with windows_names, as desktops mount disks shared with
Windows), tmpfs, and an SFTP share: sshfs through a relay that holds the
traffic back 1 ms each way, to an sshd of the test's own on 127.0.0.1
(loopback_share.py). Their temporary folders lie on the mounted file system
(TMPDIR for the suites, --base for invariant.py).

On the share, where a run keeps several moves under way at once, the
interference test runs too, and runs of a few folders are compared with runs
of the same folders made one move at a time (QARN_MOVES_IN_FLIGHT=1): the
same lines, byte for byte, and the same files where they went.

    filesystems.py --qarn build/dev/bin/qarn --e2e build/dev/bin/qarn_e2e_tests \\
        --failures build/dev/bin/qarn_failures_e2e_tests [--fs ext4,exfat] [--seeds 40]

One line per file system:

    filesystems: ext4   seeds 40  files lost 0  e2e ok

Mounting needs root, loop devices and FUSE; where one is missing the file
system is skipped, with exit code 77 when none could run. What it mounts it
unmounts and detaches, also when a test fails or the run is interrupted; a
run killed outright leaves its mounts to the next run, which removes them.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import loopback_share
from qarn_oracle import private_state_folder

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
WORK_PREFIX = "quarrin-fs-"
MIB = 1024 * 1024

# exFAT keeps times from 1980 to 2107 in local time; two days inside either end
# whatever the zone. exfat-fuse holds any other time in memory until the
# volume is mounted again, so a folder with one would pass for a disk that
# cannot exist.
EXFAT_TIMES = "315705600:4354646400"


class FileSystem:
    def __init__(self, name, label, size_mib, mkfs=None, mount=None, kernel=None,
                 loop=True, fuse=False, invariant_options=(), skips=(), share=False):
        self.name = name
        self.label = label          # as the skip reasons name it
        self.size_mib = size_mib
        self.mkfs = mkfs            # argv before the image or device
        self.mount = mount          # argv before device and mount point
        self.kernel = kernel        # the kernel's driver, as a skip names it
        self.loop = loop
        self.fuse = fuse
        self.invariant_options = list(invariant_options)
        self.skips = list(skips)    # (suite, gtest name, why it does not apply here)
        self.share = share          # served by loopback_share.py, not made in an image


NO_LINKS = "{} has no symbolic links, and the test needs one"
LINKS_OUT = ("{} cannot read back or follow a link whose target holds a slash (EPERM: the "
             "server's answer is a plain failure), and the test needs a link out of its folder")
REMADE = ("{} keeps no lasting file numbers, so a folder made again in the place of one "
          "a run made is not told apart from it (as the README says), and the test makes one")
ONE_USER = ("{} is served to the user who mounted it alone: another user cannot reach a FUSE "
            "mount made without allow_other, and the test runs qarn as another user")
NOT_UTF8 = "{} stores names as UTF-16 and refuses a name that is not UTF-8 (EILSEQ)"

FILE_SYSTEMS = [
    FileSystem("ext4", "ext4", 64, mkfs=["mkfs.ext4", "-q", "-F"], mount=["mount", "-t", "ext4"],
               kernel="ext4"),
    # mkfs.xfs makes nothing under 300 MB; the image stays sparse.
    FileSystem("xfs", "XFS", 320, mkfs=["mkfs.xfs", "-q", "-f"], mount=["mount", "-t", "xfs"],
               kernel="xfs"),
    FileSystem("btrfs", "Btrfs", 128, mkfs=["mkfs.btrfs", "-q", "-f"],
               mount=["mount", "-t", "btrfs"], kernel="btrfs"),
    FileSystem(
        "exfat", "exFAT (exfat-fuse)", 64, mkfs=["mkfs.exfat"], mount=["mount.exfat-fuse"],
        kernel="fuseblk", fuse=True,
        # exfat-fuse numbers an entry anew each time the kernel forgets it.
        invariant_options=["--times", EXFAT_TIMES, "--identity", "content"],
        skips=[
            ("e2e", "QarnChecks.TheProgramsOwnFolderIsRefusedInEverySpellingAndOnlyIt",
             "{} has no symbolic links and ignores letter case, and the test needs a link and "
             "the folders \"bin\" and \"Bin\" side by side"),
            ("e2e", "QarnRun.OrdersByExtensionAndReportsEachFile", NO_LINKS),
            ("e2e", "QarnRun.FirstCharacterKeepsRawNamesAndWholeCharacters", NOT_UTF8),
            ("e2e", "QarnDates.AnUnreadableModificationTimeEndsTheRunWithExitCode1", NO_LINKS),
            ("e2e", "QarnDates.AnUnreadableTimeInADateModeEndsTheRunEvenWithoutAgeLimit",
             NO_LINKS),
            ("failures", "QarnFailures.PermissionsRefusedToAnUnprivilegedUser",
             "{} keeps no owners or permissions: every entry shows as 0777 and chmod changes "
             "nothing"),
            ("failures", "QarnFailures.FileSystemsWithoutTheNoReplaceRenameStillNeverReplace",
             "{} has no hard links, so the path through linkat that the test counts is never "
             "taken (the random folders here take the check-and-rename path for real)"),
            ("failures", "QarnFailures.ASubfolderOnAnotherFileSystemLeavesTheFileInPlace",
             NO_LINKS),
            ("failures", "QarnFailures.ASubfolderMadeForAMoveThatFailedGoesAgain", REMADE),
            ("failures", "QarnFailures.ARunRefusedAnotherUsersFileInAStickyFolderLeavesNoSubfolder",
             "{} keeps no owners or permissions, and the test needs a sticky folder and "
             "another user's file"),
        ]),
    FileSystem(
        "ntfs", "NTFS (ntfs-3g, windows_names)", 64, mkfs=["mkntfs", "-F", "-Q", "-q"],
        mount=["ntfs-3g", "-o", "windows_names"], kernel="fuseblk", fuse=True,
        skips=[
            ("e2e", "QarnRun.FirstCharacterKeepsRawNamesAndWholeCharacters", NOT_UTF8),
            ("e2e", "QarnRun.AFileWhoseKeyNamesTheFolderItselfIsWhereItBelongs",
             "{} refuses names that end in a dot (EINVAL), and the test needs \"notes.\""),
            ("failures", "QarnFailures.PermissionsRefusedToAnUnprivilegedUser",
             "{} without its permissions option keeps no owners or permissions: every entry "
             "shows as 0777 and chmod changes nothing"),
            ("failures", "QarnFailures.ARunRefusedAnotherUsersFileInAStickyFolderLeavesNoSubfolder",
             "{} without its permissions option keeps no owners or permissions, and the test "
             "needs a sticky folder and another user's file"),
        ]),
    FileSystem("tmpfs", "tmpfs", 128, mount=["mount", "-t", "tmpfs"], kernel="tmpfs",
               loop=False),
    # sshfs numbers each name of a file anew (its manual says so of hard links).
    FileSystem(
        "share", "SFTP share (sshfs)", 0, loop=False, fuse=True, share=True,
        invariant_options=["--identity", "content"],
        skips=[
            ("e2e", "QarnChecks.TheProgramsOwnFolderIsRefusedInEverySpellingAndOnlyIt",
             LINKS_OUT),
            ("e2e", "QarnDates.FileTimesBecomeLocalTimeAtTheFilesOwnDate",
             "{} sets no modification time of 0 (the file keeps the time of the call), and "
             "the test needs files from the epoch"),
            ("failures", "QarnFailures.PermissionsRefusedToAnUnprivilegedUser", ONE_USER),
            ("failures", "QarnFailures.AnotherUsersFileMovesWhenTheKernelRefusesToLinkIt",
             ONE_USER),
            ("failures", "QarnFailures.ARunRefusedAnotherUsersFileInAStickyFolderLeavesNoSubfolder",
             ONE_USER),
            ("failures", "QarnFailures.ASubfolderMadeForAMoveThatFailedGoesAgain", REMADE),
            ("failures", "QarnFailures.ASubfolderOnAnotherFileSystemLeavesTheFileInPlace",
             LINKS_OUT),
        ]),
]


class Skip(Exception):
    """This machine cannot mount the file system: the message says what is missing."""


class Interrupted(Exception):
    pass


def on_signal(number, _frame):
    raise Interrupted(f"signal {number}")


def run(argv, **kwargs):
    """Runs a set-up command; its own message on failure."""
    result = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        message = (result.stderr or result.stdout).strip().splitlines()
        raise RuntimeError(f"{' '.join(argv)}: {message[-1] if message else result.returncode}")
    return result.stdout.strip()


# --- what the machine allows ---------------------------------------------


def check_machine(fs):
    if fs.share:
        why = loopback_share.missing_tools()
        if why:
            raise Skip(why)
        return
    if os.geteuid() != 0:
        raise Skip("mounting needs root")
    tools = [(fs.mkfs or [None])[0], fs.mount[0]] + (["losetup"] if fs.loop else [])
    for tool in filter(None, tools):
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed (scripts/install-deps)")
    if fs.loop and not os.path.exists("/dev/loop-control"):
        raise Skip("no loop devices (/dev/loop-control)")
    if fs.fuse:
        try:
            os.close(os.open("/dev/fuse", os.O_RDWR))
        except OSError as error:
            raise Skip(f"no FUSE: /dev/fuse: {error.strerror}") from error


def mount_refused(fs, message):
    """Why the machine cannot mount the file system, or None for a fault."""
    if re.search(r"permission denied|not permitted|must be superuser", message, re.I):
        return f"mounting is not permitted here: {message}"
    # /proc/filesystems lists a driver built as a module only once it is
    # loaded, which the mount itself does: the mount's answer tells.
    if re.search(r"unknown filesystem type|no such device", message, re.I):
        return f"the kernel has no {fs.kernel} driver: {message}"
    return None


# --- our own mounts ---------------------------------------------------------


def mounts_below(folder):
    """Mount points at or below `folder`, deepest first."""
    found = []
    with open("/proc/self/mountinfo") as f:
        for line in f:
            point = re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)), line.split()[4])
            if point == folder or point.startswith(folder + "/"):
                found.append(point)
    return sorted(found, key=len, reverse=True)


def fuse_daemons(point):
    """Processes serving a FUSE mount at `point`: the daemons our mount
    commands left behind, found by the mount point in their arguments."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if point.encode() in argv:
            pids.append(int(entry))
    return pids


def unmount(point):
    daemons = fuse_daemons(point)
    for _ in range(20):
        if subprocess.run(["umount", point], capture_output=True).returncode == 0:
            break
        time.sleep(0.25)  # a process of the tests may still be leaving it
    else:
        subprocess.run(["umount", "--lazy", point], capture_output=True)
    # A FUSE daemon writes its last changes after umount returns; the loop
    # device must outlive it.
    deadline = time.monotonic() + 20
    for pid in daemons:
        while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
            time.sleep(0.05)


def detach(device):
    subprocess.run(["losetup", "--detach", device], capture_output=True)


def loops_of(image):
    out = subprocess.run(["losetup", "--noheadings", "--output", "NAME", "--associated", image],
                         capture_output=True, text=True).stdout
    return out.split()


def clean_stale(parent):
    """Removes what a run killed outright left behind: its work folder with the
    pid of a process that no longer runs."""
    for entry in os.listdir(parent):
        if not entry.startswith(WORK_PREFIX):
            continue
        folder = os.path.join(parent, entry)
        try:
            with open(os.path.join(folder, "pid")) as f:
                pid = int(f.read())
        except (OSError, ValueError):
            continue
        if os.path.exists(f"/proc/{pid}"):
            continue
        for point in mounts_below(folder):
            unmount(point)
        for image in os.listdir(folder):
            if image.endswith(".img"):
                for device in loops_of(os.path.join(folder, image)):
                    detach(device)
        shutil.rmtree(folder, ignore_errors=True)


class Mounted:
    """One file system made in an image and mounted, for a with-block."""

    def __init__(self, fs, parent):
        self.fs = fs
        self.parent = parent
        self.work = None
        self.device = None
        self.point = None
        self.share = None

    def __enter__(self):
        self.work = tempfile.mkdtemp(prefix=f"{WORK_PREFIX}{self.fs.name}-", dir=self.parent)
        os.chmod(self.work, 0o755)  # the failure suite runs qarn as another user below it
        with open(os.path.join(self.work, "pid"), "w") as f:
            f.write(str(os.getpid()))
        try:
            self._mount()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _mount(self):
        fs = self.fs
        self.point = os.path.join(self.work, "mnt")
        os.mkdir(self.point)
        if fs.share:
            exported = os.path.join(self.work, "export")
            os.mkdir(exported)
            try:
                self.share = loopback_share.LoopbackShare(exported, self.point).__enter__()
            except loopback_share.Unavailable as why:
                raise Skip(str(why)) from why
            self._make_tmp()
            return
        if fs.loop:
            image = os.path.join(self.work, f"{fs.name}.img")
            with open(image, "wb") as f:
                f.truncate(fs.size_mib * MIB)  # sparse
            try:
                self.device = run(["losetup", "--find", "--show", image])
            except RuntimeError as error:
                raise Skip(f"no free loop device: {error}") from error
            run(fs.mkfs + [self.device])
            argv = fs.mount + [self.device, self.point]
        else:
            argv = fs.mount + ["-o", f"size={fs.size_mib}m", "quarrin-test", self.point]
        result = subprocess.run(argv, capture_output=True, text=True)
        if result.returncode != 0:
            message = " ".join((result.stderr or result.stdout).split())
            why = mount_refused(fs, message)
            if why:
                raise Skip(why)
            raise RuntimeError(f"{' '.join(argv)}: {message}")
        if not os.path.ismount(self.point):
            raise RuntimeError(f"{' '.join(argv)} reported success, yet nothing is mounted")
        self._make_tmp()

    def _make_tmp(self):
        self.tmp = os.path.join(self.point, "tmp")
        os.mkdir(self.tmp)
        try:
            os.chmod(self.tmp, 0o1777)  # the unprivileged runs of the failure suite work below it
        except PermissionError:
            pass  # exfat-fuse refuses the sticky bit; it keeps no permissions anyway

    def __exit__(self, *_):
        if self.work is None:
            return False
        if self.share is not None:
            self.share.close()
        for point in mounts_below(self.work):
            unmount(point)
        if self.device:
            detach(self.device)
        shutil.rmtree(self.work, ignore_errors=True)
        return False


# --- the tests ----------------------------------------------------------------


def end_with_parent():
    """In the child: killed when the driver dies, even by SIGKILL (as ctest
    ends a test that overruns), so that nothing keeps working on a mount."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def run_program(argv, timeout, env=None):
    """Runs a test program in a process group of its own, so that on a timeout
    or an interruption it ends with everything it started (qarn, the pool's
    workers) before the file system is unmounted."""
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=env, start_new_session=True, preexec_fn=end_with_parent)
    try:
        out, err = process.communicate(timeout=timeout)
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise
    return process.returncode, out, err


def run_invariant(args, fs, mounted, log):
    argv = [sys.executable, "-B", os.path.join(HERE, "invariant.py"), "--qarn", args.qarn,
            "--seeds", f"0:{args.seeds}", "--jobs", str(args.jobs), "--base", mounted.tmp]
    argv += fs.invariant_options
    code, out, err = run_program(argv, args.timeout)
    summary = re.search(r"^invariant: (\d+) seeds .*files lost (\d+); (\d+) failed", out, re.M)
    if summary is None:
        log.append(err + out)
        return None, None, None
    seeds, lost, failed = (int(x) for x in summary.groups())
    if code != 0 or failed or lost:
        log.append(err + out)
    return seeds, lost, failed if code == 0 or failed else "?"


def run_suite(binary, suite, fs, mounted, log, timeout):
    skipped = [(name, why.format(fs.label)) for kind, name, why in fs.skips if kind == suite]
    env = dict(os.environ, TMPDIR=mounted.tmp)
    argv = [binary]
    if skipped:
        argv.append("--gtest_filter=-" + ":".join(name for name, _ in skipped))
    code, out, err = run_program(argv, timeout, env)
    if code != 0:
        log.append(out + err)
    # Tests that found by themselves that they do not apply here, with their reasons.
    for why, name in re.findall(r"^\S+: Skipped\n(.*?)\n*^\[  SKIPPED \] (\S+) \(", out,
                                re.M | re.S):
        skipped.append((name, why.strip().replace("\n", " ") or "(no reason given)"))
    ran = re.search(r"^\[==========\] (\d+) tests? from", out, re.M)
    if ran is None or int(ran.group(1)) == 0:
        log.append(out + err + f"\n{os.path.basename(binary)}: no test ran")
        return skipped, False
    return skipped, code == 0


# Names that make moves differ: letter case and Unicode forms of one name,
# the Kelvin sign, blanks and inner dots, no extension, dot files, a file where
# a subfolder would go ("txt") and a name already taken in its subfolder.
COMPARED_NAMES = (
    [f"IMG_{i:04d}.{ext}" for i, ext in enumerate(["jpg", "JPG", "png", "pdf", "txt"] * 40)]
    + [f"invoice ({i}).pdf" for i in range(20)] + [f"notes.{i}.backup" for i in range(10)]
    + ["caf\u00e9.txt", "cafe\u0301.txt", "Kx.txt", "\u212ax.txt", "README", ".profile",
       "notes.", "txt", "a b c.tar.gz", "\u00c5ngstr\u00f6m.jpg", "\u00e5ngstr\u00f6m.jpg"])
COMPARED_RUNS = [["-t", "0"], ["-a", "0"], ["-my", "0"], ["-md", "0"], ["-t", "400"]]


def make_compared_folder(folder):
    os.makedirs(os.path.join(folder, "jpg"))
    os.makedirs(os.path.join(folder, "pdf"))
    with open(os.path.join(folder, "pdf", "IMG_0003.pdf"), "w") as f:
        f.write("there before")
    now = time.time()
    for number, name in enumerate(COMPARED_NAMES):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(name)
        when = now - (number % 5) * 200 * 86400
        os.utime(path, (when, when))


def compare_one_at_a_time(args, mounted, log):
    """Runs qarn on two copies of a folder on the share, one move at a time
    and as it chooses; the lines and the folders must come out the same."""
    seen = os.path.join(mounted.point, "compare")
    served = os.path.join(mounted.share.exported, "compare")
    os.mkdir(served)
    compared = 0
    for number, arguments in enumerate(COMPARED_RUNS):
        results = []
        for way, moves in (("alone", "1"), ("overlapped", None)):
            name = f"{number}-{way}"
            make_compared_folder(os.path.join(served, name))
            env = {k: v for k, v in os.environ.items() if k != "QARN_MOVES_IN_FLIGHT"}
            env.update({"TZ": "UTC", "LC_ALL": "C.UTF-8"})
            if moves:
                env["QARN_MOVES_IN_FLIGHT"] = moves
            folder = os.path.join(seen, name)
            result = subprocess.run([args.qarn, folder, "*"] + arguments, env=env,
                                    capture_output=True, timeout=args.timeout)
            tree = sorted((os.path.relpath(os.path.join(d, f), os.path.join(served, name)),
                           open(os.path.join(d, f), "rb").read())
                          for d, _, files in os.walk(os.path.join(served, name)) for f in files)
            results.append((result.returncode, result.stdout.replace(folder.encode(), b"FOLDER"),
                            result.stderr.replace(folder.encode(), b"FOLDER"), tree))
        if results[0] != results[1]:
            log.append(f"one at a time and overlapped differ for {' '.join(arguments)}:\n"
                       f"alone: {results[0][:3]}\noverlapped: {results[1][:3]}")
            return False
        compared += 1
    return compared == len(COMPARED_RUNS)


def run_interference(args, mounted, log):
    env = dict(os.environ, TMPDIR=mounted.tmp)
    # sshfs refuses the no-replace flag, so every move there goes by hard link
    # and unlink; 60 files a folder, as each move waits for the server.
    argv = [sys.executable, "-B", os.path.join(HERE, "interference.py"), "--qarn", args.qarn,
            "--shim", args.shim, "--rounds", str(args.rounds), "--files", "60",
            "--modes", "link and unlink"]
    code, out, err = run_program(argv, args.timeout, env)
    if code != 0:
        log.append(out + err)
    return code == 0


def test_one(args, fs):
    """Returns the file system's line and whether it passed."""
    log = []
    with Mounted(fs, args.work) as mounted:
        seeds, lost, seeds_failed = run_invariant(args, fs, mounted, log)
        suites = [("e2e", args.e2e), ("failures", args.failures)]
        e2e_ok = True
        skipped = []
        for suite, binary in suites:
            if binary is None:
                continue
            names, ok = run_suite(binary, suite, fs, mounted, log, args.timeout)
            skipped += names
            e2e_ok = e2e_ok and ok
        extra = ""
        if fs.share:
            same = compare_one_at_a_time(args, mounted, log)
            extra += "  same as one at a time" if same else "  NOT the same as one at a time"
            e2e_ok = e2e_ok and same
            if args.shim:
                interfered = run_interference(args, mounted, log)
                extra += "  interference ok" if interfered else "  interference FAILED"
                e2e_ok = e2e_ok and interfered
    for name, why in skipped:
        print(f"filesystems: {fs.name:<6} skipped {name}: {why}")
    e2e = "e2e ok" if e2e_ok else "e2e FAILED"
    if args.e2e is None and args.failures is None:
        e2e = "e2e not run"
    if skipped:
        e2e += f" ({len(skipped)} not applicable)"
    line = (f"filesystems: {fs.name:<6} seeds {seeds if seeds is not None else '?'}  "
            f"files lost {lost if lost is not None else '?'}  {e2e}{extra}")
    if seeds_failed != 0:
        line += f"  seeds FAILED {seeds_failed if seeds_failed is not None else '?'}"
    passed = seeds_failed == 0 and lost == 0 and e2e_ok
    if not passed:
        print("\n".join(part for part in log if part.strip()), file=sys.stderr)
    return line, passed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--e2e", help="qarn_e2e_tests")
    parser.add_argument("--failures", help="qarn_failures_e2e_tests")
    parser.add_argument("--shim", help="libqarn_move_shim.so, for the interference test on the share")
    parser.add_argument("--rounds", type=int, default=3, help="interference rounds on the share")
    parser.add_argument("--fs", default=",".join(fs.name for fs in FILE_SYSTEMS),
                        help="comma-separated, of: " + " ".join(fs.name for fs in FILE_SYSTEMS))
    parser.add_argument("--seeds", type=int, default=40)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=240, help="seconds for each test program")
    parser.add_argument("--work", default=tempfile.gettempdir(),
                        help="where the images go (not on a file system under test)")
    args = parser.parse_args()
    private_state_folder()
    args.qarn = os.path.abspath(args.qarn)
    by_name = {fs.name: fs for fs in FILE_SYSTEMS}
    chosen = []
    for name in args.fs.split(","):
        if name not in by_name:
            parser.error(f"unknown file system {name!r}")
        chosen.append(by_name[name])

    # ctest ends a test that overruns with a signal: clean up on the way out.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)
    if os.geteuid() == 0:
        clean_stale(args.work)

    ran = failed = 0
    for fs in chosen:
        try:
            check_machine(fs)
            line, passed = test_one(args, fs)
        except Skip as why:
            print(f"filesystems: {fs.name:<6} SKIPPED: {why}")
            continue
        except subprocess.TimeoutExpired as error:
            line, passed = f"filesystems: {fs.name:<6} timed out: {' '.join(error.cmd[:3])}", False
        except (RuntimeError, OSError) as error:
            line, passed = f"filesystems: {fs.name:<6} FAILED to set up: {error}", False
        print(line, flush=True)
        ran += 1
        failed += not passed
    if ran == 0:
        return SKIPPED
    return 1 if failed else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Interrupted as stop:
        print(f"filesystems: interrupted ({stop}); mounts removed", file=sys.stderr)
        sys.exit(1)
