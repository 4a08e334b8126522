#!/usr/bin/env bash
# Tests the setup program that scripts/windows/package.sh made in build-windows/ (or the folder
# ZARNIC_WINDOWS_BUILD names) under Wine, each case in a fresh Wine prefix of its own: a new
# installation, updates over a folder that holds data, and the uninstaller. Prints each check
# and ends with a non-zero status at the first one that fails.
#
# The installed program brings only the Windows platform plugin, so it runs on a screen: the
# whole run goes under xvfb-run, and nothing shows on the screen of whoever starts it.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${ZARNIC_CHECK_SETUP_SCREEN:-}" ]; then
  ZARNIC_CHECK_SETUP_SCREEN=1 exec xvfb-run -a "$0" "$@"
fi
build=${ZARNIC_WINDOWS_BUILD:-build-windows}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || version=$(sed -n 's/^project(Zarnic VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ ! -f "$build/ZarnicSetup-$version.exe" ] || [ ! -f "$build/setup/files.txt" ]; then
  echo "check-setup.sh: no $build/ZarnicSetup-$version.exe; run scripts/windows/package.sh first" >&2
  exit 1
fi
setup=$(realpath "$build/ZarnicSetup-$version.exe")
staged=$(realpath "$build/setup/files")
mapfile -t program_files <"$build/setup/files.txt"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
# Wine hands WINEQT_* to the programs as QT_*: the screenless platform, for one, is not installed.
for variable in "${!WINEQT_@}"; do unset "$variable"; done

work=$(mktemp -d)
prefixes=()
finish() {
  for prefix in "${prefixes[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

ok() { echo "  ok: $*"; }
fail() {
  echo "  FAILED: $*" >&2
  exit 1
}
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}
# wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds)) start
  start=$(now)
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what (waited ${seconds} s)"
    sleep 0.2
  done
  ok "$what ($(since "$start"))"
}
# Shows what COMMAND printed only when it fails.
quietly() {
  local output
  output=$("$@" 2>&1) || { echo "$output" >&2; return 1; }
}
now() { date +%s.%N; }
since() { printf '%.1f s' "$(echo "$(now) - $1" | bc)"; }

new_prefix() {
  export WINEPREFIX=$work/$1
  prefixes+=("$WINEPREFIX")
  wineboot --init >/dev/null 2>&1
  wineserver -w
  users=$WINEPREFIX/drive_c/users/root
}
# The Windows form of a path: below drive C: of the prefix, or anywhere through drive Z:.
windows() {
  local path=$1
  if [[ $path == "$WINEPREFIX/drive_c/"* ]]; then
    path=${path#"$WINEPREFIX/drive_c/"}
    echo "C:\\${path//\//\\}"
  else
    echo "Z:${path//\//\\}"
  fi
}
stop_wine() { wineserver -k 2>/dev/null || true; wineserver -w; }

# same_as_staged FOLDER [FILE]: every file the setup installs (but FILE) is byte for byte as
# package.sh staged it.
same_as_staged() {
  local file
  for file in "${program_files[@]}"; do
    [ "$file" != "${2:-}" ] || continue
    cmp -s "$staged/$file" "$1/$file" || { echo "  $file differs" >&2; return 1; }
  done
}
# none_as_staged FOLDER [FILE]: none is.
none_as_staged() {
  local file
  for file in "${program_files[@]}"; do
    [ "$file" != "${2:-}" ] || continue
    ! cmp -s "$staged/$file" "$1/$file" || { echo "  $file is the new one" >&2; return 1; }
  done
}
# No file of the setup's is left in FOLDER, nor the plugins' folders.
no_program_file() {
  local file
  for file in "${program_files[@]}" Dezinstalare.exe; do [ ! -e "$1/$file" ] || return 1; done
  while read -r file; do [ "$file" = . ] || [ ! -e "$1/$file" ] || return 1; done < <(dirname "${program_files[@]}")
}
# A program file that is not the setup's: an update must replace it.
make_old() {
  local file
  for file in "${program_files[@]}"; do printf 'an earlier version' >>"$1/$file"; done
}
exactly_installed() {
  diff <(printf '%s\n' "${program_files[@]}" Dezinstalare.exe | sort) <(cd "$1" && find . -type f -printf '%P\n' | sort)
}
# Everything in the folder but the setup's files and folders: the other folders, and each
# other file with its digest.
others() {
  (
    cd "$1"
    find . -mindepth 1 -type d -printf '%P\n' | grep -vx -F -f <(dirname "${program_files[@]}") |
      sed 's/^/folder /' | sort
    find . -type f -printf '%P\0' | grep -zvx -F -f <(printf '%s\n' "${program_files[@]}" Dezinstalare.exe) |
      sort -z | xargs -0r sha256sum
  )
}
tables_made() {
  local table
  for table in Cereri Benef Absente Dispozitii DispBenef CereriOld BenefOld AbsenteOld Log; do
    [ -n "$(find "$1/Data" -maxdepth 1 -iname "$table.dbf" -print -quit 2>/dev/null)" ] || return 1
  done
}
# The program has gone through its start-up when it has written its updater afresh (or the
# updater has already ended and removed itself).
# The file's mark: a file made in place of a removed one may get its inode number.
mark() { stat -c '%i %y' "$1"; }
started_after() { [ ! -e "$1/UpGrade.exe" ] || [ "$(mark "$1/UpGrade.exe")" != "$2" ]; }
start_program() {
  local folder=$1 updater
  updater=$(mark "$folder/UpGrade.exe")
  wine "$(windows "$folder")\\Zarnic.exe" >/dev/null 2>&1 &
  disown
  wait_for 90 "the program at $(windows "$folder") made its nine tables in Data" tables_made "$folder"
  wait_for 90 "the program went through its start-up" started_after "$folder" "$updater"
}
# A value of the uninstall entry; Wine's console would lose the Romanian letters, its export
# keeps them.
registered() {
  local export=$work/entry.reg
  rm -f "$export"
  wine reg export 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zarnic' "$(windows "$export")" >/dev/null 2>&1 ||
    return 1
  iconv -f UTF-16 -t UTF-8 "$export" | tr -d '\r' | sed -n "s/^\"$1\"=\"\(.*\)\"\$/\1/p" | sed 's/\\\\/\\/g; s/\\"/"/g'
}
registered_at() { [ "$(registered InstallLocation)" = "$1" ]; }
not_registered() { ! registered InstallLocation >/dev/null; }
shortcut() { echo "$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zarnic.lnk"; }
shortcut_to() {
  [ -f "$(shortcut)" ] || return 1
  local text
  text=$(strings -a "$(shortcut)")
  grep -qF "$1\\Zarnic.exe" <<<"$text"
}
# The copy a setup started from the folder it updates went on from, and its batch file.
copy_removed() { [ -z "$(find "$users/Temp" \( -iname 'ZarnicSetup-*.exe' -o -iname '*.bat' \) -print 2>/dev/null)" ]; }
gone() { [ ! -e "$1" ]; }

echo "Setup program: $setup, $(stat -c %s "$setup") bytes"
listed() { grep -qix -- "$1" <<<"$(printf '%s\n' "${program_files[@]}")"; }
for file in Zarnic.exe UpGrade.exe zarnic-cli.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll \
  imageformats/qico.dll tls/qschannelbackend.dll; do
  check "it carries $file" listed "$file"
done
carries_no_test() { ! grep -Eiq 'test|worker|qoffscreen' "$build/setup/files.txt"; }
check "it carries no test program, worker, Qt Test nor the screenless platform" carries_no_test

echo "A new installation, silent, into the default folder"
new_prefix install
start=$(now)
check "the setup ends with success" wine "$setup" /S
echo "  installed in $(since "$start") (Wine's start included)"
folder=$users/AppData/Local/Programs/Zarnic
check "the program's files are in %LOCALAPPDATA%\\Programs\\Zarnic, and only they" exactly_installed "$folder"
check "each is the build's file" same_as_staged "$folder"
check "the uninstaller is registered for the user" registered_at "$(windows "$folder")"
check "the Start menu has the program" shortcut_to "$(windows "$folder")"
start_program "$folder"
stop_wine
echo " again, started without arguments from the program's folder itself"
make_old "$folder"
cp "$setup" "$folder/UpZarnic.exe"
check "the setup returns with success" wine "$(windows "$folder")\\UpZarnic.exe" /S
wait_for 120 "the installation ends, leaving no copy of the setup in TEMP" copy_removed
check "every program file is replaced" same_as_staged "$folder"
check "the setup's file in the folder is gone" gone "$folder/UpZarnic.exe"
stop_wine

echo "Updates over a folder that holds data (a folder with blanks and Romanian letters in its name)"
new_prefix update
folder="$WINEPREFIX/drive_c/Primăria Șieu/Zarnic"
# /D= takes the rest of the command line, blanks and all, without quotes: through cmd, as a
# deployment script would give it.
check "the setup ends with success" wine cmd /c "$(windows "$setup") /S /D=$(windows "$folder")"
wineserver -w
check "installed into $(windows "$folder")" same_as_staged "$folder"
start_program "$folder"
stop_wine
mkdir -p "$folder/TEMP" "$folder/Salvari"
printf '{\\rtf1 modelul primariei}' >"$folder/Data/Model propriu ș.rtf"
printf 'lucru' >"$folder/TEMP/Cerere0.rtf"
head -c 4096 /dev/urandom >"$folder/Salvari/14122026_0.zrn"
make_old "$folder"
program=$(windows "$folder")\\Zarnic.exe

echo " while the program runs"
start_program "$folder"
start=$(now)
if wine "$setup" /S "$program"; then fail "a silent update while the program runs reports success"; fi
ok "a silent update while the program runs gives up after $(since "$start")"
# The program writes its updater afresh at every start, from the copy it carries.
check "and replaces none of the program's files" none_as_staged "$folder" UpGrade.exe
stop_wine
make_old "$folder"  # the program wrote its updater afresh
before=$(others "$folder")

echo " started from the folder as the pending update, silent (the program's start made harmless)"
# The same user's program running from another folder: the restarted program then only hands
# over to it and ends before it has touched anything, so that what the update itself did to the
# folder shows byte for byte.
mkdir -p "$WINEPREFIX/drive_c/Alta"
cp -r "$staged/." "$WINEPREFIX/drive_c/Alta"
start_program "$WINEPREFIX/drive_c/Alta"
cp "$setup" "$folder/UpZarnic.exe"
printf 'semnatura' >"$folder/UpZarnic.sig"
start=$(now)
check "the setup returns with success" wine "$(windows "$folder")\\UpZarnic.exe" /S "$program"
wait_for 120 "the update ends, leaving no copy of the setup in TEMP" copy_removed
echo "  updated in $(since "$start")"
check "every program file is replaced" same_as_staged "$folder"
check "the pending update is gone" gone "$folder/UpZarnic.exe"
check "its signature is gone" gone "$folder/UpZarnic.sig"
check "Data, the user's template, TEMP, the backups and the rest are kept byte for byte" \
  diff <(echo "$before") <(others "$folder")
check "the uninstaller is registered for this folder" registered_at "$(windows "$folder")"
stop_wine

echo " started as the program starts it: shown, the old program's path its one argument"
make_old "$folder"
cp "$setup" "$folder/UpZarnic.exe"
printf 'semnatura' >"$folder/UpZarnic.sig"
updater=$(mark "$folder/UpGrade.exe")
start=$(now)
check "the setup returns with success" wine "$(windows "$folder")\\UpZarnic.exe" "$program"
wait_for 120 "the program starts again" started_after "$folder" "$updater"
wait_for 120 "the update ends, leaving no copy of the setup in TEMP" copy_removed
echo "  updated and started again in $(since "$start")"
check "every program file is replaced (the updater the program wrote again aside)" same_as_staged "$folder" UpGrade.exe
check "the pending update is gone" gone "$folder/UpZarnic.exe"
stop_wine
check "the user's template, TEMP and the backups are kept byte for byte" diff \
  <(echo "$before" | grep -F -e 'Model propriu' -e 'TEMP/' -e 'Salvari/') \
  <(others "$folder" | grep -F -e 'Model propriu' -e 'TEMP/' -e 'Salvari/')
check "the tables are sound after the update and the program's start (zarnic-cli check)" \
  quietly wine "$(windows "$folder")\\zarnic-cli.exe" check "$(windows "$folder")\\Data"
stop_wine

echo "The uninstaller, silent"
new_prefix uninstall
check "the setup ends with success" wine "$setup" /S
folder=$users/AppData/Local/Programs/Zarnic
start_program "$folder"
stop_wine
mkdir -p "$folder/TEMP"
printf 'lucru' >"$folder/TEMP/Cerere0.rtf"
printf '{\\rtf1 modelul primariei}' >"$folder/Data/Model propriu.rtf"
before=$(others "$folder")
quiet=$(registered QuietUninstallString)
check "the registered silent uninstall is: $quiet" test "$quiet" = "\"$(windows "$folder")\\Dezinstalare.exe\" /S"
start=$(now)
# As Windows runs it: the uninstaller goes on from a copy of itself and ends at once, so the
# end of the run is the end of every program of the prefix.
wine "$(windows "$folder")\\Dezinstalare.exe" /S
wineserver -w
echo "  uninstalled in $(since "$start")"
check "the program's files, the plugin folders and the uninstaller are gone" no_program_file "$folder"
check "Data, the user's template, TEMP and the rest are kept byte for byte" diff <(echo "$before") <(others "$folder")
check "the Start menu entry is gone" gone "$(shortcut)"
check "the uninstall entry is gone" not_registered
echo "All checks passed."
