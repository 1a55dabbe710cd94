#!/usr/bin/env python3
"""The systemd user units of packaging/systemd, as shipped:

- folder names, awkward ones included (blanks, dashes, dots, non-ASCII,
  backslashes), survive `systemd-escape --path` and back, which is how the
  units get their folder (%f);
- both services read the per-folder settings file and give the folder to
  qarn as one argument; the timer starts the plain run of its own folder;
- `systemd-analyze --user verify` passes on instances of all three, with
  qarn found where systemd looks for a bare command name (a private mount
  namespace puts the built qarn there; needs root and unshare, else that
  step is skipped and says so);
- where a user systemd runs, the watch service is started on a folder and
  orders a file that arrives there, and its lines reach the journal.

    systemd_units_test.py --units packaging/systemd --qarn build/dev/bin/qarn
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

FAILURES = []
UNITS = ("quarrin-watch@.service", "quarrin-run@.service", "quarrin-run@.timer")
FOLDERS = ["/home/ann/Downloads", "/home/ann/My Downloads-2024", "/srv/scans/é ü 写真",
           "/data/.hidden/x.y", "/mnt/a\\b"]


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)
    return condition


def escape(folder, template=None):
    args = ["systemd-escape", "--path"] + (["--template=" + template] if template else []) + [folder]
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()


def unescape(instance):
    return subprocess.run(["systemd-escape", "--unescape", "--path", instance],
                          capture_output=True, text=True, check=True).stdout.strip()


def settings(path):
    """The unit's key=value lines, section by section."""
    result = {}
    section = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                section = line.strip("[]")
                continue
            key, _, value = line.partition("=")
            result.setdefault((section, key), []).append(value)
    return result


def check_files(units):
    watch = settings(os.path.join(units, "quarrin-watch@.service"))
    run = settings(os.path.join(units, "quarrin-run@.service"))
    timer = settings(os.path.join(units, "quarrin-run@.timer"))
    for name, unit, start in (("watch", watch, 'qarn --watch --settle ${SETTLE} "%f" ${MASK} ${SORT} ${OLDER}'),
                              ("run", run, 'qarn "%f" ${MASK} ${SORT} ${OLDER}')):
        check(unit.get(("Service", "ExecStart")) == [start], name + ": ExecStart %r" % unit.get(("Service", "ExecStart")))
        check(unit.get(("Service", "EnvironmentFile")) == ["-%E/quarrin/%i.env"],
              name + ": settings from ~/.config/quarrin/<instance>.env, optional")
    check(watch.get(("Install", "WantedBy")) == ["default.target"], "watch: started with the user's session")
    check(watch.get(("Service", "RestartPreventExitStatus")) == ["2"], "watch: a refused command line is not retried")
    check(timer.get(("Timer", "OnCalendar")) == ["daily"], "timer: daily")
    check(("Timer", "Unit") not in timer, "timer: starts the run service of its own instance")
    check(timer.get(("Install", "WantedBy")) == ["timers.target"], "timer: installs into timers.target")


def check_escaping():
    for folder in FOLDERS:
        instance = escape(folder)
        check("/" not in instance, "escape: %r has no slash: %r" % (folder, instance))
        check(unescape(instance) == folder, "escape: %r comes back from %r" % (folder, instance))
        unit = escape(folder, "quarrin-watch@.service")
        check(unit == "quarrin-watch@%s.service" % instance, "escape: unit name %r" % unit)


def verify(units, qarn, work):
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        print("verify: skipped (needs root and unshare to put qarn where systemd looks)")
        return
    # Instances named as systemctl would name them, links to the templates.
    links = os.path.join(work, "units")
    os.mkdir(links)
    for folder in FOLDERS[:2]:
        instance = escape(folder)
        for unit in UNITS:
            os.symlink(os.path.join(units, unit), os.path.join(links, unit.replace("@", "@" + instance)))
    bindir = os.path.join(work, "bin")
    os.mkdir(bindir)
    shutil.copy(qarn, os.path.join(bindir, "qarn"))
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    # The first folder of systemd's fixed search path for bare command names.
    target = next(d for d in ("/usr/local/sbin", "/usr/local/bin", "/usr/sbin") if os.path.isdir(d))
    script = 'mount --bind "$1" "$2" && shift 2 && exec systemd-analyze --user --man=no verify "$@"'
    files = sorted(os.path.join(links, n) for n in os.listdir(links))
    result = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh",
                             bindir, target] + files,
                            capture_output=True, text=True, env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
    if result.returncode != 0 and "mount" in result.stderr and "verify" not in result.stderr:
        print("verify: skipped, no private mount: " + result.stderr.strip())
        return
    if check(result.returncode == 0 and result.stderr == "",
             "verify: systemd-analyze verify passes (%d): %s" % (result.returncode, result.stderr)):
        print("verify: systemd-analyze verify passed on %d instance units" % len(files))


def user_manager():
    return subprocess.run(["systemctl", "--user", "show-environment"], capture_output=True).returncode == 0


def start_under_user_systemd(units, qarn, work):
    if not user_manager():
        print("live: skipped, no user systemd on this machine (systemctl --user answers nothing)")
        return
    folder = os.path.join(work, "watched folder-1")
    os.mkdir(folder)
    instance = escape(folder)
    unit = "quarrin-watch@%s.service" % instance
    config = os.environ.get("XDG_CONFIG_HOME", os.path.expanduser("~/.config"))
    settings_file = os.path.join(config, "quarrin", instance + ".env")
    dropin = os.path.join(config, "systemd", "user", unit + ".d")
    os.makedirs(os.path.dirname(settings_file), exist_ok=True)
    os.makedirs(dropin, exist_ok=True)
    with open(settings_file, "w") as f:
        f.write("MASK=*.pdf\nSORT=-t\nOLDER=0\nSETTLE=1\n")
    # The built qarn rather than an installed one; the unit itself unchanged.
    with open(os.path.join(dropin, "test.conf"), "w") as f:
        f.write("[Service]\nExecSearchPath=%s\n" % os.path.dirname(os.path.abspath(qarn)))
    systemctl = ["systemctl", "--user"]
    try:
        subprocess.run(systemctl + ["link"] + [os.path.join(units, u) for u in UNITS], check=True)
        subprocess.run(systemctl + ["start", unit], check=True)
        time.sleep(1.5)
        with open(os.path.join(folder, "a.pdf"), "w") as f:
            f.write("a")
        end = time.monotonic() + 120
        while time.monotonic() < end and not os.path.exists(os.path.join(folder, "pdf", "a.pdf")):
            time.sleep(0.2)
        check(os.path.exists(os.path.join(folder, "pdf", "a.pdf")), "live: the service ordered a.pdf")
        log = subprocess.run(["journalctl", "--user", "-u", unit, "-o", "cat", "--no-pager"],
                             capture_output=True, text=True).stdout
        check("file: a.pdf moved to: %s/pdf/" % folder in log, "live: its line in the journal: " + log)
        subprocess.run(systemctl + ["stop", unit], check=True)
        state = subprocess.run(systemctl + ["show", "-P", "Result", unit], capture_output=True, text=True)
        check(state.stdout.strip() == "success", "live: stopped with exit 0: " + state.stdout)
    finally:
        subprocess.run(systemctl + ["stop", unit], capture_output=True)
        subprocess.run(systemctl + ["disable"] + list(UNITS), capture_output=True)
        shutil.rmtree(dropin, ignore_errors=True)
        os.remove(settings_file)
        subprocess.run(systemctl + ["daemon-reload"], capture_output=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--units", required=True)
    parser.add_argument("--qarn", required=True)
    args = parser.parse_args()
    units = os.path.abspath(args.units)
    work = tempfile.mkdtemp(prefix="quarrin-units-")
    try:
        check_files(units)
        check_escaping()
        verify(units, args.qarn, work)
        start_under_user_systemd(units, args.qarn, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    print("systemd units: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
