// What Windows reads from Zarnic.exe before and beside running it: the manifest (a malformed
// one, or one under another number, and Windows refuses the program or ignores it), the
// version its properties show and the icon.
#include <gtest/gtest.h>

#include <windows.h>

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Maps the built program afresh for each test as plain data, so its resources can be read without
// running any of its code.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(QString(ZARNIC_PROGRAM).utf16()), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A fatal failure here skips the test body but not TearDown, which therefore checks the
        // handle before freeing it.
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }

    // Copies the bytes out, so the result does not depend on the module staying loaded. A resource
    // that is not found gives an empty array, which the tests check before reading further.
    QByteArray resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        return QByteArray(static_cast<const char*>(LockResource(loaded)), static_cast<int>(SizeofResource(module, found)));
    }

    HMODULE module = nullptr;
};

// Attribute values of every element named `element` (any namespace) in the XML text.
QStringList attributeValues(const QByteArray& xml, const QString& element, const QString& attribute, QString* error) {
    QStringList values;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // An element without the attribute still adds an empty string, so lists read for two
        // attributes of the same element match index by index.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            values << reader.attributes().value(attribute).toString();
    }
    // Written only on failure: a caller passes an empty string and finds it still empty after
    // well-formed XML.
    if (reader.hasError()) *error = reader.errorString();
    return values;
}

// Text of the first element with this name, in any namespace; empty when there is none. It stops
// at that element, so errors further down go unnoticed here.
QString elementText(const QByteArray& xml, const QString& element) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) return reader.readElementText();
    return {};
}

TEST_F(ProgramResources, TheManifestIsTheOneWindowsReadsAtStart) {
    const QByteArray manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.isEmpty()) << "no manifest under CREATEPROCESS_MANIFEST_RESOURCE_ID";
    QString error;
    // Comparing whole lists also demands that the element occurs exactly once.
    EXPECT_EQ(attributeValues(manifest, "requestedExecutionLevel", "level", &error), QStringList{"asInvoker"});
    // The first call read the manifest to its end, so this one check covers the well-formedness of
    // all of it.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList assemblies = attributeValues(manifest, "assemblyIdentity", "name", &error);
    const QStringList versions = attributeValues(manifest, "assemblyIdentity", "version", &error);
    ASSERT_EQ(assemblies.size(), versions.size());
    // The manifest may name several assemblies, so the position found by name picks the matching
    // version. A missing name gives -1, which must stop the test before it is used as an index.
    const qsizetype controls = assemblies.indexOf("Microsoft.Windows.Common-Controls");
    ASSERT_GE(controls, 0);
    EXPECT_EQ(versions[controls], "6.0.0.0");
    EXPECT_TRUE(elementText(manifest, "dpiAwareness").startsWith("PerMonitorV2"));
}

TEST_F(ProgramResources, TheVersionIsTheProjects) {
    const QString text = ZARNIC_VERSION;  // "1.0046"
    // As the file's properties read it.
    const auto path = reinterpret_cast<const wchar_t*>(QString(ZARNIC_PROGRAM).utf16());
    const DWORD length = GetFileVersionInfoSizeW(path, nullptr);
    ASSERT_GT(length, 0u) << "no version information";
    QByteArray block(static_cast<int>(length), '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, length, block.data()));
    // VerQueryValueW points this into block instead of copying, so block must outlive every use of
    // it.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    ASSERT_GE(size, sizeof(VS_FIXEDFILEINFO));
    // The high word holds the part before the point and the low word the part after: "1.0046"
    // gives 1 and 46, as toUInt reads base 10 despite the leading zeros.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), text.section('.', 0, 0).toUInt());
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), text.section('.', 1, 1).toUInt());  // 0046 is 46
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The text form is compared too, since the numbers lose the zeros: 1 and 46 alone could not
    // tell "1.0046" from "1.46".
    const wchar_t* shown = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041804B0\\ProductVersion",
                               reinterpret_cast<void**>(const_cast<wchar_t**>(&shown)), &size));
    EXPECT_EQ(QString::fromWCharArray(shown), text);
}

TEST_F(ProgramResources, TheIconIsTheOneQtGivesItsWindows) {
    // Qt's Windows plugin looks the default window icon up under this very name, so renaming the
    // resource would lose it.
    const QByteArray group = resource(L"IDI_ICON1", MAKEINTRESOURCEW(14));
    // Guards the indexing below, and fails on a missing icon, which comes back as an empty array.
    ASSERT_GE(group.size(), 6);
    // A group header: reserved 0, type 1 (icon), then how many images it holds.
    EXPECT_EQ(group[2], 1);
    // Low byte of the little-endian count; the cast keeps values from 128 up from turning
    // negative.
    EXPECT_GE(static_cast<unsigned char>(group[4]), 1);
}

}  // namespace
