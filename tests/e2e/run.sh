#!/usr/bin/env bash
# Runs one window scenario: run.sh scenarios/NN_name.sh. CTest passes the programs and folders in
# ZANFLOR_BIN, ZANFLOR_CLI, ZANFLOR_BOOK, E2E_OUT and E2E_DATA.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
source "$1"
e2e_end
