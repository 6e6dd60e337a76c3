# Installs what the build, the tests and the program need on Debian 12, when missing.
qv_install_deps() {
    local pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-psql libgl-dev
                postgresql postgresql-client libpq-dev xvfb xauth libcurl4-openssl-dev
                libmuparser-dev libzip-dev libcpp-httplib-dev libssl-dev libicu-dev poppler-utils fonts-liberation2
                clang-format-14 libxcb1-dev ccache lld qt6-translations-l10n python3
                qt6-multimedia-dev dpkg-dev lintian systemd)
    local missing=()
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

# Configures and builds into $1 (default build/). Extra arguments go to cmake; given ones that
# differ from those of the folder's last configuration configure it again.
qv_build() {
    local dir=${1:-build}
    shift || true
    local gen=()
    command -v ninja >/dev/null && gen=(-G Ninja)
    local stamp="$dir/.qv-cmake-options" options="$*"
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$QV_ROOT" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
        printf '%s' "$options" >"$stamp"
    elif (($#)) && [ "$(cat "$stamp" 2>/dev/null)" != "$options" ]; then
        cmake -S "$QV_ROOT" -B "$dir" "$@"
        printf '%s' "$options" >"$stamp"
    fi
    cmake --build "$dir" -j"$(nproc)"
}
