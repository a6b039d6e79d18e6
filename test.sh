#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; ZANFLOR_TSAN=1 adds tools/tsan.sh.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
zanflor_install_missing
tools/format-check.sh
zanflor_build build -DZANFLOR_WERROR=ON
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=UTC
(cd build && ctest --output-on-failure -j "$(nproc)")
if [ -x tools/sanitize.sh ]; then
    tools/sanitize.sh
fi
# ThreadSanitizer's run is long (a build of its own, the windows' tests): only when asked.
if [ "${ZANFLOR_TSAN:-0}" = 1 ]; then
    tools/tsan.sh
fi
