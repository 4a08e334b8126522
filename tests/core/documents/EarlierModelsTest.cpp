// The .xls models an earlier version left in the data folder: converted once by LibreOffice
// when it is there, otherwise left alone beside the program's fresh .xlsx, and logged.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "core/documents/EarlierModels.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "storage/Database.h"
#include "support/LinuxOnly.h"
#include "support/TestFolder.h"

using namespace zarnic;
using zarnic::testing::runCommand;
using zarnic::testing::shellQuote;

namespace {

// Not a real workbook, which is enough where the model only has to stay unchanged byte for byte.
const QByteArray kEarlierBytes = "bytes of the user's own .xls model";
const QByteArray kUsersWorkbook = "PK\3\4 the user's own .xlsx, already converted";

// PATH set to `path` for the life of the object, then put back.
class PathOverride {
public:
    // The old value is saved in the initializer, before PATH is replaced. The variable belongs to
    // the whole process, so programs started meanwhile see only the new path.
    explicit PathOverride(const QString& path) : saved_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

class EarlierModelsTest : public ::testing::Test {
protected:
    // root comes first because data and bin are built from it, and because it is destroyed last,
    // after the database in it has closed. The database and settings are optional since they can
    // only be opened once SetUp has made the folders.
    QTemporaryDir root;
    QString data = root.filePath("data");
    QString bin = root.filePath("bin");
    std::optional<storage::Database> db;
    std::optional<Settings> settings;

    void SetUp() override {
        QDir().mkpath(data);
        QDir().mkpath(bin);
        db.emplace(data.toStdString());
        schema::CreateTables(*db);
        settings.emplace(data, root.filePath("machine"));
        // Both forms there already: the earlier model was carried over by an earlier start.
        write(data + "/DispStabilire.xls", kEarlierBytes);
        write(data + "/DispStabilire.xlsx", kUsersWorkbook);
    }
    static QByteArray content(const QString& path) {
        // A file that cannot be opened gives the same empty result as an empty file.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A failure here ends only this helper, and the calling test runs on; ASSERT_TRUE also
        // requires the helper to return void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray programModel(const QString& resource) const {
        // Extracted beside the data folder, not into it, so asking for the expected bytes does not
        // create a model the test is checking for.
        const QString path = root.filePath(resource + ".program.xlsx");
        ExtractResource(resource, "MODEL", path);
        return content(path);
    }
    std::vector<std::string> logged() {
        std::vector<std::string> actions;
        for (const auto& row : db->query("SELECT ACTIUNE FROM Log ORDER BY IDLOG").rows)
            actions.push_back(row.at(0).toText());
        return actions;
    }
    // A stand-in for the office program on the overridden PATH.
    void fakeOffice(const QString& script) {
        const QString path = bin + "/soffice";
        write(path, ("#!/bin/sh\n" + script + "\n").toUtf8());
        // Without the execute permission the script would not run, and each case would look like a
        // missing office program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(EarlierModelsTest, WithoutAWorkingOfficeTheEarlierModelStaysAndTheFreshOneIsWritten) {
    ZARNIC_LINUX_ONLY("shell scripts standing in for LibreOffice");
    struct Case {
        const char* name;
        const char* script;  // nullptr: no office program at all
        const char* reason;
    };
    // PATH holds only bin while these scripts run, so sleep is called by its full path; the rest
    // is built into the shell. With exec the sleep takes the place of the shell, so stopping the
    // process leaves no sleep behind. The last script walks through its arguments and takes the
    // one after --outdir as the folder to write to.
    const Case cases[] = {
        {"no office program", nullptr, "LibreOffice lipseste"},
        {"office fails", "exit 1", "conversia a esuat"},
        {"office hangs past the time-out", "exec /bin/sleep 30", "conversia a esuat"},
        // A file under the expected name that is no workbook is not taken for one.
        {"office leaves something else",
         "for a; do [ \"$prev\" = --outdir ] && echo junk > \"$a/Anexa5.xlsx\"; prev=$a; done; exit 0",
         "conversia a esuat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before left. A remaining Anexa5.xlsx would make the model look
        // converted already, and old log rows would spoil the comparison below.
        QFile::remove(data + "/Anexa5.xlsx");
        QFile::remove(bin + "/soffice");
        db->execute("DELETE FROM Log");
        write(data + "/Anexa5.xls", kEarlierBytes);
        if (c.script) fakeOffice(c.script);
        {
            const PathOverride path(bin);
            ConvertEarlierModels(*db, *settings, "PC - clerk", 1000);
        }
        EXPECT_EQ(content(data + "/Anexa5.xls"), kEarlierBytes);
        EXPECT_EQ(content(data + "/Anexa5.xlsx"), programModel("Anexa5"));
        EXPECT_EQ(content(data + "/DispStabilire.xlsx"), kUsersWorkbook);
        // The whole log is compared, so this also shows that the DispStabilire pair, already
        // carried over, is passed by without an entry.
        EXPECT_EQ(logged(), std::vector<std::string>{"Model Anexa5.xls neconvertit (" + std::string(c.reason) +
                                                     "): scris modelul nou Anexa5.xlsx"});
    }
}

TEST_F(EarlierModelsTest, NothingToDoWithoutEarlierModels) {
    QFile::remove(data + "/DispStabilire.xls");
    // This office only leaves a marker file when it is started, so the absence of the marker
    // proves that no conversion was tried.
    fakeOffice(QString::fromStdString("/usr/bin/touch " + shellQuote(root.filePath("office-ran").toStdString())));
    {
        const PathOverride path(bin);
        ConvertEarlierModels(*db, *settings, "PC - clerk");
    }
    EXPECT_FALSE(QFile::exists(root.filePath("office-ran")));
    EXPECT_TRUE(logged().empty());
    EXPECT_FALSE(QFile::exists(data + "/Anexa2.xlsx"));  // the missing ones are ExtractMissingFiles' work
}

// With LibreOffice itself: the user's edits come over into the .xlsx, once.
TEST_F(EarlierModelsTest, LibreOfficeConvertsEachEarlierModelOnceAndKeepsTheOriginal) {
    ZARNIC_LINUX_ONLY("LibreOffice");
    ASSERT_EQ(runCommand("command -v soffice >/dev/null"), 0)
        << "soffice not found: scripts/setup.sh installs libreoffice-calc-nogui";
    // Earlier models as a spreadsheet program writes them: LibreOffice makes .xls files of
    // two small sheets carrying the user's own text.
    const QString made = root.filePath("made");
    QDir().mkpath(made);
    for (const char* name : {"Anexa5", "AJPIS"}) write(made + "/" + name + ".csv", QByteArray("MODEL EDITAT ") + name);
    // A profile of its own keeps this run apart from the user's LibreOffice settings and from an
    // instance that is already open.
    const std::string profile = "file://" + root.filePath("profile").toStdString();
    ASSERT_EQ(runCommand("soffice -env:UserInstallation=" + profile + " --headless --convert-to xls --outdir " +
                         shellQuote(data.toStdString()) + " " + shellQuote((made + "/Anexa5.csv").toStdString()) +
                         " " + shellQuote((made + "/AJPIS.csv").toStdString()) + " >/dev/null 2>&1"),
              0);
    const QByteArray earlier = content(data + "/Anexa5.xls");
    ASSERT_FALSE(earlier.isEmpty());

    ConvertEarlierModels(*db, *settings, "PC - clerk");

    EXPECT_EQ(content(data + "/Anexa5.xls"), earlier);
    for (const char* name : {"Anexa5", "AJPIS"}) {
        SCOPED_TRACE(name);
        const QString converted = data + "/" + name + ".xlsx";
        ASSERT_TRUE(content(converted).startsWith("PK\3\4"));
        std::string strings;
        // An .xlsx is a zip archive that keeps its cell texts in sharedStrings.xml, so finding the
        // edited text there shows that the user's content came over and not the program's own
        // model.
        ASSERT_EQ(runCommand("/usr/bin/python3 -c \"import sys, zipfile; "
                             "print(zipfile.ZipFile(sys.argv[1]).read('xl/sharedStrings.xml').decode())\" " +
                                 shellQuote(converted.toStdString()),
                             &strings),
                  0);
        EXPECT_NE(strings.find("MODEL EDITAT " + std::string(name)), std::string::npos) << strings;
    }
    EXPECT_EQ(content(data + "/DispStabilire.xlsx"), kUsersWorkbook);
    // The order counts in the comparison: Anexa5 is converted before AJPIS, which is not
    // alphabetical.
    const std::vector<std::string> conversions{"Model convertit: Anexa5.xls -> Anexa5.xlsx, originalul pastrat",
                                               "Model convertit: AJPIS.xls -> AJPIS.xlsx, originalul pastrat"};
    EXPECT_EQ(logged(), conversions);

    // The models still missing are written beside them; the converted ones stay.
    const QByteArray convertedAnnex = content(data + "/Anexa5.xlsx");
    QDir().mkpath(root.filePath("program"));
    // Plays a later start of the program. Both forms of Anexa5 and AJPIS are now there, so nothing
    // is converted or logged again, while Anexa6, which had no earlier model, arrives as the
    // program's own.
    ExtractMissingFiles(root.filePath("program"), data, *settings);
    ConvertEarlierModels(*db, *settings, "PC - clerk");
    EXPECT_EQ(content(data + "/Anexa5.xlsx"), convertedAnnex);
    EXPECT_EQ(content(data + "/Anexa6.xlsx"), programModel("Anexa6"));
    EXPECT_EQ(logged(), conversions);
}

}  // namespace
