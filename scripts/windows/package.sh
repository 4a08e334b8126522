#!/usr/bin/env bash
# Makes the setup program <build>/ZarnicSetup-<version>.exe from the build that
# scripts/windows/build.sh left in build-windows/ (or the folder ZARNIC_WINDOWS_BUILD names).
#
# The setup carries the three programs, the DLLs they load (found by following the import
# tables with dll-closure.sh, as deploy.sh does, but only among the DLLs of bin/)
# and the Qt plugins of the installed program; never the test programs, their workers or the
# screenless platform plugin. The files are staged in <build>/setup/files without their debug
# information; setup.nsi takes them from there with the two lists made here beside them, one
# of what to install, one of what the uninstaller removes.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZARNIC_WINDOWS_BUILD:-build-windows}
bin=$build/bin
triple=x86_64-w64-mingw32

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || version=$(sed -n 's/^project(Zarnic VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ $version =~ ^[0-9]+\.[0-9]+$ ]] || { echo "package.sh: no version in $build/CMakeCache.txt nor CMakeLists.txt" >&2; exit 1; }

roots=(Zarnic.exe UpGrade.exe zarnic-cli.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll
  imageformats/qico.dll tls/qschannelbackend.dll)
for file in "${roots[@]}"; do
  [ -f "$bin/$file" ] || { echo "package.sh: $bin/$file is missing; run scripts/windows/build.sh first" >&2; exit 1; }
done

# The DLLs of bin/ the programs and plugins load: the tests' own stay out.
files=("${roots[@]}")
while read -r dll; do files+=("${dll##*/}"); done < <(scripts/windows/dll-closure.sh "$bin" -- "${roots[@]/#/$bin/}")

stage=$build/setup
rm -rf "$stage"
mkdir -p "$stage/files"
stage=$(realpath "$stage")
install_list=$stage/install.nsh
uninstall_list=$stage/uninstall.nsh
: >"$install_list"
: >"$uninstall_list"
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort)
folder=.
for file in "${files[@]}"; do
  mkdir -p "$stage/files/$(dirname "$file")"
  $triple-strip --strip-debug -o "$stage/files/$file" "$bin/$file"
  windows=${file//\//\\}
  if [ "$(dirname "$file")" != "$folder" ]; then
    folder=$(dirname "$file")
    if [ "$folder" = . ]; then echo "SetOutPath \"\$INSTDIR\""; else echo "SetOutPath \"\$INSTDIR\\${folder//\//\\}\""; fi
  fi >>"$install_list"
  echo "File \"$stage/files/$file\"" >>"$install_list"
  echo "Delete \"\$INSTDIR\\$windows\"" >>"$uninstall_list"
done
for file in "${files[@]}"; do dirname "$file"; done | sort -u | grep -vxF . | while read -r sub; do
  echo "RMDir \"\$INSTDIR\\${sub//\//\\}\""
done >>"$uninstall_list"
printf '%s\n' "${files[@]}" >"$stage/files.txt"
size_kb=$(du -sk --apparent-size "$stage/files" | cut -f1)

setup=$build/ZarnicSetup-$version.exe
makensis -V2 -NOCD \
  -DVERSION="$version" -DSIZE_KB="$size_kb" -DICON="$PWD/resources/ico1.ico" \
  -DINSTALL_LIST="$install_list" -DUNINSTALL_LIST="$uninstall_list" \
  -DOUTFILE="$(realpath -m "$setup")" scripts/windows/setup.nsi
echo "$setup: $(stat -c %s "$setup") bytes, ${#files[@]} files ($size_kb KiB installed)"
