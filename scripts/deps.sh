#!/usr/bin/env bash
# Installs the Debian packages named as arguments (package groups below) when
# any is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

build_pkgs=(g++ cmake make qt6-base-dev libqscintilla2-qt6-dev libqt6svg6 libx11-dev libxcb1-dev libxcb-xkb-dev fonts-nanum qt6-translations-l10n)
test_pkgs=(xvfb xdotool xclip icewm openbox trayer x11-utils x11-xserver-utils logrotate dpkg-dev python3 openssh-server openssh-client)

wanted=()
for group in "$@"; do
  case "$group" in
    build) wanted+=("${build_pkgs[@]}") ;;
    test) wanted+=("${test_pkgs[@]}") ;;
    *) wanted+=("$group") ;;
  esac
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install packages." >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
