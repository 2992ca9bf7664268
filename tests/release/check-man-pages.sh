#!/usr/bin/env bash
# The man pages render without a warning: groff -ww -z and, where it is
# installed, mandoc -T lint. Exit 77 (skipped) when neither tool is there.
set -uo pipefail
checked=0
failed=0
for page in "$@"; do
  if command -v groff >/dev/null; then
    out=$(groff -ww -z -man -t "$page" 2>&1) || failed=1
    if [ -n "$out" ]; then echo "groff: $page:"; echo "$out"; failed=1; fi
    checked=1
  fi
  if command -v mandoc >/dev/null; then
    out=$(mandoc -T lint -W warning "$page" 2>&1) || failed=1
    if [ -n "$out" ]; then echo "$out"; failed=1; fi
    checked=1
  fi
done
if [ "$checked" = 0 ]; then
  echo "neither groff nor mandoc is installed"
  exit 77
fi
exit "$failed"
