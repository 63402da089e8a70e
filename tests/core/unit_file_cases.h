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
