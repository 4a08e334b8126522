#!/usr/bin/env bash
# Builds every library the Windows program links, for x86_64-w64-mingw32, from Debian's source
# packages of the versions the host has installed (so the host's moc, rcc and uic match the
# target Qt), and keeps each one in a cache folder of its own outside the build:
#   ${ZARNIC_WINDOWS_CACHE:-~/.cache/zarnic-windows}/<name>-<version>-<hash>
# where the hash covers the recipe below, the tool-chain file and the compiler. A folder is
# complete only once it holds .complete, so an interrupted build is started again, never used.
# Writes the list of the library folders, one per line, to the file given as the argument.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: deps.sh PREFIX_LIST_FILE}
cache=${ZARNIC_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarnic-windows}
triple=x86_64-w64-mingw32
toolchain=$here/toolchain.cmake
jobs=$(nproc)
mkdir -p "$cache"

# The source packages come through a deb-src list of our own, made from the machine's deb
# lines; the machine's apt configuration and lists are left as they are.
apt_dir=$cache/apt
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1)
[ "$(id -u)" -ne 0 ] || apt_opts+=(-o APT::Sandbox::User=root)
apt_ready=""
apt_source() {  # PACKAGE VERSION: unpacks the source package (Debian's patches applied) here
  if [ -z "$apt_ready" ]; then
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    rm -f "$apt_dir"/sources.list.d/*
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -e "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -e "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$apt_dir/sources.list.d/machine.list"
    done
    apt-get "${apt_opts[@]}" update -qq
    apt_ready=1
  fi
  apt-get "${apt_opts[@]}" source -qq --only-source "$1=$2" >/dev/null
}

host_version() {  # PACKAGE: the installed version, without a binary-only rebuild suffix
  dpkg-query -W -f='${Version}' "$1" | sed 's/+b[0-9]*$//'
}

cmake_target() {  # SOURCE BUILD PREFIX [CMAKE ARGS...]: a CMake project built and installed
  local src=$1 build=$2 prefix=$3
  shift 3
  quietly cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  quietly cmake --build "$build" --parallel "$jobs"
  quietly cmake --install "$build"
}

quietly() {  # COMMAND...: runs it, showing what it printed only when it fails
  "$@" >log 2>&1 || { tail -n 60 log; return 1; }
}

build_qtbase() {  # PREFIX
  apt_source qt6-base "$(host_version qt6-base-dev)"
  # The tablet library is left out of Debian's source, so tablet events go too; TLS goes
  # through Windows' own Schannel. OpenGL and Direct2D stay: Qt's Windows platform plugin does
  # not build without OpenGL (it loads opengl32.dll only when asked for), nor find its
  # DirectWrite font database without Direct2D.
  cmake_target qt6-base-*/ build "$1" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_WITH_PCH=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
    -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_system_zlib=ON
}

build_sqlite3() {  # PREFIX
  apt_source sqlite3 "$(host_version libsqlite3-dev)"
  # The amalgamation is generated on the host (its generators are programs that run during
  # the build), then compiled for the target with the features Debian's library has.
  (cd sqlite3-*/ && quietly ./configure && quietly make sqlite3.c sqlite3.h)
  mkdir -p "$1/include" "$1/lib"
  $triple-gcc-posix -O2 -c sqlite3-*/sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=1 \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS4 \
    -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_DBSTAT_VTAB \
    -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SECURE_DELETE -DSQLITE_MAX_VARIABLE_NUMBER=250000
  $triple-gcc-ar-posix rcs "$1/lib/libsqlite3.a" sqlite3.o
  cp sqlite3-*/sqlite3.h sqlite3-*/sqlite3ext.h "$1/include/"
}

build_libzip() {  # PREFIX
  apt_source libzip "$(host_version libzip-dev)"
  # Deflate only, as the program writes and reads; encryption through Windows' own crypto.
  cmake_target libzip-*/ build "$1" -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF
}

build_pugixml() {  # PREFIX
  apt_source pugixml "$(host_version libpugixml-dev)"
  cmake_target pugixml-*/ build "$1" -DBUILD_SHARED_LIBS=ON -DPUGIXML_BUILD_TESTS=OFF
}

build_libsodium() {  # PREFIX
  apt_source libsodium "$(host_version libsodium-dev)"
  # Debian's source carries no generated configure script.
  cd libsodium-*/
  quietly autoreconf -fi
  quietly ./configure --host=$triple --prefix="$1" --disable-static CC=$triple-gcc-posix
  quietly make -j"$jobs"
  quietly make install
}

build_googletest() {  # PREFIX
  cmake_target /usr/src/googletest build "$1" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

compiler=$($triple-g++-posix -dumpfullversion)
recipe_of() {  # NAME: what the library's folder depends on besides its version
  { declare -f "build_$1" cmake_target quietly apt_source; cat "$toolchain"; echo "$compiler"; } |
    sha256sum | cut -c1-12
}

: >"$out.tmp"
for lib in qtbase:qt6-base-dev sqlite3:libsqlite3-dev libzip:libzip-dev pugixml:libpugixml-dev \
  libsodium:libsodium-dev googletest:googletest; do
  name=${lib%%:*}
  prefix=$cache/$name-$(host_version "${lib#*:}")-$(recipe_of "$name")
  if [ ! -e "$prefix/.complete" ]; then
    echo "Building $name for Windows into $prefix"
    work=$cache/work-$name
    rm -rf "$prefix" "$work"
    mkdir -p "$work"
    started=$SECONDS
    (cd "$work" && "build_$name" "$prefix")
    rm -rf "$work"
    touch "$prefix/.complete"
    echo "Built $name in $((SECONDS - started)) s"
  fi
  echo "$prefix" >>"$out.tmp"
done
mv "$out.tmp" "$out"
