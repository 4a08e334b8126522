// The update list as the supplier writes it, the file names a list may name, the request's
// address and the signature check.
#include <gtest/gtest.h>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateList.h"
#include "core/net/UpdateSignature.h"
#include "support/UpdateSigning.h"

using namespace zarnic;

namespace {

// Two versions newer than 1.0046 would be offered; the user has 1.0046.
const QByteArray kList =
    "header text\r\n"
    "[70]\r\nVER=9.0000\r\nFILE=http://h/Other.exe\r\n"
    "  [71]  \r\n"
    "ver=1.0050\r\n"
    "// Lista cererilor se poate ordona\r\n"
    "//   Anexa 4 corectata  \r\n"
    "File=http://h/dl/UpZarnic.exe\r\n"
    "SIZE=2048\r\n"
    "SIG=c2ln\r\n"
    "VER=1.0046\r\n"
    "// already installed\r\n"
    "FILE=http://h/old.exe\r\n"
    "[72]\r\n";

struct ListCase {
    const char* name;
    QByteArray list;
    qint64 installed;
    bool listed;
    bool newer;
    qint64 newest;
    QStringList changes;
    QString file;
    qint64 sizeKb;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ReadUpdateList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ReadUpdateList, FindsWhatTheSectionOffers) {
    const ListCase& c = GetParam();
    const UpdateOffer offer = readUpdateList(c.list, "71", c.installed);
    EXPECT_FALSE(offer.errorPage);
    EXPECT_EQ(offer.productListed, c.listed);
    EXPECT_EQ(offer.newer, c.newer);
    EXPECT_EQ(offer.newestVersion, c.newest);
    EXPECT_EQ(offer.changes, c.changes);
    EXPECT_EQ(offer.fileAddress, c.file);
    EXPECT_EQ(offer.sizeKb, c.sizeKb);
}

const QStringList kTwoChanges = {"Lista cererilor se poate ordona", "Anexa 4 corectata"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadUpdateList,
    ::testing::Values(
        ListCase{"newer", kList, 10046, true, true, 10050, kTwoChanges, "http://h/dl/UpZarnic.exe", 2048},
        ListCase{"same", kList, 10050, true, false, 10050, {}, "", -1},
        ListCase{"installedIsNewer", kList, 20000, true, false, 10050, {}, "", -1},
        ListCase{"noFile", "[71]\nVER=1.0050\n//one\nSIZE=5\nVER=1.0046\n", 10046, true, false, 10050, {"one"}, "", 5},
        ListCase{"noSection", "[70]\nVER=2\nFILE=x\n", 10046, false, false, 0, {}, "", -1},
        ListCase{"sectionNeedsItsFullName", "[710]\nVER=2\nFILE=x\n", 10046, false, false, 0, {}, "", -1},
        ListCase{"nextSectionEndsIt", "[71]\n[72]\nVER=2\nFILE=x\n", 10046, true, false, 0, {}, "", -1},
        ListCase{"unreadableSize", "[71]\nVER=2\nFILE=a\nSIZE=many\n", 10046, true, true, 20000, {}, "a", 10000},
        ListCase{"unreadableVersion", "[71]\nVER=abc\nFILE=a\n", 10046, true, false, 0, {}, "", -1},
        ListCase{"laterFileReplaces", "[71]\nVER=3\nFILE=a\nVER=2\nFILE=b\nVER=1\nFILE=c\n", 10046, true, true, 30000,
                 {}, "b", -1},
        ListCase{"empty", "", 10046, false, false, 0, {}, "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadUpdateListErrors, AnErrorPageIsNoList) {
    EXPECT_TRUE(readUpdateList("<!DOCTYPE html>\n[71]\nVER=2\nFILE=a\n", "71", 10046).errorPage);
    EXPECT_TRUE(readUpdateList("  <!-- x -->\n", "71", 10046).errorPage);
    EXPECT_FALSE(readUpdateList("x\n<!DOCTYPE html>\n", "71", 10046).errorPage);
}

TEST(ReadUpdateListSignature, BelongsToTheFileBeforeIt) {
    const UpdateOffer signedFile = readUpdateList("[71]\nVER=3\nFILE=a\nSIG=AAA\nVER=2\nFILE=b\n", "71", 10046);
    EXPECT_EQ(signedFile.fileAddress, "b");
    EXPECT_TRUE(signedFile.signature.isEmpty());
    const UpdateOffer second = readUpdateList("[71]\nVER=3\nFILE=a\nSIG=AAA\nVER=2\nFILE=b\nSIG=BBB\n", "71", 10046);
    EXPECT_EQ(second.signature, "BBB");
}

TEST(Versions, ReadAndShownWithFourDecimals) {
    EXPECT_EQ(scaledVersion("1.0046"), 10046);
    EXPECT_EQ(scaledVersion(" 2 "), 20000);
    EXPECT_EQ(scaledVersion("1,5"), 0);
    EXPECT_EQ(scaledVersion("1e300"), 0);
    EXPECT_EQ(scaledVersion("nan"), 0);
    EXPECT_EQ(versionText(10050), "1.0050");
    EXPECT_EQ(versionText(0), "0.0000");
}

TEST(DownloadFileName, OnlyAPlainNameOtherThanTheUpdatersOwn) {
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"http://h/dl/UpZarnic.exe", "UpZarnic.exe"},
        {"https://h/a/b/Zarnic 1.0050.bin", "Zarnic 1.0050.bin"},
        {"UpZarnic", "UpZarnic"},
        {"../x", "x"},                   // only the last segment counts: it lands beside the updater
        {"..\\x", ""},
        {"http://h/dl/..", ""},
        {"http://h/dl/.", ""},
        {"http://h/dl/", ""},
        {"http://h/dl/a\\..\\x", ""},
        {"http://h/dl/C:x", ""},
        {"http://h/get.php?f=a", ""},
        {"http://h/dl/upgrade", ""},     // the updater itself, in any letter case
        {"http://h/dl/UpZarnic.sig", ""},
        {"http://h/dl/a..b", ""},
        // What Win32 reads as another name: the trailing dots and spaces go, so these would be
        // the updater or the signature there.
        {"http://h/dl/UpGrade.", ""},
        {"http://h/dl/UpGrade ", ""},
        {"http://h/dl/UpZarnic.sig. .", ""},
        {"http://h/dl/Zarnic.exe.", ""},
        // Devices, whatever the letter case and the extension.
        {"http://h/dl/CON", ""},
        {"http://h/dl/con.txt", ""},
        {"http://h/dl/Nul.tar.gz", ""},
        {"http://h/dl/PRN .bin", ""},
        {"http://h/dl/aux", ""},
        {"http://h/dl/COM1", ""},
        {"http://h/dl/com9.exe", ""},
        {"http://h/dl/LPT1", ""},
        {"http://h/dl/lpt9.bin", ""},
        // Names that only begin like one are plain files.
        {"http://h/dl/CONSOLE.exe", "CONSOLE.exe"},
        {"http://h/dl/COM10", "COM10"},
        {"http://h/dl/Auxiliar.bin", "Auxiliar.bin"},
        {"http://h/dl/nul_1.bin", "nul_1.bin"},
        {"http://h/dl/xCON", "xCON"},
        {"http://h/dl/ UpZarnic", " UpZarnic"},  // Win32 keeps the spaces a name begins with
    };
    for (const auto& c : cases)
        EXPECT_EQ(downloadFileName(c.address, "UpGrade"), QString(c.name)) << c.address;
}

TEST(UpdateListUrl, KeysInOrderAndEveryValueEncoded) {
    const QUrl url = updateListUrl("https://example.test:8443", "71", "12", "Sat Nou & Co=1+2/ş", "1.0046");
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              "https://example.test:8443/demo/UpList.php?pr=71&nj=12&lc=Sat%20Nou%20%26%20Co%3D1%2B2%2F%C5%9F&ver=1.0046");
}

TEST(SignatureMatches, OnlyTheSignedBytesWithTheRightKey) {
    const zarnic::testing::TestSigningKey key;
    const zarnic::testing::TestSigningKey other;
    const QByteArray release = "the release file\x00\xff";
    const QByteArray signature = key.sign(release);
    EXPECT_TRUE(signatureMatches(release, signature, key.publicKey()));
    EXPECT_TRUE(signatureMatches(release, signature + "\n", key.publicKey()));  // as a file holds it

    QByteArray changed = release;
    changed[0] = 'T';
    const struct {
        const char* name;
        QByteArray bytes, signature, key;
    } refused[] = {
        {"changed byte", changed, signature, key.publicKey()},
        {"one byte more", release + "x", signature, key.publicKey()},
        {"other key", release, signature, other.publicKey()},
        {"other key's signature", release, other.sign(release), key.publicKey()},
        {"no signature", release, "", key.publicKey()},
        {"not base64", release, "!!" + signature.mid(2), key.publicKey()},
        {"short signature", release, signature.left(40), key.publicKey()},
        {"no key", release, signature, ""},
        {"short key", release, signature, key.publicKey().left(20)},
    };
    for (const auto& c : refused) EXPECT_FALSE(signatureMatches(c.bytes, c.signature, c.key)) << c.name;
}

}  // namespace
