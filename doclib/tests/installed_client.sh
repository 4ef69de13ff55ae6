#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and builds the C client against that copy only,
# through pkg-config, then runs it.
#   installed_client.sh BUILD_DIR CLIENT_SOURCE C_COMPILER [EXTRA_FLAG...]
set -euo pipefail
build=$1 client=$2 cc=$3
shift 3

prefix=$(mktemp -d "${TMPDIR:-/tmp}/dorrick-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

pc=$(find "$prefix" -name dorrick.pc)
[ -n "$pc" ] || { echo "no dorrick.pc installed"; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir dorrick)

# shellcheck disable=SC2046  # pkg-config's output is a list of flags
"$cc" -std=c99 -pedantic -Werror -Wall -Wextra "$@" "$client" $(pkg-config --cflags --libs dorrick) \
  -Wl,-rpath,"$libdir" -o "$prefix/c_client"

# The client names the library by its soname, which the installed file answers to.
readelf -d "$prefix/c_client" | grep -q 'NEEDED.*\[libdorrick\.so\.0\]' \
  || { echo "the client does not need libdorrick.so.0"; exit 1; }
readelf -d "$libdir/libdorrick.so.0" | grep -q 'SONAME.*\[libdorrick\.so\.0\]' \
  || { echo "the installed library has no soname libdorrick.so.0"; exit 1; }
"$prefix/c_client"
