#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zanflor_install_missing
zanflor_build build -DZANFLOR_WERROR=ON
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=UTC
(cd build && ctest --output-on-failure -j "$(nproc)")
if [ -x tools/sanitize.sh ]; then
    tools/sanitize.sh
fi
