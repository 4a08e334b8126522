// What only the Linux build machine offers the tests: Debian's python3 with python3-dbf and
// python3-openpyxl, LibreOffice, ulimit, symbolic links any account may make, a file system
// that tells A.txt from a.txt. A test that needs one of them says which at its start; on
// Windows it is skipped with that reason, which the test report shows.
#pragma once

#ifdef _WIN32
#define ZARNIC_LINUX_ONLY(needs) GTEST_SKIP() << "needs " needs ", which the Linux build machine has"
#define ZARNIC_LINUX_ONLY_QT(needs) QSKIP("needs " needs ", which the Linux build machine has")
#else
#define ZARNIC_LINUX_ONLY(needs) static_cast<void>(0)
#define ZARNIC_LINUX_ONLY_QT(needs) static_cast<void>(0)
#endif
