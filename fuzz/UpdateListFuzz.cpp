// libFuzzer target: any bytes as the answer of the update endpoint. Reading them must never
// crash, and what it offers must hold together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/net/UpdateFiles.h"
#include "core/net/UpdateList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray list(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zarnic::UpdateOffer offer = zarnic::readUpdateList(list, "71", 10046);
    if (offer.newer && (offer.fileAddress.isEmpty() || offer.errorPage || !offer.productListed)) std::abort();
    const QString name = zarnic::downloadFileName(offer.fileAddress, "UpGrade");
    if (name.contains('/') || name.contains('\\') || name.contains("..")) std::abort();
    return 0;
}
