#include "core/UnitFile.h"

#include "core/FileReplace.h"
#include "core/TextFile.h"
#include "core/posix/PosixFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

bool SameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// What a file in which a save stopped part-way holds for a load, read under the shared lock the
// caller holds on `fd`. The file is settled on disk too where this user may write it and no other
// copy is reading it meanwhile; else the load takes what settling would leave, from what it read.
std::string ReadStoppedSave(int fd, const std::string& path, const journal::Layout& layout) {
    std::string file;
    if (const int error = posix::ReadStoppedSave(fd, layout, file); error != 0) {
        if (error == EFBIG)
            throw TableFileTooLarge(std::max(layout.newSize, layout.oldSize), kMaxTableFileSize);
        ThrowIoError(error);
    }
    const journal::Settlement settled = journal::Settle(file);
    if (settled.step == journal::Step::Keep)
        return file;
    // The writer takes the lock in the reader's place: a conversion could wait on another reader
    // that waits for this one.
    if (posix::Fd writer(open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        writer && SameFile(fd, writer.Get()) && flock(fd, LOCK_UN) == 0) {
        std::string now;
        if (flock(writer.Get(), LOCK_EX | LOCK_NB) == 0 && posix::SettleLocked(writer.Get()) == 0 &&
            posix::ReadAll(writer.Get(), now, kCtrlZ) == 0)
            return now;
    }
    return std::string(settled.content);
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

    // A save by another copy finishes before this reads.
    if (const int error = posix::LockFile(fd.Get(), LOCK_SH); error != 0) {
        if (error == EWOULDBLOCK)
            throw FileInUse();
        ThrowIoError(error);
    }
    std::string data;
    if (const std::optional<journal::Layout> layout = posix::StoppedSave(fd.Get())) {
        data = ReadStoppedSave(fd.Get(), path, *layout);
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
