#pragma once

#include <cstddef>

namespace parlevo::assets::detail {

// One packed file; the table ends with an entry whose path is null.
struct PackedAsset {
    const char* path;
    const unsigned char* data;
    std::size_t packedSize;
    std::size_t size;
};

extern const PackedAsset kPackedAssets[];

} // namespace parlevo::assets::detail
