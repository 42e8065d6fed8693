#!/usr/bin/env bash
# What `make windows` and `make test-windows` share: the packages, Qt for MinGW (built once,
# cached) and a configured Windows build folder. Prints the Qt prefix on its last line.
#   tools/windows/configure.sh <build dir> <jobs> [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
jobs=$2
shift 2
cd "$root"

tools/install-deps.sh >&2
tools/windows/install-deps.sh >&2
qt=$(tools/windows/build-qt.sh "$jobs" | tail -n1)
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/tools/windows/mingw-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSONORIFT_WERROR=ON "$@" >/dev/null
echo "$qt"
