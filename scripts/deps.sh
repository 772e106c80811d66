#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and benchmarks need; quiet when all are present.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgtest-dev libgmock-dev
      libbenchmark-dev fonts-liberation2 poppler-utils xvfb xauth python3 python3-dbfread python3-dbf shapelib
      libwmf-dev libwmf-bin)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
