#pragma once

// The FTP client component's limits.

#include <QtGlobal>

// The largest listing a listing request takes, in bytes: the request ends with
// ftpErrListingTooLarge past it.
inline constexpr qint64 kMaxListingBytes = 8 * 1024 * 1024;
