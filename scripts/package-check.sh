#!/usr/bin/env bash
# Builds the Debian packages (make package), checks what is in them, installs them as a user
# would, starts the installed program with a picture, builds the example against the installed
# libraries, and removes the packages again. Needs root or sudo, like scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
fail() { echo "package-check: $*" >&2; exit 1; }

start=$(date +%s)
rm -f "$BUILD"/scopebench*_*.deb
make -s package BUILD="$BUILD" JOBS="$JOBS"
echo "package-check: make package took $(( $(date +%s) - start )) s"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
program="$BUILD/scopebench_${version}_amd64.deb"
dev="$BUILD/scopebench-dev_${version}_amd64.deb"
[ -f "$program" ] || fail "no $program"
[ -f "$dev" ] || fail "no $dev"

# Dependencies from the binaries plus what the window opens at run time; stripped programs;
# nothing but programs in bin/, and no development files in the program's package.
depends=$(dpkg-deb -f "$program" Depends)
echo "package-check: Depends: $depends"
for need in libqt6widgets6 libjpeg62-turbo libc6 fonts-wine fonts-dejavu-core qt6-translations-l10n; do
  grep -q "$need" <<<"$depends" || fail "Depends lacks $need"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$program" "$work/program"
for exe in "$work"/program/usr/bin/*; do
  file -L "$exe" | grep -q "ELF .*, stripped" || fail "$(basename "$exe") is not a stripped program"
done
if dpkg-deb -c "$program" | grep -E '\.a$|\.h$|/cmake/'; then fail "development files in $program"; fi
dev_files=$(dpkg-deb -c "$dev")
grep -q '/libscopebench_graphics\.a$' <<<"$dev_files" || fail "$dev lacks libscopebench_graphics.a"
# Debian's policy checks: no error in either package (warnings are printed, not fatal).
lintian --tag-display-limit 0 "$program" "$dev" 2>&1 | grep -v 'running with root privileges' || true
if lintian --tag-display-limit 0 "$program" "$dev" 2>/dev/null | grep -q '^E:'; then fail "lintian reports errors"; fi

# Installed as a user would; removed again whatever happens from here on.
remove() { $sudo apt-get remove -y -qq scopebench scopebench-dev >/dev/null || true; rm -rf "$work"; }
trap remove EXIT
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y -qq "./$program" "./$dev" >/dev/null

[ "$(command -v scopebench)" = /usr/bin/scopebench ] || fail "scopebench is not /usr/bin/scopebench"
reported=$(scopebench --version)
[ "$reported" = "scopebench $version" ] || fail "installed scopebench --version: $reported"
desktop-file-validate /usr/share/applications/scopebench.desktop
desktop-file-validate /usr/share/applications/scopebench-panel.desktop
appstreamcli validate --no-net /usr/share/metainfo/*scopebench*.metainfo.xml >/dev/null
# Listed rather than looked up: minimal systems leave manual pages out when unpacking.
dpkg -L scopebench | grep -q '^/usr/share/man/man1/scopebench\.1\.gz$' || fail "no manual page in the package"
dpkg -L scopebench | grep -q '^/usr/share/man/man1/scopebench-panel\.1\.gz$' || fail "no manual page of the panel"
grep -q 'application/x-scopebench-design:\*\.scope' /usr/share/mime/globs2 ||
  fail "the .scope type is not in the MIME database"

# The installed program opens a picture offscreen, from its default picture under /usr/share.
shown=$(cd "$work" && QT_QPA_PLATFORM=offscreen SCOPEBENCH_QUIT_AFTER_START=1 timeout 30 scopebench)
[ "$shown" = "Картинка 800 x 480" ] || fail "default picture: $shown"
shown=$(QT_QPA_PLATFORM=offscreen SCOPEBENCH_QUIT_AFTER_START=1 timeout 30 \
        scopebench tests/app/pictures/Small.jpg)
[ "$shown" = "Картинка 40 x 30" ] || fail "picture given: $shown"
# And as a user starts it: it stays up until it is closed.
QT_QPA_PLATFORM=offscreen scopebench tests/app/pictures/Small.jpg &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "the installed program ended by itself"; }
kill "$pid"
wait "$pid" 2>/dev/null || true

# The installed panel: its window offscreen for a second, and with no display at all headless.
QT_QPA_PLATFORM=offscreen timeout 30 scopebench-panel examples/panel/boiler.scope --duration 1 ||
  fail "the installed panel's window did not run"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 \
  scopebench-panel examples/panel/boiler.scope --headless --duration 1 || fail "the installed headless panel did not run"

# An outside project builds against the installed development package.
cmake -S examples/consumer -B "$work/consumer" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work/consumer" -j "$JOBS" >/dev/null
QT_QPA_PLATFORM=offscreen "$work/consumer/consumer" >/dev/null

remove
trap - EXIT
[ ! -e /usr/bin/scopebench ] || fail "/usr/bin/scopebench is still there after removal"
echo "package-check: passed in $(( $(date +%s) - start )) s"
