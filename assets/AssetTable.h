#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::assets {

// The files embedded in the executable, looked up by exact URL path
// ("/sounds/voice/join.wav") and decompressed on each read.
class AssetTable {
public:
    static bool contains(QStringView path);
    // The decompressed bytes, or nothing when the path is unknown or the
    // packed data is damaged.
    static std::optional<QByteArray> read(QStringView path);
    static QStringList paths();
};

} // namespace parlevo::assets
