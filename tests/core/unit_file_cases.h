#pragma once

// Cases of the table file whose expectations are the same on every system. Each system's file test
// includes them inside its namespace, after its own UnitFileTest fixture.

TEST_F(UnitFileTest, FolderInThePlaceOfTheFileIsRefusedAndKept) {
    fs::create_directory("Unit.Txt");
    WriteBytes("Unit.Txt/keep", "data");
    LineList table(DefaultTableText());
    EXPECT_EQ(IoMessage([&] { FileToMemo(table); }), "File access denied");
    EXPECT_EQ(table.Text(), DefaultTableText());
    EXPECT_EQ(IoMessage([&] { MemoToFile(table); }), "File access denied");
    EXPECT_EQ(ReadBytes("Unit.Txt/keep"), "data");
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

TEST_F(UnitFileTest, InPlaceRewriteReplacesLongerAndShorterContent) {
    WriteBytes("Unit.Txt", "short\r\n");
    RewriteInPlace("Unit.Txt", DefaultTableText());
    EXPECT_EQ(ReadBytes("Unit.Txt"), DefaultTableText());
    RewriteInPlace("Unit.Txt", "A,a\r\n");
    EXPECT_EQ(ReadBytes("Unit.Txt"), "A,a\r\n");
}

// Each state an in-place save can stop in, from its first write to its last: the next load finds the
// old or the new table whole and leaves exactly that in the file. A file that is not exactly as such a
// save left it (a trailer that is not quite one, an editor's change since, a tail made to look like a
// trailer) is left alone and loads as the text it shows.
TEST_F(UnitFileTest, InPlaceSaveStoppedAnywhereIsSettledOnlyWhenTheFileIsAsItLeftIt) {
    const std::string old = "A,a,1,0,9,0\r\nB,b,2,0,9,0\r\n";
    for (const std::string& content : {DefaultTableText(), std::string("C,c\r\n")}) {
        SCOPED_TRACE(content.size());
        const journal::Layout layout = journal::Plan(old, content);
        std::string trailerOnly = old;
        trailerOnly.resize(layout.FileSize(), '\0');
        trailerOnly.replace(layout.trailerAt, journal::kTrailerSize, journal::Trailer(layout));
        std::string marked = trailerOnly;
        marked[old.size()] = kCtrlZ;
        const auto copied = [&](std::size_t bytes) {
            std::string file = marked;
            return file.replace(layout.copyAt, bytes, content.substr(0, bytes));
        };
        const auto bothCopied = [&](std::size_t bytes) {
            std::string file = copied(content.size());
            return file.replace(layout.OldCopyAt(), bytes, old.substr(0, bytes));
        };
        const auto over = [&](std::size_t bytes) {
            std::string file = bothCopied(old.size());
            return file.replace(0, bytes, (content + kCtrlZ).substr(0, bytes));
        };
        const auto changed = [](std::string file, std::size_t at) {
            file[at] = '#';
            return file;
        };
        std::string notATrailer = marked;
        notATrailer[layout.trailerAt + 9] ^= 1;
        const std::string edited = "X,x,1,0,9,0\r\n" + bothCopied(old.size());
        std::string copiedHalfThenChanged = over(content.size() / 2);
        copiedHalfThenChanged[content.size() / 2 + 1] = '#';
        const struct {
            const char* state;
            std::string file;
            std::string settled; // the file's bytes after the load
        } cases[] = {
            {"trailer written", trailerOnly, old},
            {"end marker written", marked, old},
            {"copy cut short", copied(content.size() / 2), old},
            {"copy whole", copied(content.size()), old},
            {"old copy cut short", bothCopied(old.size() / 2), old},
            {"both copies whole", bothCopied(old.size()), content},
            {"copied half over the start", over(content.size() / 2), content},
            {"copied over the start", over(content.size() + 1), content},
            {"trailer damaged", notATrailer, notATrailer},
            {"a line added on top since", edited, edited},
            {"old content changed since", changed(trailerOnly, 3), changed(trailerOnly, 3)},
            {"a byte past the copy over the start changed", copiedHalfThenChanged, copiedHalfThenChanged},
        };
        for (const auto& row : cases) {
            SCOPED_TRACE(row.state);
            WriteBytes("Unit.Txt", row.file);
            LineList table;
            FileToMemo(table);
            LineList expected;
            AppendTextFileLines(row.settled, expected, false);
            EXPECT_EQ(table.Lines(), expected.Lines());
            EXPECT_TRUE(ReadBytes("Unit.Txt") == row.settled) << ReadBytes("Unit.Txt").size() << " bytes";
            EXPECT_EQ(journal::Settle(row.file).content, journal::Settle(row.settled).content);
        }
    }
}

// A tail made to look like a stopped save of a table's first bytes, put after the whole table: the
// trailer is well formed, but no save of those sizes leaves a file of this length, so nothing is cut.
TEST_F(UnitFileTest, TailMadeToLookLikeAStoppedSaveCutsNothing) {
    const std::string table = DefaultTableText();
    const std::string content = "C";
    journal::Layout layout = journal::Plan(table.substr(0, 10), content);
    layout.copyAt = table.size() + 1;
    const std::string file = table + kCtrlZ + content + journal::Trailer(layout);
    WriteBytes("Unit.Txt", file);
    LineList loaded;
    FileToMemo(loaded);
    EXPECT_EQ(loaded.Text(), table);
    EXPECT_EQ(ReadBytes("Unit.Txt"), file);
}

// A load waits while another copy holds the file (here in the middle of writing it), and then reads
// the table that copy left, whole.
TEST_F(UnitFileTest, LoadWaitsForTheCopyThatIsWritingTheFile) {
    WriteBytes("Unit.Txt", "A,a,1,0,9,0\r\n");
    const std::string done = "B,b,2,0,9,0\r\nC,c,3,0,9,0\r\n";
    HeldLock saver("Unit.Txt");
    saver.Write(done.substr(0, 7)); // "B,b,2,0" over the old line
    LineList loaded;
    std::atomic<bool> released{false};
    bool loadedAfterRelease = false;
    std::thread load([&] {
        FileToMemo(loaded);
        loadedAfterRelease = released;
    });
    // Long enough for a load that does not wait to be over.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    saver.Write(done);
    released = true;
    saver.Release();
    load.join();
    EXPECT_EQ(loaded.Text(), done);
    EXPECT_TRUE(loadedAfterRelease);
}

// A copy that keeps the lock (stopped, suspended) makes a save, an in-place save and a load give up
// after their wait, with a message that says why, and none touches the file: a save never writes
// under another.
TEST_F(UnitFileTest, SaveAndLoadGiveUpWhileAnotherCopyKeepsTheFile) {
    const std::string old = "A,a,1,0,9,0\r\n";
    WriteBytes("Unit.Txt", old);
    LineList loaded(DefaultTableText());
    {
        HeldLock stopped("Unit.Txt");
        std::string messages[3];
        // All wait out the same hold.
        std::thread steps[] = {
            std::thread([&] { messages[0] = IoMessage([] { MemoToFile(LineList("B,b\r\n")); }); }),
            std::thread([&] { messages[1] = IoMessage([] { RewriteInPlace("Unit.Txt", "C,c\r\n"); }); }),
            std::thread([&] { messages[2] = IoMessage([&] { FileToMemo(loaded); }); }),
        };
        for (std::thread& step : steps)
            step.join();
        for (const std::string& message : messages)
            EXPECT_EQ(message, "File in use by another copy of Tavrin");
    }
    EXPECT_EQ(loaded.Text(), DefaultTableText());
    EXPECT_EQ(ReadBytes("Unit.Txt"), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"Unit.Txt"});
}

// A file beyond any real table is refused before it is read, whatever it holds (here a sparse file
// that would read as megabytes of NULs), and stays as it was; one at the bound still loads.
TEST_F(UnitFileTest, TableFileBeyondTheBoundIsRefusedUnread) {
    for (const std::uint64_t size : {kMaxTableFileSize, kMaxTableFileSize + 1, std::uint64_t{1} << 31}) {
        SCOPED_TRACE(size);
        WriteBytes("Unit.Txt", "A,a,1,0,9,0\r\n");
        fs::resize_file("Unit.Txt", size);
        LineList table(DefaultTableText());
        if (size <= kMaxTableFileSize) {
            FileToMemo(table);
            EXPECT_EQ(table.Count(), 2u);
            continue;
        }
        try {
            FileToMemo(table);
            ADD_FAILURE() << "loaded";
        } catch (const TableFileTooLarge& error) {
            EXPECT_EQ(error.Size(), size);
            EXPECT_EQ(error.Limit(), kMaxTableFileSize);
        }
        EXPECT_EQ(table.Text(), DefaultTableText());
        EXPECT_EQ(fs::file_size("Unit.Txt"), size);
        std::string start(13, '\0');
        std::ifstream("Unit.Txt", std::ios::binary).read(start.data(), 13);
        EXPECT_EQ(start, "A,a,1,0,9,0\r\n");
    }
}
