#!/bin/sh
# Installs what building and testing yf90 needs, by Debian package name,
# when it is missing.  Does nothing on a machine that has everything.
need=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

have_cmd cmake   || need="$need cmake"
have_cmd ninja   || need="$need ninja-build"
have_cmd g++     || need="$need g++"
have_cmd python3 || need="$need python3"
have_pkg libgtest-dev || need="$need libgtest-dev"
# Compiled programs are i386: linking them needs the 32-bit C start-up files
# and libraries.
have_pkg gcc-multilib || need="$need gcc-multilib"
# The run-time library's i386 tests run under ASan and UBSan in the
# sanitizer build.
have_pkg lib32asan8 || need="$need lib32asan8"
have_pkg lib32ubsan1 || need="$need lib32ubsan1"
# The back end writes objects through the LLVM 14 libraries.
have_pkg llvm-14-dev || need="$need llvm-14-dev"

if [ -n "$need" ]; then
  echo "installing:$need"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -q && $SUDO apt-get install -y -q $need
fi
