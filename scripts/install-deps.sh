#!/usr/bin/env bash
# Installs the build tools Tarzo needs (cmake, make, g++, GoogleTest) when they are missing, on Debian-like systems.
set -euo pipefail

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v make >/dev/null 2>&1 || missing+=(make)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
if command -v dpkg >/dev/null 2>&1; then
  dpkg -s libgtest-dev >/dev/null 2>&1 || missing+=(libgtest-dev)
elif [ ! -e /usr/include/gtest/gtest.h ]; then
  missing+=(libgtest-dev)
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
