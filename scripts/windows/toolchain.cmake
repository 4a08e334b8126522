# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model: std::thread
# and std::mutex come from winpthreads, which the program's storage threads need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZARNIC_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZARNIC_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARNIC_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARNIC_MINGW}-windres)
set(CMAKE_AR ${ZARNIC_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZARNIC_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
# Libraries and headers come from the target's folders only (the cross-built ones are added
# through CMAKE_PREFIX_PATH); programs such as moc and rcc from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZARNIC_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The cross-built libraries' folders are roots too, so what CMAKE_PREFIX_PATH names in them
# is found as it stands.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
