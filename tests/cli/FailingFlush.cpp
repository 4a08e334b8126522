// Loaded into a program under test (LD_PRELOAD), it makes every flush to disk of the one
// file or folder named by ZARNIC_FAILING_FLUSH fail with EIO, as a failing disk does; every
// other flush goes to the system. What the program then reports is the test's question.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool flushFails(int fd) {
    const char* failing = std::getenv("ZARNIC_FAILING_FLUSH");
    if (!failing) return false;
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    return length > 0 && std::string(path, static_cast<std::size_t>(length)) == failing;
}

template <typename Call>
Call systemCall(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    if (flushFails(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto real = systemCall<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    if (flushFails(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto real = systemCall<int (*)(int)>("fdatasync");
    return real(fd);
}
