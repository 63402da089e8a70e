#pragma once

#include <optional>
#include <string>

// The POSIX file calls the table file's reading and the in-place rewrite share.
namespace tavrin::posix {

// Reads from the descriptor's position to its end, appended to `data`; with `stopAt`, only up to the
// block that holds that byte (nothing after a text file's end marker is needed). 0 or the error
// number, with what was read so far in `data`.
int ReadAll(int fd, std::string& data, std::optional<char> stopAt = std::nullopt);

} // namespace tavrin::posix
