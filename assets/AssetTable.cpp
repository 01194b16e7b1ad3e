/*
 * Searches a table of Brotli-packed files from the start until the path matches or the null path
 * that ends the table is reached. Both the lookup and the listing depend on that end entry.
 */
#include "assets/AssetTable.h"

#include "assets/AssetTableData.h"

#include <brotli/decode.h>

namespace parlevo::assets {

namespace {

const detail::PackedAsset* find(QStringView path) {
    for (const auto* entry = detail::kPackedAssets; entry->path != nullptr; ++entry) {
        if (path == QLatin1StringView(entry->path)) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

bool AssetTable::contains(QStringView path) {
    return find(path) != nullptr;
}

std::optional<QByteArray> AssetTable::read(QStringView path) {
    const auto* entry = find(path);
    if (entry == nullptr) {
        return std::nullopt;
    }
    QByteArray out(static_cast<qsizetype>(entry->size), Qt::Uninitialized);
    // Goes in as the room in the buffer and comes back as the bytes written. The buffer starts
    // uninitialized, so a stream that unpacks short is refused below; its tail would hold garbage.
    size_t decoded = entry->size;
    const auto result = BrotliDecoderDecompress(entry->packedSize, entry->data, &decoded,
                                                reinterpret_cast<uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry->size) {
        return std::nullopt;
    }
    return out;
}

QStringList AssetTable::paths() {
    QStringList out;
    for (const auto* entry = detail::kPackedAssets; entry->path != nullptr; ++entry) {
        out.append(QString::fromLatin1(entry->path));
    }
    return out;
}

} // namespace parlevo::assets
