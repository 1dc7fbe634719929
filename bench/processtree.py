"""The memory and processor time of a process and every process under it, for the bench scripts.

A command's tree is the command and every process under it, such as the extraction helpers.
Its memory is sampled every 50 ms: the sum of the resident sizes (shared library pages counted
in each process) and the sum of the proportional sizes (PSS, from /proc/PID/smaps_rollup: pages
shared between processes counted once). Its processor time at a moment is the user and system
time of every process in it, with that of the processes they have waited for.
"""

import os
import subprocess
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def kilobytes(path, field):
    """The value in kB of `field` in a /proc status-like file; 0 when it cannot be read."""
    try:
        with open(path) as lines:
            for line in lines:
                if line.startswith(field):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return 0


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's closing parenthesis; None when gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def process_tree(root):
    """The process `root` and every process under it."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        fields = stat_fields(name)
        if fields is None:
            continue
        # "... ) S PPID ..."
        children.setdefault(int(fields[1]), []).append(int(name))
    found, waiting = [], [root]
    while waiting:
        pid = waiting.pop()
        found.append(pid)
        waiting.extend(children.get(pid, []))
    return found


def processor_seconds(pid):
    """User and system seconds of the process and of the children it waited for."""
    fields = stat_fields(pid)
    if fields is None:
        return 0
    # utime, stime, cutime, cstime: fields 14 to 17 of stat, 12 to 15 after the command.
    return sum(int(value) for value in fields[11:15]) / TICKS


def program_name(pid):
    """The name of the program the process runs (not cut short like its command name)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return os.path.basename(cmdline.read().split(b"\0")[0].decode(errors="replace"))
    except OSError:
        return ""


class Sample:
    """One look at the tree: its memory and processor time, and each process's program name
    and processor time."""

    def __init__(self, at, pids):
        self.at = at
        self.rss = sum(kilobytes(f"/proc/{pid}/status", "VmRSS:") for pid in pids) / 1024
        self.pss = sum(kilobytes(f"/proc/{pid}/smaps_rollup", "Pss:") for pid in pids) / 1024
        self.processes = {pid: (program_name(pid), processor_seconds(pid)) for pid in pids}
        self.processor = sum(seconds for _, seconds in self.processes.values())
        self.names = [name for name, _ in self.processes.values()]


def run_sampled(command, interval=0.05):
    """Runs the command to its end, looking at its tree every `interval` seconds; (return code,
    standard output, seconds, the samples in order). Standard error is dropped."""
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    samples = []
    done = threading.Event()

    def sample():
        while not done.wait(interval):
            samples.append(Sample(time.monotonic() - started, process_tree(process.pid)))

    sampler = threading.Thread(target=sample)
    sampler.start()
    output = process.communicate()[0]
    seconds = time.monotonic() - started
    done.set()
    sampler.join()
    return process.returncode, output, seconds, samples
