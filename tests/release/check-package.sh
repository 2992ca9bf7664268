#!/usr/bin/env bash
# Builds the Debian package of a build directory with cpack, checks its
# control fields and contents, installs the build with cmake --install, and
# runs both programs extracted from the package on an answers file to the
# end. Exit 77 (skipped) when the Debian tools are missing.
#   check-package.sh BUILD_DIR VERSION ANSWERS
set -euo pipefail
build=$1
version=$2
answers=$(realpath "$3")
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg file; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# cmake --install: programs in bin/, man pages in share/man/man6/.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/lexiweave-k bin/lexiweave-p; do
  [ -x "$work/prefix/$f" ] || fail "cmake --install left no $f"
done
for page in lexiweave-k.6 lexiweave-p.6; do
  ls "$work/prefix/share/man/man6/$page"* >/dev/null 2>&1 || fail "cmake --install left no man6/$page"
done

arch=$(dpkg --print-architecture)
deb="$work/lexiweave_${version}_${arch}.deb"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
[ -f "$deb" ] || { ls "$work"; fail "no $(basename "$deb")"; }

info=$(dpkg-deb -I "$deb")
echo "$info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lexiweave ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Description | sed -n 2p)" ] || fail "Description has no long text"
# Nothing beyond the C library and the C++ runtime (libstdc++ and the
# libgcc_s it unwinds with).
depends=$(field Depends)
[ -n "$depends" ] || fail "no Depends: shlibdeps did not run"
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  case "$dep" in
    libc6 | libstdc++6 | libgcc-s1) ;;
    *) fail "unexpected dependency $dep" ;;
  esac
done
echo "$depends" | grep -q 'libc6' || fail "Depends lacks libc6: $depends"
echo "$depends" | grep -q 'libstdc++6' || fail "Depends lacks libstdc++6: $depends"

contents=$(dpkg-deb -c "$deb")
echo "$contents"
for path in ./usr/bin/lexiweave-k ./usr/bin/lexiweave-p ./usr/share/man/man6/lexiweave-k.6 \
  ./usr/share/man/man6/lexiweave-p.6; do
  echo "$contents" | grep -q " $path" || fail "the package lacks $path"
done
echo "$contents" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' &&
  fail "the package installs outside /usr"

dpkg-deb -x "$deb" "$work/root"
for edition in k p; do
  upper=$(echo "$edition" | tr kp KP)
  run="$work/run-$edition"
  mkdir "$run"
  status=0
  (cd "$run" && "$work/root/usr/bin/lexiweave-$edition" <"$answers" >console) || status=$?
  [ "$status" = 0 ] || fail "lexiweave-$edition from the package exited with $status"
  grep -q "Version 2.4$upper" "$run/console" || fail "lexiweave-$edition showed no banner"
  head -c 100 "$run/puzzle.txt" | grep -q "LEXIWEAVE (TM) Version 2.4$upper" ||
    fail "lexiweave-$edition wrote no puzzle page"
  [ "$(tail -c 1 "$run/solution.txt" | od -An -tu1 | tr -d ' ')" = 12 ] ||
    fail "lexiweave-$edition's solution page does not end with a form feed"
done
echo "package checked: $(basename "$deb")"
