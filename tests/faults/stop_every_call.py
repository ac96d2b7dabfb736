#!/usr/bin/env python3
"""Stops or fails the programs at every file call they make while they
rewrite older files, and checks what each run leaves behind.

    stop_every_call.py SHIM TORVELA TORVELA_DATOS SOURCE_DIR WORK_DIR

For every scenario, every kind of call and every K up to the number of such
calls the run makes, the K-th call is made to end the process (SIGKILL) or
to fail (EIO); calls that are retried when interrupted get EINTR; every write
is also cut short, alone and followed by a failing next write. After each
run:
  - every input is unchanged;
  - every output is its old content whole or a prefix of its new bytes;
  - a run that ended with status 0 left exactly the new bytes and wrote the
    console as an undisturbed run does;
  - a failed run ended with its failure status and a message naming the
    unit and the file (the companion: the line file and the cause);
  - a run that must fail (a report that is the line file under another
    name) never ends with status 0.
"""
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass, field

KINDS = ["open", "fstat", "read", "pread", "write", "ftruncate", "lseek", "futimens", "close", "linkat"]
# The unit each file of the runs is connected to, by its extension.
UNIT_OF = {".LAT": 1, ".SAL": 2, ".PRG": 4, "stdin": 5, "stdout": 6}
# Calls that the programs try again when the system interrupts them.
RETRIED = ["open", "read", "pread", "write", "ftruncate"]


@dataclass
class Scenario:
    name: str
    command: list          # program and arguments
    stdin: bytes
    inputs: dict           # name -> bytes, never to change
    outputs: dict          # name -> old bytes (None: no old file)
    failure_status: int
    links: dict = field(default_factory=dict)  # name -> the input it is a hard link to
    always_fails: bool = False                 # even undisturbed the run must fail
    new: dict = field(default_factory=dict)   # name -> bytes of an undisturbed run
    # The old outputs made from the new bytes (the old ones above stand for a
    # first run that learns them): equal ones, or ones differing only late.
    old_from_new: object = None
    stdout: bytes = b""


class Failure(Exception):
    pass


def prepare(folder, scenario):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, content in scenario.inputs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    for name, content in scenario.outputs.items():
        if content is not None:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
    for name, target in scenario.links.items():
        os.link(os.path.join(folder, target), os.path.join(folder, name))


def read_or_none(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def run(shim, folder, scenario, faults="", counts=None):
    env = dict(os.environ)
    env["LD_PRELOAD"] = shim
    env["TORVELA_FAULTS"] = faults
    env["TORVELA_FAULTS_LOG"] = os.path.join(folder, "..", "fired.log")
    # A sanitizer's run-time may stand behind the preloaded shim.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    if counts:
        env["TORVELA_FAULTS_COUNTS"] = counts
    log = env["TORVELA_FAULTS_LOG"]
    if os.path.exists(log):
        os.remove(log)
    done = subprocess.run(scenario.command, cwd=folder, input=scenario.stdin, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    fired = read_or_none(log) is not None
    return done, fired


def undisturbed(shim, work, scenario):
    """The new bytes and the number of calls of each kind, from a run without faults."""
    folder = os.path.join(work, "run")
    prepare(folder, scenario)
    counts = os.path.join(work, "counts.txt")
    if os.path.exists(counts):
        os.remove(counts)
    done, _ = run(shim, folder, scenario, counts=counts)
    expected_status = scenario.failure_status if scenario.always_fails else 0
    if done.returncode != expected_status:
        raise Failure(f"{scenario.name}: the undisturbed run ended with {done.returncode}: {done.stderr!r}")
    scenario.stdout = done.stdout
    for name, old in scenario.outputs.items():
        scenario.new[name] = read_or_none(os.path.join(folder, name))
        if scenario.new[name] is None:
            raise Failure(f"{scenario.name}: the undisturbed run wrote no {name}")
        if scenario.new[name] == old and scenario.old_from_new is None:
            raise Failure(f"{scenario.name}: the old {name} equals the new one; nothing is rewritten")
    number = {}
    with open(counts) as f:
        for line in f:
            kind, count = line.split()
            number[kind] = int(count)
    # A program whose calls bypass the shim would pass with nothing stopped.
    # Outputs that are there already are read, not written.
    for kind in ("open", "fstat", "read" if old_equals_new(scenario) else "write", "close"):
        if number.get(kind, 0) == 0:
            raise Failure(f"{scenario.name}: the shim saw no {kind} call")
    return number


def check(scenario, folder, done, fault, expect_success):
    where = f"{scenario.name} [{fault}]"
    for name, content in scenario.inputs.items():
        if read_or_none(os.path.join(folder, name)) != content:
            raise Failure(f"{where}: the input {name} changed")
    left = {name: read_or_none(os.path.join(folder, name)) for name in scenario.outputs}
    for name, content in left.items():
        old, new = scenario.outputs[name], scenario.new[name]
        if content == old:
            continue
        if content is None or not new.startswith(content):
            size = "none" if content is None else len(content)
            raise Failure(f"{where}: {name} ({size} bytes) is neither the old file nor a prefix of the new one")
    status = done.returncode
    if status == -9:
        if expect_success:
            raise Failure(f"{where}: killed")
        return "killed"
    if status == 0:
        if scenario.always_fails:
            raise Failure(f"{where}: status 0 where the run must fail")
        for name, content in left.items():
            if content != scenario.new[name]:
                raise Failure(f"{where}: status 0 but {name} is not the new file")
        if done.stdout != scenario.stdout:
            raise Failure(f"{where}: status 0 but the console differs")
        return "done"
    if expect_success and not scenario.always_fails:
        raise Failure(f"{where}: status {status}, expected 0: {done.stderr!r}")
    if status != scenario.failure_status:
        raise Failure(f"{where}: status {status}, expected {scenario.failure_status}: {done.stderr!r}")
    message = done.stderr.decode("latin-1")
    if scenario.failure_status == 2:
        named = re.search(r"\(unidad (-?\d+), archivo '([^']*)'\)\r\nCausa: .", message)
        names_file = named is not None and UNIT_OF.get(os.path.splitext(named.group(2))[1] or named.group(2)) == int(
            named.group(1))
    else:
        names_file = scenario.inputs and all(name in message for name in scenario.inputs)
    if not names_file:
        raise Failure(f"{where}: the failure does not name its unit and file: {message!r}")
    return "failed"


def faults_of(kind, k):
    """(faults, whether the run must still succeed) for the K-th call of a kind."""
    yield f"{kind}:{k}:kill", False
    yield f"{kind}:{k}:EIO", False
    if kind in RETRIED:
        yield f"{kind}:{k}:EINTR", True
    if kind == "write":
        yield f"write:{k}:partial", True
        yield f"write:{k}:partial,write:{k + 1}:ENOSPC", False


def old_equals_new(scenario):
    return scenario.old_from_new is not None and scenario.outputs == scenario.new


def stop_everywhere(shim, work, scenario):
    if scenario.old_from_new is not None:
        undisturbed(shim, work, scenario)
        scenario.outputs = {name: scenario.old_from_new(new) for name, new in scenario.new.items()}
    number = undisturbed(shim, work, scenario)
    folder = os.path.join(work, "run")
    outcomes = {}
    for kind in KINDS:
        # One K past the last shows that the count reached every call.
        for k in range(1, number[kind] + 2):
            for fault, expect_success in faults_of(kind, k):
                prepare(folder, scenario)
                done, fired = run(shim, folder, scenario, fault)
                if k > number[kind]:
                    if fired:
                        raise Failure(f"{scenario.name}: {fault} fired past the {number[kind]} calls counted")
                    continue
                if not fired:
                    raise Failure(f"{scenario.name}: {fault} never fired")
                outcome = check(scenario, folder, done, fault, expect_success)
                outcomes[outcome] = outcomes.get(outcome, 0) + 1
    calls = sum(number.values())
    print(f"{scenario.name}: {calls} calls, {sum(outcomes.values())} runs {outcomes}")


def differing_at(content, offset, tail=b""):
    """`content` with the byte at `offset` changed, then `tail`."""
    changed = bytearray(content)
    changed[offset] = ord("#") if changed[offset] != ord("#") else ord("%")
    return bytes(changed) + tail


def old_lines(count):
    return b"".join(b"OLD REPORT LINE %05d\r\n" % n for n in range(count))


def scenarios(torvela, datos, source):
    cases = os.path.join(source, "tests", "e2e", "cases")

    def case_file(case, name):
        with open(os.path.join(cases, case, name), "rb") as f:
            return f.read()

    line_file = {"SURESTE.LAT": case_file("golden_file_metric_bundle2_g2", "SURESTE.LAT")}
    file_stdin = b"\n1\nSURESTE\n9\n"
    # The report of this line holds more than one buffer: its first part
    # stands for "equal for more than one buffer".
    report = case_file("golden_file_metric_bundle2_g2", os.path.join("expected", "SURESTE.SAL"))

    def report_case(name, old):
        return Scenario(name, [torvela], file_stdin, line_file, {"SURESTE.SAL": old}, 2)

    # The old reports are made from the expected one; the banner's version
    # line of another build only moves where they first differ.
    yield report_case("longer report differing early", differing_at(report, 40, old_lines(150)))
    yield report_case("equal beyond one buffer, then longer", differing_at(report[:9000], 8900, old_lines(100)))
    yield report_case("equal, then 4000 bytes longer", report + old_lines(182)[:4000])
    yield report_case("shorter report", differing_at(report[:3000], 2000))
    yield Scenario("card file", [torvela], case_file("golden_cat_33kv_11_68", "stdin"), {},
                   {"CAT2.SAL": old_lines(300), "CAT2.PRG": old_lines(40)}, 2)
    # The report is the line file under another name: the open of the report
    # fails, whatever call fails before it.
    yield Scenario("report linked to the line file", [torvela], file_stdin, line_file, {}, 2,
                   links={"SURESTE.SAL": "SURESTE.LAT"}, always_fails=True)
    if datos:
        yield Scenario("companion report", [datos, "--sal", "-q", "SURESTE.LAT"], b"", line_file,
                       {"SURESTE.SAL": differing_at(report, 40, old_lines(150))}, 1)
        json_and_drawing = [datos, "--json", "--svg", "-q", "SURESTE.LAT"]
        missing = {"SURESTE.json": None, "SURESTE.svg": None}
        yield Scenario("companion outputs missing", json_and_drawing, b"", line_file, dict(missing), 1)
        yield Scenario("companion outputs there already", json_and_drawing, b"", line_file, dict(missing), 1,
                       old_from_new=lambda new: new)
        yield Scenario("companion outputs of their size, differing late", json_and_drawing, b"", line_file,
                       dict(missing), 1, old_from_new=lambda new: differing_at(new, len(new) - 8))


def main():
    shim, torvela, datos, source, work = sys.argv[1:6]
    shim, torvela = os.path.abspath(shim), os.path.abspath(torvela)
    datos = os.path.abspath(datos) if datos else ""
    os.makedirs(work, exist_ok=True)
    try:
        for scenario in scenarios(torvela, datos, source):
            stop_everywhere(shim, work, scenario)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
