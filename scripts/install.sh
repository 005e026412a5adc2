#!/usr/bin/env bash
# Brings a fresh Debian machine to the point where Lumora builds, runs and tests.
# Installs only what is missing; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  # make check: the C++ formatting
  clang-format
  # the desktop shell and back-end libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libidn2-dev nlohmann-json3-dev
  libpcre2-dev libspdlog-dev libfmt-dev libbrotli-dev libsodium-dev libsecret-1-dev
  libnotify-dev libkeybinder-3.0-dev libasio-dev libgtest-dev libgmock-dev
  libayatana-appindicator3-dev libarchive-dev
  # the notch panel: display facts from XRandR
  libxrandr-dev
  # dictation: the on-device recogniser with its US English model, audio input through GStreamer
  # (PulseAudio, or PipeWire through its PulseAudio service)
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us libgstreamer1.0-dev
  libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-pulseaudio
  # recordings: AAC through libav's encoder (Debian has no FDK AAC), muxed into MPEG-4 by -good
  gstreamer1.0-libav
  # tests: ffprobe reads the recorded chunks back
  ffmpeg
  # tests: recorded speech for the recogniser
  pocketsphinx-testdata
  ca-certificates
  # tests: TLS servers with certificates made for the run
  libssl-dev
  # opening files and links without a shell
  xdg-utils libglib2.0-bin
  # web layer
  nodejs npm
  # tests: a display, a session bus, the keyring, WebKit's WebDriver, Chromium
  xvfb xauth dbus dbus-x11 gnome-keyring webkit2gtk-driver chromium libxtst-dev xdotool xclip x11-utils
  openssl
  # benchmarks: another speech front end to set our text passes beside
  espeak-ng
  # tests and benchmarks: the stand-in voice models, written with ONNX's own Python package
  python3-onnx
  # tests: the preview sanitiser's invariant checker and its fuzz target
  libgumbo-dev clang libclang-rt-dev
  # document previews and conversion to PDF: LibreOffice without its windows, poppler's page
  # renderer, and fonts metric-compatible with the common office ones
  libreoffice-writer-nogui libreoffice-impress-nogui libreoffice-calc-nogui poppler-utils
  fonts-liberation2
  # the page's fallbacks: a colour emoji font and the sans, serif and mono faces behind the
  # bundled ones
  fonts-noto-color-emoji fonts-dejavu-core fonts-dejavu-extra
  # make install: the desktop entry's check, and the menu's cache of entries
  desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# node and npm may come from outside Debian on a developer's machine.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
if ((${#missing[@]})); then
  echo "install: apt-get install ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web toolchain (Vite 8, Vitest 4) needs Node.js 20.19 or newer; Debian 12's own nodejs is 18.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "install: Node.js 20.19 or newer is needed, found $(node --version)" >&2
  exit 1
fi

# npm ci only when the lock changed since the last install.
stamp=node_modules/.lock-stamp
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f $stamp || $(cat "$stamp") != "$want" ]]; then
  # onnxruntime-node's install step would fetch GPU libraries; the bundled CPU library is enough.
  ONNXRUNTIME_NODE_INSTALL=skip npm ci --no-audit --no-fund
  echo "$want" >"$stamp"
fi
