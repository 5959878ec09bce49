#!/usr/bin/env bash
# Installs the Debian packages the build needs, and nothing when they are all there.
# Usage: scripts/deps.sh [extra package ...]
set -euo pipefail

packages=(build-essential cmake pkg-config qt6-base-dev libjpeg-dev libjpeg-turbo-progs libgtest-dev googletest
          libbenchmark-dev fonts-wine fonts-dejavu-core qt6-translations-l10n
          dpkg-dev file lintian desktop-file-utils appstream shared-mime-info xvfb imagemagick
          qt6-websockets-dev chromium libmosquitto-dev mosquitto mosquitto-clients openssl
          qtkeychain-qt6-dev gnome-keyring dbus libsecret-1-0
          libsqlite3-dev sqlite3 postgresql libpq-dev qt6-serialbus-dev python3-pymodbus python3-serial-asyncio socat
          qt6-multimedia-dev pulseaudio pulseaudio-utils sox curl rabbitmq-server "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
