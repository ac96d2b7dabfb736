#!/usr/bin/env bash
# Runs one end-to-end case as a user would and compares every byte.
#   run_case.sh PROGRAM CASE_DIR WORK_DIR
# TORVELA_EMULATOR, when set, is a command put before PROGRAM (for
# instance `wine` for a Windows build).
# CASE_DIR holds `stdin`, the input files of the run and `expected/` with
# stdout.bin, status, cause (the cause text of a run-time error, empty when
# there is none) and every file the run writes.
set -u
shopt -s nullglob
program=$1 case_dir=$2 work=$3
rm -rf "$work" && mkdir -p "$work/run" || exit 1
for f in "$case_dir"/*; do
  name=$(basename "$f")
  case "$name" in stdin|expected|about) ;; *) cp -r "$f" "$work/run/" ;; esac
done
read -r -a emulator <<<"${TORVELA_EMULATOR:-}"
(cd "$work/run" && ${emulator[@]+"${emulator[@]}"} "$program" <"$case_dir/stdin" >"$work/stdout.bin" 2>"$work/stderr.txt")
status=$?
fail=0
expected_status=$(tr -d '[:space:]' <"$case_dir/expected/status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; fail=1
fi
if ! cmp -s "$work/stdout.bin" "$case_dir/expected/stdout.bin"; then
  echo "standard output differs:"; diff <(cat -A "$case_dir/expected/stdout.bin") <(cat -A "$work/stdout.bin") | head -n 40; fail=1
fi
expected_cause=$(cat "$case_dir/expected/cause" 2>/dev/null)
if [ -n "$expected_cause" ]; then
  if ! tr -d '\r' <"$work/stderr.txt" | grep -qF -- "$expected_cause"; then
    echo "standard error lacks the cause '$expected_cause':"; cat "$work/stderr.txt"; fail=1
  fi
elif [ -s "$work/stderr.txt" ]; then
  echo "unexpected standard error:"; cat "$work/stderr.txt"; fail=1
fi
# Every expected file must match; the run must write no other file.
for f in "$case_dir"/expected/*; do
  name=$(basename "$f")
  case "$name" in stdout.bin|status|cause) continue ;; esac
  if [ ! -f "$work/run/$name" ]; then
    echo "missing output file $name"; fail=1
  elif ! cmp -s "$f" "$work/run/$name"; then
    echo "$name differs:"; diff <(cat -A "$f") <(cat -A "$work/run/$name") | head -n 40; fail=1
  fi
done
for f in "$work"/run/*; do
  name=$(basename "$f")
  [ -e "$case_dir/$name" ] && continue
  [ -e "$case_dir/expected/$name" ] && continue
  echo "unexpected output file $name"; fail=1
done
exit $fail
