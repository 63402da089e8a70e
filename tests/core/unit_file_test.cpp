/*
 * Checks how the table file is loaded, saved and rewritten in place on Linux, including when the
 * system refuses or the process dies half-way. Each test works in its own temporary folder, puts
 * known bytes in a file, calls FileToMemo, MemoToFile or RewriteInPlace, and compares the bytes,
 * the folder's entries and the error text afterwards. The working directory, resource limits and
 * signal handlers belong to the whole process, so a change to them is undone before the test ends
 * or made in a forked child. The cases included at the end rely on the fixture and on HeldLock, so
 * both must be declared before that point.
 */
#include "FileTestHelpers.h"
#include "core/FileReplace.h"
#include "core/SaveJournal.h"
#include "core/TextFile.h"
#include "core/tavrin_core.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrin {
namespace {

// Every test runs in a fresh folder of its own as the working directory.
class UnitFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters inside the string itself, so after the call
        // pattern holds the real path.
        std::string pattern = (fs::temp_directory_path() / "tavrin-core-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Read before the change of folder, because TearDown has to step out of the test folder
        // before deleting it.
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_previous);
        // The overload with an error code does not throw on a failed removal, so a leftover folder
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    fs::path m_dir;
    fs::path m_previous;
};

// RLIMIT_FSIZE with SIGXFSZ ignored makes writes past the limit fail with EFBIG, as a full disk would.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit drops; with its default action, the first write
        // past the limit would end the whole test process instead of returning EFBIG.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Restored in this order so that the low limit is never in force with the old signal
        // action back in place.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A folder that refuses new entries while its files stay writable: immutable where the file
// system and the capabilities allow it (also for root), else read-only permissions (not for root).
class LockedFolder final {
public:
    // Tries the immutable flag first and falls back on mode 0555, which still lets files inside be
    // opened but no entry be added. Root is left out of the fallback because modes do not bind it.
    // When neither way works, Locked() is false and the caller has to skip.
    explicit LockedFolder(const fs::path& folder) : m_folder(folder) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The bit is added to the flags just read, since setting flags replaces the whole set
            // and would drop the others.
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
        if (!m_immutable && geteuid() != 0)
            m_readOnly = chmod(folder.c_str(), 0555) == 0;
    }
    // Must run before the fixture deletes the test folder, because entries of an immutable folder
    // cannot be removed. A local object in the test body meets this: it is destroyed before
    // TearDown.
    ~LockedFolder() {
        if (m_immutable) {
            const int fd = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            ioctl(fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
            close(fd);
        }
        if (m_readOnly)
            chmod(m_folder.c_str(), 0755);
    }
    bool Locked() const { return m_immutable || m_readOnly; }

private:
    fs::path m_folder;
    bool m_immutable = false;
    bool m_readOnly = false;
};

// One row of the reading test: the bytes put on disk and the lines a load must give. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class UnitFileReading : public UnitFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(UnitFileReading, FollowsTheTextFileRulesAndLeavesTheFileAlone) {
    WriteBytes("Unit.Txt", GetParam().bytes);
    struct stat before {};
    ASSERT_EQ(stat("Unit.Txt", &before), 0);
    // The table starts out full, so a load that appended to the old lines instead of replacing
    // them would fail.
    LineList table(DefaultTableText());
    FileToMemo(table);
    EXPECT_EQ(table.Lines(), GetParam().lines);
    EXPECT_EQ(ReadBytes("Unit.Txt"), GetParam().bytes);
    struct stat after {};
    ASSERT_EQ(stat("Unit.Txt", &after), 0);
    // Equal bytes alone would not reveal a file written again with the same content. A new inode
    // shows a replacement, a new modification time a rewrite.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

const std::vector<std::string> kTwoUnits = {"A,a,1,0,9,0", "A,b,2,0,9,0"};

// The rows pin these rules: CR ends a line and takes an LF directly after it along, a lone LF is
// ordinary content, and Ctrl-Z (0x1A) ends the text wherever it stands. In "A\r\r\nB" the first CR
// ends "A", the second with its LF ends an empty line, and "B" follows, giving three lines. The
// literal is split after \x1a because a hex escape would otherwise swallow the B that follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitFileReading,
    testing::Values(ReadCase{"CrLf", "A,a,1,0,9,0\r\nA,b,2,0,9,0\r\n", kTwoUnits},
                    ReadCase{"LoneCr", "A,a,1,0,9,0\rA,b,2,0,9,0\r", kTwoUnits},
                    ReadCase{"NoFinalEnd", "A,a,1,0,9,0\r\nA,b,2,0,9,0", kTwoUnits},
                    ReadCase{"LfOnly", "A,a,1\nB,b,2\n", {"A,a,1\nB,b,2\n"}},
                    ReadCase{"CtrlZAtLineStart",
                             "A,a,1,0,9,0\r\n\x1a"
                             "B,b\r\nC,c\r\n",
                             {"A,a,1,0,9,0"}},
                    ReadCase{
                        "CtrlZInsideLine", "A,a,1,0,9,0\r\nB,b\x1a,2\r\nC,c\r\n", {"A,a,1,0,9,0", "B,b"}},
                    ReadCase{"EmptyLines", "A,a\r\n\r\n\r\nB,b\r\n", {"A,a", "", "", "B,b"}},
                    ReadCase{"CrThenCrLf", "A\r\r\nB", {"A", "", "B"}}, ReadCase{"Empty", "", {}},
                    ReadCase{"OnlyCtrlZ", "\x1a", {}},
                    ReadCase{"NotBig5",
                             "\x80\xff\xa4,\x7f\x01\xfe\xfe,\xc8\x30\r\n",
                             {"\x80\xff\xa4,\x7f\x01\xfe\xfe,\xc8\x30"}},
                    ReadCase{"LongLine", std::string(100000, 'x') + "\r\n", {std::string(100000, 'x')}}),
    [](const testing::TestParamInfo<ReadCase>& row) { return row.param.name; });

// A load that finds no file writes the table it was given and keeps it in memory. This holds only
// where the folder exists; PathErrorsGiveTheirMessages covers a missing one.
TEST_F(UnitFileTest, MissingFileIsWrittenFromTheTable) {
    LineList table(DefaultTableText());
    FileToMemo(table);
    const std::string written = ReadBytes("Unit.Txt");
    // The literal size catches a change of the default table itself, which the comparison with
    // DefaultTableText() would let through.
    EXPECT_EQ(written.size(), 4776u);
    EXPECT_EQ(written, DefaultTableText());
    EXPECT_EQ(table.Text(), DefaultTableText());
    EXPECT_EQ(MemoToList(table).size(), 14u);
    EXPECT_EQ(MemoToGrid(table, MemoToList(table).front()).size(), 10u);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

TEST_F(UnitFileTest, LoadAndSaveKeepEveryByte) {
    // The bytes come back unchanged only because each line already ends in CR LF, which is what a
    // save writes. The high and control bytes show that nothing is converted on the way.
    const std::string bytes = "\x80\xff\xa4,\x7f\x01\xfe\xfe,\xc8\x30\r\n\r\nQ,\xa4\x40\xa4\x41,1\r\n";
    WriteBytes("Unit.Txt", bytes);
    LineList table;
    FileToMemo(table);
    MemoToFile(table);
    EXPECT_EQ(ReadBytes("Unit.Txt"), bytes);
}

// The load gives "A,a" and "B,b", since Ctrl-Z hides "C,c". Saving after the append therefore
// writes three lines, and the hidden one is gone from disk. A cleared table is saved as an empty
// file, not as one empty line.
TEST_F(UnitFileTest, SaveWritesCrLfAfterEveryLineAndDropsWhatCtrlZHid) {
    WriteBytes("Unit.Txt", "A,a\rB,b\x1a"
                           "C,c\r\n");
    LineList table;
    FileToMemo(table);
    table.Append("D,d");
    MemoToFile(table);
    EXPECT_EQ(ReadBytes("Unit.Txt"), "A,a\r\nB,b\r\nD,d\r\n");
    table.Clear();
    MemoToFile(table);
    EXPECT_EQ(ReadBytes("Unit.Txt"), "");
}

// Three kinds of bad path: a plain file used as a folder, a folder that does not exist, and a name
// of 5000 characters, longer than the system accepts. The load and the save must agree on the
// message for the first two, and the table in memory stays as it was.
TEST_F(UnitFileTest, PathErrorsGiveTheirMessages) {
    WriteBytes("plain", "x");
    LineList table("A,a\r\n");
    EXPECT_EQ(IoMessage([&] { FileToMemo(table, "plain/Unit.Txt"); }), "Invalid filename");
    EXPECT_EQ(IoMessage([&] { MemoToFile(table, "plain/Unit.Txt"); }), "Invalid filename");
    EXPECT_EQ(IoMessage([&] { FileToMemo(table, "absent/Unit.Txt"); }), "File not found");
    EXPECT_EQ(IoMessage([&] { MemoToFile(table, "absent/Unit.Txt"); }), "File not found");
    EXPECT_EQ(IoMessage([&] { MemoToFile(table, std::string(5000, 'n')); }), "Invalid filename");
    EXPECT_EQ(table.Text(), "A,a\r\n");
    EXPECT_EQ(ReadBytes("plain"), "x");
}

TEST_F(UnitFileTest, FailedWriteKeepsThePreviousFile) {
    const std::string old = "A,a,1,0,9,0\r\n";
    WriteBytes("Unit.Txt", old);
    const LineList table(DefaultTableText());
    {
        // The default table has 4776 bytes, so its write fails at byte 1000. The block ends the
        // limit before the file is read back and the save is tried again.
        FileSizeLimit limit(1000);
        EXPECT_EQ(IoMessage([&] { MemoToFile(table); }), "I/O error " + std::to_string(EFBIG));
    }
    EXPECT_EQ(ReadBytes("Unit.Txt"), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
    MemoToFile(table); // and it works again once the space is there
    EXPECT_EQ(ReadBytes("Unit.Txt"), DefaultTableText());
}

TEST_F(UnitFileTest, FailedCreationLeavesNoPartialFile) {
    // Unlike FailedWriteKeepsThePreviousFile there is no earlier file here, so the folder has to
    // end up empty.
    LineList table(DefaultTableText());
    {
        FileSizeLimit limit(1000);
        EXPECT_EQ(IoMessage([&] { FileToMemo(table); }), "I/O error " + std::to_string(EFBIG));
    }
    EXPECT_TRUE(Entries().empty()); // a partial table would be read back at the next start
    EXPECT_EQ(table.Text(), DefaultTableText());
}

TEST_F(UnitFileTest, InPlaceRewritePutsTheOldBytesBackWhenAWriteFails) {
    // 602 bytes fit under the limit of 1000 while the new 4776 do not, so the new content fails
    // but the old can still be written back.
    const std::string old = std::string(600, 'o') + "\r\n";
    WriteBytes("Unit.Txt", old);
    {
        FileSizeLimit limit(1000);
        EXPECT_EQ(IoMessage([&] { RewriteInPlace("Unit.Txt", DefaultTableText()); }),
                  "I/O error " + std::to_string(EFBIG));
    }
    EXPECT_EQ(ReadBytes("Unit.Txt"), old);
}

TEST_F(UnitFileTest, SavesWhereTheFolderIsLockedButTheFileIsWritable) {
    fs::create_directory("locked");
    WriteBytes("locked/Unit.Txt", "old\r\n");
    // Taken only after the file is in place, since the locked folder would refuse to create it. No
    // temporary file can be made beside the table now, so the save has to go through the existing
    // file, and a new name such as Other.Txt is refused.
    LockedFolder lock("locked");
    if (!lock.Locked())
        GTEST_SKIP() << "cannot lock a folder here (root without an immutable flag on this file system)";
    MemoToFile(LineList("A,a,1,0,9,0\r\n"), "locked/Unit.Txt");
    EXPECT_EQ(ReadBytes("locked/Unit.Txt"), "A,a,1,0,9,0\r\n");
    EXPECT_EQ(Entries("locked"), std::set<std::string>{"Unit.Txt"});
    EXPECT_EQ(IoMessage([] { MemoToFile(LineList("x\r\n"), "locked/Other.Txt"); }), "File access denied");
}

TEST_F(UnitFileTest, SymlinkedFileIsUpdatedThroughTheLink) {
    fs::create_directory("real");
    WriteBytes("real/table.txt", "A,a\r\n");
    fs::create_symlink("real/table.txt", "Unit.Txt");
    LineList table;
    FileToMemo(table);
    EXPECT_EQ(table.Text(), "A,a\r\n");
    table.Append("B,b");
    MemoToFile(table);
    // A save that renamed a new file over the link would turn Unit.Txt into a regular file and
    // leave real/table.txt with the old line.
    EXPECT_TRUE(fs::is_symlink("Unit.Txt"));
    EXPECT_EQ(ReadBytes("real/table.txt"), "A,a\r\nB,b\r\n");
    EXPECT_EQ(Entries("real"), std::set<std::string>{"table.txt"});
}

// The link exists but opening it reports a missing file, so the load takes the path of
// MissingFileIsWrittenFromTheTable. The new file must appear under the target's name, with the
// link still in place.
TEST_F(UnitFileTest, DanglingSymlinkCreatesItsTarget) {
    fs::create_symlink("made.txt", "Unit.Txt");
    LineList table(DefaultTableText());
    FileToMemo(table);
    EXPECT_TRUE(fs::is_symlink("Unit.Txt"));
    EXPECT_EQ(ReadBytes("made.txt"), DefaultTableText());
}

TEST_F(UnitFileTest, SaveKeepsThePermissions) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    // Under the common umask of 022 a new file would get 0644, so 0640 survives only if the save
    // carries the mode over.
    ASSERT_EQ(chmod("Unit.Txt", 0640), 0);
    MemoToFile(LineList("B,b\r\n"));
    struct stat st {};
    ASSERT_EQ(stat("Unit.Txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Opening a pipe for reading normally blocks until a writer comes. None ever does here, so a load
// that opened it that way would hang the test.
TEST_F(UnitFileTest, PipeInThePlaceOfTheFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo("Unit.Txt", 0644), 0);
    LineList table(DefaultTableText());
    EXPECT_EQ(IoMessage([&] { FileToMemo(table); }), "File access denied");
    EXPECT_EQ(table.Text(), DefaultTableText());
    EXPECT_EQ(IoMessage([&] { MemoToFile(table); }), "File access denied");
    EXPECT_TRUE(fs::is_fifo("Unit.Txt"));
}

TEST_F(UnitFileTest, TooManyOpenFiles) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    // A lower limit keeps the loop that uses up the descriptors short.
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
    setrlimit(RLIMIT_NOFILE, &low);
    std::vector<int> held;
    // Duplicates standard input until the system has no descriptor left, so the load's own open
    // must fail.
    for (int fd; (fd = dup(0)) >= 0;)
        held.push_back(fd);
    LineList table;
    const std::string message = IoMessage([&] { FileToMemo(table); });
    // The descriptors are given back before the check, so that reporting a failure does not itself
    // run short of them.
    for (int fd : held)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(message, "Too many open files");
}

// The state of a file that a refused save must leave exactly as it was.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    // Nanoseconds since the epoch, seconds and fraction in one number, so a single comparison
    // covers both.
    std::int64_t mtime = 0;
    bool operator==(const FileState&) const = default;
};

// lstat describes the name itself, not what a link points to, so a file swapped for a symlink
// would also compare unequal.
FileState StateOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    // The values must follow the order in which FileState declares its fields.
    return {ReadBytes(path), st.st_ino,  st.st_uid,
            st.st_gid,       st.st_mode, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// Runs `step` in a child process and returns what it wrote to the pipe; the child's exit status goes
// to `status` when given.
std::string InChild(const std::function<std::string()>& step, int* status = nullptr) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const std::string text = step();
        (void)!write(out[1], text.data(), text.size());
        // Leaving by _exit keeps the child from returning into the test, where it would run the
        // fixture's TearDown and delete the folder the parent is still using.
        _exit(0);
    }
    // While the parent kept its own write end open, the read below would never see the end of the
    // pipe.
    close(out[1]);
    std::string text;
    char buffer[256];
    // The pipe is emptied before waitpid; the other way round, a child with more text than the
    // pipe holds would block and both would wait forever.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int childStatus = 0;
    EXPECT_EQ(waitpid(child, &childStatus, 0), child);
    if (status)
        *status = childStatus;
    return text;
}

// A save killed part-way: the child's writes beyond `limit` bytes raise SIGXFSZ, which ends it.
int KilledByFileSize(rlim_t limit, const std::function<void()>& step) {
    int status = 0;
    InChild(
        [&] {
            rlimit low{limit, limit};
            setrlimit(RLIMIT_FSIZE, &low);
            // An ignored signal stays ignored across fork, so the default action is set explicitly
            // to make the limit fatal.
            std::signal(SIGXFSZ, SIG_DFL);
            step();
            return std::string("not killed");
        },
        &status);
    // The signal's number if one ended the child, or 0 if the step ran to its end.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST_F(UnitFileTest, SaveKilledPartWayLeavesNothingBehind) {
    const std::string old = "A,a,1,0,9,0\r\n";
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "replacing" : "creating");
        if (exists)
            WriteBytes("Unit.Txt", old);
        EXPECT_EQ(KilledByFileSize(1000, [] { MemoToFile(LineList(DefaultTableText())); }), SIGXFSZ);
        // A killed process cleans nothing up, so an unfinished file that had a name in this folder
        // would still be listed here.
        EXPECT_EQ(Entries(), exists ? std::set<std::string>{"Unit.Txt"} : std::set<std::string>{});
        if (exists) {
            EXPECT_EQ(ReadBytes("Unit.Txt"), old);
        }
        fs::remove("Unit.Txt");
    }
}

TEST_F(UnitFileTest, NextSaveRemovesWhatKilledSavesOfThisUserLeft) {
    // A child that has ended and been waited for supplies a process id that no longer runs.
    // Without the wait it would remain as a zombie, and its id would still count as existing.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    WriteBytes("Unit.Txt", "A,a\r\n");
    // The name carries the id of the process that made it and a number. With id 4321,
    // .Unit.Txt.4321-3.tmp must go while .Unit.Txt.4321-x.tmp must stay, as its last part is no
    // number.
    WriteBytes(".Unit.Txt." + dead + "-3.tmp", "half a table");
    // Kept: a save still running (pid 1 is alive), another file's, not a temporary file's name.
    const std::set<std::string> kept = {"Unit.Txt", ".Unit.Txt.1-0.tmp", ".Other.Txt." + dead + "-0.tmp",
                                        ".Unit.Txt." + dead + "-x.tmp"};
    for (const std::string& name : kept)
        WriteBytes(name, "keep");
    MemoToFile(LineList("B,b\r\n"));
    EXPECT_EQ(Entries(), kept);
    EXPECT_EQ(ReadBytes("Unit.Txt"), "B,b\r\n");
}

// Runs RewriteInPlace(file, content) in a child that is killed (SIGKILL, which nothing can block or
// catch) at its first touch of the content past `cut` bytes: those pages are held back by
// userfaultfd, so a write that reaches them stops there, part-way, when the kill comes. Returns
// false where userfaultfd is not available.
bool KilledAtContentByte(const fs::path& file, const std::string& content, std::size_t cut) {
    // Opened only to learn whether the call is allowed, so that the caller can skip the test
    // before any child is started.
    const int probe = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC));
    if (probe < 0)
        return false;
    close(probe);
    const pid_t child = fork();
    if (child == 0) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Rounds up to the first page boundary past the cut. With pages of 4096 bytes, content of
        // 54890 and a cut at 49401, held is 13 * 4096 = 53248. It must stay below the content's
        // size, because that many bytes are copied from it and the rest is what the write has to
        // run into.
        const std::size_t held = (cut / page + 1) * page;
        const std::size_t length = (content.size() / page + 2) * page;
        auto* buffer = static_cast<char*>(
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // Only the part before the boundary is filled. The later pages must stay untouched, since
        // a page that already exists raises no fault.
        std::memcpy(buffer, content.data(), held);
        const int uffd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC));
        uffdio_api api{UFFD_API, 0, 0};
        uffdio_register region{{reinterpret_cast<std::uintptr_t>(buffer) + held, length - held},
                               UFFDIO_REGISTER_MODE_MISSING,
                               0};
        if (ioctl(uffd, UFFDIO_API, &api) != 0 || ioctl(uffd, UFFDIO_REGISTER, &region) != 0)
            _exit(2);
        // The thread sleeps until the first touch of a held page is reported, then kills the whole
        // process. The writing thread cannot get past that page meanwhile, because nobody supplies
        // it.
        std::thread([uffd] {
            pollfd p{uffd, POLLIN, 0};
            poll(&p, 1, -1);
            kill(getpid(), SIGKILL);
        }).detach();
        try {
            RewriteInPlace(file, std::string_view(buffer, content.size()));
        } catch (...) {
        }
        _exit(3); // finished without touching the held pages
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // Exit status 2 (the setup failed) or 3 (the held pages were never reached) fails here, so a
    // run that was not cut short cannot pass as one that was.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    return true;
}

// SIGKILL in the middle of an in-place save, wherever it writes the new content: the next load finds
// the old or the new table whole, and the file then holds exactly it.
TEST_F(UnitFileTest, InPlaceSaveKilledMidWriteNeverTearsTheFile) {
    // Each line is 24 bytes plus the digits of its number, so 2000 lines make 54890 bytes and 3000
    // make 82890. Different letters in the two tables make any mixture of them differ from both.
    const auto table = [](char unit, int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "Q," + std::string(12, unit) + std::to_string(i) + ",1,0,9,0\r\n";
        return text;
    };
    // One pair grows the file and the other shrinks it, so the kill falls into saves that change
    // the length either way.
    for (const auto& [old, content] :
         {std::pair{table('a', 2000), table('b', 3000)}, std::pair{table('a', 3000), table('b', 2000)}}) {
        for (const std::size_t tenths : {1u, 5u, 9u}) {
            SCOPED_TRACE(std::to_string(old.size()) + " -> " + std::to_string(content.size()) + " at " +
                         std::to_string(tenths) + "/10");
            WriteBytes("Unit.Txt", old);
            if (!KilledAtContentByte("Unit.Txt", content, content.size() * tenths / 10))
                GTEST_SKIP() << "no userfaultfd here";
            LineList loaded;
            // The load comes before the bytes are read, because it is the load that settles a
            // stopped save.
            FileToMemo(loaded);
            const std::string bytes = ReadBytes("Unit.Txt");
            EXPECT_TRUE(bytes == old || bytes == content) << "torn: " << bytes.size() << " bytes";
            EXPECT_EQ(loaded.Text(), bytes);
        }
    }
}

// Another copy's hold on the table file's lock, as a save or a settling takes it.
class HeldLock final {
public:
    // An flock lock belongs to the opened file, not to the process, so this hold also shuts out
    // other threads of the test that open the file themselves. That lets a thread stand in for
    // another copy of the program.
    explicit HeldLock(const fs::path& file) : m_fd(open(file.c_str(), O_RDWR | O_CLOEXEC)) {
        EXPECT_EQ(flock(m_fd, LOCK_EX), 0);
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // Writes over the start of the file, as that copy's save does.
    void Write(std::string_view bytes) {
        // Writes at offset 0 without truncating, so whatever lies beyond the given bytes stays in
        // the file.
        EXPECT_EQ(pwrite(m_fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    // Closing the descriptor drops the lock. Setting it to -1 lets the destructor call this again
    // after an explicit release without closing anything twice.
    void Release() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A save that waited while another replaced the file writes the file the name holds once it may,
// never the one it found before waiting.
TEST_F(UnitFileTest, SaveThatWaitedWritesTheFileTheNameHoldsThen) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    fs::create_hard_link("Unit.Txt", "other.txt"); // saved in place, through the file it opened
    HeldLock first("Unit.Txt");
    std::thread save([] { MemoToFile(LineList("C,c\r\n")); });
    // Gives the save time to open the old file and start waiting for its lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteBytes("replacement", "B,b\r\n");
    // The lock stays with the old file, which only other.txt names from here on. A save that wrote
    // through the file it had opened would put "C,c" into other.txt and leave "B,b" in Unit.Txt.
    fs::rename("replacement", "Unit.Txt");
    first.Release();
    save.join();
    EXPECT_EQ(ReadBytes("Unit.Txt"), "C,c\r\n");
    EXPECT_EQ(ReadBytes("other.txt"), "A,a\r\n");
}

// Two tables saved in place again and again by another process while this one loads: every load
// gets one of them whole, and none fails.
TEST_F(UnitFileTest, LoadsDuringAnotherProcesssSavesGetATableWhole) {
    const auto table = [](char unit, int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "Q," + std::string(20, unit) + std::to_string(i) + ",1,0,9,0\r\n";
        return text;
    };
    // The tables have 10390 and 3390 bytes, so the alternating saves keep growing and shrinking
    // the file.
    const std::string a = table('a', 300);
    const std::string b = table('b', 100);
    WriteBytes("Unit.Txt", a);
    fs::create_hard_link("Unit.Txt", "other.txt");
    const pid_t saver = fork();
    if (saver == 0) {
        for (int i = 0; i < 200; ++i)
            RewriteInPlace("Unit.Txt", i % 2 ? a : b);
        _exit(0);
    }
    LoadsDuringSaves during;
    // With WNOHANG the call returns 0 while the saver still runs, so loads repeat until it ends,
    // and the same call then reaps it.
    for (int status = 0; waitpid(saver, &status, WNOHANG) == 0;)
        during.Load<LineList>(a, b, [](LineList& loaded) { FileToMemo(loaded); });
    EXPECT_EQ(during.failures, 0) << "of " << during.loads << " loads";
    EXPECT_EQ(during.torn, 0) << "of " << during.loads << " loads";
    // Without a single load the two checks above would pass while showing nothing.
    EXPECT_GT(during.loads, 0);
}

// SIGKILL at any moment of an in-place save, and then of the load that settles what it left: the
// next load finds one of the two tables whole, and the file then holds exactly it. The save is in
// place because the file has a second name, or because its folder takes no new file.
TEST_F(UnitFileTest, SavesAndLoadsKilledAtRandomNeverTearTheFile) {
    const std::string a = DefaultTableText();
    const std::string b = "A,a,1,0,9,0\r\n";
    // The fixed seed repeats the same delays on every run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(31);
    // The child repeats the step without end, so only the kill stops it, after a delay of 0 to
    // 2999 microseconds.
    const auto killedAfter = [&](const std::function<void()>& step) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;)
                step();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    };
    const auto killSavesAndLoads = [&](const fs::path& file, int kills) {
        int torn = 0;
        for (int i = 0; i < kills; ++i) {
            killedAfter([&] {
                RewriteInPlace(file, b);
                RewriteInPlace(file, a);
            });
            // The second kill hits a load that may be settling what the first one left, so an
            // interrupted settling has to be recoverable too.
            killedAfter([&] {
                LineList loaded;
                FileToMemo(loaded, file);
            });
            LineList loaded;
            // This load runs undisturbed in the parent, and the file is read only after it. The
            // round counts as torn if the bytes are neither table or the loaded text differs from
            // them.
            FileToMemo(loaded, file);
            const std::string bytes = ReadBytes(file);
            torn += (bytes != a && bytes != b) || loaded.Text() != bytes;
        }
        EXPECT_EQ(torn, 0) << "of " << kills << " kills of a save and of a load";
    };
    WriteBytes("Unit.Txt", a);
    fs::create_hard_link("Unit.Txt", "other.txt");
    killSavesAndLoads("Unit.Txt", 250);

    fs::create_directory("locked");
    WriteBytes("locked/Unit.Txt", a);
    const LockedFolder locked("locked");
    if (!locked.Locked())
        GTEST_SKIP() << "cannot lock a folder here";
    killSavesAndLoads("locked/Unit.Txt", 220);
}

// Replacing the file by a rename would leave "A,a" under other.txt and bring the link count down
// to 1, so the save has to write into the existing file.
TEST_F(UnitFileTest, HardLinkedFileKeepsItsOtherName) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    fs::create_hard_link("Unit.Txt", "other.txt");
    MemoToFile(LineList("B,b\r\n"));
    EXPECT_EQ(ReadBytes("other.txt"), "B,b\r\n");
    EXPECT_EQ(fs::hard_link_count("Unit.Txt"), 2u);
}

TEST_F(UnitFileTest, ReplacementKeepsExtendedAttributes) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    if (setxattr("Unit.Txt", "user.tavrin", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    const ino_t before = StateOf("Unit.Txt").inode;
    MemoToFile(LineList("B,b\r\n"));
    // The attribute is stored as 4 bytes without a terminator; the zeroed buffer supplies the one
    // that the string comparison needs.
    char value[8] = {};
    EXPECT_EQ(getxattr("Unit.Txt", "user.tavrin", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_NE(StateOf("Unit.Txt").inode, before); // replaced, not rewritten
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

// Saves made by an unprivileged user (nobody) in a folder of their own, where the folder would allow
// any replacement: only the file's own permissions may decide. Root ignores file modes, so this needs
// root to drop from.
class UnprivilegedSaveTest : public UnitFileTest {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to run the saves as another, unprivileged user";
        UnitFileTest::SetUp();
        const passwd* nobody = getpwnam("nobody");
        const group* nogroup = getgrnam("nogroup");
        ASSERT_TRUE(nobody && nogroup);
        m_uid = nobody->pw_uid;
        m_gid = nogroup->gr_gid;
        // mkdtemp made the folder for root with mode 0700, so nobody could not even enter it. As
        // its owner, nobody may create and rename entries there.
        ASSERT_EQ(chown(m_dir.c_str(), m_uid, m_gid), 0);
        ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    }

    // The file's message, or "saved", for a save of `table` run as nobody (with `groups` besides).
    std::string SaveAsNobody(const std::string& path, const std::string& table,
                             std::vector<gid_t> groups = {}) {
        return InChild([&] {
            // The user id goes last, because without root the process may no longer change its
            // groups. All of this happens in a child, so the test itself stays root. An empty list
            // also drops the extra groups inherited from root.
            if (setgroups(groups.size(), groups.data()) != 0 || setresgid(m_gid, m_gid, m_gid) != 0 ||
                setresuid(m_uid, m_uid, m_uid) != 0)
                return std::string("cannot drop privileges");
            const std::string message = IoMessage([&] { MemoToFile(LineList(table), path); });
            return message == "(no IoError)" ? std::string("saved") : message;
        });
    }

    void MakeFile(const fs::path& path, uid_t owner, gid_t group, mode_t mode) {
        WriteBytes(path, "A,a,1,0,9,0\r\n");
        ASSERT_EQ(chown(path.c_str(), owner, group), 0);
        // Set explicitly and last, so the mode is exact whatever the umask gave the new file.
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

TEST_F(UnprivilegedSaveTest, FileThatMayNotBeWrittenIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        bool ownedByRoot;
        mode_t mode;
    };
    // Write permission is missing in three ways: the owner may only read, the file is root's and
    // others may only read, or the owner has no permission at all. The state is taken as root,
    // which can read even mode 0000.
    for (const Case& c : {Case{"read-only", false, 0444}, Case{"another user's", true, 0644},
                          Case{"unreadable", false, 0000}}) {
        SCOPED_TRACE(c.name);
        MakeFile("Unit.Txt", c.ownedByRoot ? 0 : m_uid, c.ownedByRoot ? 0 : m_gid, c.mode);
        const FileState before = StateOf("Unit.Txt");
        EXPECT_EQ(SaveAsNobody("Unit.Txt", DefaultTableText()), "File access denied");
        EXPECT_EQ(StateOf("Unit.Txt"), before);
        EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
        fs::remove("Unit.Txt");
    }
}

TEST_F(UnprivilegedSaveTest, SharedGroupFileKeepsItsOwnerAndGroup) {
    const group* users = getgrnam("users");
    ASSERT_TRUE(users);
    // Nobody may write this file only through the group users. A replacement would belong to
    // nobody, who cannot give a file to root, so keeping the owner means keeping the inode.
    MakeFile("Unit.Txt", 0, users->gr_gid, 0664);
    const FileState before = StateOf("Unit.Txt");
    EXPECT_EQ(SaveAsNobody("Unit.Txt", "B,b\r\n", {users->gr_gid}), "saved");
    const FileState after = StateOf("Unit.Txt");
    EXPECT_EQ(after.bytes, "B,b\r\n");
    EXPECT_EQ(after.owner, 0u);
    EXPECT_EQ(after.group, users->gr_gid);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

// fs.protected_symlinks on for the test's length (Debian's default; a machine may have it off).
class ProtectedSymlinks final {
public:
    // Writes the setting only if it was off, and the destructor puts it back under the same
    // condition, so a machine that has it on is left untouched.
    ProtectedSymlinks() {
        m_old = Read();
        if (m_old == "0\n")
            Write("1\n");
    }
    ~ProtectedSymlinks() {
        if (m_old == "0\n")
            Write(m_old);
    }
    // Reads the setting again, because the write reports no failure and may have had no effect.
    bool On() const { return Read() == "1\n"; }

private:
    static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
    static std::string Read() { return ReadBytes(kPath); }
    static void Write(const std::string& value) { std::ofstream(kPath) << value; }
    std::string m_old;
};

TEST_F(UnprivilegedSaveTest, LinkPlantedInASharedFolderIsRefusedWhileTheUsersOwnLinkWorks) {
    const ProtectedSymlinks protection;
    if (!protection.On())
        GTEST_SKIP() << "fs.protected_symlinks cannot be turned on here";
    // A folder like /tmp: everyone may add entries, only their owners may remove them.
    fs::create_directory("shared");
    ASSERT_EQ(chmod("shared", 01777), 0);
    MakeFile("table.txt", m_uid, m_gid, 0644);
    const FileState victim = StateOf("table.txt");
    const passwd* daemon = getpwnam("daemon");
    ASSERT_TRUE(daemon);
    // The target is given through m_dir because a relative one would be looked up inside shared,
    // where the link lives.
    fs::create_symlink(m_dir / "table.txt", "shared/Unit.Txt");
    // In such a folder the kernel follows a link only for the link's owner, or when the link and
    // the folder have the same owner. The folder is root's and the save runs as nobody, so a link
    // owned by daemon meets neither condition.
    ASSERT_EQ(lchown("shared/Unit.Txt", daemon->pw_uid, daemon->pw_gid), 0);
    EXPECT_EQ(SaveAsNobody("shared/Unit.Txt", "B,b\r\n"), "File access denied");
    EXPECT_EQ(StateOf("table.txt"), victim);
    EXPECT_EQ(Entries("shared"), std::set<std::string>{"Unit.Txt"});

    fs::remove("shared/Unit.Txt");
    fs::create_symlink(m_dir / "table.txt", "shared/Unit.Txt");
    // Now the link belongs to the user who saves. Nothing else differs from the refused case, so
    // the link's owner alone decides.
    ASSERT_EQ(lchown("shared/Unit.Txt", m_uid, m_gid), 0);
    EXPECT_EQ(SaveAsNobody("shared/Unit.Txt", "B,b\r\n"), "saved");
    EXPECT_EQ(ReadBytes("table.txt"), "B,b\r\n");
    EXPECT_TRUE(fs::is_symlink("shared/Unit.Txt"));
}

#include "unit_file_cases.h"

} // namespace
} // namespace tavrin
