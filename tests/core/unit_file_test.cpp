#include "FileReplace.h"
#include "FileTestHelpers.h"
#include "tavrin_core.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrin {
namespace {

// Every test runs in a fresh folder of its own as the working directory.
class UnitFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavrin-core-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_previous);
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
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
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
    explicit LockedFolder(const fs::path& folder) : m_folder(folder) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
        if (!m_immutable && geteuid() != 0)
            m_readOnly = chmod(folder.c_str(), 0555) == 0;
    }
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
    LineList table(DefaultTableText());
    FileToMemo(table);
    EXPECT_EQ(table.Lines(), GetParam().lines);
    EXPECT_EQ(ReadBytes("Unit.Txt"), GetParam().bytes);
    struct stat after {};
    ASSERT_EQ(stat("Unit.Txt", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

const std::vector<std::string> kTwoUnits = {"A,a,1,0,9,0", "A,b,2,0,9,0"};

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
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST_F(UnitFileTest, MissingFileIsWrittenFromTheTable) {
    LineList table(DefaultTableText());
    FileToMemo(table);
    const std::string written = ReadBytes("Unit.Txt");
    EXPECT_EQ(written.size(), 4776u);
    EXPECT_EQ(written, DefaultTableText());
    EXPECT_EQ(table.Text(), DefaultTableText());
    EXPECT_EQ(MemoToList(table).size(), 14u);
    EXPECT_EQ(MemoToGrid(table, MemoToList(table).front()).size(), 10u);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

TEST_F(UnitFileTest, LoadAndSaveKeepEveryByte) {
    const std::string bytes = "\x80\xff\xa4,\x7f\x01\xfe\xfe,\xc8\x30\r\n\r\nQ,\xa4\x40\xa4\x41,1\r\n";
    WriteBytes("Unit.Txt", bytes);
    LineList table;
    FileToMemo(table);
    MemoToFile(table);
    EXPECT_EQ(ReadBytes("Unit.Txt"), bytes);
}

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

TEST_F(UnitFileTest, DirectoryInTheWayIsRefusedAndKept) {
    fs::create_directory("Unit.Txt");
    WriteBytes("Unit.Txt/keep", "data");
    LineList table(DefaultTableText());
    EXPECT_EQ(IoMessage([&] { FileToMemo(table); }), "File access denied");
    EXPECT_EQ(table.Text(), DefaultTableText());
    EXPECT_EQ(IoMessage([&] { MemoToFile(table); }), "File access denied");
    EXPECT_EQ(ReadBytes("Unit.Txt/keep"), "data");
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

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
        FileSizeLimit limit(1000);
        EXPECT_EQ(IoMessage([&] { MemoToFile(table); }), "I/O error " + std::to_string(EFBIG));
    }
    EXPECT_EQ(ReadBytes("Unit.Txt"), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
    MemoToFile(table); // and it works again once the space is there
    EXPECT_EQ(ReadBytes("Unit.Txt"), DefaultTableText());
}

TEST_F(UnitFileTest, FailedCreationLeavesNoPartialFile) {
    LineList table(DefaultTableText());
    {
        FileSizeLimit limit(1000);
        EXPECT_EQ(IoMessage([&] { FileToMemo(table); }), "I/O error " + std::to_string(EFBIG));
    }
    EXPECT_TRUE(Entries().empty()); // a partial table would be read back at the next start
    EXPECT_EQ(table.Text(), DefaultTableText());
}

TEST_F(UnitFileTest, InPlaceRewritePutsTheOldBytesBackWhenAWriteFails) {
    const std::string old = std::string(600, 'o') + "\r\n";
    WriteBytes("Unit.Txt", old);
    {
        FileSizeLimit limit(1000);
        EXPECT_EQ(IoMessage([&] { RewriteInPlace("Unit.Txt", DefaultTableText()); }),
                  "I/O error " + std::to_string(EFBIG));
    }
    EXPECT_EQ(ReadBytes("Unit.Txt"), old);
}

TEST_F(UnitFileTest, InPlaceRewriteReplacesLongerAndShorterContent) {
    WriteBytes("Unit.Txt", "short\r\n");
    RewriteInPlace("Unit.Txt", DefaultTableText());
    EXPECT_EQ(ReadBytes("Unit.Txt"), DefaultTableText());
    RewriteInPlace("Unit.Txt", "A,a\r\n");
    EXPECT_EQ(ReadBytes("Unit.Txt"), "A,a\r\n");
}

TEST_F(UnitFileTest, SavesWhereTheFolderIsLockedButTheFileIsWritable) {
    fs::create_directory("locked");
    WriteBytes("locked/Unit.Txt", "old\r\n");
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
    EXPECT_TRUE(fs::is_symlink("Unit.Txt"));
    EXPECT_EQ(ReadBytes("real/table.txt"), "A,a\r\nB,b\r\n");
    EXPECT_EQ(Entries("real"), std::set<std::string>{"table.txt"});
}

TEST_F(UnitFileTest, DanglingSymlinkCreatesItsTarget) {
    fs::create_symlink("made.txt", "Unit.Txt");
    LineList table(DefaultTableText());
    FileToMemo(table);
    EXPECT_TRUE(fs::is_symlink("Unit.Txt"));
    EXPECT_EQ(ReadBytes("made.txt"), DefaultTableText());
}

TEST_F(UnitFileTest, SaveKeepsThePermissions) {
    WriteBytes("Unit.Txt", "A,a\r\n");
    ASSERT_EQ(chmod("Unit.Txt", 0640), 0);
    MemoToFile(LineList("B,b\r\n"));
    struct stat st {};
    ASSERT_EQ(stat("Unit.Txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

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
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
    setrlimit(RLIMIT_NOFILE, &low);
    std::vector<int> held;
    for (int fd; (fd = dup(0)) >= 0;)
        held.push_back(fd);
    LineList table;
    const std::string message = IoMessage([&] { FileToMemo(table); });
    for (int fd : held)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(message, "Too many open files");
}

} // namespace
} // namespace tavrin
