#!/usr/bin/env bash
# Builds the qamo-ip Debian package with cpack into a temporary folder, checks
# its control data and contents, unpacks it into a temporary root (never onto
# this machine), runs its postinst against that root and checks with getcap
# that the probe helper, and only it, carries cap_net_raw=ep. Then runs the
# unpacked programs in network namespaces of their own with nothing but
# loopback in them: the window as an ordinary user with a style plugin from
# PLUGIN_DIR (copied into the test's own folder, so that the user can read it
# wherever the checkout lies) that tries to open a raw socket and lists the
# window's raw and packet sockets: there must be none, and no capability; the
# window started as root with SUDO_UID and SUDO_GID must run as that user; the
# command line as an ordinary user pings loopback through the helper.
#
# Usage: check_deb.sh BUILD_DIR VERSION SOURCE_DIR [PLUGIN_DIR]
# Exit status 77 (skipped) when not root or when a needed tool is missing.
set -euo pipefail

build_dir=$1
version=$2
source_dir=$3
plugin_dir=${4:-}

if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: setcap needs root"
  exit 77
fi
for tool in cpack dpkg-deb setcap getcap; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- build the package -------------------------------------------------------
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
}
shopt -s nullglob
debs=("$work"/out/qamo-ip_*.deb)
if ((${#debs[@]} != 1)); then
  cat "$work/cpack.log"
  echo "FAIL: expected one qamo-ip_*.deb, found: ${debs[*]:-none}"
  exit 1
fi
deb=${debs[0]}
echo "built $(basename "$deb")"

# --- control data --------------------------------------------------------------
dpkg-deb -I "$deb" >"$work/info"
grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postinst ' "$work/info" ||
  fail "dpkg-deb -I lists no executable postinst"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == qamo-ip ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version"-* ]] || fail "Version '$(field Version)' is not from $version"
[[ $(field Section) == net ]] || fail "Section is '$(field Section)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libcap2-bin qt6-translations-l10n; do
  pattern="(^|[ ,])$needed([ ,(]|\$)"
  [[ $depends =~ $pattern ]] || fail "Depends lacks $needed: $depends"
done

dpkg-deb -e "$deb" "$work/control"
postinst="$work/control/postinst"
if [[ ! -x $postinst ]]; then
  fail "no executable postinst"
else
  grep -q 'setcap cap_net_raw+ep' "$postinst" || fail "postinst does not run setcap cap_net_raw+ep"
  grep -q '/usr/lib/qamo-ip/qamo-ip-probe' "$postinst" || fail "postinst does not name the probe helper"
  grep -q '/usr/bin/qamo-ip' "$postinst" && fail "postinst names /usr/bin/qamo-ip"
fi

# --- contents --------------------------------------------------------------------
dpkg-deb -c "$deb" >"$work/contents"
expected=(
  ./usr/bin/qamo-ip
  ./usr/lib/qamo-ip/qamo-ip-probe
  ./usr/share/applications/qamo-ip.desktop
  ./usr/share/man/man1/qamo-ip.1.gz
  ./usr/share/bash-completion/completions/qamo-ip
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/qamo-ip.png")
done
[[ -f $source_dir/README.md ]] && expected+=(./usr/share/doc/qamo-ip/README.md)
for path in "${expected[@]}"; do
  grep -q " $path\$" "$work/contents" || fail "package lacks $path"
done
# Files owned by anyone but root would be writable by that user once installed.
if awk '$2 != "root/root"' "$work/contents" | grep -q .; then
  fail "entries not owned by root/root:"
  awk '$2 != "root/root"' "$work/contents"
fi
grep -q '^-rwxr-xr-x .* \./usr/bin/qamo-ip$' "$work/contents" || fail "usr/bin/qamo-ip is not mode 0755"
grep -q '^-rwxr-xr-x .* \./usr/lib/qamo-ip/qamo-ip-probe$' "$work/contents" ||
  fail "usr/lib/qamo-ip/qamo-ip-probe is not mode 0755"

# --- unpack into a temporary root ------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
binary="$root/usr/bin/qamo-ip"
helper="$root/usr/lib/qamo-ip/qamo-ip-probe"

if command -v objdump >/dev/null; then
  head -c 4 "$binary" | grep -q $'\x7fELF' || fail "usr/bin/qamo-ip is not an ELF file"
  # A build-tree run path would make the installed binary load stale libraries.
  if objdump -p "$binary" | grep -Eq '^\s*(RPATH|RUNPATH)'; then
    fail "usr/bin/qamo-ip keeps a run path: $(objdump -p "$binary" | grep -E 'RPATH|RUNPATH')"
  fi
  # The privileged helper links no GUI toolkit.
  if objdump -p "$helper" | grep -E 'NEEDED.*(Qt|libGL|libX)'; then
    fail "the probe helper links a GUI library"
  fi
fi

desktop="$root/usr/share/applications/qamo-ip.desktop"
if [[ -f $desktop ]]; then
  for line in '[Desktop Entry]' 'Type=Application' 'Name=QAMO-IP' 'Exec=qamo-ip' 'Icon=qamo-ip' \
              'Terminal=false' 'Categories=Network;Utility;' \
              'Comment=Netzwerk-Werkzeug für die Inbetriebnahme von Qamo-Geräten'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks '$line'"
  done
  grep -q '^GenericName=.' "$desktop" || fail "desktop entry has no GenericName"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the entry"
  fi
fi

# Each icon is a PNG of the size its theme folder names (IHDR width and height).
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/qamo-ip.png"
  [[ -f $png ]] || continue
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  [[ $signature == 89504e470d0a1a0a ]] || { fail "$png is not a PNG"; continue; }
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [[ $width == "$size" && $height == "$size" ]] || fail "$png is ${width}x${height}, expected ${size}x${size}"
done

# --- manual page and shell completion --------------------------------------------
man_page="$root/usr/share/man/man1/qamo-ip.1.gz"
if [[ -f $man_page ]]; then
  gzip -t "$man_page" || fail "the manual page is no gzip file"
  zcat "$man_page" | grep -q '^\.TH QAMO-IP 1 ' || fail "the manual page has no .TH line for qamo-ip(1)"
fi
completion="$root/usr/share/bash-completion/completions/qamo-ip"
if [[ -f $completion ]]; then
  bash -n "$completion" || fail "the bash completion is no valid bash"
  grep -q 'complete -F _qamo_ip qamo-ip' "$completion" || fail "the bash completion registers nothing for qamo-ip"
fi

# --- the postinst gives the unpacked helper CAP_NET_RAW -----------------------------
[[ -z $(getcap "$helper") ]] || fail "helper carries capabilities before the postinst ran"
if [[ -x $postinst ]]; then
  DPKG_ROOT="$root" "$postinst" configure >"$work/postinst.log" 2>&1 || fail "postinst failed"
  cat "$work/postinst.log"
  grep -q 'CAP_NET_RAW' "$work/postinst.log" || fail "postinst does not say what it did"
  caps=$(getcap "$helper")
  echo "getcap: $caps"
  [[ $caps == *"cap_net_raw=ep"* ]] || fail "unpacked helper lacks cap_net_raw=ep"
  [[ -z $(getcap "$binary") ]] || fail "usr/bin/qamo-ip carries capabilities: $(getcap "$binary")"
fi

# --- the window holds no privilege and no raw socket when Qt loads a plugin -------
# report_checks REPORT UID: the plugin ran, opened no raw socket, found no raw
# or packet socket among the window's descriptors, no capability, and the
# window ran as UID.
report_checks() {
  local report=$1 uid=$2
  cat "$report"
  grep -q '^raw-socket ' "$report" || { cat "$work/window.log"; fail "the plugin did not run in the window"; }
  grep -q '^raw-socket opened' "$report" && fail "a plugin in the window could open a raw socket"
  grep -q '^raw-or-packet-fd ' "$report" && fail "the window holds a raw or packet socket"
  for set in CapInh CapPrm CapEff CapAmb; do
    grep -Eq "^$set:\s+0+\$" "$report" || fail "window holds capabilities in $set"
  done
  grep -Eq "^Uid:\s+$uid\s+$uid\s+$uid\s+$uid\$" "$report" || fail "the window does not run as user $uid"
}
if [[ -n $plugin_dir && -x $postinst ]] && command -v setpriv >/dev/null && command -v unshare >/dev/null; then
  # The unpacked tree and the plugin must be reachable for the ordinary user
  # whatever the permissions of the folders above the build tree.
  cp -r "$plugin_dir" "$work/plugins"
  chmod -R a+rX "$work/plugins"
  chmod 755 "$work" "$root"
  window_env=(env -i PATH=/usr/bin:/bin HOME=/nonexistent QT_QPA_PLATFORM=offscreen
              QT_PLUGIN_PATH="$work/plugins" QT_STYLE_OVERRIDE=qamo-probe)

  report="$work/plugin-report"
  touch "$report" && chown nobody "$report"
  "${window_env[@]}" QAMO_PROBE_REPORT="$report" \
      unshare --net setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
      timeout 60 "$binary" >"$work/window.log" 2>&1 || true
  echo "window as nobody:"
  report_checks "$report" "$(id -u nobody)"

  # Started through sudo by nobody: the window becomes nobody before Qt runs.
  sudo_report="$work/sudo-report"
  touch "$sudo_report" && chown nobody "$sudo_report"
  "${window_env[@]}" QAMO_PROBE_REPORT="$sudo_report" SUDO_UID="$(id -u nobody)" SUDO_GID="$(id -g nobody)" \
      SUDO_USER=nobody unshare --net timeout 60 "$binary" >"$work/window.log" 2>&1 || true
  echo "window under sudo:"
  report_checks "$sudo_report" "$(id -u nobody)"

  # The command line as an ordinary user, without ICMP datagram sockets (a
  # fresh namespace allows none): echo to loopback works through the helper.
  if ! env -i PATH=/usr/bin:/bin unshare --net sh -c 'ip link set lo up &&
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all "$1" scan 127.0.0.1 127.0.0.2' \
        sh "$binary" >"$work/cli.log" 2>&1; then
    cat "$work/cli.log"
    fail "the command line cannot ping loopback through the helper as a user"
  fi
  grep -Eq '^1\s+0\s+127\.0\.0\.2' "$work/cli.log" || { cat "$work/cli.log"; fail "127.0.0.2 did not answer"; }
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
