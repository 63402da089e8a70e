#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// The message of an IoError for a system error number ("File not found", "I/O error 28", ...).
std::string IoErrorMessage(int error);
[[noreturn]] void ThrowIoError(int error);

// Replaces the file's content so that a failure leaves the previous content in place: a new
// file is written beside it, flushed and renamed over it. A symlink is followed, so its
// target is updated and the link stays. Where the folder refuses the new file but the file
// itself is writable, falls back to RewriteInPlace. Throws IoError.
void ReplaceFileContent(const std::string& path, std::string_view content);

// Overwrites an existing regular file in place, with the old bytes held in memory and put
// back if any step fails. Throws IoError.
void RewriteInPlace(const std::string& path, std::string_view content);

} // namespace tavrin
