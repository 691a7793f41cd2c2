#!/usr/bin/env bash
# The Debian package as Debian builds it: dpkg-buildpackage in a clean copy of
# the tree (the files git knows, nothing of any build folder), then lintian on
# the .deb, which must give no error and no warning, and appstreamcli on the
# metainfo it ships. Each program is run from
# the unpacked package; where this is root with apt and no velmoria package is
# installed already, the package is also installed with apt-get, each program
# is run again, and the package is removed, leaving none of its files behind.
# JOBS=N shares the machine; KEEP=DIR keeps the built package in DIR.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
jobs="${JOBS:-$(nproc)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmoria-deb-XXXXXX")"
installed=""
cleanup() {
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velmoria >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "deb_package_test: $*" >&2; exit 1; }
start=$SECONDS

# --- Build, in a copy that holds only the tree's own files.
version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
src="$work/velmoria-$version"
mkdir "$src"
git -C "$here" rev-parse --git-dir >/dev/null 2>&1 ||
  fail "$here is not a git work tree: its own files cannot be told from a build's"
(cd "$here" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
  tar --null -T - -cf -) | tar -xf - -C "$src"
echo "deb_package_test: building the package in $src"
if ! (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1); then
  tail -40 "$work/build.log"
  fail "dpkg-buildpackage failed (log above)"
fi
arch="$(dpkg --print-architecture)"
deb="$work/velmoria_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb was built"
if [ -n "${KEEP:-}" ]; then cp "$deb" "$KEEP/"; fi

# --- What it holds: each program where Debian puts games, the data beside
# them in share/games, and what desktops and software centres look for.
contents="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
for f in /usr/games/velmoria /usr/games/velmoria-lab /usr/games/velmoria-world \
         /usr/share/games/velmoria/world90.wld /usr/share/games/velmoria/world90.map \
         /usr/share/games/velmoria/zandrik.ico /usr/share/games/velmoria/zandrik.hlp \
         /usr/share/games/velmoria/lab_plots.py \
         /usr/share/man/man6/velmoria.6.gz /usr/share/man/man6/velmoria-lab.6.gz \
         /usr/share/man/man6/velmoria-world.6.gz \
         /usr/share/applications/velmoria.desktop /usr/share/metainfo/org.example.velmoria.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/velmoria.svg /usr/share/icons/hicolor/48x48/apps/velmoria.png \
         /usr/share/doc/velmoria/copyright /usr/share/doc/velmoria/changelog.gz; do
  grep -qx "$f" <<<"$contents" || fail "the package lacks $f"
done
if grep -E '^/usr/bin/|^/usr/share/velmoria/' <<<"$contents"; then
  fail "the package puts files outside the games folders (above)"
fi
dpkg-deb -f "$deb" Recommends | grep -q python3-matplotlib || fail "no Recommends on python3-matplotlib"

# --- lintian: no error, no warning (what it says at all is shown).
echo "deb_package_test: lintian"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian found errors or warnings (above)"

# --- The metainfo software centres read.
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/org.example.velmoria.metainfo.xml" ||
  fail "the metainfo does not validate"

# --- Each program as a player runs it, from a folder of its own that holds
# nothing, with the package's files below ROOT ("" once installed): the data,
# and the lab's plotting script, come from where the package put them.
printf '%s\n' wait "key Space" wait "type 1" wait "key Enter" "key Enter" "key Enter" "key Enter" \
  "key Enter" "type 0" "key Enter" "key Enter" "key Enter" "key Enter" "type n" "key Enter" "type y" wait \
  >"$work/script.txt"
exercise() {
  local root="$1" out="$work/run$2"
  mkdir -p "$out/home" "$out/elsewhere"
  run() { (cd "$out/elsewhere" && env -i PATH="$root/usr/games:/usr/bin:/bin" HOME="$out/home" "$@"); }
  run velmoria --version | grep -q "$version" || fail "velmoria --version"
  # A simulation of ten computer players, set up through the menu and played to its end.
  local status=0
  run velmoria --headless --script "$work/script.txt" --seed 7 --final-text "$out/final.txt" \
    >"$out/velmoria.out" 2>&1 || status=$?
  [ "$status" -eq 3 ] || { cat "$out/velmoria.out"; fail "the game ended with $status, not 3"; }
  grep -q "has conquered" "$out/final.txt" || { cat "$out/final.txt"; fail "the game did not end"; }
  run velmoria-lab play --games 2 --jobs 1 --out "$out/results.jsonl" || fail "velmoria-lab play"
  run velmoria-lab report "$out/results.jsonl" | grep -q "games" || fail "velmoria-lab report"
  if python3 -c "import matplotlib" 2>/dev/null; then
    run velmoria-lab report "$out/results.jsonl" --plots "$out/charts" >/dev/null ||
      fail "velmoria-lab report --plots, with the plotting script of the package"
    [ -s "$out/charts/win-rates.png" ] || fail "velmoria-lab drew no charts"
  fi
  local shipped="$root/usr/share/games/velmoria/world90.wld"
  run velmoria-world dump "$shipped" >"$out/world90.txt" || fail "velmoria-world dump"
  run velmoria-world build "$out/world90.txt" --world-only --force --out "$out" >/dev/null || fail "velmoria-world build"
  cmp "$out/world90.wld" "$shipped" || fail "velmoria-world gave another world"
}
echo "deb_package_test: running the programs unpacked"
exercise "$work/unpacked" 1

# --- Installing, running and removing.
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "deb_package_test: SKIPPED installing and removing: needs root and apt-get"
elif dpkg-query -W -f='${Status}' velmoria 2>/dev/null | grep -q "ok installed"; then
  echo "deb_package_test: SKIPPED installing and removing: a velmoria package is installed on this machine already"
else
  echo "deb_package_test: installing, running and removing the package"
  installed=yes
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; }
  exercise "" 2
  if command -v man >/dev/null; then
    for page in velmoria velmoria-lab velmoria-world; do
      [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man6/$page.6.gz" ] || fail "man finds no page for $page"
    done
  fi

  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velmoria >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get remove failed"; }
  installed=""
  status="$(dpkg-query -W -f='${Status}' velmoria 2>/dev/null || true)"
  case "$status" in "" | *not-installed) ;; *) fail "after apt-get remove, dpkg has velmoria as: $status" ;; esac
  while read -r f; do
    if [ -e "$f" ] && [ ! -d "$f" ]; then fail "$f was left behind"; fi
  done <<<"$contents"
  if [ -e /usr/share/games/velmoria ]; then fail "/usr/share/games/velmoria was left behind"; fi
fi
echo "deb_package_test: passed in $((SECONDS - start)) s"
