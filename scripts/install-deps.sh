#!/usr/bin/env bash
# Installs the build tools Tarzo needs (cmake, make, g++, and the Fathom library that probes Syzygy endgame tables;
# GoogleTest with --tests; clang, whose Debian package brings libFuzzer, with --fuzz) when they are missing, on
# Debian-like systems.
set -euo pipefail

withTests=false
withFuzzer=false
for option in "$@"; do
  case "$option" in
    --tests) withTests=true ;;
    --fuzz) withFuzzer=true ;;
    *) echo "usage: $0 [--tests] [--fuzz]" >&2; exit 2 ;;
  esac
done

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v make >/dev/null 2>&1 || missing+=(make)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
if command -v dpkg >/dev/null 2>&1; then
  dpkg -s libfathom-dev >/dev/null 2>&1 || missing+=(libfathom-dev)
elif [ ! -e /usr/include/tbprobe.h ]; then
  missing+=(libfathom-dev)
fi
if $withTests; then
  if command -v dpkg >/dev/null 2>&1; then
    dpkg -s libgtest-dev >/dev/null 2>&1 || missing+=(libgtest-dev)
  elif [ ! -e /usr/include/gtest/gtest.h ]; then
    missing+=(libgtest-dev)
  fi
fi

if $withFuzzer; then
  command -v clang++ >/dev/null 2>&1 || missing+=(clang)
fi

[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Please install these build tools first: ${missing[*]}" >&2
  exit 1
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing ${missing[*]} ..." >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
