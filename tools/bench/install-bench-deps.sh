#!/usr/bin/env bash
# Installs the peers the sweep benchmarks run beside qamo-ip (fping, nmap,
# arp-scan). Only for the benchmarks, never for the build or the tests; the
# benchmarks run them only inside a lab's PC namespace.
set -euo pipefail

packages=(fping nmap arp-scan)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]})) || exit 0
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]} - run this as root (or with sudo) once." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}" ||
  { apt-get update && apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"; }
