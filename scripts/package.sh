#!/usr/bin/env bash
# Builds the Debian package of Lumvue and, with --check, installs it into a
# scratch root and runs the installed program from there.
#
#   scripts/package.sh [--build-dir DIR] [--out DIR] [--check]
#
# --build-dir packages an already configured and built tree (the test script
# passes its release tree); without it a release build goes into
# build-package/. --out is where the .deb goes (default: the build tree).
# --check installs the package with dpkg into a scratch root whose package
# list is a copy of this system's, so that an unmet dependency fails the
# install, then runs `lumvue --version` from the scratch root and checks the
# desktop entry and the icon. The path of the .deb is the last line printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=""
out=""
check=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --check) check=1; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

if [[ -z "$build" ]]; then
  "$root/scripts/deps.sh" build dpkg-dev
  build="$root/build-package"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMVUE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target lumvue -j"$(nproc)"
fi
build=$(cd "$build" && pwd)
[[ -f "$build/CPackConfig.cmake" ]] || { echo "$build is not a configured Lumvue build tree." >&2; exit 1; }
[[ -x "$build/lumvue" ]] || { echo "$build holds no built lumvue." >&2; exit 1; }
out=${out:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# CPack installs into its own staging folder under the output folder.
(cd "$build" && cpack -G DEB -B "$out/cpack" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
debs=("$out"/cpack/lumvue_*.deb)
[[ -f "${debs[0]}" ]] || { echo "cpack made no package:" >&2; cat "$out/cpack.log" >&2; exit 1; }
deb="$out/$(basename "${debs[0]}")"
mv -f "${debs[0]}" "$deb"
rm -rf "$out/cpack"

if [[ $check -eq 1 ]]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumvue-package.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  admin="$scratch/var/lib/dpkg"
  mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
  # This system's package list, so that dpkg checks the dependencies against
  # what is installed here; no trigger interests, so that nothing outside the
  # scratch root runs.
  cp /var/lib/dpkg/status "$admin/status"
  dpkg --root="$scratch" --force-not-root --force-script-chrootless --log=/dev/null \
       -i "$deb" >"$scratch/dpkg.log" 2>&1 || { echo "The package did not install:" >&2; cat "$scratch/dpkg.log" >&2; exit 1; }
  status=$(dpkg --root="$scratch" -s lumvue | sed -n 's/^Status: //p')
  [[ "$status" == "install ok installed" ]] || { echo "dpkg reports lumvue as: $status" >&2; exit 1; }
  for file in usr/bin/lumvue usr/share/applications/lumvue.desktop usr/share/icons/hicolor/scalable/apps/lumvue.svg; do
    [[ -f "$scratch/$file" ]] || { echo "The package lacks /$file." >&2; exit 1; }
  done
  expected="Lumvue $(dpkg-deb -f "$deb" Version)"
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$scratch/usr/bin/lumvue" --version)
  [[ "$version" == "$expected" ]] || { echo "lumvue --version from the package printed '$version', not '$expected'." >&2; exit 1; }
  echo "Package installs into a scratch root; lumvue --version: $version"
  echo "Depends: $(dpkg-deb -f "$deb" Depends)"
fi
echo "$deb"
