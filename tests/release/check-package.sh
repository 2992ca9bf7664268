#!/usr/bin/env bash
# Builds the Debian package of a build directory with cpack, checks its
# control fields, dependencies, documents and contents, runs lintian on it,
# installs the build with cmake --install, and runs both programs extracted
# from the package on an answers file to the end. Exit 77 (skipped) when the
# Debian tools are missing; without lintian everything else is checked and
# the test is skipped at the end, except in CI (CI=true), where that fails.
#   check-package.sh BUILD_DIR VERSION ANSWERS
set -euo pipefail
build=$1
version=$2
answers=$(realpath "$3")
source_dir=$(realpath "$(dirname "$0")/../..")
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog dpkg file readelf gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed"
    exit 77
  fi
done
maintainer='The LEXIWEAVE developers <lexiweave@example.org>'
# Dependencies that dpkg-shlibdeps cannot see, since no library links them:
# packages whose files the programs read at run time.
extra_depends=(fonts-dejavu-core)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# cmake --install: programs in bin/, man pages in share/man/man6/, documents
# in share/doc/lexiweave/.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/lexiweave-k bin/lexiweave-p; do
  [ -x "$work/prefix/$f" ] || fail "cmake --install left no $f"
done
for page in lexiweave-k.6 lexiweave-p.6; do
  ls "$work/prefix/share/man/man6/$page"* >/dev/null 2>&1 || fail "cmake --install left no man6/$page"
done
for document in copyright changelog NEWS.md; do
  ls "$work/prefix/share/doc/lexiweave/$document"* >/dev/null 2>&1 ||
    fail "cmake --install left no share/doc/lexiweave/$document"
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
[ "$(field Section)" = misc ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Recommends)" = cups-client ] || fail "Recommends: $(field Recommends)"
[ -n "$(field Description | sed -n 2p)" ] || fail "Description has no long text"

contents=$(dpkg-deb -c "$deb")
echo "$contents"
doc=./usr/share/doc/lexiweave
for path in ./usr/bin/lexiweave-k ./usr/bin/lexiweave-p ./usr/share/man/man6/lexiweave-k.6 \
  ./usr/share/man/man6/lexiweave-p.6 $doc/copyright $doc/changelog.gz $doc/NEWS.md; do
  echo "$contents" | grep -q " $path" || fail "the package lacks $path"
done
echo "$contents" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' &&
  fail "the package installs outside /usr"

dpkg-deb -x "$deb" "$work/root"

# Depends: a package for every library the programs link, found as the
# dynamic loader finds it, plus extra_depends; nothing else.
package_of() { # a file's package, under either name of a merged /usr
  local path=$1 other
  case "$path" in
    /usr/*) other=${path#/usr} ;;
    *) other=/usr$path ;;
  esac
  { dpkg -S "$path" 2>/dev/null || dpkg -S "$other" 2>/dev/null; } | head -n 1 | cut -d: -f1
}
needed=()
for program in "$work/root/usr/bin/lexiweave-k" "$work/root/usr/bin/lexiweave-p"; do
  for soname in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$program" | awk -v so="$soname" '$1 == so && $2 == "=>" {print $3}')
    [ -n "$path" ] || fail "$(basename "$program") needs $soname, which the loader does not find"
    package=$(package_of "$path")
    [ -n "$package" ] || fail "no package holds $path ($soname)"
    needed+=("$package")
  done
done
mapfile -t needed < <(printf '%s\n' "${needed[@]}" | sort -u)
depends=$(field Depends)
[ -n "$depends" ] || fail "no Depends: shlibdeps did not run"
echo "libraries from: ${needed[*]}; extra: ${extra_depends[*]:-none}"
# One line per Depends entry, its alternatives separated by blanks, without
# versions or architectures.
entries=$(echo "$depends" | tr ',' '\n' | sed 's/([^)]*)//g; s/:[a-z0-9]*//g; s/|/ /g; s/  */ /g; s/^ //; s/ $//')
holds() { # holds ENTRY PACKAGE: PACKAGE is one of the entry's alternatives
  local alternative
  for alternative in $1; do [ "$alternative" = "$2" ] && return 0; done
  return 1
}
for package in "${needed[@]}" "${extra_depends[@]}"; do
  found=no
  while read -r entry; do holds "$entry" "$package" && found=yes; done <<<"$entries"
  [ "$found" = yes ] || fail "Depends lacks $package: $depends"
done
while read -r entry; do
  justified=no
  for package in "${needed[@]}" "${extra_depends[@]}"; do
    holds "$entry" "$package" && justified=yes
  done
  [ "$justified" = yes ] || fail "unexpected dependency '$entry': no library the programs link and not in extra_depends"
done <<<"$entries"

# The documents: the copyright file in Debian's machine-readable format;
# the changelog in Debian's format, for this version, compressed with
# gzip -9n (no name and no time stamp in its header, so that the same
# sources give the same bytes); NEWS.md as it is in the sources.
root_doc="$work/root/usr/share/doc/lexiweave"
[ "$(head -n 1 "$root_doc/copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^License: Expat$' "$root_doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -q '^Copyright: 2026 The LEXIWEAVE developers$' "$root_doc/copyright" ||
  fail "the copyright file does not name the copyright holders"
grep -q '^ Permission is hereby granted' "$root_doc/copyright" || fail "the copyright file lacks the licence's text"
for gz in "$root_doc/changelog.gz" "$root_doc/NEWS.md.gz"; do
  gzip -t "$gz" || fail "$gz is not whole"
  header=$(od -An -tu1 -N8 "$gz" | tr -s ' ')
  [ "$header" = " 31 139 8 0 0 0 0 0" ] || fail "$(basename "$gz") keeps a name or a time stamp (header$header)"
done
zcat "$root_doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's newest entry is not $version"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$maintainer" ] ||
  fail "the changelog is not signed by $maintainer"
zcat "$root_doc/NEWS.md.gz" | cmp -s - "$source_dir/NEWS.md" || fail "NEWS.md.gz is not NEWS.md"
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

# lintian: no error and no warning; an override file, if the package has
# one, gives each override its reason on the comment line above it.
overrides="$work/root/usr/share/lintian/overrides/lexiweave"
if [ -f "$overrides" ]; then
  awk '/^[^#]/ && previous !~ /^#/ {bad = 1; print "override without a reason: " $0}
       {previous = $0} END {exit bad}' "$overrides" || fail "lintian override without its reason"
fi
if ! command -v lintian >/dev/null; then
  if [ "${CI:-}" = true ]; then
    fail "lintian is not installed, and CI needs it"
  fi
  echo "package checked but for lintian, which is not installed: $(basename "$deb")"
  exit 77
fi
status=0
report=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
echo "$report"
if [ "$status" != 0 ] || echo "$report" | grep -q '^[EW]: '; then
  fail "lintian reports errors or warnings"
fi
echo "package checked: $(basename "$deb")"
