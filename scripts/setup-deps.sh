#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine:
# Debian packages, JUCE 8.0.6 built from the next Debian release's source package
# into a private prefix, and Steinberg's VST3 validator. Safe to re-run: finished
# steps are skipped.
set -euo pipefail

DEPS="${ORK_DEPS:-/opt/ork8810-deps}"
JUCE_VERSION=8.0.6
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

started=$SECONDS
log() { printf '== %s\n' "$*"; }
stamp() { printf '== %s (%d s)\n' "$*" $((SECONDS - started)); }

PATCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/patches"

# Our fixes to the framework's sources (scripts/patches/juce-*.patch): applied to the source
# before it is built, and to an installed tree that was built before they existed. A patch
# already in place is recognised by its reverse applying cleanly, and left alone; one that fits
# neither way stops the set-up.
apply_juce_patches() {   # apply_juce_patches <folder holding modules/>
    local tree=$1 p target run
    for p in "$PATCH_DIR"/juce-*.patch; do
        [ -e "$p" ] || continue
        if patch -p1 --binary -R -f --dry-run -s -d "$tree" <"$p" >/dev/null 2>&1; then
            continue
        fi
        target=$(sed -n 's|^+++ b/||p' "$p" | head -n1)
        run=""; [ -w "$(dirname "$tree/$target")" ] || run="$SUDO"
        log "applying $(basename "$p") to $tree"
        $run patch -p1 --binary --forward -s -d "$tree" <"$p"
    done
}

add_trixie_sources() {
    local list=/etc/apt/sources.list.d/ork8810-trixie-src.sources
    local pin=/etc/apt/preferences.d/ork8810-trixie-pin
    [ -f "$list" ] && [ -f "$pin" ] && return 0
    local uri
    uri=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' \
          | awk '$2=="bookworm" && $3=="deb"{print $1; exit}')
    [ -n "$uri" ] || { echo "no bookworm archive found in apt's sources" >&2; exit 1; }
    $SUDO tee "$list" >/dev/null <<SRC
Types: deb-src
URIs: $uri
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    $SUDO tee "$pin" >/dev/null <<PIN
Package: *
Pin: release n=trixie
Pin-Priority: -1
PIN
}

PACKAGES=(
    g++ clang libclang-rt-dev llvm cmake ninja-build pkg-config dpkg-dev patch
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrender-dev
    libxcomposite-dev libxrandr-dev libxinerama-dev libxcursor-dev libpng-dev libjpeg-dev
    zlib1g-dev libflac-dev libvorbis-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev
    fonts-ipafont-gothic locales
    xvfb xauth x11-utils imagemagick xdotool openbox
    ardour sox
    g++-aarch64-linux-gnu qemu-user
    timgm6mb-soundfont fluid-soundfont-gm fluidsynth libfluidsynth-dev valgrind
    python3-fonttools fonts-quicksand
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ] || [ ! -f /etc/apt/sources.list.d/ork8810-trixie-src.sources ]; then
        add_trixie_sources
        log "apt-get update"
        $SUDO apt-get update -qq
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        log "installing ${missing[*]}"
        $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# The Japanese texts are tested under LANG=ja_JP.UTF-8, which needs that locale compiled.
make_japanese_locale() {
    locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
    log "compiling the ja_JP.UTF-8 locale"
    $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
}

build_juce() {
    if [ -f "$DEPS/juce/lib/cmake/JUCE-$JUCE_VERSION/JUCEConfig.cmake" ]; then return 0; fi
    log "building JUCE $JUCE_VERSION into $DEPS/juce"
    local work="$DEPS/src"
    $SUDO mkdir -p "$work" && $SUDO chown "$(id -u)" "$DEPS" "$work"
    cd "$work"
    rm -rf juce-*
    apt-get source -qq juce/trixie
    local src
    src=$(find . -maxdepth 1 -type d -name 'juce-*' | head -n1)
    cd "$src"
    patch -R -p1 < debian/patches/debian_cmake.patch
    apply_juce_patches "$PWD"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$DEPS/juce" -DJUCE_BUILD_EXTRAS=OFF -DJUCE_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build build
    cmake --install build >/dev/null
}

# fetch_upstream_tarballs <package>/<release> <part>...: the upstream tarballs of a source package
# (part "" the main one, any other orig-<part>), each checked against the hash the archive's
# index gives. The Debian part is not needed, and the archive may not hold it. The files land
# in a folder of our own, which apt's download user cannot enter.
fetch_upstream_tarballs() {
    local package=$1; shift
    local uri file _size hash part
    while read -r uri file _size hash; do
        for part in "$@"; do
            case "$file" in
                *".orig${part:+-$part}.tar."*)
                    /usr/lib/apt/apt-helper -qq -o APT::Sandbox::User=root download-file "${uri//\'/}" "$file" "$hash" >/dev/null ;;
            esac
        done
    done < <(apt-get source --print-uris -qq "$package")
}

build_validator() {
    if [ -x "$DEPS/vst3sdk/validator" ]; then return 0; fi
    log "building the VST3 validator"
    local work="$DEPS/src/vst3sdk"
    rm -rf "$work" && mkdir -p "$work" && cd "$work"
    fetch_upstream_tarballs vst3sdk/trixie "" base cmake pluginterfaces public-sdk
    local main
    main=$(ls vst3sdk_*.orig.tar.* | head -n1)
    mkdir sdk && tar -xf "$main" -C sdk --strip-components=1
    for part in base cmake pluginterfaces public-sdk; do
        local tarball dest
        tarball=$(ls vst3sdk_*.orig-"$part".tar.* | head -n1)
        dest="sdk/$part"; [ "$part" = public-sdk ] && dest="sdk/public.sdk"
        rm -rf "$dest" && mkdir -p "$dest"
        tar -xf "$tarball" -C "$dest" --strip-components=1
    done
    rm -rf sdk/public.sdk/samples/vst-hosting/{editorhost,audiohost,inspectorapp}
    cmake -S sdk -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
        -DSMTG_RUN_VST_VALIDATOR=OFF >/dev/null
    cmake --build build --target validator
    cp "$(find build -type f -name validator -perm -u+x | head -n1)" "$DEPS/vst3sdk/validator" 2>/dev/null || {
        mkdir -p "$DEPS/vst3sdk"; cp "$(find build -type f -name validator -perm -u+x | head -n1)" "$DEPS/vst3sdk/validator"; }
}

# The framework takes zlib from the system; the cross build of the engine (bench/cross) compiles
# it from source for the other processor.
fetch_zlib_source() {
    if [ -f "$DEPS/src/zlib/zlib.h" ]; then return 0; fi
    log "fetching zlib's source for the cross build"
    local work="$DEPS/src/zlib"
    $SUDO mkdir -p "$DEPS/src" && $SUDO chown "$(id -u)" "$DEPS" "$DEPS/src"
    rm -rf "$work" && mkdir -p "$work" && cd "$work"
    fetch_upstream_tarballs zlib/trixie ""
    tar -xf zlib_*.orig.tar.* --strip-components=1
    rm -f zlib_*.orig.tar.*
}

install_packages
make_japanese_locale
stamp "packages installed"
build_juce
apply_juce_patches "$DEPS/juce/include/JUCE-$JUCE_VERSION"
stamp "JUCE $JUCE_VERSION ready"
build_validator
stamp "VST3 validator ready"
fetch_zlib_source
stamp "zlib source ready"
log "dependencies ready in $DEPS"
