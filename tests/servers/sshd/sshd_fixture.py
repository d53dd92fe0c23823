#!/usr/bin/env python3
"""A private OpenSSH server on a free loopback port, for the SSH login tests.

Prepares DIR (host key, configuration, authorized keys, a folder the test user may write to), makes sure
the dedicated test account exists with the test password, prints one line "PORT <n>" and then runs sshd in
the foreground in place of this process, so the caller stops it by this process's pid.

Needs root (the password check of a non-PAM sshd reads the shadow file; the account is created with
useradd/chpasswd). Everything is idempotent: running it again reuses the account and the host key.

    sshd_fixture.py --dir DIR [--auth password,publickey,keyboard-interactive,hostbased]
                    [--no-forwarding] [--authorized-key FILE.pub] [--port N] [--host 127.x.y.z] [--srv]

--host is the loopback address sshd listens on (127.0.0.1 by default).
--srv lays out DIR/srv/nyx/ (the server's program folder: nyx5update_win.xml, nyx5update.xml and
NYX5-Setup.exe, readable by the test account) and DIR/srv/log/ (writable by the test account).
"""

import argparse
import fcntl
import os
import pwd
import shutil
import socket
import subprocess
import sys

TEST_USER = os.environ.get("NYX_SSH_TEST_USER", "nyxtest")
TEST_PASSWORD = os.environ.get("NYX_SSH_TEST_PASSWORD", "nyx-Test-4gl")
SSHD = "/usr/sbin/sshd"


def fail(text):
    print("sshd_fixture: " + text, file=sys.stderr, flush=True)
    sys.exit(2)


def ensure_user():
    # Tests start fixtures in parallel: one at a time changes the account database.
    with open("/run/nyx-sshd-fixture.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            pwd.getpwnam(TEST_USER)
        except KeyError:
            subprocess.run(["useradd", "--create-home", "--shell", "/bin/bash", TEST_USER], check=True)
        subprocess.run(["chpasswd"], input=f"{TEST_USER}:{TEST_PASSWORD}\n", text=True, check=True)


def free_port(host):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind((host, 0))
        return probe.getsockname()[1]


MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<NYX5UPDATE>
  <NYX_VERSION>5.1.167</NYX_VERSION>
  <NYX_RELEASE_DATE>2025-01-01</NYX_RELEASE_DATE>
  <NYX_CHECKSUM>build-5.1.167</NYX_CHECKSUM>
  <UPDATE_REQUIRED>0</UPDATE_REQUIRED>
</NYX5UPDATE>
"""


def lay_out_server_folders(work, user):
    nyx = os.path.join(work, "srv", "nyx")
    log = os.path.join(work, "srv", "log")
    os.makedirs(nyx, exist_ok=True)
    os.makedirs(log, exist_ok=True)
    os.chmod(os.path.join(work, "srv"), 0o755)
    os.chmod(nyx, 0o755)
    for name, data in (("nyx5update_win.xml", MANIFEST.encode()), ("nyx5update.xml", MANIFEST.encode()),
                       ("NYX5-Setup.exe", b"MZ" + bytes(1022))):
        path = os.path.join(nyx, name)
        if not os.path.exists(path):
            with open(path, "wb") as out:
                out.write(data)
        os.chmod(path, 0o644)
    os.chown(log, user.pw_uid, user.pw_gid)
    os.chmod(log, 0o755)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--auth", default="password,publickey")
    parser.add_argument("--no-forwarding", action="store_true")
    parser.add_argument("--authorized-key", default="")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--srv", action="store_true")
    args = parser.parse_args()

    if os.geteuid() != 0:
        fail("must run as root")
    for tool in (SSHD, shutil.which("ssh-keygen") or ""):
        if not tool or not os.access(tool, os.X_OK):
            fail("missing tool " + (tool or "ssh-keygen"))

    ensure_user()
    user = pwd.getpwnam(TEST_USER)

    work = os.path.abspath(args.dir)
    os.makedirs(work, exist_ok=True)
    # sshd and the test user both walk this path.
    path = work
    while path not in ("/", ""):
        os.chmod(path, os.stat(path).st_mode | 0o711)
        path = os.path.dirname(path)
    os.chmod(work, 0o755)

    host_key = os.path.join(work, "host_ed25519")
    if not os.path.exists(host_key):
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "nyx-test-host", "-f", host_key],
                       check=True)
    os.chmod(host_key, 0o600)

    remote = os.path.join(work, "remote")
    os.makedirs(remote, exist_ok=True)
    os.chown(remote, user.pw_uid, user.pw_gid)
    os.chmod(remote, 0o755)

    if args.srv:
        lay_out_server_folders(work, user)

    program = os.path.join(os.path.dirname(os.path.abspath(__file__)), "remote_fgl_program.py")
    shutil.copyfile(program, os.path.join(work, "remote_fgl_program.py"))
    os.chmod(os.path.join(work, "remote_fgl_program.py"), 0o755)

    authorized = os.path.join(work, "authorized_keys")
    with open(authorized, "w") as out:
        if args.authorized_key:
            with open(args.authorized_key) as key:
                out.write(key.read())
    os.chmod(authorized, 0o644)

    os.makedirs("/run/sshd", mode=0o755, exist_ok=True)

    methods = set(m.strip() for m in args.auth.split(",") if m.strip())
    yes_no = lambda on: "yes" if on else "no"
    kbd = "keyboard-interactive" in methods
    port = args.port or free_port(args.host)
    config = os.path.join(work, "sshd_config")
    with open(config, "w") as out:
        out.write(f"""Port {port}
ListenAddress {args.host}
HostKey "{host_key}"
PidFile "{os.path.join(work, "sshd.pid")}"
UsePAM {yes_no(kbd)}
PasswordAuthentication {yes_no("password" in methods)}
KbdInteractiveAuthentication {yes_no(kbd)}
PubkeyAuthentication {yes_no("publickey" in methods)}
HostbasedAuthentication {yes_no("hostbased" in methods)}
AuthorizedKeysFile "{authorized}"
StrictModes no
PermitRootLogin no
AllowUsers {TEST_USER}
AllowTcpForwarding {"no" if args.no_forwarding else "yes"}
GatewayPorts clientspecified
AcceptEnv LANG
PrintMotd no
PrintLastLog no
Subsystem sftp internal-sftp
LogLevel VERBOSE
""")
    print(f"PORT {port}", flush=True)
    os.execv(SSHD, [SSHD, "-D", "-E", os.path.join(work, "sshd.log"), "-f", config])


if __name__ == "__main__":
    main()
