#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and benchmarks need; quiet when all are present.
set -euo pipefail
pkgs=(cmake ninja-build ccache g++ clang qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgtest-dev libgmock-dev
      libbenchmark-dev fonts-liberation2 poppler-utils xvfb xauth python3 python3-dbfread python3-dbf shapelib
      libwmf-dev libwmf-bin locales qt6-translations-l10n libqpdf-dev libqrencode-dev zbar-tools
      libarchive-dev libssl-dev zip unzip)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# The German locale, under which the tests check that numbers in files read the same as anywhere.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
