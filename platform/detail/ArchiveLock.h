#pragma once
// The one lock that every archive read holds, on whichever thread it runs.
// Recursive because public reads call one another (a cached read falls through
// to the uncached one, which loads the indexes).

#include <mutex>

namespace bigfile_detail {

std::recursive_mutex& archiveReadMutex();

using ArchiveReadLock = std::lock_guard<std::recursive_mutex>;

}  // namespace bigfile_detail
