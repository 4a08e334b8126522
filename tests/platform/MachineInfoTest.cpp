// The operator the change log names: the account the program runs under, as the operating system
// knows it, whatever the environment variables say. The per-machine folder: one the user can
// write, and on Windows the settings an earlier program left in the Windows folder carried over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <optional>

#include "platform/MachineInfo.h"
#include "support/EnvironmentVariable.h"
#include "support/TestFolder.h"

using namespace zarnic;
using zarnic::testing::EnvironmentVariable;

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

TEST(MachineInfoTest, TheMachineFolderIsMadeInTheUsersOwnFolder) {
    const zarnic::testing::TestFolder home;
    const QString user = QString::fromStdString(home.path()) + "/user";
    // Each system's variable for the user's folder; the other is ignored.
    const EnvironmentVariable config("XDG_CONFIG_HOME", QFile::encodeName(user).constData());
    const EnvironmentVariable local("LOCALAPPDATA", QFile::encodeName(QDir::toNativeSeparators(user)).constData());
    const QString folder = platform::machineFolder();
    EXPECT_EQ(folder, user + "/Zarnic");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(folder).isWritable());
}

#ifdef _WIN32
// A file of the Windows folder (or of its virtual store) while one test runs.
class FileForTheTest {
public:
    FileForTheTest(QString path, const QByteArray& bytes, bool readOnly) : path_(std::move(path)) {
        QDir().mkpath(QFileInfo(path_).path());
        zarnic::testing::writeFile(path_.toStdString(), bytes.toStdString());
        if (readOnly) QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadUser);
    }
    ~FileForTheTest() {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QFile::remove(path_);
    }

private:
    QString path_;
};

// A settings file the Wine prefix holds from an earlier run is put back after the test.
class SetAside {
public:
    explicit SetAside(QString path) : path_(std::move(path)), had_(QFileInfo::exists(path_)) {
        if (!had_) return;
        bytes_ = zarnic::testing::readFile(path_.toStdString());
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QFile::remove(path_);
    }
    ~SetAside() {
        if (had_) zarnic::testing::writeFile(path_.toStdString(), bytes_);
    }

private:
    QString path_;
    bool had_;
    std::string bytes_;
};

struct CarryOverCase {
    const char* name;
    const char* inWindowsFolder;  // nullptr: none there
    const char* inVirtualStore;
    const char* alreadyThere;  // in the new folder before the start
    const char* expected;      // nullptr: the new folder holds none afterwards
};

TEST(MachineInfoTest, TheWindowsFoldersSettingsAreCarriedOverOnce) {
    const CarryOverCase cases[] = {
        {"only the Windows folder has one", "[71]\r\nSERVER=\\\\srv\\date\r\n", nullptr, nullptr,
         "[71]\r\nSERVER=\\\\srv\\date\r\n"},
        {"the program's virtual store has one too", "[71]\r\nSERVER=C:\\vechi\r\n",
         "[71]\r\nSERVER=\\\\srv\\nou\r\n", nullptr, "[71]\r\nSERVER=\\\\srv\\nou\r\n"},
        {"the new folder has one already", "[71]\r\nSERVER=C:\\vechi\r\n", nullptr, "[71]\r\nCALESALVARI=-\r\n",
         "[71]\r\nCALESALVARI=-\r\n"},
        {"there is none anywhere", nullptr, nullptr, nullptr, nullptr},
    };
    const SetAside earlierRun("C:/windows/GMT.dII");
    for (const CarryOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zarnic::testing::TestFolder local;
        const QString localAppData = QString::fromStdString(local.path());
        const EnvironmentVariable variable("LOCALAPPDATA", QFile::encodeName(QDir::toNativeSeparators(localAppData)).constData());
        const QString target = localAppData + "/Zarnic/GMT.dII";
        // Under Wine the test may write the Windows folder; the file there is read-only, as
        // an installer may leave it.
        std::optional<FileForTheTest> windows, store;
        if (c.inWindowsFolder) windows.emplace("C:/windows/GMT.dII", c.inWindowsFolder, true);
        if (c.inVirtualStore) store.emplace(localAppData + "/VirtualStore/windows/GMT.dII", c.inVirtualStore, false);
        if (c.alreadyThere) {
            QDir().mkpath(localAppData + "/Zarnic");
            zarnic::testing::writeFile(target.toStdString(), c.alreadyThere);
        }

        EXPECT_EQ(platform::machineFolder(), localAppData + "/Zarnic");
        if (!c.expected) {
            EXPECT_FALSE(QFileInfo::exists(target));
            continue;
        }
        ASSERT_TRUE(QFileInfo::exists(target));
        EXPECT_EQ(zarnic::testing::readFile(target.toStdString()), c.expected);
        EXPECT_TRUE(QFileInfo(target).isWritable());

        // What the program writes afterwards stays: the earlier file is read once only.
        zarnic::testing::writeFile(target.toStdString(), "[71]\r\nSERVER=D:\\date\r\n");
        EXPECT_EQ(platform::machineFolder(), localAppData + "/Zarnic");
        EXPECT_EQ(zarnic::testing::readFile(target.toStdString()), "[71]\r\nSERVER=D:\\date\r\n");
    }
    EXPECT_FALSE(QFileInfo::exists("C:/windows/GMT.dII"));
}
#endif

}  // namespace
