#!/usr/bin/env bash
# Installs the build tools Tarzo needs (cmake, make, g++; GoogleTest with --tests) when they are missing, on Debian-like systems.
set -euo pipefail

withTests=false
case "${1:-}" in
  "") ;;
  --tests) withTests=true ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v make >/dev/null 2>&1 || missing+=(make)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
if $withTests; then
  if command -v dpkg >/dev/null 2>&1; then
    dpkg -s libgtest-dev >/dev/null 2>&1 || missing+=(libgtest-dev)
  elif [ ! -e /usr/include/gtest/gtest.h ]; then
    missing+=(libgtest-dev)
  fi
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
