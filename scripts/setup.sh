#!/usr/bin/env bash
# Installs what building and testing Zantu needs on Debian 12, then configures and builds.
# Re-running it installs nothing that is already there; the build is incremental.
#
#   scripts/setup.sh [--asan]      configure and build (the sanitizer build with --asan)
#
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages the project builds, tests and runs with. Keep this list the single source.
PACKAGES=(
    cmake ninja-build g++ pkg-config ccache git
    nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqscintilla2-qt6-dev
    libbox2d-dev libopenal-dev libsndfile1-dev libsdl2-dev
    libfreetype-dev libharfbuzz-dev libstb-dev libwebp-dev libbrotli-dev brotli fonts-dejavu-core
    libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri
    libsqlite3-dev libjavascriptcoregtk-4.1-dev
    xvfb xauth nodejs npm patchelf
    breeze-icon-theme qt6-svg-dev
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_debian_packages() {
    local missing=()
    local pkg
    for pkg in "${PACKAGES[@]}"; do
        # npm ships with some Node.js installs outside Debian's packages; do not fight them.
        if [ "$pkg" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
        if [ "$pkg" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing Debian packages: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

install_npm_packages() {
    # A stamp of the lock file's hash says node_modules matches it; anything else reinstalls.
    local want
    want=$(sha256sum package-lock.json | cut -d' ' -f1)
    if [ "$(cat node_modules/.zantu-lock-hash 2>/dev/null)" != "$want" ]; then
        echo "Installing npm packages from package-lock.json"
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
        echo "$want" > node_modules/.zantu-lock-hash
    fi
}

configure_and_build() {
    local dir=build
    local args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    if [ "${1:-}" = "--asan" ]; then
        dir=build-asan
        args=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DZANTU_WITH_QT=OFF -DZANTU_SANITIZE=ON -DZANTU_BUILD_BENCH=OFF)
    fi
    # ZANTU_WERROR=1 makes warnings errors (use it before handing work in).
    if [ "${ZANTU_WERROR:-}" = "1" ]; then args+=(-DZANTU_WERROR=ON); fi
    if command -v ccache >/dev/null 2>&1; then
        export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
        export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" "${args[@]}" >/dev/null
    fi
    cmake --build "$dir"
}

install_debian_packages
install_npm_packages
configure_and_build "$@"
