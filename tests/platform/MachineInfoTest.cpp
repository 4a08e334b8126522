// The operator the change log names: the account the program runs under, as the operating system
// knows it, whatever the environment variables say.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSysInfo>

#include "platform/MachineInfo.h"

using namespace zarnic;

namespace {

// The account name as the system's own tool gives it (whoami says "MACHINE\\account").
QString accountFromTheSystem() {
    QProcess id;
#ifdef _WIN32
    id.start("whoami", {});
#else
    id.start("id", {"-un"});
#endif
    if (!id.waitForFinished(5000)) return {};
    return QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed().section('\\', -1);
}

// Sets or unsets one environment variable for the life of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value)
        : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        value ? qputenv(name, value) : qunsetenv(name);
    }
    ~EnvironmentVariable() { had_ ? qputenv(name_, saved_) : qunsetenv(name_); }

private:
    const char* name_;
    QByteArray saved_;
    bool had_;
};

struct EnvironmentCase {
    const char* name;
    const char* user;
    const char* userName;
};

TEST(MachineInfoTest, TheOperatorIsTheSystemsAccountName) {
    const QString account = accountFromTheSystem();
    ASSERT_FALSE(account.isEmpty());
    const EnvironmentCase cases[] = {
        {"no USER nor USERNAME", nullptr, nullptr},
        {"USER names someone else", "altcineva", nullptr},
        {"USERNAME names someone else", nullptr, "altcineva"},
    };
    for (const EnvironmentCase& c : cases) {
        const EnvironmentVariable user("USER", c.user);
        const EnvironmentVariable userName("USERNAME", c.userName);
        EXPECT_EQ(platform::accountName(), account) << c.name;
        EXPECT_EQ(platform::userIdentity(), QSysInfo::machineHostName() + " - " + account) << c.name;
    }
}

}  // namespace
