#!/usr/bin/env python3
"""Start-up time of NYX5: from process start until its listen port accepts, on the offscreen platform,
against a bare QApplication that only listens on a port (compiled here from a few lines of C++).

    bench/bench_startup.py [--binary build/bin/NYX5] [--runs 10]

Each run gets fresh private folders (HOME, XDG, LOCALAPPDATA, TMPDIR), so NYX5 starts as on a first run.
Prints the median and the spread of both and the ratio of the medians.
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

BARE_APP = r"""
#include <QApplication>
#include <QTcpServer>
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTcpServer server;
    server.listen(QHostAddress::Any, quint16(qEnvironmentVariableIntValue("NYX_LISTEN_PORT")));
    return app.exec();
}
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("0.0.0.0", 0))
        return probe.getsockname()[1]


def listening(port):
    wanted = ":%04X" % port
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as handle:
            next(handle)
            for line in handle:
                fields = line.split()
                if fields[1].endswith(wanted) and fields[3] == "0A":
                    return True
    return False


def build_bare_app(folder):
    source = os.path.join(folder, "bare.cpp")
    with open(source, "w") as handle:
        handle.write(BARE_APP)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets", "Qt6Network"], check=True,
                           capture_output=True, text=True).stdout.split()
    binary = os.path.join(folder, "bare")
    subprocess.run(["g++", "-O2", "-fPIC", "-std=c++17", source, "-o", binary] + flags, check=True)
    return binary


def time_to_listen(binary, timeout=30.0):
    root = tempfile.mkdtemp(prefix="bench-startup-")
    try:
        env = dict(os.environ)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
            env.pop(name, None)
        env.update({"HOME": os.path.join(root, "home"), "LOCALAPPDATA": os.path.join(root, "local"),
                    "TMPDIR": os.path.join(root, "tmp"), "XDG_RUNTIME_DIR": os.path.join(root, "run"),
                    "QT_QPA_PLATFORM": "offscreen"})
        for key in ("HOME", "LOCALAPPDATA", "TMPDIR", "XDG_RUNTIME_DIR"):
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        port = free_port()
        env["NYX_LISTEN_PORT"] = str(port)
        started = time.perf_counter()
        process = subprocess.Popen([binary], env=env, cwd=root, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            while not listening(port):
                if process.poll() is not None:
                    raise RuntimeError("%s ended with %s" % (binary, process.returncode))
                if time.perf_counter() - started > timeout:
                    raise RuntimeError("%s did not listen" % binary)
                time.sleep(0.001)
            return time.perf_counter() - started
        finally:
            process.kill()
            process.wait()
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "bin", "NYX5"))
    parser.add_argument("--runs", type=int, default=10)
    options = parser.parse_args()
    options.binary = os.path.abspath(options.binary)

    work = tempfile.mkdtemp(prefix="bench-bare-")
    try:
        bare = build_bare_app(work)
        time_to_listen(bare)            # warm the caches of both once
        time_to_listen(options.binary)
        bare_times = [time_to_listen(bare) for _ in range(options.runs)]
        nyx_times = [time_to_listen(options.binary) for _ in range(options.runs)]
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def line(name, values):
        return "%-18s median %7.1f ms   min %7.1f ms   max %7.1f ms" % (
            name, statistics.median(values) * 1000, min(values) * 1000, max(values) * 1000)

    print(line("bare QApplication", bare_times))
    print(line("NYX5", nyx_times))
    print("ratio (median)     %.2f" % (statistics.median(nyx_times) / statistics.median(bare_times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
