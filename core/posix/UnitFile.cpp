#include "core/UnitFile.h"

#include "core/FileReplace.h"
#include "core/TextFile.h"
#include "core/posix/PosixFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

bool SameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A save that stopped part-way in the file is settled where this user may write the file; where not,
// `content` gets what the file holds for a load. Returns whether it did.
bool ReadStoppedSave(int fd, const std::string& path, std::string& content) {
    const std::optional<journal::Layout> layout = posix::StoppedSave(fd);
    if (!layout)
        return false;
    if (posix::Fd writer(open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)); writer) {
        if (SameFile(fd, writer.Get()) && posix::SettleSave(writer.Get()) == 0)
            return false;
    }
    bool whole = false;
    if (const int error = posix::SettledContent(fd, *layout, content, whole); error != 0) {
        if (error == EFBIG)
            throw TableFileTooLarge(std::max(layout->newSize, layout->oldSize), kMaxTableFileSize);
        ThrowIoError(error);
    }
    return true;
}

} // namespace

void FileToMemo(LineList& table, const std::string& path) {
    // Non-blocking so that a pipe in the file's place cannot hang start-up; it is refused below.
    posix::Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        if (errno != ENOENT)
            ThrowIoError(errno);
        // Missing: written from the table, which keeps its lines.
        ReplaceFileContent(path, table.Text());
        return;
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        const bool isDirectory = S_ISDIR(st.st_mode);
        fd.Close();
        if (isDirectory)
            return ReplaceFileContent(path, table.Text()); // not a file: creating it is refused
        ThrowIoError(st.st_mode != 0 ? EACCES : error);
    }

    std::string data;
    if (ReadStoppedSave(fd.Get(), path, data)) {
        table.Clear();
        AppendTextFileLines(data, table, false);
        return;
    }
    if (fstat(fd.Get(), &st) != 0)
        ThrowIoError(errno);
    if (static_cast<std::uint64_t>(st.st_size) > kMaxTableFileSize)
        throw TableFileTooLarge(static_cast<std::uint64_t>(st.st_size), kMaxTableFileSize);

    table.Clear();
    // Nothing after the end marker is read.
    if (const int error = posix::ReadAll(fd.Get(), data, kCtrlZ); error != 0) {
        AppendTextFileLines(data, table, true);
        ThrowIoError(error);
    }
    AppendTextFileLines(data, table, false);
    if (const int error = fd.Close(); error != 0)
        ThrowIoError(error);
}

bool UnitFileExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

void MemoToFile(const LineList& table, const std::string& path) {
    ReplaceFileContent(path, table.Text());
}

} // namespace tavrin
