#!/usr/bin/env python3
"""A network share on the loopback address, as a NAS would serve one: an sshd
of its own on a free port of 127.0.0.1, with a host key and a user key made
for it, a relay between it and the client that holds each piece of traffic
back for a fixed time in each direction (so that the calls wait as on a
network, not only on two busy processes), and an sshfs mount through the
relay with its caches off.

    with LoopbackShare(exported, mount_point, delay_ms=1.0):
        ...   # mount_point shows `exported` over SFTP

    loopback_share.py relay LISTEN_PORT TARGET_PORT DELAY_MS   (used by the above)

Needs sshd, ssh-keygen and sshfs (scripts/install-deps) and FUSE. Whatever it
starts it stops: the mount, the relay and sshd, also when the with-block ends
by an exception.
"""

import asyncio
import getpass
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SSHD = "/usr/sbin/sshd"
# sshfs's own cache of names and attributes off: each call the program makes
# asks the server, as on a share that other machines change. The kernel's
# caches keep the timeouts sshfs gives them.
SSHFS_CACHES_OFF = "dir_cache=no"


class Unavailable(Exception):
    """The machine cannot serve the share; the message says what is missing."""


def missing_tools():
    """What is missing to serve a share here; None when nothing is."""
    for tool in (SSHD, "ssh-keygen", "ssh", "sshfs", "fusermount3"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed (scripts/install-deps)"
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        return f"no FUSE: /dev/fuse: {error.strerror}"
    return None


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, process, what, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Unavailable(f"{what} ended at its start: {process.stderr.read().strip()}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise Unavailable(f"{what} did not listen on port {port}")


class LoopbackShare:
    def __init__(self, exported, mount_point, delay_ms=1.0):
        self.exported = os.path.abspath(exported)
        self.mount_point = os.path.abspath(mount_point)
        self.delay_ms = delay_ms
        self.work = None
        self.sshd = None
        self.relay = None
        self.mounted = False

    def __enter__(self):
        why = missing_tools()
        if why:
            raise Unavailable(why)
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_):
        self.close()
        return False

    def _start(self):
        self.work = tempfile.mkdtemp(prefix="quarrin-share-")
        host_key = os.path.join(self.work, "host_key")
        user_key = os.path.join(self.work, "user_key")
        for key in (host_key, user_key):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key],
                           check=True, stdout=subprocess.DEVNULL)
        shutil.copy(user_key + ".pub", os.path.join(self.work, "authorized_keys"))
        sshd_port = free_port()
        config = os.path.join(self.work, "sshd_config")
        with open(config, "w") as f:
            f.write(f"Port {sshd_port}\nListenAddress 127.0.0.1\nHostKey {host_key}\n"
                    f"AuthorizedKeysFile {self.work}/authorized_keys\n"
                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                    "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                    f"PidFile {self.work}/sshd.pid\nSubsystem sftp internal-sftp\n")
        if os.geteuid() == 0:
            os.makedirs("/run/sshd", mode=0o755, exist_ok=True)  # sshd's privilege separation
        argv = [SSHD, "-D", "-e", "-f", config]
        self.remote_path = self.exported
        if os.geteuid() == 0 and shutil.which("unshare"):
            # The server sees the exported folder at the mount point's own path,
            # as a client and a NAS that share paths do: an absolute link made
            # through the mount then leads to the same place on both sides,
            # and never back into the mount (where the server would wait on
            # its own answer).
            argv = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                    'mount --bind "$0" "$1" && shift && exec "$@"', self.exported, self.mount_point] + argv
            self.remote_path = self.mount_point
        self.sshd = subprocess.Popen(argv, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        wait_for_port(sshd_port, self.sshd, "sshd")

        relay_port = free_port()
        self.relay = subprocess.Popen(
            [sys.executable, "-B", os.path.abspath(__file__), "relay", str(relay_port),
             str(sshd_port), str(self.delay_ms)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wait_for_port(relay_port, self.relay, "the relay")

        options = ",".join([
            SSHFS_CACHES_OFF, f"IdentityFile={user_key}", "StrictHostKeyChecking=no",
            "UserKnownHostsFile=/dev/null", "LogLevel=ERROR", "Compression=no"])
        argv = ["sshfs", "-p", str(relay_port), "-o", options,
                f"{getpass.getuser()}@127.0.0.1:{self.remote_path}", self.mount_point]
        result = subprocess.run(argv, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise Unavailable(f"sshfs: {(result.stderr or result.stdout).strip()}")
        if not os.path.ismount(self.mount_point):
            raise Unavailable("sshfs reported success, yet nothing is mounted")
        self.mounted = True

    def close(self):
        if self.mounted:
            for _ in range(40):
                if subprocess.run(["fusermount3", "-u", self.mount_point],
                                  capture_output=True).returncode == 0:
                    break
                time.sleep(0.25)  # a process of the tests may still be leaving it
            else:
                subprocess.run(["fusermount3", "-u", "-z", self.mount_point],
                               capture_output=True)
            self.mounted = False
        for process in (self.relay, self.sshd):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.relay = self.sshd = None
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)
            self.work = None


# --- the relay ----------------------------------------------------------------


async def pump(reader, writer, delay):
    """Forwards what `reader` gives to `writer`, each piece `delay` seconds
    after it came, in order: pieces overlap in flight as on a network."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def send():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                break
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.create_task(send())
    try:
        while True:
            data = await reader.read(1 << 16)
            queue.put_nowait((loop.time() + delay, data))
            if not data:
                break
    except ConnectionError:
        queue.put_nowait((loop.time(), b""))
    await sender


async def relay(listen_port, target_port, delay):
    async def connection(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, server_writer, delay),
                             pump(server_reader, client_writer, delay),
                             return_exceptions=True)

    server = await asyncio.start_server(connection, "127.0.0.1", listen_port)
    async with server:
        await server.serve_forever()


def main():
    if len(sys.argv) != 5 or sys.argv[1] != "relay":
        print(__doc__, file=sys.stderr)
        return 2
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    asyncio.run(relay(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]) / 1000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
