#!/usr/bin/env bash
# dll-closure.sh FOLDER... -- PROGRAM...: every DLL the programs load that one of the FOLDERs
# holds, found by following the import tables of the programs and of each DLL found, as
# Windows loads them; prints each one's path once. A DLL found in no folder is Windows' own.
set -euo pipefail
folders=()
while (($#)) && [ "$1" != -- ]; do
  [ ! -d "$1" ] || folders+=("$1")
  shift
done
shift
pending=("$@")
declare -A seen
while ((${#pending[@]})); do
  file=${pending[-1]}
  unset 'pending[-1]'
  while read -r dll; do
    key=${dll,,}  # Windows looks DLLs up without regard to letter case
    [ -z "${seen[$key]:-}" ] || continue
    seen[$key]=1
    for folder in "${folders[@]}"; do
      found=$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)
      if [ -n "$found" ]; then
        echo "$found"
        pending+=("$found")
        break
      fi
    done
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
