#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR SOURCE_DIR: installs the build into a scratch prefix and checks
# what lands there: programs, showcase image, man pages (rendered without a warning), desktop
# entries (desktop-file-validate), icons, documents; then runs the installed programs.
set -uo pipefail
cmake=$1 build=$2 source=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A blank in the prefix: the desktop entries must quote the paths they name.
prefix="$scratch/pre fix"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

# Every file, and nothing besides.
expected=(
  bin/vgaintro bin/vokapp bin/vgaintro-packer
  share/vok/showcase/font.bin share/vok/showcase/introdata.bin share/vok/showcase/picture.bin
  share/man/man1/vgaintro.1 share/man/man1/vokapp.1 share/man/man1/vgaintro-packer.1
  share/applications/vgaintro.desktop share/applications/vokapp.desktop
  share/doc/vok/README.md share/doc/vok/LICENSE.font
)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/vgaintro.png"
             "share/icons/hicolor/${size}x${size}/apps/vokapp.png")
done
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$scratch/found"
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
if ! diff -u "$scratch/expected" "$scratch/found" >&2; then
  fail "the installed files differ from the list (- expected, + installed)"
fi
for program in vgaintro vokapp vgaintro-packer; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
for name in font.bin:64000 introdata.bin:30328 picture.bin:64784; do
  file="$prefix/share/vok/showcase/${name%%:*}"
  [ "$(stat -c %s "$file" 2>/dev/null)" = "${name#*:}" ] || fail "$file is not ${name#*:} bytes"
done
for size in 16 32 48 64 128 256; do
  for name in vgaintro vokapp; do
    cmp -s "$source/packaging/icons/${size}x${size}/$name.png" \
           "$prefix/share/icons/hicolor/${size}x${size}/apps/$name.png" || fail "icon $size $name differs"
  done
done

# Man pages: groff reports no warning, man finds and renders each page with its sections.
for page in vgaintro vokapp vgaintro-packer; do
  file="$prefix/share/man/man1/$page.1"
  warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
  found=$(MANPATH="$prefix/share/man" man -w "$page" 2>&1)
  [ "$found" = "$file" ] || fail "man -w $page with MANPATH gives '$found', not $file"
  text=$(MANWIDTH=80 MANPATH="$prefix/share/man" man "$page" 2>&1 | col -bx | tr -s " ")
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$section\$" <<<"$text" || fail "man $page shows no $section section"
  done
done
# Every option that --help lists is in the page; the form's page tells where its file goes.
for program in vgaintro vokapp; do
  text=$(MANWIDTH=200 man -l "$prefix/share/man/man1/$program.1" 2>&1 | col -bx | tr -s " ")
  options=$("$prefix/bin/$program" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '-(h|-[a-z-]+)$')
  [ -n "$options" ] || fail "$program --help lists no options"
  for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$text" || fail "man $program does not mention $option"
  done
done
man_vokapp=$(MANWIDTH=200 man -l "$prefix/share/man/man1/vokapp.1" 2>&1 | col -bx | tr -s " ")
for word in Ctrl-Break 255 NIGHTOWL.19 Applicat.ion "home directory"; do
  grep -q -- "$word" <<<"$man_vokapp" || fail "man vokapp does not mention $word"
done

# Desktop entries: valid, a window for each program, the showcase action names the installed image.
for entry in vgaintro vokapp; do
  file="$prefix/share/applications/$entry.desktop"
  out=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate $entry.desktop: $out"
  [ -z "$out" ] || fail "desktop-file-validate $entry.desktop says: $out"
  main_exec=$(sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/p' "$file" | grep '^Exec=')
  grep -q "$entry --frontend=sdl" <<<"$main_exec" || fail "$entry.desktop does not open a window: $main_exec"
  grep -q "^Icon=$entry\$" "$file" || fail "$entry.desktop names another icon"
done
grep -qxF "Exec=vgaintro --frontend=sdl \"--image=$prefix/share/vok/showcase\"" \
  "$prefix/share/applications/vgaintro.desktop" || fail "the showcase action does not name $prefix/share/vok/showcase"

# The installed programs run: nothing missing, the showcase plays, the form writes its file.
for program in vgaintro vokapp vgaintro-packer; do
  ! ldd "$prefix/bin/$program" 2>&1 | grep -q "not found" || fail "$program misses a library"
done
mkdir "$scratch/run" && cd "$scratch/run" || exit 1
run() {  # run EXPECTED_CODE COMMAND...
  local expected=$1
  shift
  "$@" >"$scratch/out" 2>&1
  local code=$?
  [ "$code" = "$expected" ] || { fail "$* exited with $code, not $expected"; cat "$scratch/out" >&2; }
}
run 124 "$prefix/bin/vgaintro" --headless --max-ms=500
run 124 "$prefix/bin/vgaintro" --headless --max-ms=500 "--image=$prefix/share/vok/showcase"
run 0 "$prefix/bin/vgaintro-packer" check "$prefix/share/vok/showcase"
run 0 "$prefix/bin/vokapp" --headless \
  --keys="x$(printf '%s{Tab}' 'night owl' 'Ann' 19)$(printf '{Tab}%.0s' $(seq 40))"
[ -s NIGHTOWL.19 ] || fail "vokapp wrote no NIGHTOWL.19 into the current directory"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "installed and checked: $(wc -l <"$scratch/found") files"
