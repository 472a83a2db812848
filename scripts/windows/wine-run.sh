#!/usr/bin/env bash
# Runs a Windows program under wine64, as CTest's emulator and by hand. Wine
# keeps its own prefix in the cache and passes the Qt variables on under the
# names it hands to Windows programs (WINE<name>); the offscreen platform
# needs a folder of fonts.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/tabulon/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" # no Mono or Gecko prompts
export WINEQT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu'
export WINEQT_FORCE_STDERR_LOGGING=1
# Debian's wine64 package keeps the loader out of PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
