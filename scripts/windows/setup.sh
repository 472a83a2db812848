#!/usr/bin/env bash
# What the Windows build needs from Debian (see scripts/setup.sh).
exec bash "$(dirname "$0")/../setup.sh" --windows
