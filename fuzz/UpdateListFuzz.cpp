// libFuzzer target: any bytes as the answer of the update endpoint. Reading them must never
// crash, and what it offers must hold together: the address is one the updater may fetch or
// none, and a SIG= value reads as a release statement only in its one strict form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/net/ReleaseStatement.h"
#include "core/net/UpdateFiles.h"
#include "core/net/UpdateList.h"
#include "core/net/UpdateSignature.h"

namespace {

void checkStatement(QByteArrayView text) {
    const std::optional<zarnic::ReleaseStatement> statement = zarnic::readReleaseStatement(text);
    if (!statement) return;
    if (statement->product.isEmpty() || statement->version < 0 || statement->size < 0 || statement->sha256.size() != 64)
        std::abort();
    for (const QChar c : statement->product)
        if (!c.isDigit()) std::abort();
    if (!text.startsWith(zarnic::kReleaseStatementTag)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray list(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zarnic::UpdateOffer offer = zarnic::readUpdateList(list, "71", 10046);
    if (offer.newer && (offer.fileAddress.isEmpty() || offer.errorPage || !offer.productListed)) std::abort();
    const QUrl address = zarnic::downloadAddress(offer.fileAddress);
    if (!address.isEmpty() && address.scheme().compare("http", Qt::CaseInsensitive) != 0 &&
        address.scheme().compare("https", Qt::CaseInsensitive) != 0)
        std::abort();
    if (!address.isEmpty() && address.host().isEmpty()) std::abort();

    const zarnic::SignedText parts = zarnic::splitSignedText(offer.signature);
    checkStatement(parts.text);
    checkStatement(list);
    // Read through as the updater reads it; with a key nobody holds, nothing is the supplier's.
    static const QByteArray key = QByteArray(32, '\x01').toBase64();
    if (zarnic::signedRelease(offer.signature, key)) std::abort();
    return 0;
}
