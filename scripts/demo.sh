#!/usr/bin/env bash
# Installs what quovane needs, builds it, and runs its job on a sample rescue image
# made on the spot. Run as root on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
cli=build/release/product/quovane-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stick"
echo "== the drives this machine offers"
"$cli" drives || true
echo "== is the sample stick folder already made?"
"$cli" check "$work/stick" || true
