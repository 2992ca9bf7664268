#!/usr/bin/env bash
# Every figure of docs/performance.md, from a build with benchmarks:
#   cmake -S . -B build-bench -DLEXIWEAVE_BENCHMARKS=ON && cmake --build build-bench -j
#   bash bench/figures.sh build-bench
set -euo pipefail
build=$(realpath "${1:-build-bench}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== machine"
echo "nproc: $(nproc)"
grep -m1 'model name' /proc/cpuinfo
uptime

echo "== construction passes and the in-process W2 run"
"$build/bench/lexiweave_benchmarks" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.5

echo "== whole process, scripted W2 run"
cd "$work"
for edition in k p; do
  "$build/bench/lexiweave-workload" 2 "$edition" > "w2-$edition.answers"
  echo "-- lexiweave-$edition"
  "$build/bench/lexiweave-time-process" "$build/lexiweave-$edition" "w2-$edition.answers" 500
  /usr/bin/time -v "$build/lexiweave-$edition" < "w2-$edition.answers" > /dev/null 2> time.txt
  grep -E 'Maximum resident|Exit status' time.txt
  if command -v hyperfine > /dev/null; then
    hyperfine --warmup 20 --runs 300 -S sh --style basic \
      "$build/lexiweave-$edition < w2-$edition.answers > /dev/null" 2>&1 | grep -E 'Time|Range'
  fi
done

echo "== whole process, scripted W2 run writing both pages as PDF files"
sed 's/\.txt$/.pdf/' w2-k.answers > w2-pdf.answers
"$build/bench/lexiweave-time-process" "$build/lexiweave-k" w2-pdf.answers 200
/usr/bin/time -v "$build/lexiweave-k" < w2-pdf.answers > /dev/null 2> time.txt
grep -E 'Maximum resident|Exit status' time.txt
pdfinfo solution.pdf | grep -E 'Pages|Page size'

