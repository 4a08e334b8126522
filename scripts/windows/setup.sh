#!/usr/bin/env bash
# Installs what the host build needs and the cross tools of the Windows build, from Debian
# packages (scripts/setup.sh windows).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/setup.sh windows
