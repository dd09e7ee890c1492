#!/usr/bin/env bash
# Installs what is missing, builds Molvane and launches it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Molvane --parallel "$(nproc)"
exec build/src/app/Molvane "$@"
