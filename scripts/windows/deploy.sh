#!/usr/bin/env bash
# deploy.sh BIN LIBRARY_FOLDER...: puts beside the programs of BIN every DLL they load and the
# Qt plugins they need, as windeployqt would: the DLLs are found by following the import
# tables of the programs, the plugins and the DLLs themselves, in the cross-built libraries'
# folders and the mingw-w64 runtime. What is found nowhere is Windows' own.
set -euo pipefail
bin=$1
shift
triple=x86_64-w64-mingw32
search=()
for folder in "$@"; do
  for sub in bin lib; do [ ! -d "$folder/$sub" ] || search+=("$folder/$sub"); done
done
search+=(/usr/$triple/lib "$(dirname "$($triple-g++-posix -print-libgcc-file-name)")")
qt=""
for folder in "$@"; do [ ! -e "$folder/bin/Qt6Core.dll" ] || qt=$folder; done
# The window system (and the screenless one the tests use), the native style, the icon
# reader for the windows' icons and TLS through Schannel.
for plugin in platforms/qwindows platforms/qoffscreen styles/qwindowsvistastyle \
  imageformats/qico tls/qschannelbackend; do
  mkdir -p "$bin/$(dirname "$plugin")"
  cp -u "$qt/plugins/$plugin.dll" "$bin/$plugin.dll"
done
pending=("$bin"/*.exe "$bin"/*/*.dll)
declare -A seen
while ((${#pending[@]})); do
  file=${pending[-1]}
  unset 'pending[-1]'
  while read -r dll; do
    key=${dll,,}
    [ -z "${seen[$key]:-}" ] || continue
    seen[$key]=1
    for folder in "${search[@]}"; do
      found=$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)
      if [ -n "$found" ]; then
        cp -u "$found" "$bin/$dll"
        pending+=("$bin/$dll")
        break
      fi
    done
  done < <($triple-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
