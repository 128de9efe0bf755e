#pragma once
// Writing a text file without leaving a half-written file behind, and appending log lines.

#include <string>
#include <string_view>

namespace wyx {

// Writes text byte for byte (no byte-order mark) to a new file in the target's folder and then
// renames it over the target, so the target holds either its old or its complete new content.
// A write-protected target (no write permission bit set) shows "File is write protected" and
// is left alone. False on any failure; the old file is then unchanged and no temporary file
// is left behind.
bool SaveTextFileSafely(const std::string& path, std::string_view text);
// Writes line + CR LF at the end of the file, creating it when missing. Throws EFOpenError
// when the file can be neither opened nor created, EWriteError when the write fails.
void AppendLineToFile(const std::string& path, std::string_view line);

}  // namespace wyx
