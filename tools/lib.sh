# Shared by tools/run and tools/test (sourced, not run).

QUORCOPY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Helpers that must not share the default trees can point this elsewhere.
QUORCOPY_BUILD_ROOT="${QUORCOPY_BUILD_ROOT:-$QUORCOPY_ROOT/build}"
WINE64_LOADER=/usr/lib/wine/wine64

say() { printf '%s: %s\n' "$(basename "$0")" "$*" >&2; }
die() { say "$*"; exit 1; }

# build_width WIDTH [cmake --build options]: configures (once) and builds build/WIDTH with
# cmake/toolchain-WIDTH.cmake (everything, or what the options name, e.g. --target bench).
build_width() {
    local width="$1" dir="$QUORCOPY_BUILD_ROOT/$1"
    if [[ ! -f "$dir/CMakeCache.txt" ]]; then
        say "configuring $dir"
        # ccache, where a developer has it, shares objects between work trees; CI runs without it.
        local launcher=()
        if command -v ccache >/dev/null; then
            launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        fi
        cmake -S "$QUORCOPY_ROOT" -B "$dir" -G Ninja "${launcher[@]}" \
            -DCMAKE_TOOLCHAIN_FILE="$QUORCOPY_ROOT/cmake/toolchain-$width.cmake" >/dev/null
    fi
    say "building $width"
    # QUORCOPY_JOBS caps the compilers running at once (several work trees building on one machine).
    cmake --build "$dir" ${QUORCOPY_JOBS:+-j "$QUORCOPY_JOBS"} "${@:2}"
}

# display_alive DISPLAY: true when an X server answers on that local display or the display is remote.
display_alive() {
    local display="$1" number
    [[ -n "$display" ]] || return 1
    if [[ "$display" == :* || "$display" == unix:* ]]; then
        number="${display#*:}"
        number="${number%%.*}"
        [[ -S "/tmp/.X11-unix/X$number" ]]
    else
        return 0
    fi
}

# start_xvfb: starts an Xvfb on the first free display, exports DISPLAY, sets XVFB_PID.
start_xvfb() {
    local fd_file
    command -v Xvfb >/dev/null || die "Xvfb is missing (tools/setup installs it)"
    fd_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    local waited=0
    until [[ -s "$fd_file" ]]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || (( waited >= 100 )); then
            rm -f "$fd_file"
            die "Xvfb did not start"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    local number
    number="$(tr -dc 0-9 <"$fd_file")"
    rm -f "$fd_file"
    [[ -n "$number" ]] || die "Xvfb did not say which display it took"
    export DISPLAY=":$number"
    display_alive "$DISPLAY" || die "Xvfb on $DISPLAY does not answer"
}

stop_xvfb() {
    if [[ -n "${XVFB_PID:-}" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}

# A Wine prefix copied from another names the other's folder for its wineserver's socket (Debian's
# Wine keeps that folder's name in the prefix's file "wineserver"): two copies would share it, and a
# copy whose folder got the inode of a removed one would reach that one's server if it still ran.
# Without the file the copy's server makes a folder of its own.
own_wineserver_folder() {
    rm -f "$1/wineserver"
}

# start_wineserver: starts a persistent wineserver for $WINEPREFIX, or says why it could not.
start_wineserver() {
    local status=0
    wineserver -p || status=$?
    case "$status" in
        0) ;;
        2) die "a wineserver already runs for $WINEPREFIX (wineserver -p ended with status 2)" ;;
        *) die "wineserver -p ended with status $status for $WINEPREFIX" ;;
    esac
}

# end_wineserver PREFIX: ends the prefix's wineserver and its processes, waits for its end and
# removes the folder of its socket.
end_wineserver() {
    local prefix="$1" folder=""
    [[ -d "$prefix" ]] || return 0
    if [[ -f "$prefix/wineserver" ]]; then
        folder="$(tr -dc 'A-Za-z0-9_-' <"$prefix/wineserver" 2>/dev/null || true)"
    fi
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
    if [[ "$folder" == wine-* && -d "/tmp/$folder" ]]; then
        rm -rf "/tmp/$folder"
    fi
}
