#!/usr/bin/env bash
# The play command's build installs as it stands: a fresh build folder
# configured and built as scripts/play builds it (its target taken from the
# script itself), then `cmake --install` into a temporary prefix, which must
# put the three programs, the data and the icons in place; the installed game
# then answers from another folder. JOBS=N shares the machine.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
jobs="${JOBS:-$(nproc)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmoria-play-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "play_install_test: $*" >&2; exit 1; }

# The targets scripts/play builds, as it names them.
targets="$(sed -n 's/^cmake --build .* --target \(.*\)$/\1/p' "$here/scripts/play")"
[ -n "$targets" ] || fail "scripts/play names no target to build"
cmake -S "$here" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# shellcheck disable=SC2086  # the targets are words
cmake --build "$work/build" -j"$jobs" --target $targets >"$work/build.log" 2>&1 ||
  fail "the play build failed: $(tail -n 3 "$work/build.log")"
cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install of the play build failed: $(tail -n 3 "$work/install.log")"
for f in bin/velmoria bin/velmoria-lab bin/velmoria-world share/velmoria/world90.wld share/velmoria/zandrik.ico \
         share/icons/hicolor/scalable/apps/velmoria.svg share/applications/velmoria.desktop; do
  [ -e "$work/prefix/$f" ] || fail "the install lacks $f"
done
(cd "$work" && "$work/prefix/bin/velmoria" --version) | grep -q '^velmoria ' || fail "the installed velmoria does not run"
echo "play_install_test: the play build installs"
