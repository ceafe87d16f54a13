#!/usr/bin/env bash
# Sets up, builds and starts the Zantu editor. Without a display it says so and plays headlessly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/bin/zantu "$@"
