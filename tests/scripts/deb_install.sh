#!/usr/bin/env bash
# The Debian package on a clean Debian 12: builds botling-nim_*.deb
# (scripts/build-deb.sh, in BUILD_DIR/deb), installs it with
# `apt-get install ./botling-nim_*.deb` into a fresh copy of a minimal
# bookworm root (debootstrap --variant=minbase) and checks, inside that root,
# that `botnim --version` runs and makes nothing, that the launcher prepares
# a player's game directory from the installed data, and that botnim-replay plays the golden
# two-player game on it to the golden trace, end screen and CONFIG.BOT. Then
# `apt-get purge` and `apt-get autoremove --purge` must leave no file behind
# that was not in the root before, and the package must be gone from dpkg's
# database. The host's own packages are never touched: everything runs
# chrooted in the copy.
#
# lintian, where installed, must find no error or warning in the package,
# and the notes it shows and the package's dependencies are those the docs
# name.
#
# The pristine root is made once and kept (BOTNIM_DEB_TEST_ROOT, default
# /var/cache/botling-nim-test-root; the packages apt downloads are kept
# there too), so later runs only copy it. The mirror is the first Debian one
# in /etc/apt/sources.list*, unless BOTNIM_DEB_MIRROR names one.
#
# Usage: deb_install.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when not run
# as root, without debootstrap, dpkg-deb or cpack, or when the mirror cannot
# be reached.
# CTest labels: no-sanitizer;package
set -uo pipefail

build=$(cd "${1:?build dir}" && pwd)
source_dir=$(cd "${2:?source dir}" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "skipped: $*"; exit 77; }
started=$SECONDS
phase() { echo "[$((SECONDS - started)) s] $*"; }

[[ $(id -u) == 0 ]] || skip "debootstrap and chroot need root"
for tool in debootstrap chroot dpkg-deb dpkg-shlibdeps cpack wget flock; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# The mirror: deb822 "URIs:" or one-line "deb URL SUITE" entries, the first
# that serves Debian itself (not the security archive).
mirror=${BOTNIM_DEB_MIRROR:-}
if [[ -z $mirror ]]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^URIs:/ {for (i = 2; i <= NF; i++) print $i} /^deb / {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; break}}' |
    grep -E '/debian/?$' | grep -v security | head -n1)
fi
[[ -n $mirror ]] || skip "no Debian mirror in /etc/apt/sources.list*; set BOTNIM_DEB_MIRROR"
mirror=${mirror%/}
wget -q --spider --timeout=15 --tries=1 "$mirror/dists/bookworm/Release" ||
  skip "the mirror $mirror cannot be reached"

cache=${BOTNIM_DEB_TEST_ROOT:-/var/cache/botling-nim-test-root}
mkdir -p "$cache/archives"
# One run at a time per cache: the pristine root is shared.
exec 9>"$cache/lock"
flock -w 1800 9 || skip "another run holds $cache/lock"

run_root=""
work=$(mktemp -d)
# Unmounts whatever is still mounted in the run's root (deepest first) and
# removes the root only when nothing is left mounted in it.
cleanup() {
  if [[ -n $run_root && -d $run_root ]]; then
    local mounted
    mounted=$(findmnt -rn -o TARGET | grep -F "$run_root/" | sort -r)
    for m in $mounted; do umount -l "$m" 2>/dev/null; done
    if findmnt -rn -o TARGET | grep -qF "$run_root/"; then
      echo "left $run_root in place: something is still mounted in it"
    else
      rm -rf --one-file-system "$run_root"
    fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Roots of runs that were killed before their cleanup; none is in use, as
# this run holds the lock.
for stale in "$cache"/run.*; do
  [[ -d $stale ]] || continue
  findmnt -rn -o TARGET | grep -qF "$stale/" || rm -rf --one-file-system "$stale"
done

# The pristine root: debootstrap, no services started by packages, the
# package lists fetched. A root made halfway (no .ready mark) is made anew.
base=$cache/bookworm
if [[ ! -f $cache/bookworm.ready ]]; then
  phase "making the pristine root with debootstrap from $mirror (once)"
  rm -rf --one-file-system "$base"
  if ! debootstrap --variant=minbase bookworm "$base" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log"
    rm -rf --one-file-system "$base"
    skip "debootstrap could not make a bookworm root from $mirror"
  fi
  printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
  chmod 755 "$base/usr/sbin/policy-rc.d"
  chroot "$base" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin apt-get update -qq >"$work/update.log" 2>&1 ||
    { cat "$work/update.log"; fail "apt-get update in the pristine root"; exit 1; }
  chroot "$base" apt-get clean
  touch "$cache/bookworm.ready"
fi

phase "building the package"
deb=$(bash "$source_dir/scripts/build-deb.sh" "$build/deb" | tail -n1)
[[ -f $deb ]] || { fail "scripts/build-deb.sh made no package"; exit 1; }
phase "built $(basename "$deb")"
# The window speaks through speech-dispatcher's client library.
dpkg-deb -f "$deb" Depends | grep -qw libspeechd2 ||
  fail "the package does not depend on libspeechd2: $(dpkg-deb -f "$deb" Depends)"
# docs/window.md names every package the package depends on.
for dependency in $(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/,/ /g'); do
  grep -qF "$dependency" "$source_dir/docs/window.md" ||
    fail "the package depends on $dependency, which docs/window.md's list of its dependencies leaves out"
done

# Debian's own checks of the package, where lintian is installed: no error
# or warning (informational and experimental notes are printed only).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.log" | tr '\n' ' ')"
  phase "lintian: $(grep -cE '^[A-Z]: ' "$work/lintian.log") note(s), no error or warning"
  # Each note it shows with every kind of tag asked for is one the README
  # and docs/window.md explain.
  lintian -I -E -L +pedantic --tag-display-limit 0 "$deb" 2>/dev/null |
    awk '/^[A-Z]: botling-nim: /{print $3}' | sort -u >"$work/lintian-notes.txt"
  while read -r tag; do
    for doc in README.md docs/window.md; do
      grep -qF "$tag" "$source_dir/$doc" || fail "lintian -I -E -L +pedantic notes $tag; $doc does not say so"
    done
  done <"$work/lintian-notes.txt"
else
  echo "lintian is not installed; the package's lintian check is left out"
fi

run_root=$(mktemp -d "$cache/run.XXXXXX")
cp -a --reflink=auto "$base/." "$run_root/"
# Nothing is mounted in the root: apt, dpkg and the programs need neither
# /proc nor /dev/pts (dpkg's output is taken without a terminal of its own).
# The cleanup still unmounts whatever it finds there before removing it.
in_root() {
  chroot "$run_root" env -i PATH=/usr/games:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# The root's files, leaving out apt's and dpkg's own records, logs and
# scratch places.
list_root_files() {
  (cd "$run_root" && find . -xdev \( -path ./var/cache/apt -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
    -o -path ./var/log -o -path ./tmp -o -path ./root -o -path ./var/cache/debconf \
    -o -path ./var/cache/ldconfig \) -prune -o -print | sort)
}
list_root_files >"$work/files-before.txt"
in_root dpkg-query -W -f '${Package}\n' | sort >"$work/packages-before.txt"
phase "copied the pristine root to $run_root"

# apt-get install ./FILE, with the packages fetched before put back in apt's
# cache (apt checks them against its lists). Should the lists have gone
# stale (the mirror dropped a version), they are fetched anew once.
cp "$deb" "$run_root/tmp/"
cp "$cache/archives/"*.deb "$run_root/var/cache/apt/archives/" 2>/dev/null
install_package() {
  in_root apt-get -o Dpkg::Use-Pty=0 install -y -q --no-install-recommends "./tmp/$(basename "$deb")" >"$work/install.log" 2>&1
}
(cd "$run_root" && install_package) || {
  in_root apt-get update -qq >>"$work/install.log" 2>&1
  (cd "$run_root" && install_package)
} || { tail -n 30 "$work/install.log"; fail "apt-get install ./$(basename "$deb")"; exit 1; }
cp "$run_root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null
phase "installed with apt-get install ./$(basename "$deb")"

[[ $(in_root dpkg-query -W -f '${db:Status-Abbrev}' botling-nim) == "ii " ]] || fail "botling-nim is not installed"
in_root dpkg -L botling-nim >"$work/package-files.txt"
verify=$(in_root dpkg --verify botling-nim 2>&1)
[[ -z $verify ]] || fail "dpkg --verify botling-nim: $verify"
for path in /usr/games/botnim /usr/games/botnim-replay /usr/lib/games/botling-nim/botnim \
  /usr/share/games/botling-nim/SCREEN.BIN /usr/share/games/botling-nim/CONFIG.BOT \
  /usr/share/applications/botling-nim.desktop /usr/share/metainfo/io.github.botling_nim.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/botling-nim.png /usr/share/man/man6/botnim.6.gz \
  /usr/share/man/man6/botnim-replay.6.gz /usr/share/doc/botling-nim/copyright; do
  grep -qx "$path" "$work/package-files.txt" || fail "the package has no $path"
done

# The launcher, found on PATH as a player's shell finds it: --version only
# prints and makes nothing; a run prepares the player's game directory from
# the installed data. (SDL's dummy drivers and an empty --dir make that run
# end at once with the game's own message and the hint naming where the
# game files are installed.)
version=$(in_root env HOME=/tmp/player botnim --version 2>&1)
[[ $version == "botnim (Botling Nim) "* ]] || fail "botnim --version printed: $version"
[[ ! -e $run_root/tmp/player ]] || fail "botnim --version made $(find "$run_root/tmp/player" | head -n3)"
mkdir -p "$run_root/tmp/empty"
in_root env HOME=/tmp/player SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy botnim --dir /tmp/empty \
  >"$work/launch.out" 2>"$work/launch.err" || fail "the launcher's run: $(cat "$work/launch.err")"
[[ $(cat "$work/launch.out") == "Cannot Load Necessary Files." ]] ||
  fail "botnim --dir EMPTY printed: $(cat "$work/launch.out")"
grep -q "installed in /usr/share/games/botling-nim" "$work/launch.err" ||
  fail "the hint does not name the installed files: $(cat "$work/launch.err")"
games=$run_root/tmp/player/.local/share/botling-nim
[[ -L $games/SCREEN.BIN && -f $games/CONFIG.BOT ]] || fail "the launcher made no game directory in \$HOME"

# The golden two-player game, replayed on the installed files in that game
# directory, must give the golden trace, end screen and CONFIG.BOT.
read -r _ seed setup keys < <(grep '^two_players ' "$source_dir/tests/golden/cases.txt")
[[ $setup == shipped ]] || fail "the golden case two_players no longer starts from the shipped files"
in_root botnim-replay --dir /tmp/player/.local/share/botling-nim --seed "$seed" --keys "$keys" \
  --trace /tmp/two_players.trace --png /tmp/two_players.png >"$work/replay.log" 2>&1 ||
  fail "botnim-replay in the root: $(cat "$work/replay.log")"
cmp -s "$run_root/tmp/two_players.trace" "$source_dir/tests/golden/two_players.trace" ||
  fail "the installed replay's trace differs from tests/golden/two_players.trace"
cmp -s "$run_root/tmp/two_players.png" "$source_dir/tests/golden/two_players.png" ||
  fail "the installed replay's end screen differs from tests/golden/two_players.png"
wanted_config=$(awk '$1 == "config" {$1 = ""; print substr($0, 2)}' "$source_dir/tests/golden/two_players.end")
got_config=$(od -An -tx1 "$games/CONFIG.BOT" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')
[[ $got_config == "$wanted_config" ]] || fail "CONFIG.BOT after the replay holds $got_config, not $wanted_config"
phase "botnim --version and the replay of the installed data checked"

# Removal: the package and the libraries it pulled in, purged.
in_root apt-get -o Dpkg::Use-Pty=0 purge -y -q botling-nim >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge"; }
in_root apt-get -o Dpkg::Use-Pty=0 autoremove --purge -y -q >>"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get autoremove"; }
in_root dpkg-query -W -f '${db:Status-Abbrev}' botling-nim >"$work/status.txt" 2>/dev/null
[[ ! -s $work/status.txt || $(cat "$work/status.txt") == "un " ]] ||
  fail "after the purge dpkg still has botling-nim as '$(cat "$work/status.txt")'"
while read -r path; do
  [[ -e $run_root$path || -L $run_root$path ]] || continue
  grep -qx ".$path" "$work/files-before.txt" || fail "the purge left $path"
done <"$work/package-files.txt"
list_root_files >"$work/files-after.txt"
left=$(comm -13 "$work/files-before.txt" "$work/files-after.txt")
[[ -z $left ]] || fail "after purge and autoremove the root holds files it did not hold before:
$left"
in_root dpkg-query -W -f '${Package}\n' | sort >"$work/packages-after.txt"
cmp -s "$work/packages-before.txt" "$work/packages-after.txt" ||
  fail "packages differ from the pristine root's after autoremove: $(diff "$work/packages-before.txt" "$work/packages-after.txt" | grep '^[<>]' | tr '\n' ' ')"
phase "purged; nothing left"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "Debian package: built, installed in a clean bookworm root, run, replayed and purged ($((SECONDS - started)) s)"
