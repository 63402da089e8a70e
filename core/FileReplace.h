#pragma once

#include "core/Errors.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tavrin {

// The message of an IoError for a system error number ("File not found", "I/O error 28", ...).
std::string IoErrorMessage(int error);
[[noreturn]] inline void ThrowIoError(int error) {
    throw IoError(IoErrorMessage(error));
}

// Loads and saves of one table file by several copies of the program take turns under the file's
// lock: a load shares it, a save or a settling holds it alone. A healthy holder gives it up within
// moments; one that holds it longer than this (stopped, suspended, a sync that hangs) makes the load
// or save fail with FileInUse, touching nothing, rather than reading or writing under it.
inline constexpr std::chrono::milliseconds kFileLockWait{5000};

// Replaces the file's content so that a failure leaves the previous content in place. Paths are
// resolved by the system, so its protections against planted links hold; a link is followed and its
// target is updated.
// - A file that may not be written is refused ("File access denied") and left as it was.
// - Otherwise a new file is written beside it, given the old one's owner and permissions (on Linux:
//   owner, group, mode and extended attributes), and renamed over it under the old one's lock. Where
//   that cannot be done (a folder that refuses new files, an owner that cannot be kept, on Linux a
//   hard-linked file), the file is rewritten in place with RewriteInPlace.
// - A missing file is created the same way, complete or not at all.
// On Linux the new file has no name until it is complete, and the next save removes temporary files
// that a killed save left. Throws IoError.
void ReplaceFileContent(const std::string& path, std::string_view content);

// Overwrites an existing regular file in place, so that a kill or a power cut at any moment leaves
// a file that the next load or save settles to the old or the new content (core/SaveJournal.h);
// settles such a file first. Under the file's lock, taken on the very file the path names once it is
// held. Throws IoError (FileInUse when the lock stays taken), with the old content kept where the
// writing failed.
void RewriteInPlace(const std::string& path, std::string_view content);

} // namespace tavrin
