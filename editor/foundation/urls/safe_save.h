#pragma once
// Saving a file so that a failure never costs the old file: the new text is written to a
// temporary file beside it, which takes the file's name only when every byte reached the disk.

#include <functional>
#include <string>

class TOutputStream;

// A regular file that is there and may not be written: a save leaves it alone.
int IsReadOnlyFile(const char* path);

// write fills the stream; a stream left in a non-zero state counts as a failed write. Answers 0,
// or the C error number of the failure (28 for a full disk, 13 for a read-only file, which is
// never replaced); the old file is then unchanged and no temporary file is left. A code that
// write throws goes on to the caller, likewise leaving the old file and no temporary file.
// The new file keeps the old one's mode and, where allowed, its owner and group. When every byte
// was written but the temporary file could not take the file's name, and keptAt is given, the
// temporary file stays (the old file is unchanged) and keptAt names it so the user can be told.
int SaveThroughTempFile(const char* path, const std::function<void(TOutputStream& out)>& write,
                        std::string* keptAt = nullptr);
