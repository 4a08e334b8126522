// The release tool: a key pair for the build, and list lines the updater accepts, their
// statement signed for this program, the version and the file's bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include <QFile>
#include <QString>

#include "core/net/UpdateList.h"
#include "core/net/UpdateSignature.h"
#include "support/TestFolder.h"

using zarnic::testing::CommandResult;
using zarnic::testing::readFile;
using zarnic::testing::runCommandCapturing;
using zarnic::testing::shellQuote;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// Runs the release-key and release commands and gives what they print to the library's own
// readers: the list lines to readUpdateList, the signature to signedRelease, and the statement to
// releaseRefusal and fileMatchesRelease. Each test makes a key pair in a fresh folder first,
// because release signs with the secret key file that release-key writes. A refused command must
// end with status 1 and a message that says why; a refused release must also print nothing on its
// standard output, where the list lines would be.
class ReleaseCliTest : public ::testing::Test {
protected:
    CommandResult cli(const std::string& arguments) { return runCommandCapturing(std::string(ZARNIC_CLI) + " " + arguments); }
    std::string keyFile() const { return folder.file("release.key"); }

    // The public key release-key printed.
    QByteArray makeKey() {
        const CommandResult made = cli("release-key " + shellQuote(keyFile()));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a method with a
        // result does not allow.
        EXPECT_EQ(made.status, 0) << made.err;
        const std::string prefix = "ZARNIC_UPDATE_PUBLIC_KEY=";
        // rfind from position 0 can match only at the very start. The text after the prefix, less
        // its line end, is the key in the form signedRelease takes; output shorter than the prefix
        // makes substr throw, which also fails the test.
        EXPECT_EQ(made.out.rfind(prefix, 0), 0u) << made.out;
        return QByteArray::fromStdString(made.out.substr(prefix.size())).trimmed();
    }

    TestFolder folder;
};

TEST_F(ReleaseCliTest, TheListLinesOfferTheSignedFile) {
    const QByteArray publicKey = makeKey();
#ifndef _WIN32  // Windows keeps who may read a file in its access list, not in mode bits
    // What is left under the mask must be exactly read and write for the owner, 0600, with nothing
    // for the group or others.
    EXPECT_EQ(std::filesystem::status(keyFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

    // The list gives the size in KiB, rounded up: 1024 bytes are 1, 1025 are 2, and 300000 / 1024
    // = 292.97 becomes 293. An empty file stays at 0.
    const struct {
        std::size_t bytes;
        int kilobytes;
    } sizes[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {300000, 293}};
    for (const auto& size : sizes) {
        std::string release(size.bytes, '\0');
        // 31 is odd, so the pattern runs through all 256 byte values before it repeats.
        for (std::size_t i = 0; i < release.size(); ++i) release[i] = static_cast<char>(i * 31);
        const std::string file = folder.file("UpZarnic");
        writeFile(file, release);
        const CommandResult lines = cli("release " + shellQuote(keyFile()) + " " + shellQuote(file) +
                                        " https://example.test/dl/UpZarnic 1.0050");
        ASSERT_EQ(lines.status, 0) << lines.err;

        // The section head for program 71 is put before the printed lines here. The version text
        // 1.0050 is read as 10050, which is newer than the 10046 passed in.
        const zarnic::UpdateOffer offer =
            zarnic::readUpdateList("[71]\n" + QByteArray::fromStdString(lines.out), "71", 10046);
        EXPECT_TRUE(offer.newer) << lines.out;
        EXPECT_EQ(offer.newestVersion, 10050);
        EXPECT_EQ(offer.fileAddress, "https://example.test/dl/UpZarnic");
        EXPECT_EQ(offer.sizeKb, size.kilobytes);
        // The statement the updater and the main program read: this program, this version,
        // these bytes.
        const std::optional<zarnic::ReleaseStatement> statement = zarnic::signedRelease(offer.signature, publicKey);
        ASSERT_TRUE(statement.has_value()) << lines.out;
        EXPECT_EQ(statement->product, "71");
        EXPECT_EQ(statement->version, 10050);
        EXPECT_EQ(statement->size, static_cast<qint64>(size.bytes));
        // An empty refusal means that the statement may be used for this program over version
        // 10046.
        EXPECT_EQ(zarnic::releaseRefusal(*statement, "71", 10046), "");
        EXPECT_TRUE(zarnic::fileMatchesRelease(QString::fromStdString(file), *statement));
        // One byte more under the same statement: the file no longer has the signed size, so it
        // must not match.
        writeFile(file, release + "x");
        EXPECT_FALSE(zarnic::fileMatchesRelease(QString::fromStdString(file), *statement));
    }
}

TEST_F(ReleaseCliTest, RefusesAVersionTheUpdaterWouldReadOtherwise) {
    makeKey();
    writeFile(folder.file("UpZarnic"), "bytes");
    // Each text departs from the form 1.0050 in its own way: a fifth digit after the point, a
    // comma, a letter in front, a word behind, a semicolon with more digits, and nothing at all.
    for (const char* version : {"1.00501", "1,0050", "v1.0050", "1.0050 beta", "1.0050;72", ""}) {
        // The quotes keep the empty text and the one with a space as one argument, and keep the
        // shell from ending the command at the semicolon.
        const CommandResult result = cli("release " + shellQuote(keyFile()) + " " + shellQuote(folder.file("UpZarnic")) +
                                         " https://example.test/x " + shellQuote(version));
        EXPECT_EQ(result.status, 1) << version;
        EXPECT_TRUE(result.out.empty()) << version;
        EXPECT_NE(result.err.find("the version is digits"), std::string::npos) << version << ": " << result.err;
    }
}

TEST_F(ReleaseCliTest, RefusesAFileOverTheCeiling) {
    makeKey();
    const std::string file = folder.file("UpZarnic");
    {
        // The block closes the file before the command opens it. One byte over the ceiling is the
        // smallest size that must be refused.
        QFile big(QString::fromStdString(file));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(zarnic::kUpdateSizeCeiling + 1));  // sparse where the system can
    }
    const CommandResult result =
        cli("release " + shellQuote(keyFile()) + " " + shellQuote(file) + " https://example.test/x 1.0050");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("larger than the updater takes (256 MiB)"), std::string::npos) << result.err;
}

TEST_F(ReleaseCliTest, AKeyIsNeverReplaced) {
    makeKey();
    const std::string secret = readFile(keyFile());
    const CommandResult again = cli("release-key " + shellQuote(keyFile()));
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("never replaced"), std::string::npos) << again.err;
    // The message alone would not show that the secret survived, so the file's bytes are compared
    // as well.
    EXPECT_EQ(readFile(keyFile()), secret);
}

TEST_F(ReleaseCliTest, RefusesWhatItCannotSign) {
    makeKey();
    writeFile(folder.file("UpZarnic"), "bytes");
    // A file that can be read but holds no secret key, so the refusal comes from its content and
    // not from a failed open.
    writeFile(folder.file("public.key"), "AAAA\n");
    const struct {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"not a secret key", shellQuote(folder.file("public.key")) + " " + shellQuote(folder.file("UpZarnic"))},
        {"no key file", shellQuote(folder.file("none.key")) + " " + shellQuote(folder.file("UpZarnic"))},
        {"no release file", shellQuote(keyFile()) + " " + shellQuote(folder.file("none"))},
    };
    for (const auto& c : cases) {
        const CommandResult result = cli("release " + c.arguments + " https://example.test/x 1.0050");
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_TRUE(result.out.empty()) << c.name;
        // The prefix shows that the program itself reported the problem, and not the shell that
        // started it.
        EXPECT_EQ(result.err.rfind("zarnic-cli: ", 0), 0u) << c.name << ": " << result.err;
    }
}

}  // namespace
