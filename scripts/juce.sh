#!/usr/bin/env bash
# Prints the CMake package folder of a JUCE to build against, installing it
# first when needed:   scripts/juce.sh <JUCE tarball | JUCE source | JUCE install>
# A tarball (JUCE's own source release, checked against a .sha256 beside it)
# or a source folder is installed once into ~/.cache/molvane/<name>/install
# and reused after that.
set -euo pipefail
given=$(realpath "$1")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/molvane
mkdir -p "$cache"

package_dir() { find "$1/lib" -maxdepth 3 -name JUCEConfig.cmake -printf '%h\n' 2>/dev/null | head -1; }

if [ -d "$given" ] && [ -n "$(package_dir "$given")" ]; then
  package_dir "$given"
  exit 0
fi

if [ -f "$given" ]; then
  name=$(basename "$given" .tar.xz)
  if [ -f "$given.sha256" ]; then
    (cd "$(dirname "$given")" && sha256sum --quiet -c "$(basename "$given").sha256") >&2
  fi
  source_dir=$cache/$name
  [ -f "$source_dir/CMakeLists.txt" ] || tar -xJf "$given" -C "$cache"
else
  name=$(basename "$given")
  source_dir=$given
fi

install_dir=$cache/$name/install
if [ -z "$(package_dir "$install_dir")" ]; then
  echo "Installing $name into $install_dir" >&2
  cmake -S "$source_dir" -B "$cache/$name/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install_dir" >&2
  cmake --build "$cache/$name/build" --target install >&2
fi
package_dir "$install_dir"
