#!/usr/bin/env bash
# deploy.sh BIN LIBRARY_FOLDER...: puts beside the programs of BIN every DLL they load and the
# Qt plugins they need, as windeployqt would: the DLLs are found by following the import
# tables (dll-closure.sh) in the cross-built libraries' folders and the mingw-w64 runtime.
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
here=$(dirname "$0")
"$here/dll-closure.sh" "${search[@]}" -- "$bin"/*.exe "$bin"/*/*.dll | while read -r found; do
  cp -u "$found" "$bin/"
done
