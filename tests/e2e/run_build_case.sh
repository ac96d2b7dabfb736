#!/usr/bin/env bash
# Runs one end-to-end case with the program of this build.
#   run_build_case.sh VERSION_LABEL PROGRAM CASE_DIR WORK_DIR [EMULATOR...]
# The expected files hold the banner of the reference build, whose version
# line is ReferenceLabel. The version line is a setting of the build (version
# and tool-chain), so a build with another label is compared against a copy of
# the case that holds its own label there; every other byte stays as expected.
set -u
ReferenceLabel='VERSION 7.1  GNU C++  (2012)'
label=$1 program=$2 case_dir=$3 work=$4
shift 4
here=$(dirname "$0")
if [ "$label" != "$ReferenceLabel" ]; then
  relabelled="$work.case"
  rm -rf "$relabelled" && mkdir -p "$(dirname "$relabelled")" && cp -r "$case_dir" "$relabelled" || exit 1
  REFERENCE="$ReferenceLabel" LABEL="$label" \
    perl -0777 -pi -e 's/\Q$ENV{REFERENCE}\E/$ENV{LABEL}/g' "$relabelled"/expected/* || exit 1
  case_dir=$relabelled
fi
# An emulator (wine for a Windows build) goes both ways the runner may take it.
[ $# -gt 0 ] && export TORVELA_EMULATOR="$*"
exec bash "$here/run_case.sh" "$program" "$case_dir" "$work" "$@"
