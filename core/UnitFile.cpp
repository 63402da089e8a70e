#include "core/UnitFile.h"

#include "core/FileReplace.h"
#include "core/PosixFile.h"
#include "core/TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

void FileToMemo(LineList& table, const std::string& path) {
    // Non-blocking so that a pipe in the file's place cannot hang start-up; it is refused below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            ThrowIoError(errno);
        // Missing: written from the table, which keeps its lines.
        ReplaceFileContent(path, table.Text());
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        const bool isDirectory = S_ISDIR(st.st_mode);
        close(fd);
        if (isDirectory)
            return ReplaceFileContent(path, table.Text()); // not a file: creating it is refused
        ThrowIoError(st.st_mode != 0 ? EACCES : error);
    }

    table.Clear();
    std::string data;
    // Nothing after the end marker is read.
    if (const int error = posix::ReadAll(fd, data, kCtrlZ); error != 0) {
        AppendTextFileLines(data, table, true);
        close(fd);
        ThrowIoError(error);
    }
    AppendTextFileLines(data, table, false);
    if (close(fd) != 0)
        ThrowIoError(errno);
}

bool UnitFileExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

void MemoToFile(const LineList& table, const std::string& path) {
    ReplaceFileContent(path, table.Text());
}

} // namespace tavrin
