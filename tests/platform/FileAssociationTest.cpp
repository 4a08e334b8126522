// The backup archives' file type, registered in a private data folder and read back with the
// desktop's own query tool; on Windows, in the user's classes key, read back with reg.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/FileAssociation.h"

using namespace zarnic;

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

#ifdef _WIN32

// A file type of the test's own, so that no association of the machine is touched.
TEST(FileAssociation, ArchivesOpenWithTheProgramAndAreRegisteredOnce) {
    const QString classes = "HKCU\\Software\\Classes\\";
    run("reg", {"delete", classes + ".zrntest", "/f"});
    run("reg", {"delete", classes + "zrntestfile", "/f"});

    ASSERT_TRUE(platform::RegisterBackupType("zrntest", "C:/Program Files/Zarnic nou/Zarnic.exe", "C:/Zarnic/ico1.ico"));
    EXPECT_TRUE(run("reg", {"query", classes + ".zrntest", "/ve"}).contains("zrntestfile"));
    EXPECT_TRUE(run("reg", {"query", classes + "zrntestfile\\shell\\open\\command", "/ve"})
                    .contains("\"C:\\Program Files\\Zarnic nou\\Zarnic.exe\" \"%1\""));
    EXPECT_TRUE(run("reg", {"query", classes + "zrntestfile\\DefaultIcon", "/ve"}).contains("C:\\Zarnic\\ico1.ico,0"));

    // Registered once: a program started from elsewhere later changes nothing.
    EXPECT_TRUE(platform::RegisterBackupType("zrntest", "D:/Elsewhere/Zarnic.exe", "C:/Zarnic/ico1.ico"));
    EXPECT_TRUE(run("reg", {"query", classes + "zrntestfile\\shell\\open\\command", "/ve"}).contains("Zarnic nou"));
    run("reg", {"delete", classes + ".zrntest", "/f"});
    run("reg", {"delete", classes + "zrntestfile", "/f"});
}

#else

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FileAssociation, ArchivesOpenWithTheProgramAndAreRegisteredOnce) {
    int argc = 1;
    char name[] = "file_association_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString data = home.filePath("data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qunsetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath("none")));  // nothing of the machine's
    const QString icon = home.filePath("ico1.png");
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(icon, "PNG"));

    ASSERT_TRUE(platform::RegisterBackupType("zrn", "/opt/Zarnic \"nou\"/Zarnic", icon));
    const QString entry = data + "/applications/zarnic-backup.desktop";
    EXPECT_TRUE(contentOf(entry).contains("Exec=\"/opt/Zarnic \\\"nou\\\"/Zarnic\" %f\n"));
    EXPECT_TRUE(QFile::exists(data + "/icons/hicolor/128x128/mimetypes/application-x-zarnic-backup.png"));

    const QString archive = home.filePath("Salvare_2026.zrn");
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ZRN\x01 not a known format");
    file.close();
    EXPECT_EQ(run("xdg-mime", {"query", "filetype", archive}), "application/x-zarnic-backup");
    EXPECT_EQ(run("xdg-mime", {"query", "default", "application/x-zarnic-backup"}), "zarnic-backup.desktop");

    // Registered once: a program started from elsewhere later changes nothing.
    const QByteArray before = contentOf(entry);
    EXPECT_TRUE(platform::RegisterBackupType("zrn", "/elsewhere/Zarnic", icon));
    EXPECT_EQ(contentOf(entry), before);
}

#endif

}  // namespace
