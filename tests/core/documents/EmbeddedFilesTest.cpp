/*
 * Checks how the program writes its built-in files to disk: the templates and workbook models go
 * to the data folder, the icon to the program folder. Each test works in a temporary root with
 * both folders and its own settings, runs the extraction and then judges the files by their bytes.
 * The settings live as long as the test, because the replacement that happens once is remembered
 * there between two calls. User edits are written between calls to show what a later call leaves
 * alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/documents/EmbeddedFiles.h"
#include "core/services/Settings.h"

using namespace zarnic;

namespace {

const QStringList kTemplates = {"Cerere.rtf",        "DispRespingere.rtf", "DispIncetare.rtf", "DispIncetareR.rtf",
                                "DispModificare.rtf", "DispSuspendare.rtf", "RefSuspendare.rtf", "RefRespingere.rtf",
                                "RefIncetare.rtf",    "RefModificare.rtf",  "RefStabilire.rtf",  "RefAcordare.rtf"};
// An .xlsx is a zip container, so these are recognised by the zip signature, where the templates
// above are recognised by their RTF opening.
const QStringList kModels = {"DispStabilire.xlsx", "DispAcordare.xlsx", "Anexa2.xlsx", "Anexa3.xlsx", "Anexa4.xlsx",
                             "Anexa5.xlsx",        "Anexa6.xlsx",       "Anexa7.xlsx", "Anexa8.xlsx", "AJPIS.xlsx"};

class EmbeddedFilesTest : public ::testing::Test {
protected:
    // Declared first: the paths below are initialised from it in declaration order, and it is
    // destroyed last, taking the folder with it.
    QTemporaryDir root;
    QString program = root.filePath("program");
    QString data = root.filePath("data");
    // Built before SetUp runs, so at this moment neither of its folders has been made by the test.
    Settings settings{data, root.filePath("machine")};

    void SetUp() override {
        QDir().mkpath(program);
        QDir().mkpath(data);
    }
    // A missing file reads as empty bytes, so the startsWith checks fail for it just as they do
    // for wrong content.
    QByteArray content(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Every file of the data folder with its bytes.
    std::map<QString, QByteArray> dataFiles() const {
        // Keyed by name, so two snapshots compare equal whatever order the folder is listed in,
        // and a lost, extra or altered file makes them differ.
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(data).entryList(QDir::Files)) files[name] = content(data + "/" + name);
        return files;
    }
};

TEST_F(EmbeddedFilesTest, WritesEveryTemplateAndTheIcon) {
    ExtractMissingFiles(program, data, settings);
    for (const QString& name : kTemplates) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(content(data + "/" + name).startsWith("{\\rtf1"));
    }
    for (const QString& name : kModels) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(content(data + "/" + name).startsWith("PK\3\4"));
    }
    // Only the models above live in the data folder; the agency reports' and the exports'
    // models are written to temporary copies when used.
    for (const char* name : {"AJPIS2016.xlsx", "AJPISBZ.xlsx", "ExpB.xlsx", "ExpC.xlsx"})
        EXPECT_FALSE(QFile::exists(data + "/" + name)) << name;
    // The length is given because the bytes begin with zero: without it the literal would read as
    // empty, and any content starts with nothing.
    EXPECT_TRUE(content(program + "/ico1.ico").startsWith(QByteArray("\0\0\1\0", 4)));
}

TEST_F(EmbeddedFilesTest, RecreatesExactlyTheDeletedTemplate) {
    ExtractMissingFiles(program, data, settings);
    write(data + "/RefModificare.rtf", "{\\rtf1 the user's own}");
    write(data + "/Anexa4.xlsx", "PK the user's own");
    for (const char* deleted : {"Cerere.rtf", "Anexa5.xlsx"}) {
        SCOPED_TRACE(deleted);
        // Taken after the user's edits and before the deletion, so equality below proves two
        // things: the deleted file came back with its bytes, and the edited ones were not
        // overwritten.
        const auto before = dataFiles();
        QFile::remove(data + "/" + deleted);
        ExtractMissingFiles(program, data, settings);
        EXPECT_EQ(dataFiles(), before);
    }
}

// The exception to leaving existing files alone: the first call overwrites this template and
// removes Peste6ani.xls, then records it under UPGRADE. With that mark set, the second call keeps
// the new edit.
TEST_F(EmbeddedFilesTest, SuspensionTemplateIsReplacedOnce) {
    write(data + "/DispSuspendare.rtf", "{\\rtf1 edited before the rule}");
    write(data + "/Peste6ani.xls", "old");
    ExtractMissingFiles(program, data, settings);
    EXPECT_FALSE(content(data + "/DispSuspendare.rtf").contains("edited"));
    EXPECT_FALSE(QFile::exists(data + "/Peste6ani.xls"));
    EXPECT_EQ(settings.ReadSetting("UPGRADE", "DispSuspend"), "1");

    write(data + "/DispSuspendare.rtf", "{\\rtf1 edited after it}");
    ExtractMissingFiles(program, data, settings);
    EXPECT_EQ(content(data + "/DispSuspendare.rtf"), "{\\rtf1 edited after it}");
}

TEST_F(EmbeddedFilesTest, ResourcesAreFoundWithoutRegardToCaseAndMissingOnesAreErrors) {
    ExtractResource("manual", "model", root.filePath("Manual0.rtf"));
    EXPECT_TRUE(content(root.filePath("Manual0.rtf")).startsWith("{\\rtf1"));
    EXPECT_THROW(ExtractResource("Nimic", "MODEL", root.filePath("x")), std::runtime_error);
    // The resource exists here, but its destination folder does not: a failed write throws the
    // same type as an unknown name.
    EXPECT_THROW(ExtractResource("Cerere", "MODEL", root.filePath("no/such/folder/x.rtf")), std::runtime_error);
}

}  // namespace
