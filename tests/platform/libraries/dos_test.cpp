// DOS files: case-blind names, record files with their error numbers, text
// files, and the directory search.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "platform/libraries/dos.h"
#include "tests/support/platform_fixture.h"

namespace {

// Runs the DOS file library on small files made on disk and checks both the bytes and the error
// numbers that come back. A typical test puts exact contents down with MAKE_FILE, binds a name
// with ASSIGN, opens it with RESET or REWRITE at a record size, and then works in whole records.
// Outcomes arrive through IORESULT, which hands over the pending error and clears it. Because a
// pending error stops later operations, a test must take the result before the next step it wants
// carried out. The directory searches report through DOSERROR instead.
void MAKE_FILE(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
}

class DOS : public PLATFORM_TEST {
protected:
    // Tests make files under bare relative names and leave them behind, so they count on this
    // member for a folder of their own.
    SCRATCH_DIRECTORY dir_;
};

TEST_F(DOS, NamesAreMatchedCaseBlind) {
    MAKE_FILE("world90.wld", "ABCD");
    DOS_FILE f;
    ASSIGN(f, "WORLD90.wld");
    RESET(f, 2);
    ASSERT_EQ(IORESULT(), 0);
    std::array<char, 2> record{};
    READ_RECORD(f, record.data());
    EXPECT_EQ(IORESULT(), 0);
    EXPECT_EQ(std::string(record.data(), 2), "AB");
    // The size is counted in records: 4 bytes at a record size of 2 give 2.
    EXPECT_EQ(FILESIZE(f), 2);
    CLOSE(f);
    EXPECT_EQ(IORESULT(), 0);
    EXPECT_EQ(DOS_RESOLVE_NAME("World90.WLD"), "world90.wld");
    // A name that matches nothing on disk comes back as given, so a new file can be created under
    // it.
    EXPECT_EQ(DOS_RESOLVE_NAME("new.sav"), "new.sav");
    // From here two names differ only in case, which needs a case-sensitive file system.
    MAKE_FILE("World90.wld", "");
    EXPECT_EQ(DOS_RESOLVE_NAME("World90.wld"), "World90.wld");  // an exact match wins
}

TEST_F(DOS, OpenErrors) {
    DOS_FILE f;
    ASSIGN(f, "missing.dat");
    RESET(f, 1);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_FOUND);
    EXPECT_EQ(f.HANDLE, nullptr);
    ASSIGN(f, "");
    RESET(f, 1);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_FOUND);
    // A missing folder has its own error, apart from a missing file, and creating a file there
    // fails in the same way.
    ASSIGN(f, "nodir/x.dat");
    RESET(f, 1);
    EXPECT_EQ(IORESULT(), IO_PATH_NOT_FOUND);
    REWRITE(f, 1);
    EXPECT_EQ(IORESULT(), IO_PATH_NOT_FOUND);
    std::filesystem::create_directory("folder");
    ASSIGN(f, "folder");
    RESET(f, 1);
    EXPECT_EQ(IORESULT(), IO_ACCESS_DENIED);
    // The refused RESET left f closed, so the read must report that before it touches the buffer;
    // only for that reason may the buffer be null.
    READ_RECORD(f, nullptr);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN);
    CLOSE(f);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN);
}

TEST_F(DOS, ReadOnlyFilesOpenOnlyForReading) {
    MAKE_FILE("locked.sav", "xy");
    chmod("locked.sav", 0444);
    DOS_FILE f;
    ASSIGN(f, "LOCKED.SAV");
    RESET(f, 2);
    EXPECT_EQ(IORESULT(), IO_ACCESS_DENIED);
    REWRITE(f, 2);
    EXPECT_EQ(IORESULT(), IO_ACCESS_DENIED);
    // FILEMODE is consulted when a file is opened: 0 asks for reading only, so the RESET refused
    // above now succeeds on the same file. The later write is then refused because of the mode f
    // was opened in.
    FILEMODE = 0;
    RESET(f, 2);
    EXPECT_EQ(IORESULT(), 0);
    char record[2];
    READ_RECORD(f, record);
    EXPECT_EQ(IORESULT(), 0);
    WRITE_RECORD(f, record);
    EXPECT_EQ(IORESULT(), IO_ACCESS_DENIED);
    CLOSE(f);
    EXPECT_EQ(IORESULT(), 0);
}

TEST_F(DOS, AShortReadIsError100AndLeavesTheRecord) {
    MAKE_FILE("runs.map", "abc");
    DOS_FILE f;
    ASSIGN(f, "runs.map");
    RESET(f, 2);
    char record[2];
    READ_RECORD(f, record);
    ASSERT_EQ(IORESULT(), 0);
    // Three bytes at record size 2: the first read took "ab", and this one finds only "c", which
    // is no whole record.
    READ_RECORD(f, record);
    EXPECT_EQ(IORESULT(), IO_DISK_READ_ERROR);
    EXPECT_EQ(std::string(record, 2), "ab");  // the last record read stays
    READ_RECORD(f, record);
    EXPECT_EQ(IORESULT(), IO_DISK_READ_ERROR);
}

TEST_F(DOS, ManyRecordsAtOnceLeaveAnyErrorToTheNextSingleRead) {
    MAKE_FILE("runs.map", "abcde");
    DOS_FILE f;
    ASSIGN(f, "runs.map");
    RESET(f, 2);
    char records[8] = {};
    // Asks for 4 records where 5 bytes hold 2 whole ones. The returned count is the only sign of
    // the shortfall, since IORESULT stays 0.
    EXPECT_EQ(READ_RECORDS(f, records, 4), 2);  // the fifth byte is half a record
    EXPECT_EQ(IORESULT(), 0);
    EXPECT_EQ(std::string(records, 4), "abcd");
    char record[2] = {'?', '?'};
    READ_RECORD(f, record);  // fails on that half as it would have
    EXPECT_EQ(IORESULT(), IO_DISK_READ_ERROR);
    EXPECT_EQ(std::string(record, 2), "??");
    // The failed single read used up the odd byte, so nothing is left; even then the call returns
    // 0 without raising an error.
    EXPECT_EQ(READ_RECORDS(f, records, 4), 0);
    EXPECT_EQ(IORESULT(), 0);
    CLOSE(f);

    // A file not open for reading, or an error pending: nothing read, and the
    // single read tells why.
    EXPECT_EQ(READ_RECORDS(f, records, 4), 0);
    READ_RECORD(f, record);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN);
    // Opens f for writing only. The mode counts at the RESET, so putting FILEMODE back to 2
    // straight afterwards does not change how f was opened.
    FILEMODE = 1;
    RESET(f, 2);
    FILEMODE = 2;
    ASSERT_EQ(IORESULT(), 0);
    EXPECT_EQ(READ_RECORDS(f, records, 4), 0);
    READ_RECORD(f, record);
    EXPECT_EQ(IORESULT(), IO_ACCESS_DENIED);
    CLOSE(f);
    RESET(f, 2);
    ASSERT_EQ(IORESULT(), 0);
    DOS_FILE missing;
    ASSIGN(missing, "missing.dat");
    RESET(missing, 2);
    // f is open and has data, but the error raised through the other file blocks it too: the
    // pending error is shared by all files. The call must neither clear nor replace that error,
    // which the next line still finds.
    EXPECT_EQ(READ_RECORDS(f, records, 4), 0);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_FOUND);
    EXPECT_EQ(READ_RECORDS(f, records, 1), 1);  // and read once it is taken
    CLOSE(f);
}

TEST_F(DOS, AnErrorStaysPendingAndStopsFurtherOperations) {
    DOS_FILE missing, other;
    ASSIGN(missing, "missing.dat");
    RESET(missing, 1);
    ASSIGN(other, "made.dat");
    REWRITE(other, 1);  // ignored: the error of the RESET is still pending
    EXPECT_FALSE(std::filesystem::exists("made.dat"));
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_FOUND);
    // Taking the error cleared it, so a second call gives 0, and the same REWRITE now creates the
    // file.
    EXPECT_EQ(IORESULT(), 0);
    REWRITE(other, 1);
    EXPECT_EQ(IORESULT(), 0);
    EXPECT_TRUE(std::filesystem::exists("made.dat"));
}

TEST_F(DOS, RewriteSeekAndWrite) {
    MAKE_FILE("game1.sav", "old contents");
    DOS_FILE f;
    ASSIGN(f, "GAME1.SAV");
    REWRITE(f, 4);
    EXPECT_EQ(FILESIZE(f), 0);  // truncated
    for (const char* r : {"aaaa", "bbbb", "cccc"}) WRITE_RECORD(f, r);
    EXPECT_EQ(FILESIZE(f), 3);
    // Positions count records from 0, so 1 is byte 4, the start of "bbbb".
    SEEK(f, 1);
    char record[4];
    READ_RECORD(f, record);
    EXPECT_EQ(std::string(record, 4), "bbbb");
    // The read left the position at byte 8, so this replaces "cccc". No SEEK comes between the
    // two; the library has to manage the switch from reading to writing by itself.
    WRITE_RECORD(f, "dddd");  // a write right after a read
    SEEK(f, 0);
    READ_RECORD(f, record);
    EXPECT_EQ(std::string(record, 4), "aaaa");
    CLOSE(f);
    EXPECT_EQ(IORESULT(), 0);
    std::ifstream in("game1.sav", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "aaaabbbbdddd");
}

// Runs 400 mixed operations on the file and on a string that models it, comparing after each one.
// The string holds the bytes the file must have, and a byte offset follows the file position,
// which a seek may put past the end.
TEST_F(DOS, ReadsWritesAndSeeksInAnyOrderSeeTheFileAsItStands) {
    // Against the bytes the file must hold: records read a byte at a time and
    // through the library, a read that runs off the end, writes right after reads.
    for (uint16_t size : {uint16_t{2}, uint16_t{40}}) {
        SCOPED_TRACE(size);
        std::string model;
        for (int i = 0; i < 5 * size; ++i) model += static_cast<char>('a' + i % 26);
        MAKE_FILE("mixed.dat", model);
        DOS_FILE f;
        ASSIGN(f, "mixed.dat");
        RESET(f, size);
        std::size_t at = 0;
        std::vector<char> record(size), written(size);
        // A fixed seed and a wrapping 32-bit generator give the same sequence on every run, so a
        // failure at a given step can be repeated. The choices use the higher bits, as the lowest
        // ones of such a generator repeat after short periods.
        uint32_t random = 1990;
        for (int step = 0; step < 400; ++step) {
            random = random * 1103515245u + 12345u;
            // Values 0 to 3 read, 4 and 5 write, 6 seeks and 7 checks the size. About half of the
            // 3s read several records at once; the rest fall through to the single read.
            const uint32_t what = (random >> 16) % 8;
            if (what == 3 && (random >> 12) % 2 == 0) {
                // Several records at once stop where one by one would fail.
                const int32_t count = static_cast<int32_t>(1 + (random >> 20) % 4);
                std::vector<char> records(static_cast<std::size_t>(count) * size, '?');
                const int32_t got = READ_RECORDS(f, records.data(), count);
                ASSERT_EQ(IORESULT(), 0) << step;
                // Whole records left from here: with 200 bytes, size 40 and offset 120 there are
                // 2, so asking for 4 must give 2. The comparison comes first because the unsigned
                // subtraction would wrap past the end.
                const std::size_t whole = at < model.size() ? (model.size() - at) / size : 0;
                ASSERT_EQ(got, static_cast<int32_t>(std::min<std::size_t>(whole, count))) << step;
                ASSERT_EQ(std::string(records.begin(), records.begin() + got * size), model.substr(at, got * size))
                    << step;
                at += static_cast<std::size_t>(got) * size;
            } else if (what < 4) {
                // The filler shows whether a failed read left the record untouched.
                std::fill(record.begin(), record.end(), '?');
                READ_RECORD(f, record.data());
                const int16_t result = IORESULT();
                if (at + size <= model.size()) {
                    ASSERT_EQ(result, 0) << step;
                    ASSERT_EQ(std::string(record.begin(), record.end()), model.substr(at, size)) << step;
                    at += size;
                } else {
                    ASSERT_EQ(result, IO_DISK_READ_ERROR) << step;
                    ASSERT_EQ(std::string(record.begin(), record.end()), std::string(size, '?')) << step;
                    // The larger value is kept so that a position already past the end stays where
                    // it is.
                    at = std::max(at, model.size());  // what there was is taken
                }
            } else if (what < 6) {
                for (char& c : written) c = static_cast<char>('A' + (random >> 8) % 26);
                WRITE_RECORD(f, written.data());
                ASSERT_EQ(IORESULT(), 0) << step;
                if (at > model.size()) model.resize(at, '\0');  // a write past the end leaves a gap of zeros
                // Overwrites what exists and appends the rest. At offset 10 of 10 bytes with size
                // 2, no bytes are replaced and 2 are added, making 12.
                model.replace(at, std::min<std::size_t>(size, model.size() - at), written.data(), size);
                at += size;
            } else if (what == 6) {
                // Reaches from the first record to one record past the end: 10 bytes at size 2
                // allow 0 to 6, where 6 is byte 12. A write there has to fill bytes 10 and 11 with
                // zeros.
                const int32_t to = static_cast<int32_t>((random >> 4) % (model.size() / size + 2));
                SEEK(f, to);
                ASSERT_EQ(IORESULT(), 0) << step;
                at = static_cast<std::size_t>(to) * size;
            } else {
                ASSERT_EQ(FILESIZE(f), static_cast<int32_t>(model.size() / size)) << step;
            }
        }
        CLOSE(f);
        ASSERT_EQ(IORESULT(), 0);
        std::ifstream in("mixed.dat", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), model);
    }
}

TEST_F(DOS, AFailedWriteIsError101) {
    // On Linux this device opens normally but fails every write for lack of space, so the REWRITE
    // must still succeed.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    DOS_FILE f;
    ASSIGN(f, "/dev/full");
    REWRITE(f, 128);
    ASSERT_EQ(IORESULT(), 0);
    std::vector<char> record(128, 'x');
    WRITE_RECORD(f, record.data());
    // Taken before the CLOSE, so that a failed write is not still pending when the file is closed.
    int16_t write_result = IORESULT();
    CLOSE(f);
    int16_t close_result = IORESULT();
    // Buffered, the failure shows at the write or at the close.
    EXPECT_TRUE(write_result == IO_DISK_WRITE_ERROR || close_result == IO_DISK_WRITE_ERROR);
}

// A commit flushes what the stream holds and asks the disk to keep it; a disk
// that refuses, a file not open or a folder not there fail as a write would.
TEST_F(DOS, CommitsAndWhatTheDiskRefuses) {
    std::vector<std::string> steps;
    // The hook is told of each step as text, and returning false makes that step fail; here a step
    // naming "refused" does. It holds a reference to the local list, so DOS_RESET must remove it
    // before the test ends.
    DOS_SET_DISK_HOOK([&](const std::string& step) {
        steps.push_back(step);
        return step.find("refused") == std::string::npos;
    });
    DOS_FILE f;
    ASSIGN(f, "kept.dat");
    REWRITE(f, 2);
    WRITE_RECORD(f, "ab");
    COMMIT(f);
    EXPECT_EQ(IORESULT(), 0);
    {
        // f is still open here, so the bytes can be seen only if the commit pushed them out.
        std::ifstream in("kept.dat", std::ios::binary);  // no longer in the stream's buffer
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "ab");
    }
    CLOSE(f);
    COMMIT_FOLDER("KEPT.DAT");
    EXPECT_EQ(IORESULT(), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"COMMIT kept.dat", "COMMIT FOLDER KEPT.DAT"}));

    COMMIT(f);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN);
    COMMIT_FOLDER("nodir/x.dat");
    EXPECT_EQ(IORESULT(), IO_DISK_WRITE_ERROR);
    COMMIT_FOLDER("refused.dat");
    EXPECT_EQ(IORESULT(), IO_DISK_WRITE_ERROR);
    // f is closed but still bound to kept.dat. A refused rename must leave the old file in place
    // and make no new one.
    RENAME(f, "refused.dat");
    EXPECT_EQ(IORESULT(), IO_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::exists("kept.dat"));
    EXPECT_FALSE(std::filesystem::exists("refused.dat"));
    ASSIGN(f, "refused.dat");
    // Creating the file is not refused, only its commit is; once that error is taken, the close
    // succeeds.
    REWRITE(f, 2);
    COMMIT(f);
    EXPECT_EQ(IORESULT(), IO_DISK_WRITE_ERROR);
    CLOSE(f);
    EXPECT_EQ(IORESULT(), 0);

    // A write the disk cannot take shows at the commit at the latest.
    if (std::filesystem::exists("/dev/full")) {
        ASSIGN(f, "/dev/full");
        REWRITE(f, 2);
        WRITE_RECORD(f, "ab");
        COMMIT(f);
        EXPECT_EQ(IORESULT(), IO_DISK_WRITE_ERROR);
    }
    DOS_RESET();
    steps.clear();
    ASSIGN(f, "kept.dat");
    RESET(f, 2);
    COMMIT(f);
    EXPECT_TRUE(steps.empty()) << "the hook is gone after DOS_RESET";
}

TEST_F(DOS, TextFilesReadLineByLine) {
    // Lines end in CR LF or in LF alone, and the last has no ending at all yet must still be
    // returned.
    MAKE_FILE("zandrik.hlp", "notes\r\n@@\r\nTitle\nlast line");
    DOS_TEXT t;
    ASSIGN(t, "ZANDRIK.HLP");
    RESET(t);
    ASSERT_EQ(IORESULT(), 0);
    std::vector<std::string> lines;
    while (!AT_EOF(t)) {
        std::string line;
        READLN(t, line);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"notes", "@@", "Title", "last line"}));
    std::string after;
    // Reading past the end gives an empty line and raises no error.
    READLN(t, after);
    EXPECT_EQ(after, "");
    CLOSE(t);
    EXPECT_EQ(IORESULT(), 0);
}

TEST_F(DOS, CtrlZEndsAText) {
    // Byte 0x1A marks the end of a DOS text, so AT_EOF must hold although bytes follow. The escape
    // stops before "hidden" only because h is no hex digit; a word starting with a to f would
    // change the byte.
    MAKE_FILE("help.txt", "one\r\ntwo\r\n\x1Ahidden\r\n");
    DOS_TEXT t;
    ASSIGN(t, "help.txt");
    RESET(t);
    std::string line;
    READLN(t, line);
    READLN(t, line);
    EXPECT_EQ(line, "two");
    EXPECT_TRUE(AT_EOF(t));
}

// Collects names in the order the search gives them, so the expected lists check the order too.
// The search must end with 18 even when nothing matched; another error, such as the 3 for a
// missing folder, fails here.
std::vector<std::string> FIND_ALL(const std::string& mask, uint8_t attr) {
    std::vector<std::string> names;
    SEARCHREC s;
    FINDFIRST(mask, attr, s);
    while (DOSERROR == 0) {
        names.push_back(s.NAME);
        FINDNEXT(s);
    }
    EXPECT_EQ(DOSERROR, 18);
    return names;
}

TEST_F(DOS, FindFirstMatchesMasksAndTheAttributeRule) {
    // Two of these appear in no list below, as they do not fit 8.3 names: "a-very-long-name.sav"
    // has too long a name and "b.save" too long an extension. ".sav" counts as hidden and shows
    // only when HIDDEN is asked for.
    for (const char* n : {"game2.sav", "GAME1.SAV", "notes.txt", "README", ".sav", "a-very-long-name.sav", "b.save"})
        MAKE_FILE(n, "12345");
    std::filesystem::create_directory("saves.sav");
    MAKE_FILE("locked.sav", "");
    chmod("locked.sav", 0444);
    using V = std::vector<std::string>;
    EXPECT_EQ(FIND_ALL("*.sav", 0), (V{"GAME1.SAV", "game2.sav", "locked.sav"}));
    EXPECT_EQ(FIND_ALL("*.SAV", 0), (V{"GAME1.SAV", "game2.sav", "locked.sav"}));
    EXPECT_EQ(FIND_ALL("GAME?.SAV", 0), (V{"GAME1.SAV", "game2.sav"}));
    EXPECT_EQ(FIND_ALL("*.*", 0), (V{"GAME1.SAV", "game2.sav", "locked.sav", "notes.txt", "README"}));
    EXPECT_EQ(FIND_ALL("*", 0), (V{"README"}));
    // The attribute adds folders to the ordinary files instead of limiting the search to them. The
    // read-only file needs no attribute to be listed.
    EXPECT_EQ(FIND_ALL("*.sav", DIRECTORY), (V{"GAME1.SAV", "game2.sav", "locked.sav", "saves.sav"}));
    EXPECT_EQ(FIND_ALL("*.sav", HIDDEN), (V{".sav", "GAME1.SAV", "game2.sav", "locked.sav"}));
    EXPECT_EQ(FIND_ALL("*.map", 0), V{});
    SEARCHREC s;
    FINDFIRST("notes.txt", 0, s);
    EXPECT_EQ(s.SIZE, 5);
    EXPECT_EQ(s.ATTR & DIRECTORY, 0);
    FINDFIRST("locked.sav", 0, s);
    EXPECT_NE(s.ATTR & READONLY, 0);
    FINDFIRST("nodir/*.sav", 0, s);
    EXPECT_EQ(DOSERROR, 3);
}

// Name and extension are matched separately, ignoring case. "GAME?" covers at most five
// characters, so GAME12 fails, and "*" without a dot asks for an empty extension, which README has
// and a.txt lacks.
TEST(DOS_MASK, EightThreeRules) {
    struct CASE {
        const char* MASK;
        const char* NAME;
        bool MATCHES;
    };
    const CASE cases[] = {
        {"*.sav", "GAME1.SAV", true},
        {"G?ME1.SAV", "game1.sav", true},
        {"GAME?.SAV", "GAME.SAV", true},  // ? at a part's end stands for nothing too
        {"GAME?.SAV", "GAME12.SAV", false},
        {"*A.TXT", "xyz.txt", true},      // a star ends its part: what follows is ignored
        {"*.*", "README", true},
        {"*", "README", true},
        {"*", "a.txt", false},
        {"*.", "README", true},
        {"A*.T*", "abc.txt", true},
        {"a*.txt", "bcd.txt", false},
        {"???.map", "world90.map", false},
    };
    for (const CASE& c : cases) EXPECT_EQ(DOS_MASK_MATCHES(c.MASK, c.NAME), c.MATCHES) << c.MASK << " " << c.NAME;
}

}  // namespace
