// The update list as the supplier writes it, the addresses a list may name, the request's
// address, the signed release statement, the check of a kept update and the removal of
// downloads left on their way.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateList.h"
#include "core/net/UpdateSignature.h"
#include "support/ReleaseSigning.h"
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

// One list and what reading section 71 of it must yield. Versions are whole numbers of
// ten-thousandths, so 1.0050 is 10050 and compares exactly. A newest of 0 means that no version
// was read, a sizeKb of -1 that no size was taken over.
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

// GoogleTest finds this through the namespace of ListCase, so the two have to stay together.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ReadUpdateList : public ::testing::TestWithParam<ListCase> {};

// Also compares the fields that must stay empty, so details of a release that is not offered
// cannot slip into the offer. No case counts as an error page, not even the empty list.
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

// The texts lose their slashes and the blanks around them. The third remark of kList is absent
// because it stands under VER=1.0046, which is not above the installed 10046.
const QStringList kTwoChanges = {"Lista cererilor se poate ordona", "Anexa 4 corectata"};

// Changes, file and size come from versions above the installed one, while newest is reported
// regardless: with 10050 installed, kList still gives newest 10050 and nothing else. In noFile the
// change and the size arrive, yet newer stays false for want of a FILE=. In laterFileReplaces 3
// and 2 scale to 30000 and 20000, both above 10046, so b replaces a; 1 scales to 10000, so c is
// ignored. An unreadable size becomes 10000, not -1.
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

// The first answer holds a complete newer release in section 71, so the flag rests on how the
// answer begins and not on a missing section. Blanks before the markup are skipped, but markup on
// a later line does not count.
TEST(ReadUpdateListErrors, AnErrorPageIsNoList) {
    EXPECT_TRUE(readUpdateList("<!DOCTYPE html>\n[71]\nVER=2\nFILE=a\n", "71", 10046).errorPage);
    EXPECT_TRUE(readUpdateList("  <!-- x -->\n", "71", 10046).errorPage);
    EXPECT_FALSE(readUpdateList("x\n<!DOCTYPE html>\n", "71", 10046).errorPage);
}

// Versions 3 and 2 are both above the installed 1.0046, so b takes the place of a. AAA has to go
// with a: kept beside b, it would pair the signature of one release with the file of another.
TEST(ReadUpdateListSignature, BelongsToTheFileBeforeIt) {
    const UpdateOffer signedFile = readUpdateList("[71]\nVER=3\nFILE=a\nSIG=AAA\nVER=2\nFILE=b\n", "71", 10046);
    EXPECT_EQ(signedFile.fileAddress, "b");
    EXPECT_TRUE(signedFile.signature.isEmpty());
    const UpdateOffer second = readUpdateList("[71]\nVER=3\nFILE=a\nSIG=AAA\nVER=2\nFILE=b\nSIG=BBB\n", "71", 10046);
    EXPECT_EQ(second.signature, "BBB");
}

// Text that gives no usable number becomes 0, which is below every positive installed version and
// so does not look newer. Blanks around the number are allowed, a decimal comma is not.
TEST(Versions, ReadAndShownWithFourDecimals) {
    EXPECT_EQ(scaledVersion("1.0046"), 10046);
    EXPECT_EQ(scaledVersion(" 2 "), 20000);
    EXPECT_EQ(scaledVersion("1,5"), 0);
    // This is a valid double, but times 10000 it lies far beyond qint64, and C++ leaves such a
    // conversion undefined. The same goes for nan below, so both need an answer of their own.
    EXPECT_EQ(scaledVersion("1e300"), 0);
    EXPECT_EQ(scaledVersion("nan"), 0);
    // The way back keeps trailing zeros, so 10050 is shown as in the list and not as 1.005.
    EXPECT_EQ(versionText(10050), "1.0050");
    EXPECT_EQ(versionText(0), "0.0000");
}

TEST(DownloadAddress, OnlyAnHttpAddressWithAHost) {
    const struct {
        const char* listed;
        bool taken;
    } cases[] = {
        {"https://h/dl/UpZarnic.exe", true},
        {"http://127.0.0.1:8080/dl/x", true},
        {"HTTPS://h/a/b/Zarnic 1.0050.bin", true},
        {"https://h/get.php?f=a", true},
        {"file:///etc/passwd", false},
        {"file://server/share/UpZarnic.exe", false},
        {"ftp://h/UpZarnic", false},
        {"data:application/octet-stream;base64,AAAA", false},
        {"qrc:/UpDate", false},
        {"UpZarnic", false},
        {"/dl/UpZarnic", false},
        {"//h/dl/UpZarnic", false},
        {"https:///dl/UpZarnic", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(!downloadAddress(c.listed).isEmpty(), c.taken) << c.listed;
}

// The place name holds the characters that would break the query: a bare & would start a new key,
// and a bare + is commonly read as a blank. They become %26 and %2B, and ş becomes its two UTF-8
// bytes, %C5%9F.
TEST(UpdateListUrl, KeysInOrderAndEveryValueEncoded) {
    const QUrl url = updateListUrl("https://example.test:8443", "71", "12", "Sat Nou & Co=1+2/ş", "1.0046");
    // Other formats may decode parts of the address for display, which would hide a value that was
    // not encoded.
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

    // The length stays the same, so nothing but the content can give this one away.
    QByteArray changed = release;
    changed[0] = 'T';
    // Each row spoils one of the three inputs and leaves the other two as they were accepted
    // above. An empty signature or key has to end in a plain false, as must damaged ones: 40
    // base64 characters, for instance, decode to just 30 bytes.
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


// The signature covers this text byte for byte, so a changed separator, order or letter case would
// make statements that are already signed unreadable. The 3 is the length of "abc" in bytes, and
// toHex writes the hash in lower case.
TEST(ReleaseStatement, TheSignedTextAsTheToolWritesIt) {
    const QByteArray hash = QCryptographicHash::hash("abc", QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(releaseStatementText("71", "1.0050", 3, hash), "zarnic-release-1;71;1.0050;3;" + hash);
}

TEST(ReleaseStatement, ReadsOnlyItsOneForm) {
    // SHA-256 has 32 bytes, hence 64 hexadecimal digits; the refused texts below try 63 digits and
    // capitals.
    const QByteArray hash(64, 'a');
    // Varies the three middle fields and holds the form's name and the hash fixed, so a refusal
    // can be traced to the field that was changed.
    const auto text = [&](const char* product, const char* version, const char* size) {
        return "zarnic-release-1;" + QByteArray(product) + ';' + version + ';' + size + ';' + hash;
    };
    const std::optional<ReleaseStatement> read = readReleaseStatement(text("71", "1.0050", "26214"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->product, "71");
    EXPECT_EQ(read->version, 10050);
    EXPECT_EQ(read->size, 26214);
    EXPECT_EQ(read->sha256, hash);

    // Missing decimals count as zeros: 1.005 is 10050 and 2 is 20000. The smallest step, 0.0001,
    // is 1. The largest value here, 9999999999, no longer fits 32 bits, which is why versions are
    // held as qint64.
    const struct {
        const char* version;
        qint64 scaled;
    } versions[] = {{"1.005", 10050}, {"2", 20000}, {"0.0001", 1}, {"999999.9999", 9999999999}};
    for (const auto& v : versions) {
        const auto statement = readReleaseStatement(text("71", v.version, "1"));
        // Has to stop the test here, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(statement.has_value()) << v.version;
        EXPECT_EQ(statement->version, v.scaled) << v.version;
    }

    // The form is strict so that a text has one reading: digits alone for product and size, a
    // point with one to four decimals in the version, lower-case hash digits, and no blank or
    // further field around them.
    const QByteArray refused[] = {
        text("71", "1.00501", "1"),  // a fifth decimal the list's versions cannot show
        text("71", "1,0050", "1"),
        text("71", "-1", "1"),
        text("71", "1e3", "1"),
        text("71", "", "1"),
        text("71", "1.", "1"),
        text("7x", "1.0050", "1"),
        text("", "1.0050", "1"),
        text("71", "1.0050", "-1"),
        text("71", "1.0050", "0x10"),
        text("71", "1.0050", "1") + ";more",
        "zarnic-release-2;71;1.0050;1;" + hash,
        "zarnic-release-1;71;1.0050;1;" + QByteArray(64, 'A'),
        "zarnic-release-1;71;1.0050;1;" + QByteArray(63, 'a'),
        " " + text("71", "1.0050", "1"),
        "",
    };
    for (const QByteArray& t : refused) EXPECT_FALSE(readReleaseStatement(t).has_value()) << t.constData();
}

// A signed value is the statement, a semicolon and the signature over the statement. Reading it
// takes two steps that can each refuse: the signature has to fit the key, and the signed text has
// to be a complete statement.
TEST(SignedRelease, OnlyTheSuppliersStatementAsSigned) {
    const zarnic::testing::TestSigningKey key;
    const zarnic::testing::TestSigningKey other;
    const QByteArray value = zarnic::testing::releaseSignature(key, "the release");
    const std::optional<ReleaseStatement> read = signedRelease(value, key.publicKey());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->version, 10050);
    // "the release" is 11 bytes long; the size in the statement is that of the file, not of the
    // statement.
    EXPECT_EQ(read->size, 11);
    EXPECT_TRUE(signedRelease(value + "\r\n", key.publicKey()).has_value());  // as a file holds it

    // Raises the version and leaves the old signature in place, as if a list had been edited on
    // its way. The signature covers the version, so the value must fail.
    QByteArray newer = value;
    newer.replace(";1.0050;", ";9.0050;");
    // Cutting at the last semicolon separates the two parts, because base64 has no semicolon while
    // the statement has several.
    const QByteArray text = value.left(value.lastIndexOf(';'));
    const struct {
        const char* name;
        QByteArray value;
    } refused[] = {
        {"other key", zarnic::testing::releaseSignature(other, "the release")},
        {"version changed after signing", newer},
        {"the signature alone", value.mid(value.lastIndexOf(';') + 1)},
        {"the text alone", text},
        {"no signature", text + ";"},
        {"signed, but not a statement", zarnic::testing::signedText(key, "zarnic-release-1;71;1.0050")},
        {"the bytes' signature of the first releases", key.sign("the release")},
    };
    for (const auto& c : refused) EXPECT_FALSE(signedRelease(c.value, key.publicKey()).has_value()) << c.name;
}

// An empty text means that the release may be installed; otherwise the text is the reason. The
// version must be strictly higher, so the installed one itself is refused, and the message names
// the release first and the installed version second.
TEST(ReleaseRefusal, ThisProductNewerAndWithinTheCeiling) {
    const ReleaseStatement release{"71", 10050, 1000, QByteArray(64, 'a')};
    EXPECT_EQ(releaseRefusal(release, "71", 10046), "");
    EXPECT_EQ(releaseRefusal(release, "71", 10050), "versiunea 1.0050 nu este mai noua decat 1.0050");
    EXPECT_EQ(releaseRefusal(release, "71", 20000), "versiunea 1.0050 nu este mai noua decat 2.0000");
    EXPECT_EQ(releaseRefusal(release, "70", 10046), "actualizarea este pentru alt program (71)");
    // The ceiling itself is still allowed and one byte more is not. The empty hash does not matter
    // here, because this step looks at the statement alone and has no file to compare.
    EXPECT_EQ(releaseRefusal({"71", 10050, kUpdateSizeCeiling, {}}, "71", 10046), "");
    EXPECT_EQ(releaseRefusal({"71", 10050, kUpdateSizeCeiling + 1, {}}, "71", 10046), "actualizarea depaseste 256 MB");
}

// The check the main program makes of what the updater kept, before it starts it.
class VerifyPendingUpdate : public ::testing::Test {
protected:
    // Opening for writing truncates, so a test may write the same name again. The file is closed
    // on return, so a following check reads the full content. A failed ASSERT leaves this helper
    // but not the test that called it.
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    PendingUpdateCheck check(qint64 installed = 10046) {
        return verifyPendingUpdate(folder.path(), "71", installed, key.publicKey());
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files or the key of
    // another.
    QTemporaryDir folder;
    zarnic::testing::TestSigningKey key;
    const QByteArray release = "#!/bin/sh\necho the new version\n";
};

TEST_F(VerifyPendingUpdate, ReadyWhenTheStatementIsForTheseBytes) {
    write(pendingUpdateFileName(), release);
    write(pendingUpdateSignatureName(), zarnic::testing::releaseSignature(key, release) + "\n");
    const PendingUpdateCheck ready = check();
    EXPECT_EQ(ready.outcome, PendingUpdateCheck::Outcome::Ready);
    EXPECT_EQ(ready.path, folder.filePath(pendingUpdateFileName()));
    EXPECT_EQ(ready.reason, "");
    // Only a check: both files stay for the caller.
    EXPECT_TRUE(QFile::exists(folder.filePath(pendingUpdateFileName())));
    EXPECT_TRUE(QFile::exists(folder.filePath(pendingUpdateSignatureName())));
}

// A statement without its file is not a refusal: with nothing to start, there is nothing to report
// to the user.
TEST_F(VerifyPendingUpdate, NoneWithoutAnUpdateFile) {
    write(pendingUpdateSignatureName(), zarnic::testing::releaseSignature(key, release) + "\n");
    EXPECT_EQ(check().outcome, PendingUpdateCheck::Outcome::None);
}

// The reasons show which check spoke: the signature, then product and version, then the bytes
// against the signed size and hash. The changed byte keeps the length, so the hash has to catch
// it.
TEST_F(VerifyPendingUpdate, RefusedWithItsReason) {
    const zarnic::testing::TestSigningKey other;
    QByteArray changed = release;
    changed[0] = '?';
    const struct {
        const char* name;
        QByteArray file;
        QByteArray statement;  // "-": no statement file
        qint64 installed;
        const char* reason;
    } cases[] = {
        {"no statement", release, "-", 10046, "semnatura nu corespunde"},
        {"empty statement", release, "", 10046, "semnatura nu corespunde"},
        {"the bytes alone signed", release, key.sign(release), 10046, "semnatura nu corespunde"},
        {"other key", release, zarnic::testing::releaseSignature(other, release), 10046, "semnatura nu corespunde"},
        {"the installed version", release, zarnic::testing::releaseSignature(key, release), 10050,
         "versiunea 1.0050 nu este mai noua decat 1.0050"},
        {"an older version", release, zarnic::testing::releaseSignature(key, release, "1.0040"), 10046,
         "versiunea 1.0040 nu este mai noua decat 1.0046"},
        {"another product", release, zarnic::testing::releaseSignature(key, release, "1.0050", "70"), 10046,
         "actualizarea este pentru alt program (70)"},
        {"a byte changed", changed, zarnic::testing::releaseSignature(key, release), 10046, "fisierul nu este cel semnat"},
        {"a byte more", release + "\n", zarnic::testing::releaseSignature(key, release), 10046,
         "fisierul nu este cel semnat"},
        {"a byte less", release.chopped(1), zarnic::testing::releaseSignature(key, release), 10046,
         "fisierul nu este cel semnat"},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so a statement left by the case before would otherwise stand
        // in for a missing one. The update file needs no removal, as each case writes it anew.
        QFile::remove(folder.filePath(pendingUpdateSignatureName()));
        write(pendingUpdateFileName(), c.file);
        // The empty statement still becomes a file, holding just a line end, and so differs from
        // having no file.
        if (c.statement != "-") write(pendingUpdateSignatureName(), c.statement + "\n");
        const PendingUpdateCheck refused = check(c.installed);
        EXPECT_EQ(refused.outcome, PendingUpdateCheck::Outcome::Refused) << c.name;
        EXPECT_EQ(refused.reason, c.reason) << c.name;
        // With no path in a refused result, a caller that overlooks the outcome has nothing to
        // start.
        EXPECT_EQ(refused.path, "") << c.name;
    }
}

// The folder also holds the program and the kept update, so the name has to match as a whole: the
// prefix at the start, then the twelve characters, then nothing. The kept names each miss this in
// one way, such as an ending, a short tail or a letter in front.
TEST(RemoveUpdateLeftovers, OnlyTheUpdatersOwnParts) {
    QTemporaryDir folder;
    const QString fresh = newDownloadPartName();
    EXPECT_TRUE(fresh.startsWith("UpZarnic.part-"));
    // Two calls must differ, or a new download could meet the part of an earlier one.
    EXPECT_NE(fresh, newDownloadPartName());
    const QStringList removed = {fresh, "UpZarnic.part-0123456789ab"};
    const QStringList kept = {pendingUpdateFileName(), pendingUpdateSignatureName(), "Zarnic", "UpZarnic.part-",
                              "UpZarnic.part-0123456789ab.txt", "UpZarnic.part-short", "xUpZarnic.part-0123456789ab"};
    for (const QString& name : removed + kept) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("bytes");
    }
    EXPECT_EQ(removeUpdateLeftovers(folder.path()), 2);
    QStringList left = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    QStringList expected = kept;
    // Both lists go through the same sort, so the comparison does not depend on how QDir orders
    // names.
    expected.sort();
    left.sort();
    EXPECT_EQ(left, expected);
    // A second run finds nothing more to remove, and the count says so.
    EXPECT_EQ(removeUpdateLeftovers(folder.path()), 0);
}

}  // namespace
