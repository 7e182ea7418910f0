#!/usr/bin/env bash
# Runs the project's CI (`CI=true bash .ci/run`) as root in a pristine
# Debian 12 root, the way a fresh CI machine meets it: a minimal bookworm
# made by debootstrap with the release's updates and security updates
# listed, nothing installed but what the scripts install themselves, a
# clone of the committed tree (HEAD of this checkout, or the revision
# given) in /src. /proc, /sys and /dev are bind-mounted; the
# network is the host's. The root is removed afterwards unless KEEP_ROOT=1;
# its output is in the log printed at the end.
#
#   sudo bash scripts/ci-in-clean-root.sh [REVISION]
#   CLEAN_ROOT_COMMAND='bash scripts/test.sh' ...   another command than .ci/run
#   CLEAN_ROOT_CPUS=0-7 ...                          the cores it may use (taskset)
#   BOTNIM_DEB_MIRROR=http://deb.debian.org/debian   the mirror (default: the
#                                                    host's first Debian one)
#   CLEAN_ROOT_PARENT=/var/tmp                       where the root is made
#   CLEAN_ROOT_FRESH=1                               always debootstrap anew
#
# debootstrap takes a few minutes; a pristine root kept ready by an earlier
# run of the package test (its cache, BOTNIM_DEB_TEST_ROOT) is copied
# instead when it is there, which is the same minbase root with its package
# lists fetched. A whole run on 8 cores takes about ten minutes: two of
# installing packages, then the test command.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
revision=${1:-HEAD}
command=${CLEAN_ROOT_COMMAND:-CI=true bash .ci/run}
[[ $(id -u) == 0 ]] || { echo "ci-in-clean-root: debootstrap and chroot need root" >&2; exit 1; }
for tool in debootstrap chroot git findmnt; do
  command -v "$tool" >/dev/null || { echo "ci-in-clean-root: $tool is missing" >&2; exit 1; }
done
commit=$(git -C "$source_dir" rev-parse --verify "$revision^{commit}")

mirror=${BOTNIM_DEB_MIRROR:-}
if [[ -z $mirror ]]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^URIs:/ {for (i = 2; i <= NF; i++) print $i} /^deb / {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; break}}' |
    grep -E '/debian/?$' | grep -v security | head -n1 || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}
mirror=${mirror%/}

security=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v '^[[:space:]]*#' | grep -oE 'https?://[^ ]*/debian-security/?' | head -n1 || true)
security=${security:-http://deb.debian.org/debian-security}
security=${security%/}

root=$(mktemp -d "${CLEAN_ROOT_PARENT:-/var/tmp}/botnim-ci-root.XXXXXX")
# mktemp makes it 0700: as the root's / it would keep every user but root
# out of the whole system (the tests run programs as nobody).
chmod 755 "$root"
log=$root.log
cleanup() {
  local m
  for m in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do umount -l "$m" 2>/dev/null || true; done
  if [[ ${KEEP_ROOT:-0} == 1 ]]; then
    echo "the root is kept in $root"
  elif findmnt -rn -o TARGET | grep -qF "$root/"; then
    echo "left $root in place: something is still mounted in it"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
started=$SECONDS
phase() { echo "[$((SECONDS - started)) s] $*"; }

cache=${BOTNIM_DEB_TEST_ROOT:-/var/cache/botling-nim-test-root}
if [[ ${CLEAN_ROOT_FRESH:-0} != 1 && -f $cache/bookworm.ready ]]; then
  phase "copying the pristine root kept in $cache"
  # Read under the package test's lock: it never changes the root, but a
  # run of it may be making it anew.
  (flock -w 600 9 && cp -a --reflink=auto "$cache/bookworm/." "$root/") 9>"$cache/lock"
else
  phase "making a pristine root with debootstrap from $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 ||
    { tail -n 20 "$log"; exit 1; }
  # Packages start no services in the root.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
fi
# A Debian 12 machine gets its updates: debootstrap lists only the release
# itself, whose firefox-esr, for one, is a year older than a machine has.
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The host's network may reach the outside through a proxy of its own
# authority: the root trusts what the host adds to Debian's list (taken in
# when the root's ca-certificates is installed), and node, which keeps a
# list of its own, what the host tells node to trust.
environment=()
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi
if [[ -n ${NODE_EXTRA_CA_CERTS:-} && -f $NODE_EXTRA_CA_CERTS ]]; then
  mkdir -p "$root/etc/ssl"
  cp "$NODE_EXTRA_CA_CERTS" "$root/etc/ssl/host-node-extra-ca.pem"
  environment+=(NODE_EXTRA_CA_CERTS=/etc/ssl/host-node-extra-ca.pem)
fi

phase "cloning $commit into $root/src"
git clone -q --no-local "$source_dir" "$root/src"
git -C "$root/src" checkout -q --detach "$commit"

mount --bind /proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

pin=()
[[ -n ${CLEAN_ROOT_CPUS:-} ]] && pin=(taskset -c "$CLEAN_ROOT_CPUS")
phase "running '$command' in the root (output: $log)"
status=0
"${pin[@]}" chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 TERM=dumb "${environment[@]}" bash -c "cd /src && $command" >>"$log" 2>&1 || status=$?
phase "ended with status $status"
grep -E '^(FAIL|[0-9]+% tests passed|The following tests FAILED| *[0-9]+ - )' "$log" | tail -n 30 || true
echo "the whole output: $log"
exit "$status"
