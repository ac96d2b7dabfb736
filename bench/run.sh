#!/usr/bin/env bash
# Benchmark of the program: a batch of generated lines against its I/O floor
# in three scenarios (its own reports present, a fresh folder, every report
# different), start-up against an empty program, peak memory and the
# instructions counted by callgrind; every byte checked. Where torvela-datos
# is built, its --json --svg per file against the program per line, in a
# fresh folder and with its outputs present.
#
#   bench/run.sh [--cases N] [--pairs P] [--startup-runs K] [--memory-cases M]
#                [--build DIR] [--save-reference DIR] [--reference DIR] [--cpu N]
#                [--timing yes|no]
#
#   --cases N             lines in the batch (1000)
#   --pairs P             paired runs; each figure is a median over them (5)
#   --startup-runs K      runs of each program within one start-up sample (100)
#   --memory-cases M      the large batch of the memory figure (10000; 0 skips it)
#   --build DIR           build folder (build-bench)
#   --save-reference DIR  keep this build's reports and console output in DIR
#   --reference DIR       require them to equal those kept by an earlier build
#   --cpu N               run every measured program on processor N (taskset)
#   --timing no           only the bytes and the instructions (callgrind)
#
# Extra CMake arguments (another compiler, -DTORVELA_RUNTIME_LINKING=...) go
# in the environment variable BENCH_CMAKE_ARGS. Exits 1 when a byte differs.
set -euo pipefail

cases=1000
pairs=5
startup_runs=100
memory_cases=10000
build=build-bench
save_reference=
timing=yes
cpu=
reference=

usage() { sed -n '7,19p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 64; }
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --cases) cases=$2 ;;
    --pairs) pairs=$2 ;;
    --startup-runs) startup_runs=$2 ;;
    --memory-cases) memory_cases=$2 ;;
    --build) build=$2 ;;
    --save-reference) save_reference=$2 ;;
    --reference) reference=$2 ;;
    --cpu) cpu=$2 ;;
    --timing) timing=$2 ;;
    *) usage ;;
  esac
  shift 2
done

source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
if [ -n "$save_reference" ]; then mkdir -p "$save_reference" && save_reference=$(cd "$save_reference" && pwd); fi
if [ -n "$reference" ]; then reference=$(cd "$reference" && pwd); fi

# --- build ------------------------------------------------------------------
# Release with -O2: what the default build and distributions use.
# shellcheck disable=SC2086
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DBUILD_TESTING=OFF -DTORVELA_BENCH=ON ${BENCH_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j 4 --target torvela torvela_io_floor torvela_empty torvela_make_batch torvela_measure \
  >/dev/null
program=$build/torvela
floor=$build/bench/torvela_io_floor
# The companion where the JSON library is there to build it.
companion=$build/companion/torvela-datos
cmake --build "$build" -j 4 --target torvela-datos >/dev/null 2>&1 || true
[ -x "$companion" ] || companion=
empty=$build/bench/torvela_empty
measure=$build/bench/torvela_measure
linking=$(sed -n 's/^TORVELA_RUNTIME_LINKING:STRING=//p' "$build/CMakeCache.txt")

# Pinned to one processor, both programs of a pair keep their caches and
# meet the same neighbours; unpinned, the scheduler moves them at will.
pin=()
if [ -n "$cpu" ]; then pin=(taskset -c "$cpu"); fi

work=$build/bench-work
rm -rf "$work"
mkdir -p "$work"

# --- helpers ----------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure DIR INPUT OUTPUT RUNS PROGRAM ARGS... -> "cpu_us maxrss_kb sys_us"; a status other than 0
# stops the script.
measure() {
  local dir=$1 input=$2 output=$3 runs=$4
  shift 4
  local line
  # Pages still dirty from an earlier run are written out first, untimed, so
  # that their writing back flatters neither side.
  sync
  line=$(${pin[@]+"${pin[@]}"} "$measure" -C "$dir" -i "$input" -o "$output" -n "$runs" -- "$@")
  case "$line" in
    *status=0\ *) ;;
    *) echo "run failed in $dir: $line" >&2; exit 1 ;;
  esac
  echo "$line" | sed 's/cpu_us=\([0-9]*\) maxrss_kb=\([0-9]*\) status=0 sys_us=\([0-9]*\)/\1 \2 \3/'
}

# make_batch DIR COUNT: the lines, the console script, and a first run so
# that the reports are present, as when a batch is run again.
make_batch() {
  mkdir -p "$1"
  "$build/bench/torvela_make_batch" "$1" "$2"
  measure "$1" "$1/batch.in" /dev/null 1 "$program" >/dev/null
}

# same_bytes DIR_A DIR_B: cmp of every report and console output of A with B.
same_bytes() {
  local differ=0 file
  for file in "$1"/*; do
    cmp -s "$file" "$2/$(basename "$file")" || { echo "differs: $(basename "$file")" >&2; differ=$((differ + 1)); }
  done
  [ "$(ls "$1" | wc -l)" -eq "$(ls "$2" | wc -l)" ] || { echo "not the same files in $1 and $2" >&2; differ=1; }
  return $((differ > 0))
}

# --- batch: reference run and byte checks -------------------------------------
batch=$work/batch
mkdir -p "$batch" "$work/reference"
"$build/bench/torvela_make_batch" "$batch" "$cases"
cp -r "$batch" "$work/program"
cp -r "$batch" "$work/floor"
script=$batch/batch.in

measure "$work/program" "$script" "$work/reference/console.out" 1 "$program" >/dev/null
cp "$work/program"/*.SAL "$work/reference/"
(cd "$work/reference" && stat -c %s L*.SAL) > "$work/sizes"
(cd "$work/reference" && cat L*.SAL) > "$work/reports"
# floor_args MODE: the arguments of the floor that writes or compares the reference bytes.
floor_args() { echo "$floor $1 $work/sizes $work/reports $work/reference/console.out"; }
# shellcheck disable=SC2046
measure "$work/floor" "$script" "$work/floor-console.out" 1 $(floor_args write) >/dev/null
cmp "$work/floor-console.out" "$work/reference/console.out"
mkdir -p "$work/floor-reports" && cp "$work/floor"/*.SAL "$work/floor-reports/"
cp "$work/floor-console.out" "$work/floor-reports/console.out"
same_bytes "$work/floor-reports" "$work/reference"
# Reports that all differ from the program's, of about their size: each with
# its first record changed.
mkdir -p "$work/different"
for file in "$work/reference"/L*.SAL; do
  { printf 'OTRO INFORME\r\n'; tail -c +3 "$file"; } > "$work/different/$(basename "$file")"
done

bytes_ok=1
# --- saved reference of an earlier build -------------------------------------
reference_note=
if [ -n "$save_reference" ]; then
  rm -f "$save_reference"/*.SAL "$save_reference"/console.out
  cp "$work/reference"/* "$save_reference/"
  echo "$cases" > "$save_reference/cases"
  reference_note="reports and console output kept in $save_reference"
fi
if [ -n "$reference" ]; then
  if [ "$(cat "$reference/cases" 2>/dev/null)" != "$cases" ]; then
    echo "the reference in $reference is not of a batch of $cases lines" >&2
    bytes_ok=0
  else
    mkdir -p "$work/saved"
    cp "$reference"/*.SAL "$reference/console.out" "$work/saved/"
    if same_bytes "$work/reference" "$work/saved"; then
      reference_note="identical to the reference of an earlier build in $reference"
    else
      reference_note="DIFFERENT from the reference of an earlier build in $reference"
      bytes_ok=0
    fi
  fi
fi

# --- instructions (callgrind): the figure that the machine's load does not move --
# One run each under valgrind's callgrind: the batch with its reports present
# (its console output checked), the start-up, and the empty program.
mkdir -p "$work/startup"
printf '\n9\n' > "$work/startup.in"
instructions_note="valgrind not found: no instruction counts"
if command -v valgrind >/dev/null; then
  # count_instructions DIR INPUT OUTPUT PROGRAM -> the instructions of one run
  count_instructions() {
    (cd "$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$4" < "$2" > "$3" 2> "$work/callgrind.log") ||
      { echo "callgrind run failed in $1" >&2; exit 1; }
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/callgrind.log"
  }
  batch_ir=$(count_instructions "$work/program" "$script" "$work/callgrind-console.out" "$program")
  cmp "$work/callgrind-console.out" "$work/reference/console.out"
  startup_ir=$(count_instructions "$work/startup" "$work/startup.in" /dev/null "$program")
  empty_ir=$(count_instructions "$work/startup" /dev/null /dev/null "$empty")
  instructions_note=$(awk -v b="$batch_ir" -v n="$cases" -v s="$startup_ir" -v e="$empty_ir" 'BEGIN {
    printf "Instructions (callgrind, one run)\n  batch        %d   %.1fK a line\n", b, b / n / 1000
    printf "  start-up     %d   (empty program %d, %.2f times)", s, e, s / e }')
fi
# --- companion: reference run, bytes and instructions ---------------------------
# torvela-datos --json --svg over the batch's line files into out/; its first
# run is the reference of every later one (and of an earlier build's, kept
# with --save-reference).
companion_note="torvela-datos not built: no companion figures"
if [ -n "$companion" ]; then
  mkdir -p "$work/companion" "$work/companion-reference"
  cp "$batch"/*.LAT "$work/companion/"
  mapfile -t companion_files < <(cd "$work/companion" && ls L*.LAT)
  companion_args=(-q -o out --json --svg "${companion_files[@]}")
  measure "$work/companion" /dev/null /dev/null 1 "$companion" "${companion_args[@]}" >/dev/null
  cp "$work/companion/out"/* "$work/companion-reference/"
  if [ -n "$save_reference" ]; then
    rm -rf "$save_reference/datos" && cp -r "$work/companion-reference" "$save_reference/datos"
  fi
  if [ -n "$reference" ] && [ -d "$reference/datos" ] && [ "$(cat "$reference/cases" 2>/dev/null)" = "$cases" ]; then
    if same_bytes "$work/companion-reference" "$reference/datos"; then
      reference_note="$reference_note; the companion's outputs identical too"
    else
      reference_note="$reference_note; the companion's outputs DIFFERENT"
      bytes_ok=0
    fi
  fi
  companion_note=
  if command -v valgrind >/dev/null; then
    rm -rf "$work/companion/out"
    (cd "$work/companion" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$companion" \
      "${companion_args[@]}" 2> "$work/callgrind.log") || { echo "callgrind run of the companion failed" >&2; exit 1; }
    same_bytes "$work/companion/out" "$work/companion-reference" || bytes_ok=0
    companion_note=$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/callgrind.log" |
      awk -v n="$cases" '{ printf "  torvela-datos --json --svg, fresh   %d   %.1fK a file", $1, $1 / n / 1000 }')
  fi
fi

if [ "$timing" = no ]; then
  mkdir -p "$work/last"
  cp "$work/program"/*.SAL "$work/last/"
  cp "$work/callgrind-console.out" "$work/last/console.out"
  echo "$instructions_note"
  if [ -n "$companion_note" ]; then echo "$companion_note"; fi
  same_bytes "$work/last" "$work/reference" || bytes_ok=0
  if ((bytes_ok)); then echo "Bytes: identical to the reference run"; else echo "Bytes: DIFFERENT (see above)"; fi
  if [ -n "$reference_note" ]; then echo "Reference: $reference_note"; fi
  ((bytes_ok))
  exit 0
fi

# --- batch: three scenarios, paired runs ---------------------------------------
# rerun      the program's own reports present; the floor reads each old
#            report, compares it and only sets its time
# fresh      no report present; the floor writes the same bytes
# different  every report present with other bytes; the floor writes the same bytes
# Before each run, untimed, the folder is put in the scenario's state.
prepare() {  # SCENARIO DIR
  case "$1" in
    rerun) ;;
    fresh) rm -f "$2"/*.SAL ;;
    different) cp "$work/different"/*.SAL "$2/" ;;
  esac
}
floor_mode() { if [ "$1" = rerun ]; then echo compare; else echo write; fi; }
run_program() {
  prepare "$1" "$work/program"
  measure "$work/program" "$script" "$work/program-console.out" 1 "$program" | cut -d' ' -f1,3
}
run_floor() {
  prepare "$1" "$work/floor"
  # shellcheck disable=SC2046
  measure "$work/floor" "$script" /dev/null 1 $(floor_args "$(floor_mode "$1")") | cut -d' ' -f1
}
for scenario in rerun fresh different; do
  : > "$work/batch-$scenario.pairs"
  for ((pair = 1; pair <= pairs; ++pair)); do
    if ((pair % 2)); then
      p=$(run_program "$scenario"); f=$(run_floor "$scenario")
    else
      f=$(run_floor "$scenario"); p=$(run_program "$scenario")
    fi
    echo "$p $f" >> "$work/batch-$scenario.pairs"  # program cpu, program system, floor cpu
    cmp "$work/program-console.out" "$work/reference/console.out"
  done
  mkdir -p "$work/last-$scenario"
  cp "$work/program"/*.SAL "$work/last-$scenario/"
  cp "$work/program-console.out" "$work/last-$scenario/console.out"
  same_bytes "$work/last-$scenario" "$work/reference" || bytes_ok=0
done

# --- companion: --json --svg per file against the program per line -------------
# fresh    neither reports nor outputs present
# rerun    the program's reports and the companion's outputs present
run_companion() {
  if [ "$1" = fresh ]; then rm -rf "$work/companion/out"; fi
  measure "$work/companion" /dev/null /dev/null 1 "$companion" "${companion_args[@]}" | cut -d' ' -f1,3
}
if [ -n "$companion" ]; then
  for scenario in rerun fresh; do
    : > "$work/companion-$scenario.pairs"
    for ((pair = 1; pair <= pairs; ++pair)); do
      if ((pair % 2)); then
        c=$(run_companion "$scenario"); p=$(run_program "$scenario")
      else
        p=$(run_program "$scenario"); c=$(run_companion "$scenario")
      fi
      echo "$c $p" >> "$work/companion-$scenario.pairs"  # companion cpu and system, program cpu and system
      cmp "$work/program-console.out" "$work/reference/console.out"
    done
    same_bytes "$work/companion/out" "$work/companion-reference" || bytes_ok=0
  done
fi

# pair_line PAIRS_FILE LABEL TARGET WHO DIVISOR UNIT: one line of a report from
# pairs "a_cpu a_system b_cpu ...": the medians of a and b divided by DIVISOR,
# the median ratio a/b, and the share of a in the kernel.
pair_line() {
  local a_us b_us ratio kernel
  a_us=$(cut -d' ' -f1 "$1" | median)
  b_us=$(cut -d' ' -f3 "$1" | median)
  ratio=$(awk '{ print $1 / $3 }' "$1" | median)
  kernel=$(awk '{ print 100 * $2 / $1 }' "$1" | median)
  printf '  %-34s %8s %s %8s %s   %5.2f   (at most %s; %.0f %% of the %s in the kernel)\n' "$2" \
    "$(awk -v us="$a_us" -v d="$5" 'BEGIN { printf "%.3f", us / d }')" "$6" \
    "$(awk -v us="$b_us" -v d="$5" 'BEGIN { printf "%.3f", us / d }')" "$6" "$ratio" "$3" "$kernel" "$4"
}
batch_line() { pair_line "$work/batch-$1.pairs" "$2" "$3" program 1000 ms; }
# A file and a line are one each, so the ratio is that of the runs.
companion_line() { pair_line "$work/companion-$1.pairs" "$2" 3 companion "$cases" us; }

# --- start-up: banner, pause, choice 9 ------------------------------------
: > "$work/startup.pairs"
# Within a pair the two programs take turns in blocks of a few runs, so that
# a change of the host's speed during the pair reaches both alike.
startup_block=10
for ((pair = 1; pair <= pairs; ++pair)); do
  p=0 e=0
  for ((done_runs = 0; done_runs < startup_runs; done_runs += startup_block)); do
    runs=$((startup_runs - done_runs < startup_block ? startup_runs - done_runs : startup_block))
    p=$((p + $(measure "$work/startup" "$work/startup.in" /dev/null "$runs" "$program" | cut -d' ' -f1)))
    e=$((e + $(measure "$work/startup" /dev/null /dev/null "$runs" "$empty" | cut -d' ' -f1)))
  done
  echo "$p $e" >> "$work/startup.pairs"
done
startup_us=$(cut -d' ' -f1 "$work/startup.pairs" | median)
empty_us=$(cut -d' ' -f2 "$work/startup.pairs" | median)
startup_ratio=$(awk '{ print $1 / $2 }' "$work/startup.pairs" | median)

# --- peak resident memory -------------------------------------------------
make_batch "$work/memory-small" 10
if [ "$memory_cases" -gt 0 ]; then make_batch "$work/memory-large" "$memory_cases"; fi
: > "$work/memory.runs"
for ((pair = 1; pair <= pairs; ++pair)); do
  small=$(measure "$work/memory-small" "$work/memory-small/batch.in" /dev/null 1 "$program" | cut -d' ' -f2)
  large=0
  if [ "$memory_cases" -gt 0 ]; then
    large=$(measure "$work/memory-large" "$work/memory-large/batch.in" /dev/null 1 "$program" | cut -d' ' -f2)
  fi
  none=$(measure "$work/startup" /dev/null /dev/null 1 "$empty" | cut -d' ' -f2)
  echo "$small $large $none" >> "$work/memory.runs"
done
small_kb=$(cut -d' ' -f1 "$work/memory.runs" | median)
large_kb=$(cut -d' ' -f2 "$work/memory.runs" | median)
empty_kb=$(cut -d' ' -f3 "$work/memory.runs" | median)

# --- report -----------------------------------------------------------------
ms() { awk -v us="$1" -v n="${2:-1}" 'BEGIN { printf "%.3f", us / n / 1000 }'; }
mib() { awk -v kb="$1" 'BEGIN { printf "%.2f", kb / 1024 }'; }
cat <<EOF
Batch of $cases lines, cpu user+sys of one run, median of $pairs pairs
  scenario                            program      floor    program / floor
$(batch_line rerun "re-run, its own reports present" 1.7)
$(batch_line fresh "fresh folder" 1.4)
$(batch_line different "every report different" 2.5)
$(if [ -n "$companion" ]; then
  echo "torvela-datos --json --svg: cpu per file against the program's per line, median of $pairs pairs"
  echo "  scenario                           companion    program   companion / program"
  companion_line fresh "fresh folder"
  companion_line rerun "re-run, its outputs present"
else
  echo "$companion_note"
fi)
Start-up (banner, pause, choice 9), cpu of one run, $startup_runs runs a sample, median of $pairs pairs
  program      $(ms "$startup_us" "$startup_runs") ms
  empty        $(ms "$empty_us" "$startup_runs") ms
  program / empty  $(printf '%.2f' "$startup_ratio")   (target 1.25 at most)
Peak resident memory, median of $pairs runs (target 3 MiB at most, flat)
  10 lines     $(mib "$small_kb") MiB
  $(if [ "$memory_cases" -gt 0 ]; then echo "$memory_cases lines  $(mib "$large_kb") MiB"; else echo "large batch skipped"; fi)
  empty        $(mib "$empty_kb") MiB   (what the measuring itself leaves in the figure)
$instructions_note
$(if [ -n "$companion_note" ] && [ -n "$companion" ]; then echo "$companion_note"; fi)
Run-time libraries: $linking
Processor: $(if [ -n "$cpu" ]; then echo "every measured run on processor $cpu"; else echo "as the scheduler places each run"; fi)
EOF
if ((bytes_ok)); then
  echo "Bytes: $cases reports and the console output of every run identical to the reference run"
else
  echo "Bytes: DIFFERENT (see above)"
fi
if [ -n "$reference_note" ]; then echo "Reference: $reference_note"; fi
((bytes_ok))
