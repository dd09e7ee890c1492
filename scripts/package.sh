#!/usr/bin/env bash
# Builds the Debian package from the release build in build/, checks it with
# lintian (no errors allowed), installs it with apt and runs the installed
# program's --version; then removes it again.   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"
rm -f build/molvane_*.deb
(cd build && cpack -G DEB)
package=$(ls build/molvane_*.deb)

dpkg-deb --info "$package"
dpkg-deb --contents "$package"
lintian --fail-on error "$package"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -qq "./$package" >/dev/null
trap '$SUDO apt-get remove -y -qq molvane >/dev/null' EXIT

expected="Molvane $(sed -n 's/^project(Molvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
installed=$(/usr/bin/Molvane --version)
[ "$installed" = "$expected" ] || { echo "installed --version says \"$installed\", expected \"$expected\""; exit 1; }
echo "installed: $installed"
