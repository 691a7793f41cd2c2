#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs apt-get directly as root, through sudo otherwise. With --web, also what
# the browser build and its test need: Emscripten, Chromium, Node.js and npm.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang python3
  libsdl2-dev libpng-dev zlib1g-dev
  console-setup-linux hershey-fonts-data
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev
  clang libclang-rt-14-dev
  libcli11-dev nlohmann-json3-dev python3-matplotlib parallel bsdutils
  libssl-dev libeigen3-dev slurm-wlm munge
  dpkg-dev file strace
  debhelper lintian appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${1:-}" = "--web" ]; then
  # Looked for as commands: a Node.js installed from elsewhere brings its own npm.
  for pair in emcc:emscripten chromium:chromium node:nodejs npm:npm; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
  done
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
