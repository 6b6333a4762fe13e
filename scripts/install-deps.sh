#!/usr/bin/env bash
# Installs what building and testing need and is not there yet: Debian packages
# (sudo only when not root) and the interface's npm packages from the lockfile.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libepoxy-dev libegl-dev
  nlohmann-json3-dev zlib1g-dev libssl-dev libsimdjson-dev
  libgtest-dev libbenchmark-dev
  webkit2gtk-driver xvfb xauth xclip libx11-dev libxtst-dev chromium dbus
  clang libclang-rt-14-dev curl
  librsvg2-bin desktop-file-utils appstream libglib2.0-bin file x11-utils
)
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
# Fonts the exported pages are drawn in, and the readers that check exported
# files. Their recommends (a full office suite, more fonts) are not needed.
bare_packages=(
  fonts-noto-cjk fonts-noto-core fonts-noto-mono
  qpdf poppler-utils libreoffice-writer-nogui
)

missing_from() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t missing < <(missing_from "${packages[@]}")
mapfile -t missing_bare < <(missing_from "${bare_packages[@]}")
if ((${#missing[@]} + ${#missing_bare[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]} ${missing_bare[*]}"
  $sudo apt-get update -q
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
  fi
  if ((${#missing_bare[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing_bare[@]}"
  fi
fi

# npm ci only when the lockfile changed since the last install. A node_modules
# that is a link belongs to another checkout: npm ci would empty that checkout's
# folder through the link, so it is left to its owner.
stamp=node_modules/.vessa-lock
if [ -L node_modules ]; then
  cmp -s package-lock.json "$stamp" 2>/dev/null || echo "node_modules is a link and does not match package-lock.json; run npm ci where it points" >&2
elif ! cmp -s package-lock.json "$stamp" 2>/dev/null; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
