#!/usr/bin/env bash
# Installs the Debian packages the build and tests need (only those missing), then configures and builds:
#   build/      g++, Release with debug info: the application, unit tests and benchmarks
#   build-san/  clang, ASan + UBSan: unit tests and the libFuzzer targets
# Set VANTROP_WERROR=ON to turn warnings into errors. With --app only the application and the API stand-in are
# built (in build/), for scripts/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build clang libclang-rt-14-dev git clang-format clang-format-14 lld
    qt6-base-dev qcoro-qt6-dev libicu-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    rapidjson-dev nlohmann-json3-dev libsimdjson-dev libcpp-httplib-dev
    libsystemd-dev iproute2
    libgcrypt20-dev libglib2.0-dev gnome-keyring dbus dbus-bin dbus-x11
    # The session store is tested against the Secret Services of KeePassXC and KWallet too (KWallet's needs the
    # QCA plugins for its encrypted sessions).
    keepassxc libkf5wallet-bin libqca-qt5-2-plugins
    python3 python3-langdetect libcld2-dev
    chromium
    libhunspell-dev hunspell-en-us
    hunspell-es hunspell-pt-pt hunspell-pt-br hunspell-fr hunspell-de-de hunspell-it hunspell-nl hunspell-id
    hunspell-vi hunspell-tr hunspell-pl hunspell-sv hunspell-da hunspell-no hunspell-cs hunspell-ro hunspell-hu
    hunspell-sw myspell-tl liblingua-stopwords-perl scowl
    libxcb1-dev libxcb-xtest0-dev libxcb-xfixes0-dev libxcb-keysyms1-dev libxcb-xkb-dev libxcb-xinput-dev libatspi2.0-dev
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-xkb-utils x11-utils openbox at-spi2-core
    libdtl-dev
    libtesseract-dev tesseract-ocr-eng fonts-dejavu-core fonts-liberation
    # Hangul and the Japanese and Chinese shapes of the interface languages.
    fonts-noto-cjk
    qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-window qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick-layouts qt6-declarative-dev-tools
    qt6-multimedia-dev libqt6multimedia6 gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    qt6-webengine-dev qt6-webchannel-dev qml6-module-qtwebengine qml6-module-qtwebchannel
    libespeak-ng-dev espeak-ng-data
    xvfb xauth xdotool trayer dunst dconf-service
    libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas
    xterm xclip xsel fonts-inter xcompmgr python3-gi gir1.2-gtk-3.0
    # The help window asks xdg-mime for the mailto handler and opens the feedback mail with xdg-open.
    xdg-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

werror="${VANTROP_WERROR:-OFF}"
if [ "${1:-}" = "--app" ]; then
    [ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=g++ -DVANTROP_WERROR="$werror" -DVANTROP_BENCH=ON >/dev/null
    cmake --build build --target vantrop vantrop-api-stand-in
    exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DVANTROP_WERROR="$werror" -DVANTROP_BENCH=ON >/dev/null
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTROP_WERROR="$werror" -DVANTROP_SANITIZE=ON -DVANTROP_FUZZ=ON -DVANTROP_BENCH=OFF >/dev/null
cmake --build build
# The sanitizer build serves the unit tests and the fuzz targets only.
cmake --build build-san --target vantrop_sanitized_checks
