// libFuzzer target: any bytes as an RTF template, as a word processor may leave one. Filling it
// must never crash, and a template that is one group, and whose header closes every group it
// opens but the document's own, gives a document that is one group.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "core/documents/RtfScanner.h"
#include "core/documents/TRTFReplace.h"

namespace {

// Whether the text is one group, as a document is: the group the first brace opens closes at
// the last one, with nothing after it but line ends.
bool isOneGroup(const QByteArray& rtf) {
    zarnic::RtfScanner scanner;
    const QByteArray text = rtf + "\n";
    for (const zarnic::RtfToken& token : scanner.scan(text)) {
        if (token.kind != zarnic::RtfToken::Kind::GroupClose || token.depth != 0) continue;
        return text.mid(token.end).trimmed().isEmpty() && scanner.openGroups() == 0;
    }
    return false;
}

// Whether the lines before the body (the one holding the first "\\pard") leave open only the
// document's group: a header that leaves its font table open has no body to repeat apart.
bool headerClosesItsGroups(const QByteArray& rtf) {
    const qsizetype pard = rtf.indexOf("\\pard");
    if (pard < 0) return false;
    zarnic::RtfScanner scanner;
    scanner.scan(rtf.left(rtf.lastIndexOf('\n', pard) + 1));
    return scanner.depth() == 1 && scanner.openGroups() == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QByteArray model(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QFile source(folder.filePath("model.rtf"));
    if (!source.open(QIODevice::WriteOnly) || source.write(model) != model.size()) std::abort();
    source.close();

    zarnic::TRTFReplace filler;
    filler.RTFSursa = source.fileName();
    filler.RTFDest = folder.filePath("document.rtf");
    if (!filler.BeginDocument()) return 0;
    filler.AddPair("[NUMES]", "POPA {ION}");
    for (const char* child : {"COPILUL UNU", "COPILUL DOI", "COPILUL TREI"}) filler.AddPair("[COPIL]", child);
    if (!filler.ProcessBody() || !filler.FinishDocument()) std::abort();

    QFile made(filler.RTFDest);
    if (!made.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray document = made.readAll();
    if (isOneGroup(model) && headerClosesItsGroups(model) && !isOneGroup(document)) std::abort();
    return 0;
}
