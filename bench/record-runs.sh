#!/usr/bin/env bash
# Runs every answers file of a directory through both built programs and
# records what each run left: exit status, console output, page files and
# printer jobs (through a stand-in lp on PATH). Two recordings of two
# builds compare with diff -r.
#   bash bench/record-runs.sh BUILD_DIR ANSWERS_DIR OUT_DIR
set -euo pipefail
build=$(realpath "$1")
answers=$(realpath "$2")
out=$3
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/lp" <<'LP'
#!/bin/sh
n=0
while [ -e "printer-$n" ]; do n=$((n + 1)); done
exec cat > "printer-$n"
LP
chmod +x "$work/bin/lp"
for program in lexiweave-k lexiweave-p; do
  for script in "$answers"/*.answers; do
    name=$(basename "$script" .answers)
    run="$work/run"
    rm -rf "$run" && mkdir "$run"
    status=0
    (cd "$run" && PATH="$work/bin:$PATH" "$build/$program" < "$script" > console) || status=$?
    echo "$status" > "$run/status"
    dest="$out/$program/$name"
    mkdir -p "$dest"
    cp "$run"/* "$dest"/
  done
done
