#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstddef>
#include <malloc.h>
#include <vector>

namespace parlevo::bench {

inline double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

inline double milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The bytes the heap has handed out. Large blocks are mapped on their own
// and are not part of uordblks, so they are added.
inline size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace parlevo::bench
