#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds into build/.
# Sourced by run.sh and test.sh.
set -euo pipefail

ZANFLOR_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgtest-dev libgmock-dev
                  libbenchmark-dev fonts-ipafont-gothic fonts-ipafont-mincho xvfb xauth
                  clang libclang-rt-14-dev llvm-14 qt6-translations-l10n
                  xdotool x11-utils x11-apps netpbm poppler-utils libx11-dev libxml2-utils libxml2-dev
                  clang-format time libssl-dev)

zanflor_install_missing() {
    local missing=()
    for p in "${ZANFLOR_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

zanflor_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$(nproc)"
}
