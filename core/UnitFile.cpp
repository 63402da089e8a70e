#include "UnitFile.h"

#include "FileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;

// Appends the lines of `data` by the text-file rules: CR or CR LF ends a line, a lone LF is
// an ordinary byte, Ctrl-Z ends the file. With `completeOnly`, a last line that has no end yet
// (a read broke off) is left out. Returns true when a Ctrl-Z was met.
bool AppendLines(std::string_view data, LineList& table, bool completeOnly) {
    std::size_t pos = 0;
    while (pos < data.size() && data[pos] != kCtrlZ) {
        std::size_t end = pos;
        while (end < data.size() && data[end] != kCr && data[end] != kCtrlZ)
            ++end;
        if (end == data.size() && completeOnly)
            return false;
        table.Append(std::string(data.substr(pos, end - pos)));
        pos = end;
        if (pos < data.size() && data[pos] == kCr) {
            ++pos;
            if (pos < data.size() && data[pos] == kLf)
                ++pos;
        }
    }
    return pos < data.size();
}

} // namespace

void FileToMemo(LineList& table) {
    FileToMemo(table, kUnitFileName);
}

void MemoToFile(const LineList& table) {
    MemoToFile(table, kUnitFileName);
}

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
            AppendLines(data, table, true);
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
    AppendLines(data, table, false);
    if (close(fd) != 0)
        ThrowIoError(errno);
}

void MemoToFile(const LineList& table, const std::string& path) {
    ReplaceFileContent(path, table.Text());
}

} // namespace tavrin
