#!/usr/bin/env python3
"""Checks of torvela-datos run as a user would, one check per subcommand:

  companion_checks.py CHECK PROGRAM SOURCE_DIR WORK_DIR

CHECK is one of: report-values, schema, sal, svg, failures, file-safety, batch.
SOURCE_DIR is the root of the source tree (examples/, tests/e2e/cases/, companion/).
"""

import json
import math
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path


class CheckFailed(Exception):
    pass


def run(program, *arguments, cwd=None):
    return subprocess.run([program, *arguments], cwd=cwd, capture_output=True, text=True, errors="replace")


def e2e_cases(source):
    return sorted(p for p in (source / "tests/e2e/cases").iterdir() if p.is_dir() and list(p.glob("*.LAT")))


def line_file_groups(source):
    """(name, files): the examples, then the line data files of each end-to-end case."""
    groups = [("examples", sorted((source / "examples").glob("*.LAT")))]
    return groups + [(case.name, sorted(case.glob("*.LAT"))) for case in e2e_cases(source)]


def write_outputs(program, source, out, *options):
    """Runs the program over every group of line files into a folder of its own; the outputs written."""
    for name, files in line_file_groups(source):
        run(program, *options, "-q", "-o", str(out / name), *map(str, files))
    return out


def fresh(work):
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    return work


def calculated_reports(case):
    """NAME -> text of expected/NAME.SAL for the line files of a case that the program calculated."""
    reports = {}
    for lat in case.glob("*.LAT"):
        sal = case / "expected" / (lat.stem + ".SAL")
        if sal.exists():
            text = sal.read_bytes().decode("cp437").replace("\r\n", "\n")
            if "RESULTADOS DEL CALCULO" in text:
                reports[lat.stem] = text
    return reports


# ---------------------------------------------------------------- report values

NUMBER = r"-?\d*\.\d+|-?\d+|\*+"
COMPLEX = re.compile(r"(-?\d*\.\d+|\*+)\s*([+-])j\s*(-?\d*\.\d+|\*+)")


def as_float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


class Comparison:
    """Compares printed numbers with JSON values: the float of the JSON value,
    rounded to the printed decimals (ties away from zero), is the printed number."""

    def __init__(self, name):
        self.name = name
        self.count = 0
        self.errors = []

    def number(self, where, printed, value, magnitude_only=False):
        if printed.startswith("*"):
            return
        if value is None:
            self.errors.append(f"{where}: printed {printed}, JSON null")
            return
        decimals = len(printed.split(".")[1]) if "." in printed else 0
        exact = Decimal(as_float32(abs(value) if magnitude_only else value))
        rounded = exact.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
        self.count += 1
        if rounded != Decimal(printed):
            self.errors.append(f"{where}: printed {printed}, JSON {value} rounds to {rounded}")

    def complex(self, where, token, value, sign_from_state):
        re_text, sign, im_text = token
        self.number(where + ".re", re_text, value["re"])
        im = value["im"]
        if sign_from_state:
            # The 3 x 3 layouts print the magnitude with the sign of the last
            # non-zero imaginary part met, so a zero part may show either sign.
            self.number(where + ".|im|", im_text, im, magnitude_only=True)
            if im not in (0, None) and (im < 0) != (sign == "-"):
                self.errors.append(f"{where}.im: printed sign {sign}, JSON {im}")
        else:
            printed = ("-" if sign == "-" else "") + im_text
            if printed.startswith("--"):
                printed = printed[2:]
            self.number(where + ".im", printed, im)


def section(text, heading, end_marker=None):
    start = text.index(heading)
    rest = text[start + len(heading):]
    return rest if end_marker is None else rest[: rest.index(end_marker)]


def matrix_rows(block, order):
    """The rows of a bracketed matrix: lines with numbers between '(' and ')'."""
    rows = []
    for line in block.split("\n")[1:]:
        if "(" not in line or ")" not in line:
            continue
        inner = line[line.index("(", line.index("=") if "=" in line else 0) + 1: line.rindex(")")]
        if inner.strip():
            rows.append(inner)
        if len(rows) == order:
            break
    return rows


def compare_complex_matrix(cmp, text, heading, quantity, order, sign_from_state):
    rows = matrix_rows(section(text, heading), order)
    for i, row in enumerate(rows):
        tokens = COMPLEX.findall(row)
        if len(tokens) != order:
            raise CheckFailed(f"{cmp.name}: {heading!r} row {i + 1} has {len(tokens)} values")
        for j, token in enumerate(tokens):
            cmp.complex(f"{heading} ({i + 1},{j + 1})", token, quantity["value"][i][j], sign_from_state)


def compare_real_matrix(cmp, text, heading, quantity, order):
    rows = matrix_rows(section(text, heading), order)
    for i, row in enumerate(rows):
        tokens = re.findall(NUMBER, row)
        if len(tokens) != order:
            raise CheckFailed(f"{cmp.name}: {heading!r} row {i + 1} has {len(tokens)} values")
        for j, token in enumerate(tokens):
            cmp.number(f"{heading} ({i + 1},{j + 1})", token, quantity["value"][i][j])


def compare_polar(cmp, where, match, value):
    modulus, degrees, re_text, sign, im_text = match
    cmp.number(where + ".modulus", modulus, value["modulus"])
    cmp.number(where + ".degrees", degrees, value["degrees"])
    cmp.number(where + ".re", re_text, value["re"])
    printed_im = im_text if sign == "+" else ("-" + im_text).replace("--", "")
    cmp.number(where + ".im", printed_im, value["im"])


def compare_line_data(cmp, text, line):
    conductors = section(text, "E/SUBCOND", "DATOS DE LA LINEA")
    # The report lists the conductors in the order of the file's records.
    printed = sorted((tuple(l.split()), order) for order, l in
                     enumerate((l for l in conductors.split("\n")[2:] if re.match(r"^\s*-?\d+\s+\S", l)), 1))
    keys = ("resistance", "outerDiameter", "gmr", "x", "y", "sag")
    from_json = []
    for c in line["conductors"]:
        from_json.append(c)
    if len(printed) != len(from_json):
        raise CheckFailed(f"{cmp.name}: {len(printed)} conductors printed, {len(from_json)} in the JSON")
    # The report lists the conductors in file order, the JSON by slot: match each printed row to one conductor.
    remaining = list(from_json)
    for row, order in printed:
        for c in remaining:
            trial = Comparison(cmp.name)
            trial.number("phaseCode", row[0], c["phaseCode"])
            for key, token in zip(keys, row[1:7]):
                trial.number(key, token, c[key]["value"])
            trial.number("subconductors", row[7], c["subconductors"])
            trial.number("spacing", row[8], c["spacing"]["value"])
            if not trial.errors:
                if c["recordOrder"] != order:
                    cmp.errors.append(f"slot {c['slot']}: record order {c['recordOrder']}, printed as row {order}")
                cmp.count += trial.count
                remaining.remove(c)
                break
        else:
            cmp.errors.append(f"conductor row {' '.join(row)} matches no conductor of the JSON")
    data = section(text, "[MVA]").split("\n")[1].split()
    names = ("nominalVoltage", "lineLength", None, None, None, "frequency", "baseMva")
    for k, (name, token) in enumerate(zip(names, data)):
        value = line["transpositionFactors"]["value"][k - 2] if name is None else line[name]["value"]
        cmp.number(name or f"F{k - 1}", token, value)
    resistivity = section(text, "RESISTIVIDAD DEL TERRENO (Ohm.m)").split()[0]
    cmp.number("earthResistivity", resistivity, line["earthResistivity"]["value"])


def compare_report(name, text, document):
    cmp = Comparison(name)
    line, results = document["line"], document["results"]
    n = line["conductorCount"]
    z, c, k = results["sequenceImpedances"], results["capacitances"], results["lineConstants"]
    compare_line_data(cmp, text, line)
    compare_complex_matrix(cmp, text, "MATRIZ DE IMPEDANCIA DE LOS CONDUCTORES REALES",
                           results["seriesImpedance"]["Zabcvw"], n, False)
    compare_complex_matrix(cmp, text, "MATRIZ DE IMPEDANCIA REDUCIDA", z["ZabcTotal"], 3, True)
    compare_complex_matrix(cmp, text, "MATRIZ DE IMPEDANCIAS DE SECUENCIA", z["Z012"], 3, True)
    compare_complex_matrix(cmp, text, "IMPEDANCIAS DE SECUENCIA POR UNIDAD", z["Z012PerUnit"], 3, True)
    compare_real_matrix(cmp, text, "COEFICIENTES DE MAXWELL", c["Pabcvw"], n)
    compare_real_matrix(cmp, text, "CAPACITANCIAS DE LOS CONDUCTORES REALES", c["Cabcvw"], n)
    compare_real_matrix(cmp, text, "CAPACITANCIA REDUCIDA", c["Cabc"], 3)
    compare_real_matrix(cmp, text, "CAPACITANCIA TOTAL", c["CabcTotal"], 3)
    compare_real_matrix(cmp, text, "CAPACITANCIAS DE SECUENCIA", c["C012"], 3)
    compare_real_matrix(cmp, text, "MATRIZ DE SUCEPTANCIAS, EN", c["Babc"], 3)
    compare_real_matrix(cmp, text, "SUCEPTANCIAS DE SECUENCIA, EN", c["B012"], 3)
    compare_real_matrix(cmp, text, "SUCEPTANCIAS DE SECUENCIA POR UNIDAD", c["B012PerUnit"], 3)
    polar = r"=\s*(-?\d*\.\d+)\s*/\s*(-?\d*\.\d+)\s*grad\.\s*=\s*(-?\d*\.\d+)\s*(?:Neper\s*)?([+-])j\s*(-?\d*\.\d+)"
    for s, match in enumerate(re.findall(r"Omega\*Long\(\d\)" + polar, text)):
        compare_polar(cmp, f"propagationConstants[{s}]", match, k["propagationConstants"]["value"][s])
    for s, match in enumerate(re.findall(r"Zc\(\d\) " + polar, text)):
        compare_polar(cmp, f"characteristicImpedances[{s}]", match, k["characteristicImpedances"]["value"][s])
    for letter in "ABC":
        match = re.search(r"\n" + letter + " " + polar, text)
        compare_polar(cmp, letter, match.groups(), k[letter]["value"])
    cmp.number("naturalPower", re.search(r"POTENCIA NATURAL[ .]*=\s*(\S+)", text).group(1), k["naturalPower"]["value"])
    waves = re.findall(r"NUMERO[ .]*=\s*(\d+)\s*\nIMPEDANCIA DE ONDA IMPULSIVA[ .]*=\s*(\S+).*\n"
                       r"TIEMPO DE TRANSITO DE ONDA IMPULSIVA =\s*(\S+)", text)
    if len(waves) != n:
        raise CheckFailed(f"{name}: {len(waves)} conductors of impulse waves printed, {n} expected")
    for slot, surge, travel in waves:
        wave = k["impulseWaves"][int(slot) - 1]
        cmp.number(f"impulseWaves[{slot}].surgeImpedance", surge, wave["surgeImpedance"]["value"])
        cmp.number(f"impulseWaves[{slot}].travelTime", travel, wave["travelTime"]["value"])
    return cmp


def check_report_values(program, source, work):
    compared = 0
    problems = []
    for case in e2e_cases(source):
        reports = calculated_reports(case)
        out = fresh(work / case.name)
        result = run(program, "--json", "-q", "-o", str(out), *map(str, sorted(case.glob("*.LAT"))))
        written = {p.stem for p in out.glob("*.json") if json.loads(p.read_text())["results"] is not None}
        if written != set(reports):
            problems.append(f"{case.name}: JSON written for {sorted(written)}, calculated in the report: "
                            f"{sorted(reports)}\n{result.stderr}")
            continue
        for name, text in sorted(reports.items()):
            cmp = compare_report(f"{case.name}/{name}", text, json.loads((out / f"{name}.json").read_text()))
            compared += cmp.count
            problems += [f"{cmp.name}: {e}" for e in cmp.errors]
            print(f"{cmp.name}: {cmp.count} printed numbers compared, {len(cmp.errors)} differ")
    if problems:
        raise CheckFailed("\n".join(problems[:60]) + f"\n({len(problems)} differences in all)")
    if compared == 0:
        raise CheckFailed("no report was compared")
    print(f"{compared} printed numbers agree with the JSON")


# ---------------------------------------------------------------- schema

def check_schema(program, source, work):
    try:
        import jsonschema
    except ImportError:
        raise CheckFailed("python3-jsonschema is needed to check the JSON Schema (Debian: python3-jsonschema)")
    schema = json.loads((source / "companion/torvela-datos.schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    out = write_outputs(program, source, fresh(work / "plain"), "--json")
    # With the findings of --check, written in spite of their errors.
    write_outputs(program, source, fresh(work / "checked"), "--json", "--check", "--force")
    documents = sorted(work.glob("*/*/*.json"))
    if len(documents) < 10:
        raise CheckFailed(f"only {len(documents)} JSON files were written")
    problems = []
    for path in documents:
        document = json.loads(path.read_text(encoding="utf-8"))
        problems += [f"{path.parent.name}/{path.name}: {'/'.join(map(str, e.absolute_path))}: {e.message}"
                     for e in validator.iter_errors(document)]
    if problems:
        raise CheckFailed("\n".join(problems[:40]))
    print(f"{len(documents)} JSON files follow the schema")


# ---------------------------------------------------------------- the report of choice 1

# The expected reports hold the banner of the reference build; a build of
# another tool-chain writes its own version line there.
REFERENCE_LABEL = b"VERSION 7.1  GNU C++  (2012)"


def as_built(report):
    label = os.environ.get("TORVELA_VERSION_LABEL", REFERENCE_LABEL.decode()).encode("cp437")
    return report.replace(REFERENCE_LABEL, label)


def check_sal(program, source, work):
    compared = 0
    for case in e2e_cases(source):
        out = fresh(work / case.name)
        run(program, "--sal", "-q", "-o", str(out), *map(str, sorted(case.glob("*.LAT"))))
        for lat in sorted(case.glob("*.LAT")):
            expected = case / "expected" / (lat.stem + ".SAL")
            written = out / (lat.stem + ".SAL")
            if not expected.exists():
                continue
            if not written.exists() or written.read_bytes() != as_built(expected.read_bytes()):
                raise CheckFailed(f"{case.name}: {written.name} differs from the report of menu choice 1")
            compared += 1
    if compared == 0:
        raise CheckFailed("no report was compared")
    print(f"{compared} reports are the bytes of menu choice 1")


# ---------------------------------------------------------------- drawings

SVG = "{http://www.w3.org/2000/svg}"


def translation(group):
    x, y = re.fullmatch(r"translate\((\S+) (\S+)\)", group.get("transform")).groups()
    return float(x), float(y)


def check_to_scale(name, root, line, texts):
    """Both axes share one scale, heights stand above the ground line as the
    calculation takes them, and bundles show their sub-conductors with their
    spacing at the stated enlargement."""
    places = []
    for conductor in line["conductors"]:
        group = root.find(f".//{SVG}g[@id='slot{conductor['slot']}']")
        places.append((conductor, *translation(group), group))
    x0, h0 = places[0][0]["x"]["value"], places[0][0]["height"]["value"]
    estimates = []  # (span in the line's units, screen pixels per unit)
    for conductor, sx, sy, _ in places[1:]:
        dx, dh = conductor["x"]["value"] - x0, conductor["height"]["value"] - h0
        if abs(dx) > 1e-3:
            estimates.append((abs(dx), (sx - places[0][1]) / dx))
        if abs(dh) > 1e-3:
            estimates.append((abs(dh), -(sy - places[0][2]) / dh))
    scale = max(estimates)[1] if estimates else None
    for span, estimate in estimates:
        if abs(estimate - scale) * span > 0.05:
            raise CheckFailed(f"{name}: not one scale for both axes: {estimate} and {scale} pixels per unit")
    ground = float(root.find(f".//{SVG}line[@id='ground']").get("y1"))
    if scale is not None and abs(places[0][2] + h0 * scale - ground) > 0.05:
        raise CheckFailed(f"{name}: slot 1 does not stand {h0} above the ground line")
    enlargement = re.search("drawn enlarged \u00d7(\\d+)", texts)
    english = line["unitSystem"] == "INGLES"
    for conductor, _, _, group in places:
        n = conductor["subconductors"]
        subconductors = group.findall(f"{SVG}circle[@class='subconductor']")
        if n <= 1 or scale is None:
            continue
        if len(subconductors) != n or enlargement is None:
            raise CheckFailed(f"{name}: slot {conductor['slot']}: {len(subconductors)} sub-conductors drawn, {n} read")
        a, b = subconductors[0], subconductors[1]
        apart = math.hypot(float(a.get("cx")) - float(b.get("cx")), float(a.get("cy")) - float(b.get("cy")))
        spacing = conductor["spacing"]["value"] / (12 if english else 1)
        expected = spacing * int(enlargement.group(1)) * scale
        if abs(apart - expected) > 0.02 * expected + 0.05:
            raise CheckFailed(f"{name}: slot {conductor['slot']}: sub-conductors {apart:.2f} apart, {expected:.2f} expected")


def check_svg(program, source, work):
    renderer = shutil.which("rsvg-convert")
    if renderer is None:
        raise CheckFailed("rsvg-convert is needed to render the drawings (Debian: librsvg2-bin)")
    out = write_outputs(program, source, fresh(work), "--svg", "--json")
    drawings = sorted(out.glob("*/*.svg"))
    if len(drawings) < 10:
        raise CheckFailed(f"only {len(drawings)} drawings were written")
    for drawing in drawings:
        where = f"{drawing.parent.name}/{drawing.name}"
        document = json.loads(drawing.with_suffix(".json").read_text(encoding="utf-8"))
        root = ElementTree.parse(drawing).getroot()
        if root.tag != SVG + "svg":
            raise CheckFailed(f"{where}: the root element is {root.tag}")
        texts = " ".join("".join(t.itertext()) for t in root.iter(SVG + "text"))
        for case_text in document["line"]["caseTexts"]:
            if case_text.strip() and case_text.strip() not in texts:
                raise CheckFailed(f"{where}: the title lacks the case text {case_text!r}")
        for conductor in document["line"]["conductors"]:
            if root.find(f".//{SVG}g[@id='slot{conductor['slot']}']") is None:
                raise CheckFailed(f"{where}: conductor of slot {conductor['slot']} not drawn")
            if conductor["label"] not in texts:
                raise CheckFailed(f"{where}: label {conductor['label']} missing")
        check_to_scale(where, root, document["line"], texts)
        png = drawing.with_suffix(".png")
        result = subprocess.run([renderer, str(drawing), "-o", str(png)], capture_output=True, text=True)
        if result.returncode != 0 or png.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
            raise CheckFailed(f"{where} does not render: {result.stderr}")
    shown = source / "doc/DOBLE.svg"
    if (out / "examples/DOBLE.svg").read_bytes() != shown.read_bytes():
        raise CheckFailed("doc/DOBLE.svg, shown in the README, is not the drawing of examples/DOBLE.LAT: write it again "
                          "with torvela-datos --svg -o doc examples/DOBLE.LAT, then rsvg-convert doc/DOBLE.svg -o doc/DOBLE.png")
    print(f"{len(drawings)} drawings parse as SVG and render")


# ---------------------------------------------------------------- failures

def progress_on_terminal(program, out, files):
    """With standard error on a terminal, several files show a progress line
    that is cleared before a failure is reported."""
    import pty
    main, terminal = pty.openpty()
    try:
        subprocess.run([program, "-o", str(out / "progress"), *map(str, files)], stderr=terminal,
                       stdout=subprocess.DEVNULL, timeout=60)
        os.close(terminal)
        shown = b""
        while True:
            try:
                chunk = os.read(main, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
    finally:
        os.close(main)
    return b"\r\x1b[K[1/2] " in shown and b"\r\x1b[Ktorvela-datos: " in shown


def check_failures(program, source, work):
    out = fresh(work)
    good = source / "examples/SIMPLE.LAT"
    truncated = source / "tests/e2e/cases/file_truncated/CORTO.LAT"
    letters = source / "tests/e2e/cases/file_bad_number/LETRAS.LAT"
    position = source / "tests/e2e/cases/file_position_error/POSICION.LAT"
    missing = out / "FALTA.LAT"
    result = run(program, "-q", "-o", str(out), str(truncated), str(letters), str(missing), str(position), str(good),
                 str(good))
    expect = [
        (result.returncode == 1, f"exit status {result.returncode}, expected 1"),
        ("CORTO.LAT: record 10: End of file" in result.stderr, "truncated file"),
        ("LETRAS.LAT: record 12: Bad value during floating point read" in result.stderr, "bad number"),
        ("FALTA.LAT: file does not exist" in result.stderr, "missing file"),
        ("POSICION.LAT: not calculated: ERROR DATOS POSICION CONDUCTORES" in result.stderr, "position error"),
        ("SIMPLE.LAT: an earlier file of the same name" in result.stderr, "second file of one name"),
        ((out / "SIMPLE.json").exists() and (out / "SIMPLE.svg").exists(), "the good file after the bad ones"),
        (not missing.exists(), "a missing input file must not be created"),
        (not any(out.glob("CORTO.*")) and not any(out.glob("*.part")), "no output of a file not read to its end"),
        ((out / "POSICION.svg").exists() and json.loads((out / "POSICION.json").read_text())["results"] is None,
         "a line that failed its position check: drawing and JSON without results"),
        ("5 of 6 files failed" in result.stderr or "4 of 6 files failed" in result.stderr, "summary line"),
    ]
    all_good = run(program, "-q", "-o", str(out / "ok"), str(good))
    expect.append((all_good.returncode == 0 and all_good.stderr == "", "one good file: status 0, nothing on stderr"))
    usage = run(program, "--bogus", str(good))
    expect.append((usage.returncode == 2 and "unknown option --bogus" in usage.stderr, "bad option: status 2"))
    expect.append((run(program).returncode == 2, "no file: status 2"))
    helped = run(program, "--help")
    expect.append((helped.returncode == 0 and "--sal" in helped.stdout, "--help"))
    version = run(program, "--version")
    expect.append((version.returncode == 0 and version.stdout.startswith("torvela-datos "), "--version"))
    # Not where the program runs under an emulator that shows it no terminal (wine).
    if not os.environ.get("TORVELA_CHECKS_WITHOUT_TERMINAL"):
        expect.append((progress_on_terminal(program, out, [good, truncated]), "progress line on a terminal"))
    failed = [what for ok, what in expect if not ok]
    if failed:
        raise CheckFailed("failed: " + "; ".join(failed) + "\nstandard error:\n" + result.stderr)
    print("each failure is reported with its file, record and cause; the other files go on")


# ---------------------------------------------------------------- files the program was not asked to write

def run_bytes(program, *arguments, cwd=None, stdin=None, user=(), preexec_fn=None):
    """Runs with file names as bytes; (status, standard error as text)."""
    result = subprocess.run([*user, os.fsencode(program), *map(os.fsencode, arguments)], cwd=cwd, input=stdin,
                            capture_output=True, preexec_fn=preexec_fn)
    return result.returncode, result.stderr.decode("utf-8", "replace")


def expect_all(checks, stderr=""):
    failed = [what for ok, what in checks if not ok]
    if failed:
        raise CheckFailed("failed: " + "; ".join(failed) + ("\nstandard error:\n" + stderr if stderr else ""))


def outputs_never_replace_inputs(program, good, work):
    """Each call names a file that one of its outputs would replace: that file
    keeps its bytes, the refusal names both, and a good file of the call goes on."""
    cases = [  # (arguments, the input an output would replace, that output)
        (["X.json"], "X.json", "X.json"),
        (["A.LAT", "A.svg"], "A.svg", "A.svg"),
        (["--sal", "R.SAL"], "R.SAL", "R.SAL"),
        (["./C.LAT", "C.svg"], "C.svg", "./C.svg"),
        (["-o", "sub", "B.LAT", "sub/B.json"], "sub/B.json", "sub/B.json"),
        (["-o", "alias", "D.LAT", "D.json"], "D.json", "alias/D.json"),  # alias is a link to the folder itself
    ]
    checks = []
    for k, (arguments, kept, output) in enumerate(cases):
        folder = fresh(work / f"same{k}")
        (folder / "sub").mkdir()
        (folder / "alias").symlink_to(".")
        for name in ("A.LAT", "B.LAT", "C.LAT", "D.LAT", "G.LAT", *arguments):
            if name.endswith(("LAT", "json", "svg", "SAL")):
                shutil.copy(good, folder / name)
        out = arguments[arguments.index("-o") + 1] if "-o" in arguments else "."
        before = (folder / kept).read_bytes()
        status, stderr = run_bytes(program, "-q", *arguments, "G.LAT", cwd=folder)
        where = " ".join(arguments)
        checks += [
            ((folder / kept).read_bytes() == before, f"{where}: {kept} was overwritten"),
            (status == 1, f"{where}: status {status}"),
            (f"its output {output} would replace the line data file {kept} of this call" in stderr,
             f"{where}: the refusal names {output} and {kept}: {stderr}"),
            (len(list((folder / out).glob("G.*"))) > 1, f"{where}: the good file stopped"),
        ]
    return checks


def temporary_names_are_new_files(program, good, work):
    """A NAME.json.part link to another file and a NAME.svg.part hard link to
    the input, as an older run or anyone else may leave them, are not written
    through; a later run is neither stopped nor left with files of its own."""
    folder = fresh(work / "parts")
    shutil.copy(good, folder / "L.LAT")
    target = folder / "target.txt"
    target.write_bytes(b"not to be touched\n")
    (folder / "L.json.part").symlink_to(target.name)
    os.link(folder / "L.LAT", folder / "L.svg.part")
    line_data = (folder / "L.LAT").read_bytes()
    status, stderr = run_bytes(program, "-q", "--json", "--svg", "--sal", "L.LAT", cwd=folder)
    status_again, _ = run_bytes(program, "-q", "L.LAT", cwd=folder)
    left = sorted(p.name for p in folder.iterdir())
    return [
        (status == 0 and status_again == 0, f"status {status}, then {status_again}: {stderr}"),
        (target.read_bytes() == b"not to be touched\n", "the target of L.json.part was written"),
        ((folder / "L.LAT").read_bytes() == line_data, "the line data file lost its bytes through L.svg.part"),
        (json.loads((folder / "L.json").read_text())["results"] is not None, "L.json is not the line's JSON"),
        (left == ["L.LAT", "L.SAL", "L.json", "L.json.part", "L.svg", "L.svg.part", "target.txt"],
         f"files left: {left}"),
    ]


def outputs_rewritten_only_when_changed(program, good, work):
    """A missing output is made with the permissions the umask leaves. One
    whose name holds its bytes already, as a file of its own, is left: the
    same file, its time set to now. One of other bytes, or a link (hard, or
    symbolic to an input of the call) of equal bytes, is replaced by a new
    file, and the file behind the link keeps its bytes and time. No
    temporary file is left."""
    checks = []
    # Under wine every output is written anew; modes and links are the prefix's own.
    if os.environ.get("TORVELA_CHECKS_UNDER_WINE"):
        return checks
    folder = fresh(work / "rewrites")
    shutil.copy(good, folder / "L.LAT")
    names = ("L.json", "L.svg")
    old_time = 1_000_000_000

    def write(*inputs):
        return run_bytes(program, "-q", "--json", "--svg", *inputs, cwd=folder, preexec_fn=lambda: os.umask(0o027))

    def own_file(name):
        info = os.lstat(folder / name)
        return stat.S_ISREG(info.st_mode) and info.st_nlink == 1

    status, stderr = write("L.LAT")
    new = {name: (folder / name).read_bytes() for name in names}
    checks.append((status == 0, f"missing outputs: status {status}: {stderr}"))
    for name in names:
        mode = stat.S_IMODE(os.lstat(folder / name).st_mode)
        checks.append((own_file(name) and mode == 0o640, f"missing {name}: mode {mode:o}"))

    files = {name: os.stat(folder / name).st_ino for name in names}
    for name in names:
        os.utime(folder / name, (old_time, old_time))
    status, stderr = write("L.LAT")
    checks.append((status == 0, f"equal outputs: status {status}: {stderr}"))
    for name in names:
        info = os.stat(folder / name)
        checks.append((info.st_ino == files[name] and info.st_mtime > old_time + 86400 and
                       (folder / name).read_bytes() == new[name], f"equal {name}: not left with a new time"))

    # In place: the same file, of the same size with one byte changed, or one byte longer.
    (folder / "L.json").write_bytes(differing_byte(new["L.json"], len(new["L.json"]) - 3))
    (folder / "L.svg").write_bytes(new["L.svg"] + b"\n")
    status, stderr = write("L.LAT")
    checks.append((status == 0, f"outputs of other bytes: status {status}: {stderr}"))
    for name in names:
        checks.append((own_file(name) and (folder / name).read_bytes() == new[name], f"{name} of other bytes kept"))

    twin, line_file = folder / "twin.json", folder / "I.LAT"
    twin.write_bytes(new["L.json"])
    line_file.write_bytes(new["L.svg"])  # an input of the call, no line data: it fails alone
    for name in names:
        os.remove(folder / name)
    os.link(twin, folder / "L.json")
    (folder / "L.svg").symlink_to(line_file.name)
    for linked in (twin, line_file):
        os.utime(linked, (old_time, old_time))
    status, stderr = write("L.LAT", "I.LAT")
    checks.append((status == 1 and "I.LAT" in stderr, f"links: status {status}: {stderr}"))
    for name, linked in (("L.json", twin), ("L.svg", line_file)):
        info = os.stat(linked)
        checks += [
            (own_file(name) and (folder / name).read_bytes() == new[name], f"{name}, a link, not replaced"),
            (linked.read_bytes() == new[name] and info.st_mtime == old_time and info.st_nlink == 1,
             f"{linked.name} changed through {name}"),
        ]
    left = sorted(p.name for p in folder.iterdir())
    checks.append((left == ["I.LAT", "L.LAT", "L.json", "L.svg", "twin.json"], f"files left: {left}"))
    return checks


def differing_byte(content, offset):
    changed = bytearray(content)
    changed[offset] ^= 0x01
    return bytes(changed)


# Names as bytes, and the text the outputs must give them.
ODD_NAMES = [
    (b"N\xed\xa0\x80.LAT", "N\ufffd\ufffd\ufffd.LAT"),      # a surrogate, U+D800
    (b"N\xc0\xaf.LAT", "N\ufffd\ufffd.LAT"),                 # an overlong '/'
    (b"N\xe0\x80\xaf.LAT", "N\ufffd\ufffd\ufffd.LAT"),      # an overlong '/' in three bytes
    (b"N\xf4\x90\x80\x80.LAT", "N\ufffd\ufffd\ufffd\ufffd.LAT"),  # above U+10FFFF
    (b"N\xef\xbf\xbe\xef\xbf\xbf.LAT", "N\ufffd\ufffd.LAT"),  # U+FFFE and U+FFFF
    (b"N\xe2\x82.LAT", "N\ufffd.LAT"),                        # a sequence cut short
    (b"N\xff<&\xc3\xb1.LAT", "N\ufffd<&\u00f1.LAT"),        # a byte never in UTF-8, markup, a good letter
]


def odd_names_give_well_formed_outputs(program, good, work):
    folder = fresh(work / "names")
    checks = []
    # A Windows program (under wine) gets its names as UTF-16: bytes that are
    # not UTF-8 cannot reach it as a name at all.
    if os.environ.get("TORVELA_CHECKS_UNDER_WINE"):
        return checks
    for raw, shown in ODD_NAMES:
        path = os.fsencode(folder) + b"/" + raw
        shutil.copy(good, path)
        status, stderr = run_bytes(program, "-q", path)
        stem = path[: -len(b".LAT")]
        try:
            ElementTree.parse(stem + b".svg")
            document = json.loads(open(stem + b".json", "rb").read().decode("utf-8"))
        except (OSError, ElementTree.ParseError, UnicodeDecodeError, ValueError) as error:
            checks.append((False, f"{raw!r}: {error}"))
            continue
        checks.append((status == 0 and document["source"] == shown, f"{raw!r}: status {status}, source "
                                                                       f"{document['source']!r}: {stderr}"))
    return checks


def limits_of_the_system(program, good, work):
    """Paths longer than the program's own 260 bytes are read; a stem whose
    temporary name passes the limit of one name is told so; non-regular
    inputs write into the current folder or -o."""
    folder = fresh(work / "limits")
    deep = folder.joinpath(*[f"folder_with_a_long_name_{k:02d}" for k in range(12)])
    deep.mkdir(parents=True)
    shutil.copy(good, deep / "D.LAT")
    status_deep, stderr_deep = run_bytes(program, "-q", str(deep / "D.LAT"))
    limit = os.pathconf(folder, "PC_NAME_MAX")
    stem = "S" * (limit - len(".json"))
    shutil.copy(good, folder / "short.LAT")
    os.rename(folder / "short.LAT", folder / (stem[: limit - 4] + ".LAT"))
    long_input = folder / (stem[: limit - 4] + ".LAT")
    status_long, stderr_long = run_bytes(program, "-q", str(long_input))
    here = fresh(work / "limits-here")
    status_pipe, stderr_pipe = run_bytes(program, "-q", "/dev/stdin", cwd=here, stdin=good.read_bytes())
    fifo = folder / "pipe" / "F.LAT"
    fifo.parent.mkdir()
    os.mkfifo(fifo)
    writer = subprocess.Popen(["sh", "-c", 'cat "$1" > "$2"', "sh", str(good), str(fifo)])
    status_fifo, stderr_fifo = run_bytes(program, "-q", "-o", str(folder / "out"), str(fifo))
    if writer.poll() is None:  # the program never read it: release the writer
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        while writer.poll() is None:
            try:
                os.read(reader, 4096)
            except BlockingIOError:
                pass
        os.close(reader)
    writer.wait(timeout=60)
    return [
        (len(bytes(deep / "D.LAT")) > 300, "the deep path is not longer than 300 bytes"),
        (status_deep == 0 and (deep / "D.svg").exists(), f"a {len(bytes(deep))}-byte path: {stderr_deep}"),
        # A Windows program (under wine) is refused by the system itself, with the system's words.
        (status_long == 1 and (bool(os.environ.get("TORVELA_CHECKS_UNDER_WINE")) or
                               f"longer than the {limit} bytes the file system takes for one name" in stderr_long),
         f"a {limit - 4}-byte stem: status {status_long}: {stderr_long}"),
        (not any(folder.glob("S*.json*")), "a file of the long stem was left"),
        # A Windows program has no /dev/stdin to open.
        (bool(os.environ.get("TORVELA_CHECKS_UNDER_WINE")) or
         (status_pipe == 0 and (here / "stdin.json").exists() and (here / "stdin.svg").exists()),
         f"/dev/stdin from a pipe: status {status_pipe}: {stderr_pipe}"),
        (status_fifo == 0 and (folder / "out" / "F.json").exists() and os.listdir(fifo.parent) == ["F.LAT"],
         f"a FIFO with -o: status {status_fifo}: {stderr_fifo}"),
    ]


def with_small_files():
    """Files of at most 2 KB: a longer write fails (EFBIG) instead of ending the process."""
    import resource
    import signal
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (2048, 2048))


def failed_writes_keep_old_files(program, good, work):
    """An output that cannot be written whole leaves the older file of its
    name as it was, or no file where there was none, and no temporary file;
    the status and the message say so."""
    checks = []
    # The limit of the file size would reach wine's own server as well.
    if os.environ.get("TORVELA_CHECKS_UNDER_WINE"):
        return checks
    # (option, output, its older bytes or None where it is missing)
    cases = [("--sal", "W.SAL", b"older\n"), ("--json", "W.json", b"older\n"), ("--svg", "W.svg", b"older\n"),
             ("--json", "W.json", None), ("--svg", "W.svg", None)]
    for k, (option, name, older) in enumerate(cases):
        folder = fresh(work / f"small{k}")
        shutil.copy(good, folder / "W.LAT")
        if older is not None:
            (folder / name).write_bytes(older)
        status, stderr = run_bytes(program, "-q", option, "W.LAT", cwd=folder, preexec_fn=with_small_files)
        left = sorted(p.name for p in folder.iterdir())
        where = f"{option} over {'an older' if older else 'no'} {name}"
        checks += [
            (older is None or (folder / name).read_bytes() == older, f"{where}: the older file was replaced"),
            (left == sorted(["W.LAT"] + ([name] if older else [])), f"{where}: files left: {left}"),
            (status == 1 and "File too large" in stderr, f"{where}: status {status}: {stderr}"),
        ]
    return checks


def as_another_user():
    """A prefix that runs a program without the rights of root, or None."""
    if os.geteuid() != 0:
        return ()
    setpriv = shutil.which("setpriv")
    return (setpriv, "--reuid=65534", "--regid=65534", "--clear-groups") if setpriv else None


def failed_writes_are_told(program, good, work):
    checks = []
    for option in ("--help", "--version"):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([program, option], stdout=full, stderr=subprocess.PIPE, text=True)
        checks.append((result.returncode != 0 and "No space left on device" in result.stderr,
                       f"{option} to a full device: status {result.returncode}, {result.stderr!r}"))
    user = as_another_user()
    if user is None:
        print("setpriv is missing: a folder without write permission is not checked as root")
        return checks
    if os.environ.get("TORVELA_CHECKS_UNDER_WINE"):
        return checks  # wine runs only for the owner of its prefix
    folder = fresh(work / "read-only")
    shutil.copy(good, folder / "R.LAT")
    os.chmod(folder, 0o555)
    status, stderr = run_bytes(program, "-q", str(folder / "R.LAT"), user=user)
    checks.append((status == 1 and "Permission denied" in stderr and "-o DIR" in stderr,
                   f"a read-only folder: status {status}: {stderr}"))
    return checks


def check_file_safety(program, source, work):
    good = source / "examples/SIMPLE.LAT"
    work = fresh(work)
    os.chmod(work, 0o755)
    for group in (outputs_never_replace_inputs, temporary_names_are_new_files, outputs_rewritten_only_when_changed,
                  odd_names_give_well_formed_outputs, limits_of_the_system, failed_writes_keep_old_files,
                  failed_writes_are_told):
        expect_all(group(program, good, work))
    print("no output replaces an input or another file; any name gives well-formed outputs")


# ---------------------------------------------------------------- a folder of 1000 lines

def generated_line(k):
    """A double circuit with two ground wires whose geometry varies with k."""
    spread = 4.0 + (k % 37) * 0.25
    base = 12.0 + (k % 23) * 0.5
    rows = [f" 1   0.089    27.7  11.219{-spread:8.3f}{base + 8:8.3f}     9.0 2     0.4"]
    rows += [f" 2{'':24}{-spread - 1:8.3f}{base + 4:8.3f}", f" 3{'':24}{-spread:8.3f}{base:8.3f}",
             f" 1{'':24}{spread:8.3f}{base + 8:8.3f}", f" 2{'':24}{spread + 1:8.3f}{base + 4:8.3f}",
             f" 3{'':24}{spread:8.3f}{base:8.3f}",
             f" 0   3.540     9.0   0.009{-spread / 2:8.3f}{base + 14:8.3f}     6.0 1",
             f" 0{'':24}{spread / 2:8.3f}{base + 14:8.3f}"]
    length = 10.0 + k % 300
    text = ["LINEAS GENERADAS", f"LINEA {k:04d}", "SISTEMA DE UNIDADES", "METRICO", "CANTIDAD DE CONDUCTORES",
            " 8", "CO R D RMG X Y FLECHA N S", *rows, "LONGITUD F1 F2 F3 FREC KV MVA",
            f"{length:8.1f}{'':24}    50.0   220.0   100.0", "RESISTIVIDAD DEL TERRENO", f"{100 + k % 900:8.1f}"]
    return "\r\n".join(text) + "\r\n"


def check_batch(program, source, work):
    folder = fresh(work / "lines")
    for k in range(1000):
        (folder / f"L{k:04d}.LAT").write_bytes(generated_line(k).encode("ascii"))
    out = work / "out"
    # Names relative to the folder: a command line of Windows holds at most 32767 characters.
    result = run(program, "--json", "--svg", "--sal", "-q", "-o", str(out.resolve()),
                 *sorted(path.name for path in folder.glob("*.LAT")), cwd=folder)
    if result.returncode != 0:
        raise CheckFailed(f"exit status {result.returncode}\n{result.stderr[:2000]}")
    for suffix in ("json", "svg", "SAL"):
        count = len(list(out.glob(f"*.{suffix}")))
        if count != 1000:
            raise CheckFailed(f"{count} .{suffix} files written, expected 1000")
    sample = json.loads((out / "L0999.json").read_text())
    if sample["line"]["caseTexts"][1] != "LINEA 0999" or sample["results"]["lineConstants"]["naturalPower"]["value"] <= 0:
        raise CheckFailed("the last file of the batch was not calculated")
    print("1000 line data files calculated in one call")


CHECKS = {"report-values": check_report_values, "schema": check_schema, "sal": check_sal, "svg": check_svg,
          "failures": check_failures, "file-safety": check_file_safety, "batch": check_batch}


def main(checks=CHECKS, usage=__doc__):
    """Runs the check named by CHECK PROGRAM SOURCE_DIR WORK_DIR on the command line; the exit status."""
    if len(sys.argv) != 5 or sys.argv[1] not in checks:
        print(usage, file=sys.stderr)
        return 2
    check, program, source, work = sys.argv[1], sys.argv[2], Path(sys.argv[3]), Path(sys.argv[4])
    try:
        checks[check](program, source, work)
    except CheckFailed as failure:
        print(f"FAILED {check}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
