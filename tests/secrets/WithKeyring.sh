#!/bin/sh
# Runs a test program on a session bus of its own, with gnome-keyring's secret service unlocked
# and its keyrings in a temporary folder, so that no user's keyring is touched.
set -eu
keyrings=$(mktemp -d)
trap 'rm -rf "$keyrings"' EXIT
export XDG_DATA_HOME="$keyrings" XDG_RUNTIME_DIR="$keyrings"
chmod 700 "$keyrings"
dbus-run-session -- sh -c 'echo -n pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
  sh "$@"
