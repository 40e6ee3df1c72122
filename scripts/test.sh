#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine in a throw-away prefix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-$root/build}" bash scripts/build.sh

source scripts/wine-env.sh "test$$"
trap talvo_wine_teardown EXIT

ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure "$@"
