#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zanflor; its arguments (--data-dir DIR) go to it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zanflor_install_missing
zanflor_build build
if [ -x build/src/app/zanflor ]; then
    exec build/src/app/zanflor "$@"
fi
# Without the windows: the default book in the data folder (never the build tree), its balances.
data=${XDG_DATA_HOME:-$HOME/.local/share}/Zanflor
if [ "${1:-}" = --data-dir ] && [ -n "${2:-}" ]; then data=$2; fi
mkdir -p "$data"
[ -e "$data/Data1.dfm" ] || build/src/cli/zanflor-cli new "$data/Data1.dfm"
exec build/src/cli/zanflor-cli balance "$data/Data1.dfm"
