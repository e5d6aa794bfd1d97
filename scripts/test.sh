#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Brindlex with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake --workflow --preset default
