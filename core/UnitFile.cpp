#include "core/UnitFile.h"

#include "core/FileReplace.h"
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
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            AppendTextFileLines(data, table, true);
            close(fd);
            ThrowIoError(error);
        }
        if (n == 0)
            break;
        const std::size_t before = data.size();
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.find(kCtrlZ, before) != std::string::npos)
            break; // nothing after the end marker is read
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
