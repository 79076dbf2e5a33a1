#!/usr/bin/env bash
# Builds the Debian package as a packager would (preset "package": Release, /usr, no tests,
# no test overrides, warnings not errors), checks what it holds and declares, installs it
# with apt and runs the installed programs as an ordinary user. Run as root on a Debian 12
# machine that reaches Debian's archive: it installs the package and its dependencies, and
# removes the package again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# What the script leaves behind, undone at its end whatever happened. None of it may
# change the script's exit status: a process already gone cannot be killed, and that
# says nothing about the package.
work=
busPid=
polkitdPid=
installed=0
clean_up() {
  local status=$?
  set +e
  for pid in "$polkitdPid" "$busPid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  [ -n "$work" ] && rm -rf "$work"
  [ "$installed" = 1 ] && dpkg --purge quovane >/dev/null 2>&1
  exit "$status"
}
trap clean_up EXIT
[ "$(id -u)" -eq 0 ] || fail "run as root: the package is installed with apt"

# An ordinary user with a clean environment, as a desktop session would start the programs.
as_user() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/tmp LANG=C.UTF-8 "$@"
}

echo "== package build"
rm -f build/package/quovane_*.deb
cmake --preset package >/dev/null
cmake --build --preset package
cpack --preset package >/dev/null
debs=(build/package/quovane_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package"
deb="$PWD/${debs[0]}"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

echo "== what the package holds"
listing=$(dpkg-deb -c "$deb")
echo "$listing"
mapfile -t paths < <(awk '{print $6}' <<<"$listing")
has() {
  local want=$1 path
  for path in "${paths[@]}"; do [ "$path" = "$want" ] && return 0; done
  return 1
}
# The helpers are the product directory's programs besides the two front ends; each
# needs an action in the polkit policy.
mapfile -t helpers < <(printf '%s\n' "${paths[@]}" | sed -n 's|^\./usr/lib/quovane/\(quovane-.*\)$|\1|p' |
  grep -vx quovane-cli)
echo "helpers: ${helpers[*]}"
expected=(./usr/bin/quovane ./usr/bin/quovane-cli
  ./usr/lib/quovane/quovane ./usr/lib/quovane/quovane-cli
  ./usr/lib/quovane/grub.exe ./usr/lib/quovane/syslinux.cfg
  ./usr/share/applications/quovane.desktop
  ./usr/share/polkit-1/actions/org.quovane.policy)
for helper in quovane-format quovane-syslinux quovane-activate; do
  expected+=("./usr/lib/quovane/$helper")
done
for size in 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quovane.png")
done
for want in "${expected[@]}"; do has "$want" || fail "the package lacks $want"; done
for link in quovane quovane-cli; do
  grep -qF "./usr/bin/$link -> ../lib/quovane/$link" <<<"$listing" ||
    fail "/usr/bin/$link is no link to ../lib/quovane/$link"
done

echo "== what the package declares"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 syslinux-common extlinux dosfstools pkexec; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done

echo "== desktop entry, icons and polkit policy"
work=$(mktemp -d)
dpkg-deb -x "$deb" "$work"
desktop-file-validate "$work/usr/share/applications/quovane.desktop"
xmllint --noout "$work/usr/share/polkit-1/actions/org.quovane.policy"
for size in 32 48 64 128 256; do
  file "$work/usr/share/icons/hicolor/${size}x${size}/apps/quovane.png" |
    grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not $size pixels"
done
# One action per helper, naming the helper's installed path; every action names one.
mapfile -t execPaths < <(grep -o 'org.freedesktop.policykit.exec.path">[^<]*' \
  "$work/usr/share/polkit-1/actions/org.quovane.policy" | cut -d'>' -f2)
[ "${#execPaths[@]}" -eq "${#helpers[@]}" ] || fail "the policy has ${#execPaths[@]} actions for ${#helpers[@]} helpers"
for helper in "${helpers[@]}"; do
  printf '%s\n' "${execPaths[@]}" | grep -qx "/usr/lib/quovane/$helper" ||
    fail "no polkit action names /usr/lib/quovane/$helper"
done

echo "== install with apt"
if dpkg-query -W -f='${Status}' quovane 2>/dev/null | grep -q 'install ok installed'; then
  dpkg --purge quovane >/dev/null
fi
installed=1
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
[ "$(command -v quovane-cli)" = /usr/bin/quovane-cli ] || fail "quovane-cli is not on the PATH"
[ "$(command -v quovane)" = /usr/bin/quovane ] || fail "quovane is not on the PATH"
# With polkit installed, the policy is checked against polkit's own document type.
xmllint --noout --dtdvalid /usr/share/polkit-1/policyconfig-1.dtd \
  /usr/share/polkit-1/actions/org.quovane.policy

echo "== polkit reads the policy"
# polkitd on a message bus of this script's own, so that no system service is needed.
# polkitd gives up root for a user of its own, which must reach the bus's socket.
bus="$work/bus"
mkdir -p "$bus"
chmod 755 "$work" "$bus"
sed -e "s|<listen>[^<]*</listen>|<listen>unix:path=$bus/socket</listen>|" \
  -e '/<pidfile>/d' -e '/<user>/d' -e '/<standard_system_servicedirs\/>/d' \
  -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
  /usr/share/dbus-1/system.conf >"$bus/system.conf"
busPid=$(dbus-daemon --config-file="$bus/system.conf" --fork --print-pid)
DBUS_SYSTEM_BUS_ADDRESS="unix:path=$bus/socket" /usr/lib/polkit-1/polkitd --no-debug \
  >"$bus/polkitd.log" 2>&1 &
polkitdPid=$!
actionIds=()
for helper in "${helpers[@]}"; do actionIds+=("org.quovane.${helper#quovane-}"); done
for i in "${!helpers[@]}"; do
  helper=${helpers[$i]}
  described=""
  for _ in $(seq 1 20); do
    described=$(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$bus/socket" \
      pkaction --action-id "${actionIds[$i]}" --verbose 2>/dev/null) && break
    sleep 0.5
  done
  [ -n "$described" ] || fail "polkit does not know ${actionIds[$i]}"
  grep -qx "  annotation: *org.freedesktop.policykit.exec.path -> /usr/lib/quovane/$helper" \
    <<<"$described" || fail "${actionIds[$i]} does not name /usr/lib/quovane/$helper"
  for kind in any inactive active; do
    grep -qE "^  implicit $kind: +auth_admin_keep$" <<<"$described" ||
      fail "${actionIds[$i]}: implicit $kind is not auth_admin_keep"
  done
  # One password per job: each action implies every other.
  for other in "${actionIds[@]}"; do
    [ "$other" = "${actionIds[$i]}" ] && continue
    grep -E "^  annotation: *org.freedesktop.policykit.imply -> " <<<"$described" |
      grep -qw -- "$other" || fail "${actionIds[$i]} does not imply $other"
  done
  echo "${actionIds[$i]}: /usr/lib/quovane/$helper, auth_admin_keep, implies the other helpers"
done
kill "$polkitdPid" "$busPid" 2>/dev/null || true
wait "$polkitdPid" 2>/dev/null || true
polkitdPid=
busPid=

echo "== the installed programs as a user"
as_user quovane-cli drives >/dev/null || fail "quovane-cli drives failed as a user"
echo "quovane-cli drives: exit 0 as user 65534"
# The dialog opens its window on an X display of the user's own; the window's caption
# is the program's name.
as_user xvfb-run -a bash -c '
  quovane & pid=$!
  for _ in $(seq 1 60); do
    if xdotool search --name "^Tavrel USB Brisolt Disk Maker$" >/dev/null 2>&1; then
      kill "$pid"; wait "$pid" 2>/dev/null; echo "quovane: window open as user 65534"; exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; echo "quovane ended with $? without opening its window" >&2; exit 1
    fi
    sleep 0.5
  done
  kill "$pid"; echo "quovane opened no window in 30 s" >&2; exit 1' || fail "quovane did not start as a user"

echo "== remove"
dpkg --purge quovane >/dev/null
echo "check-package: all checks passed"
