#!/usr/bin/env bash
# Runs a command with the build tree's Wine server up (and its system
# processes started, on the display in use), and stops the server afterwards.
#   with-wine.sh BUILD_DIR COMMAND...
set -euo pipefail
build=$1
shift
"$build/wine-run" --prepare
status=0
"$@" || status=$?
"$build/wine-run" --stop
exit $status
