#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zanflor.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zanflor_install_missing
zanflor_build build
if [ -x build/src/app/zanflor ]; then
    exec build/src/app/zanflor "$@"
fi
# Until the windows exist: write the default book and show its balances.
build/src/cli/zanflor-cli new build/Data1.dfm
exec build/src/cli/zanflor-cli balance build/Data1.dfm
