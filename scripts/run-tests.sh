#!/usr/bin/env bash
# The README's test command: installs what the build and the tests need (through sudo
# when not run as root), builds the release preset and runs every test. Run as root: some
# tests mount a size-limited tmpfs as the stick.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release -j2
