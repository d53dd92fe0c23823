"""Launcher of the real NYX5 binary for end-to-end tests.

    with NyxProcess(env={"NYX_PROTOTRACE": "1"}) as nyx:
        nyx.start()                       # waits until the listen port accepts
        nyx.wait_for_log("NYX5 5.1.166 started at")
        window = nyx.wait_for_window("^NYX - Korvel Desktop Client$")
        ...
    # always stopped (terminate, then kill) and cleaned up

Every NyxProcess runs in a folder of its own below the test's TMPDIR: HOME, the XDG folders,
LOCALAPPDATA and TMPDIR all point into it. Pass root= to let several starts share one folder (a crash
round trip: start, crash, start again). The binary comes from NYX5_BINARY; windows are found with
xdotool on the X display that the harness provides (DISPLAY).

Module containers (MDI mode) are off unless a scenario passes mdi=True: before each launch the settings
store gets "mdiEnabled=false" under [ui], so the client's first-run default (MDI on) does not apply. With
mdi=True the store is left as it is.
"""

import os
import random
import shutil
import socket
import subprocess
import tempfile
import time

ORGANISATION = "KORVEL"
APPLICATION = "NYX - Korvel Desktop Client"
MAIN_WINDOW_TITLE = "^NYX - Korvel Desktop Client$"
MDI_GROUP = "ui"
MDI_KEY = "mdiEnabled"
START_TIMEOUT = 30.0
STOP_TIMEOUT = 5.0


# Listen ports of the tests come from below the kernel's ephemeral range: a port handed out by a bind to
# port 0 is also what the outgoing connections of tests running beside this one are given, and one of them
# may take it between the probe and the client's own bind.
LOWEST_TEST_PORT = 20000
PORT_ATTEMPTS = 200


def ephemeral_range_start():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range", encoding="ascii") as handle:
            return int(handle.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def free_port():
    """A TCP port that nothing uses right now, at random below the ephemeral range, so that tests running side
    by side rarely pick the same one."""
    highest = max(LOWEST_TEST_PORT + 1, ephemeral_range_start() - 1)
    for _ in range(PORT_ATTEMPTS):
        port = random.randint(LOWEST_TEST_PORT, highest)
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            try:
                probe.bind(("0.0.0.0", port))
            except OSError:
                continue
            return port
    raise AssertionError("no free port between %d and %d" % (LOWEST_TEST_PORT, highest))


def listening_sockets(port, pid=None):
    """The socket inodes listening on the port, in the network of the process pid (default: this one's).
    Read from /proc, so no connection is made."""
    wanted = ":%04X" % port
    base = "/proc/%d/net" % pid if pid else "/proc/net"
    inodes = set()
    for table in (base + "/tcp", base + "/tcp6"):
        try:
            with open(table, encoding="ascii") as handle:
                next(handle)
                for line in handle:
                    fields = line.split()
                    if fields[1].endswith(wanted) and fields[3] == "0A":
                        inodes.add(fields[9])
        except OSError:
            continue
    return inodes


def port_is_listening(port, pid=None):
    """True when a socket listens on the port, in the network of the process pid (default: this one's)."""
    return bool(listening_sockets(port, pid))


def process_sockets(pid):
    """The socket inodes the process pid holds open."""
    inodes = set()
    folder = "/proc/%d/fd" % pid
    try:
        names = os.listdir(folder)
    except OSError:
        return inodes
    for name in names:
        try:
            target = os.readlink(os.path.join(folder, name))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[len("socket:["):-1])
    return inodes


def wait_until(predicate, timeout, interval=0.1):
    """Polls predicate until it returns a true value; returns that value, or None after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def wait_for_texts(read, *fragments, timeout=10.0):
    """read()'s text once it holds every fragment, or an AssertionError naming those missing. The client's logs
    are written a moment after what they tell of, so a reply can arrive before its log line."""
    text = wait_until(lambda: (lambda t: t if all(f in t for f in fragments) else None)(read()), timeout)
    if text is None:
        text = read()
        raise AssertionError("%r not in the log within %.0f s:\n%s"
                             % ([f for f in fragments if f not in text], timeout, text))
    return text


class NyxRoot:
    """The private folders of one or more NYX5 starts."""

    def __init__(self, base=None):
        self.path = tempfile.mkdtemp(prefix="nyx5-", dir=base or os.environ.get("TMPDIR"))
        self.home = os.path.join(self.path, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.state_home = os.path.join(self.home, ".local", "state")
        self.cache_home = os.path.join(self.home, ".cache")
        self.runtime_dir = os.path.join(self.path, "runtime")
        self.local_app_data = os.path.join(self.path, "localappdata")
        # TMPDIR as the client is given it; its exchange folder is the private folder it makes inside.
        self.tmpdir = os.path.join(self.path, "tmp")
        self.tmp = os.path.join(self.tmpdir, "nyx5-%d" % os.geteuid())
        for folder in (self.config_home, self.data_home, self.state_home, self.cache_home, self.runtime_dir,
                       self.local_app_data, self.tmpdir, self.tmp):
            os.makedirs(folder, exist_ok=True)
        os.chmod(self.runtime_dir, 0o700)
        os.chmod(self.tmp, 0o700)

    def environment(self):
        return {
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_STATE_HOME": self.state_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "LOCALAPPDATA": self.local_app_data,
            "TMPDIR": self.tmpdir,
        }

    # Where the client keeps its files.
    @property
    def log_dir(self):
        return os.path.join(self.local_app_data, "NYX5", "logs")

    @property
    def stderr_log(self):
        return os.path.join(self.log_dir, "nyx5.log")

    @property
    def pending_crash_report(self):
        return os.path.join(self.log_dir, "nyx5-pending-crashreport.txt")

    @property
    def app_data(self):
        return os.path.join(self.data_home, ORGANISATION, APPLICATION)

    @property
    def data_dir(self):
        """The data folder: diagnostic logs, update lock, session marker, pending incidents."""
        return os.path.join(self.app_data, "tmp")

    @property
    def settings_dir(self):
        """The folder of settings.ini and settings-local.ini."""
        return os.path.join(self.app_data, ".nyx")

    @property
    def settings_store(self):
        """The application's default settings store (QSettings, native format on Linux)."""
        return os.path.join(self.config_home, ORGANISATION, APPLICATION + ".conf")

    def store_mdi_mode(self, enabled):
        """Sets [ui] mdiEnabled in the settings store, keeping everything else in it."""
        path = self.settings_store
        lines = read_text(path).splitlines()
        value = "%s=%s" % (MDI_KEY, "true" if enabled else "false")
        section = None
        for index, line in enumerate(lines):
            stripped = line.strip()
            if stripped.startswith("[") and stripped.endswith("]"):
                section = stripped[1:-1]
            elif section == MDI_GROUP and stripped.split("=", 1)[0].strip() == MDI_KEY:
                lines[index] = value
                break
        else:
            header = "[%s]" % MDI_GROUP
            if header in (line.strip() for line in lines):
                lines.insert([line.strip() for line in lines].index(header) + 1, value)
            else:
                lines += ["", header, value]
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines).lstrip("\n") + "\n")

    @property
    def session_marker(self):
        return os.path.join(self.data_dir, "session_active.marker")

    @property
    def pending_incident_dir(self):
        return os.path.join(self.data_dir, "pending-incident")

    def cleanup(self):
        shutil.rmtree(self.path, ignore_errors=True)


class NyxProcess:
    """One run of the NYX5 binary."""

    def __init__(self, env=None, args=(), port=None, root=None, binary=None, private_network=False, mdi=False):
        """private_network runs the client in a network namespace of its own (unshare), so that it may
        listen on a fixed port such as the default 1350 without meeting other processes of the machine;
        only its windows and files are reachable from the test then. mdi=True leaves the MDI mode to the
        settings store (the first-run default turns it on)."""
        self.mdi = mdi
        self.binary = binary or os.environ["NYX5_BINARY"]
        self.private_network = private_network
        self.args = list(args)
        self.port = port if port is not None else free_port()
        self.own_root = root is None
        self.root = root or NyxRoot()
        self.extra_env = dict(env or {})
        self.process = None
        self.stdout_path = os.path.join(self.root.path, "stdout-%d.txt" % id(self))
        self.stderr_path = os.path.join(self.root.path, "stderr-%d.txt" % id(self))

    # Life cycle -------------------------------------------------------------------------------------

    def environment(self):
        env = dict(os.environ)
        for name in ("NYX_PROTOTRACE", "NYX_KEYTRACE", "NYX_CURSORTRACE", "NYX_FIELDTRACE", "NYX_MENUTRACE",
                     "NYX_MDI_RUNINFO_LOG", "NYX_MDI_SETTINGS_LOG", "NYX_SCALE_FACTOR", "NYX_INCIDENT_URLS",
                     "NYX_INCIDENT_TOKEN", "NYX_CONTACT_URL"):
            env.pop(name, None)
        env.update(self.root.environment())
        env["NYX_LISTEN_PORT"] = str(self.port)
        env.update(self.extra_env)
        return env

    def launch(self):
        """Starts the binary without waiting for anything."""
        if not self.mdi:
            self.root.store_mdi_mode(False)
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            prefix = ["unshare", "--map-root-user", "--net", "--"] if self.private_network else []
            self.process = subprocess.Popen(prefix + [self.binary] + self.args, env=self.environment(),
                                            cwd=self.root.path, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL)
        return self

    def start(self, timeout=START_TIMEOUT):
        """Starts the binary and waits until its listen port accepts connections."""
        self.launch()
        if not wait_until(lambda: self.listening() or self.process.poll() is not None, timeout):
            raise AssertionError("NYX5 did not listen on port %d within %.0f s" % (self.port, timeout))
        if self.process.poll() is not None:
            raise AssertionError("NYX5 ended with %s before it listened; stderr log:\n%s"
                                 % (self.process.returncode, self.read_log()))
        return self

    @property
    def pid(self):
        return self.process.pid

    def listening(self, port=None):
        """True when the process itself listens on the port (default: its own); another process listening
        there does not count."""
        if not self.running():
            return False
        listeners = listening_sockets(self.port if port is None else port, self.pid)
        return bool(listeners and listeners & process_sockets(self.pid))

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait(self, timeout=STOP_TIMEOUT):
        """Waits for the process to end; its exit code (negative: the signal that ended it)."""
        return self.process.wait(timeout=timeout)

    def close_by_user(self, window, timeout=10, attempts=3):
        """Closes the window as the user does (Alt+F4 through the window manager) and waits for the process to
        end; returns its exit code. The key is sent again when the window had not taken the focus yet."""
        per_attempt = timeout / attempts
        for _ in range(attempts):
            NyxProcess.close_window(window)
            try:
                return self.wait(per_attempt)
            except subprocess.TimeoutExpired:
                continue
        return self.wait(per_attempt)

    def signal(self, number):
        """Sends the signal (a number of the signal module) to the process."""
        os.kill(self.process.pid, number)

    def stop(self, timeout=STOP_TIMEOUT):
        """Ends the process by its pid: terminate, then kill. Returns its exit code."""
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=timeout)
        return self.process.returncode

    def cleanup(self):
        self.stop()
        if self.own_root:
            self.root.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
        return False

    # Output -----------------------------------------------------------------------------------------

    def read_log(self):
        """The stderr log (nyx5.log) as text; empty when it does not exist."""
        return read_text(self.root.stderr_log)

    def wait_for_log(self, fragment, timeout=10.0, count=1):
        """Waits until the stderr log holds the fragment count times; the log text, or an AssertionError."""
        text = wait_until(lambda: (lambda t: t if t.count(fragment) >= count else None)(self.read_log()), timeout)
        if text is None:
            raise AssertionError("%r not in the stderr log within %.0f s:\n%s" % (fragment, timeout, self.read_log()))
        return text

    def assert_log_count_stays(self, fragment, count, timeout=10.0):
        """Watches the stderr log for the whole timeout (a line that is not there yet may still come: an absence
        takes as long to show as a presence may take to arrive) and fails as soon as the fragment is there more
        than count times; the log text."""
        deadline = time.monotonic() + timeout
        while True:
            text = self.read_log()
            if text.count(fragment) > count:
                raise AssertionError("%r in the stderr log %d times, expected %d:\n%s"
                                     % (fragment, text.count(fragment), count, text))
            if time.monotonic() >= deadline:
                return text
            time.sleep(0.1)

    def stdout(self):
        return read_text(self.stdout_path)

    def stderr(self):
        """What went to the original stderr before the log took it over."""
        return read_text(self.stderr_path)

    # Windows ----------------------------------------------------------------------------------------

    def find_windows(self, title_regex, visible_only=True):
        """Ids of this process's windows whose title matches the regular expression."""
        command = ["xdotool", "search", "--all", "--pid", str(self.pid)]
        if visible_only:
            command.append("--onlyvisible")
        command += ["--name", title_regex]
        result = subprocess.run(command, capture_output=True, text=True, check=False)
        return [line for line in result.stdout.split() if line.strip()]

    def wait_for_window(self, title_regex, timeout=30.0):
        """The id of the first visible window whose title matches; AssertionError after timeout (a loaded
        machine can take long to start the client and map its first window)."""
        found = wait_until(lambda: self.find_windows(title_regex), timeout)
        if not found:
            shown = [self.window_title(window) for window in self.find_windows(".*")]
            raise AssertionError("no window %r of pid %d within %.0f s (running: %s, visible windows: %r)"
                                 % (title_regex, self.pid, timeout, self.running(), shown))
        return found[0]

    @staticmethod
    def window_title(window):
        result = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True, check=False)
        return result.stdout.strip()

    @staticmethod
    def send_key(window, key):
        """Activates the window and sends it one key (an xdotool key name such as "Return")."""
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)

    @staticmethod
    def close_window(window):
        """Asks the window manager to close the window (as the user's Alt+F4 does)."""
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+F4"], check=True)


def read_text(path):
    try:
        with open(path, "rb") as handle:
            return handle.read().decode("utf-8", "replace")
    except OSError:
        return ""


__all__ = ["NyxProcess", "NyxRoot", "free_port", "port_is_listening", "wait_for_texts", "wait_until",
           "MAIN_WINDOW_TITLE"]
