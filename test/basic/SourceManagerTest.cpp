/*
 * Tests how SourceManager hands out locations and maps them back to files, lines, columns, macro
 * expansions and line directives. The fixture wires a manager to a fake file system and to a
 * recorder that logs diagnostics, so a test can set up odd files and compare the exact reports.
 * Files get consecutive ranges of one offset space, in the order they are added, and many expected
 * numbers follow from that order. Others are character positions counted by hand in the short
 * texts, so editing a text means recounting them.
 */
#include "basic/SourceManager.h"

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "support/SmallString.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace quorl;

namespace {

/// A file system whose files can claim sizes they do not have and refuse
/// to be read.
class FakeFileSystem : public oxil::vfs::FileSystem {
public:
  // StatSize is what a status query claims and Contents what a read delivers. The two may differ,
  // and Readable set to false makes opening fail.
  struct Fake {
    uint64_t StatSize;
    std::string Contents;
    bool Readable;
  };

  void add(const std::string &Name, std::string Contents) {
    // Taken before the next line moves Contents away; the claimed size is then the true one.
    uint64_t Size = Contents.size();
    Files[Name] = {Size, std::move(Contents), true};
  }
  // Lets a file claim 10 bytes and deliver 5, or claim gigabytes without holding them.
  void addClaim(const std::string &Name, uint64_t StatSize,
                std::string Contents, bool Readable) {
    Files[Name] = {StatSize, std::move(Contents), Readable};
  }

  oxil::ErrorOr<oxil::vfs::Status> status(const oxil::Twine &Path) override {
    std::string P = Path.str();
    // Both spellings of the root count as a directory, with index 0 in the unique ID; files start
    // at 1.
    if (P == "." || P == "/")
      return oxil::vfs::Status(P, oxil::sys::fs::UniqueID(9, 0), 0, 0, 0, 0,
                               oxil::sys::fs::file_type::directory_file,
                               oxil::sys::fs::all_all);
    // Names are matched as written, without cleaning up the path.
    auto It = Files.find(P);
    if (It == Files.end())
      return std::make_error_code(std::errc::no_such_file_or_directory);
    // The index is the position in name order: with a.h, b.h and main.cc the IDs end in 1, 2 and
    // 3. A name added later that sorts earlier shifts the ones behind it, so the tests add their
    // files before looking them up.
    uint64_t Index = std::distance(Files.begin(), It) + 1;
    return oxil::vfs::Status(P, oxil::sys::fs::UniqueID(9, Index), 0, 0, 0,
                             It->second.StatSize,
                             oxil::sys::fs::file_type::regular_file,
                             oxil::sys::fs::all_all);
  }

  class FakeFile : public oxil::vfs::File {
  public:
    // The file keeps its own copies of status and contents and does not point into the map.
    FakeFile(oxil::vfs::Status S, std::string Contents)
        : S(std::move(S)), Contents(std::move(Contents)) {}
    oxil::ErrorOr<oxil::vfs::Status> status() override { return S; }
    // The size argument is ignored and the stored contents are returned, which is how a buffer can
    // turn out shorter than the status claimed.
    oxil::ErrorOr<std::unique_ptr<oxil::MemoryBuffer>>
    getBuffer(const oxil::Twine &Name, int64_t, bool, bool) override {
      return oxil::MemoryBuffer::getMemBufferCopy(Contents, Name);
    }
    std::error_code close() override { return std::error_code(); }

  private:
    oxil::vfs::Status S;
    std::string Contents;
  };

  oxil::ErrorOr<std::unique_ptr<oxil::vfs::File>>
  openFileForRead(const oxil::Twine &Path) override {
    std::string P = Path.str();
    auto It = Files.find(P);
    // Unknown and unreadable names get the same error here; status() above tells them apart.
    if (It == Files.end() || !It->second.Readable)
      return std::make_error_code(std::errc::permission_denied);
    // The status can be dereferenced unchecked, since the name was just found in the map.
    return std::unique_ptr<oxil::vfs::File>(
        new FakeFile(*status(P), It->second.Contents));
  }

  oxil::vfs::directory_iterator dir_begin(const oxil::Twine &,
                                          std::error_code &EC) override {
    // Listing a directory always fails; the tests look files up by name.
    EC = std::make_error_code(std::errc::operation_not_supported);
    return oxil::vfs::directory_iterator();
  }
  // Reports success but changes nothing: the working directory stays the root.
  std::error_code setCurrentWorkingDirectory(const oxil::Twine &) override {
    return std::error_code();
  }
  oxil::ErrorOr<std::string> getCurrentWorkingDirectory() const override {
    return std::string("/");
  }

private:
  // Has to be an ordered map, because status() derives the unique IDs from the iteration order.
  std::map<std::string, Fake> Files;
};

// One logged diagnostic, reduced to its ID and final text.
struct Reported {
  unsigned ID;
  std::string Text;
  bool operator==(const Reported &R) const {
    return ID == R.ID && Text == R.Text;
  }
};
// Lets a failed comparison of logs print readable entries instead of raw bytes.
std::ostream &operator<<(std::ostream &OS, const Reported &R) {
  return OS << R.ID << " \"" << R.Text << "\"";
}

class Recorder : public DiagnosticConsumer {
public:
  explicit Recorder(std::vector<Reported> &Log) : Log(Log) {}
  void ReceiveDiagnostic(DiagnosticsEngine::Level,
                         const DiagnosticsEngine &Engine) override {
    // The text is formatted right away, while the engine still holds the arguments of the current
    // diagnostic.
    oxil::SmallString<64> Text;
    Engine.FormatDiagnostic(Text);
    Log.push_back({Engine.getCurrentDiagID(), Text.str().str()});
  }

private:
  // Refers to the fixture's vector, which must outlive the recorder.
  std::vector<Reported> &Log;
};

// Gives each test a fresh manager, so offsets start again at 2 and file IDs at 1.
class SourceManagerTest : public ::testing::Test {
protected:
  SourceManagerTest()
      : FS(new FakeFileSystem),
        FileMgr(FileSystemOptions(), FS),
        Diags(oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
              oxil::IntrusiveRefCntPtr<DiagnosticOptions>(
                  new DiagnosticOptions),
              new Recorder(Log)),
        SM(Diags, FileMgr) {}

  // The text is copied, so callers may pass a temporary string. The manager then takes over the
  // buffer.
  FileID addBuffer(oxil::StringRef Text, oxil::StringRef Name = "buf") {
    auto Buffer = oxil::MemoryBuffer::getMemBufferCopy(Text, Name);
    EXPECT_TRUE(bool(Buffer));
    return SM.createFileID(std::move(*Buffer));
  }
  // Returns an invalid FileID both when the lookup fails and when the manager refuses the file.
  FileID addFile(const std::string &Name,
                 SourceLocation IncludeLoc = SourceLocation(),
                 SrcMgr::CharacteristicKind Kind = SrcMgr::C_User) {
    auto Entry = FileMgr.getFile(Name);
    EXPECT_TRUE(bool(Entry)) << Name;
    // The check above records a failure without stopping, so this guard is what prevents
    // dereferencing an error.
    if (!Entry)
      return FileID();
    return SM.createFileID(*Entry, IncludeLoc, Kind);
  }
  // Makes a location from a bare offset, including offsets that belong to no file.
  static SourceLocation loc(unsigned Raw) {
    return SourceLocation::getFromRawEncoding(Raw);
  }

  // Declared first, so it is built before the recorder gets a reference to it and is destroyed
  // after the engine. FileMgr and Diags likewise come before SM, which is constructed from them.
  std::vector<Reported> Log;
  oxil::IntrusiveRefCntPtr<FakeFileSystem> FS;
  FileManager FileMgr;
  DiagnosticsEngine Diags;
  SourceManager SM;
};

// Each file takes its size plus one position, so that its end has a location of its own. Five
// characters take 2 to 7, the next ten 8 to 18, the empty buffer 19 alone, and the next free
// offset is 20.
TEST_F(SourceManagerTest, LocationLayout) {
  FileID First = addBuffer("abcde");
  FileID Second = addBuffer("0123456789");
  FileID Empty = addBuffer("");
  EXPECT_EQ(1, First.getOpaqueValue());
  EXPECT_EQ(2, Second.getOpaqueValue());
  EXPECT_EQ(2u, SM.getLocForStartOfFile(First).getRawEncoding());
  EXPECT_EQ(7u, SM.getLocForEndOfFile(First).getRawEncoding());
  EXPECT_EQ(5u, SM.getFileIDSize(First));
  EXPECT_EQ(8u, SM.getLocForStartOfFile(Second).getRawEncoding());
  EXPECT_EQ(10u, SM.getFileIDSize(Second));
  EXPECT_EQ(SM.getLocForStartOfFile(Empty), SM.getLocForEndOfFile(Empty));
  EXPECT_EQ(0u, SM.getFileIDSize(Empty));
  EXPECT_EQ(20u, SM.getNextLocalOffset());

  EXPECT_EQ(Second, SM.getNextFileID(First));
  // The last file has no successor, which is told by an invalid ID.
  EXPECT_EQ(FileID(), SM.getNextFileID(Empty));
  EXPECT_EQ(0u, SM.getFileIDSize(FileID()));
  EXPECT_TRUE(SM.getLocForStartOfFile(FileID()).isInvalid());

  struct Row {
    unsigned Raw;
    int File;
    unsigned Offset;
  };
  // Offsets 0 and 1 belong to no file. Offset 7 is the end of the first file, not the start of the
  // second.
  const Row Rows[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {6, 1, 4},
                      {7, 1, 5}, {8, 2, 0}, {17, 2, 9}, {18, 2, 10},
                      {19, 3, 0}};
  for (const Row &R : Rows) {
    std::pair<FileID, unsigned> D = SM.getDecomposedLoc(loc(R.Raw));
    EXPECT_EQ(R.File, D.first.getOpaqueValue()) << R.Raw;
    EXPECT_EQ(R.Offset, D.second) << R.Raw;
    EXPECT_EQ(R.File, SM.getFileID(loc(R.Raw)).getOpaqueValue()) << R.Raw;
  }
}

// Sets a buffer made from memory beside a file from the file system: both have a name and text,
// but a FileEntry exists for the real file alone.
TEST_F(SourceManagerTest, FileEntriesAndNames) {
  FS->add("a.cc", "int a;\n");
  FileID Buf = addBuffer("x", "<memory>");
  FileID File = addFile("a.cc");
  EXPECT_EQ(nullptr, SM.getFileEntryForID(FileID()));
  EXPECT_EQ(nullptr, SM.getFileEntryForID(FileID::get(-1)));
  EXPECT_EQ(nullptr, SM.getFileEntryForID(Buf));
  const FileEntry *Entry = SM.getFileEntryForID(File);
  ASSERT_NE(nullptr, Entry);
  EXPECT_EQ("a.cc", Entry->getName().str());
  EXPECT_TRUE(SM.hasFileInfo(Entry));
  // Goes back from the entry to the ID, the reverse of the lookup above.
  EXPECT_EQ(File, SM.translateFile(Entry));
  EXPECT_EQ("int a;\n", SM.getBufferData(File).str());
  EXPECT_EQ("a.cc", SM.getBufferName(SM.getLocForStartOfFile(File)).str());
  EXPECT_EQ("<memory>", SM.getBufferName(SM.getLocForStartOfFile(Buf)).str());
  // Offset 4 of the text is the variable's name, after the keyword and a space.
  EXPECT_EQ('a', *SM.getCharacterData(
                     SM.getLocForStartOfFile(File).getLocWithOffset(4)));
  EXPECT_TRUE(Log.empty());
}

TEST_F(SourceManagerTest, RecoveryValues) {
  bool Invalid = false;
  EXPECT_EQ("<<<<<INVALID SOURCE LOCATION>>>>>",
            SM.getBufferData(FileID(), &Invalid).str());
  EXPECT_TRUE(Invalid);
  Invalid = false;
  EXPECT_STREQ("<<<<INVALID BUFFER>>>>",
               SM.getCharacterData(SourceLocation(), &Invalid));
  EXPECT_TRUE(Invalid);
  Invalid = false;
  EXPECT_EQ("<invalid loc>", SM.getBufferName(SourceLocation(), &Invalid).str());
  EXPECT_TRUE(Invalid);
  Invalid = false;
  const oxil::MemoryBuffer *Fake = SM.getBuffer(FileID(), &Invalid);
  EXPECT_TRUE(Invalid);
  EXPECT_EQ("<<<INVALID BUFFER>>", Fake->getBuffer().str());
  EXPECT_EQ(Fake, SM.getFakeBufferForRecovery());
  Invalid = false;
  EXPECT_EQ(1u, SM.getLineNumber(FileID(), 0, &Invalid));
  EXPECT_TRUE(Invalid);
  Invalid = false;
  EXPECT_EQ(0u, SM.getSpellingLineNumber(SourceLocation(), &Invalid));
  EXPECT_TRUE(Invalid);
  EXPECT_TRUE(SM.translateLineCol(FileID(), 1, 1).isInvalid());
  EXPECT_TRUE(SM.getPresumedLoc(SourceLocation()).isInvalid());
  EXPECT_FALSE(SM.isInMainFile(SourceLocation()));
}

TEST_F(SourceManagerTest, ByteOrderMarks) {
  struct Row {
    const char *Bytes;
    // The length is passed along because some rows contain zero bytes, where a plain C string
    // would end.
    unsigned Length;
    const char *Name;
  };
  // The UTF-32 (LE) mark begins with the whole UTF-16 (LE) mark, so the longer one must be tried
  // first. The third row has a single zero byte after the shared start and must still come out as
  // UTF-16. The UTF-8 mark gives null, like text without a mark.
  const Row Rows[] = {
      {"\x00\x00\xFE\xFFx", 5, "UTF-32 (BE)"},
      {"\xFF\xFE\x00\x00x", 5, "UTF-32 (LE)"},
      {"\xFF\xFE\x00x", 4, "UTF-16 (LE)"},
      {"\xFE\xFFx", 3, "UTF-16 (BE)"},
      {"\x2B\x2F\x76x", 4, "UTF-7"},
      {"\xF7\x64\x4Cx", 4, "UTF-1"},
      {"\xDD\x73\x66\x73", 4, "UTF-EBCDIC"},
      {"\x0E\xFE\xFF", 3, "SCSU"},
      {"\xFB\xEE\x28", 3, "BOCU-1"},
      {"\x84\x31\x95\x33", 4, "GB-18030"},
      {"\xEF\xBB\xBFint", 6, nullptr},
      {"\xFF", 1, nullptr},
      {"", 0, nullptr},
  };
  for (const Row &R : Rows) {
    const char *Got =
        SrcMgr::ContentCache::getInvalidBOM(oxil::StringRef(R.Bytes, R.Length));
    if (!R.Name)
      EXPECT_EQ(nullptr, Got) << R.Length;
    else
      EXPECT_STREQ(R.Name, Got);
  }

  // Loading a file that starts with one flags the buffer and reports it.
  FS->add("le.txt", std::string("\xFF\xFE\x00\x00z", 5));
  FileID F = addFile("le.txt");
  bool Invalid = false;
  SM.getBuffer(F, &Invalid);
  EXPECT_TRUE(Invalid);
  // The whole log is compared, so a second report of the same problem would fail the test.
  const std::vector<Reported> Expected = {
      {67, "UTF-32 (LE) byte order mark detected in 'le.txt', but encoding "
           "is not supported"}};
  EXPECT_EQ(Expected, Log);
}

// The status claims 30 bytes but the file cannot be opened. The placeholder repeats its text until
// it has that size: 26 characters with the line break, then the first 4 again. This keeps the
// offsets already reserved for the file covered by a buffer.
TEST_F(SourceManagerTest, MissingFileGetsAPlaceholder) {
  FS->addClaim("gone.cc", 30, "", /*Readable=*/false);
  FileID F = addFile("gone.cc");
  bool Invalid = false;
  const oxil::MemoryBuffer *Buf = SM.getBuffer(F, &Invalid);
  EXPECT_TRUE(Invalid);
  ASSERT_NE(nullptr, Buf);
  EXPECT_EQ("<invalid>", Buf->getBufferIdentifier().str());
  EXPECT_EQ("<<<MISSING SOURCE FILE>>>\n<<<M", Buf->getBuffer().str());
  ASSERT_EQ(1u, Log.size());
  EXPECT_EQ(5u, Log[0].ID);
  // Just the beginning is compared, because the rest is an error text from the system library.
  EXPECT_EQ(0u, Log[0].Text.find("cannot open file 'gone.cc': "));
  // A failed load is not tried again.
  Invalid = false;
  // The same placeholder comes back with the flag set again, and the log still has one entry.
  EXPECT_EQ(Buf, SM.getBuffer(F, &Invalid));
  EXPECT_TRUE(Invalid);
  EXPECT_EQ(1u, Log.size());
  // Asking for the data instead of the buffer gives the text for invalid locations, not the
  // placeholder.
  EXPECT_EQ("<<<<<INVALID SOURCE LOCATION>>>>>", SM.getBufferData(F).str());
}

TEST_F(SourceManagerTest, ChangedAndOversizedFiles) {
  // Read normally: the read itself gives a shorter buffer.
  FS->addClaim("big.cc", 4294967294ull, "tiny", /*Readable=*/true);
  // This size, 2^32 - 1, is refused as too large without using the contents. One byte less is
  // still read and then reported as modified, since 4 bytes arrive instead of the claimed number.
  FS->addClaim("huge.cc", 4294967295ull, "tiny", /*Readable=*/true);
  FS->addClaim("changed.cc", 10, "12345", /*Readable=*/true);
  const FileEntry *Big = *FileMgr.getFile("big.cc");
  const FileEntry *Huge = *FileMgr.getFile("huge.cc");
  const FileEntry *Changed = *FileMgr.getFile("changed.cc");

  bool Invalid = false;
  // The content caches are asked directly, because creating a file ID for the two huge claims
  // would already fail for lack of location space.
  const oxil::MemoryBuffer *B =
      SM.getOrCreateContentCache(Big)->getBuffer(Diags, FileMgr,
                                                 SourceLocation(), &Invalid);
  EXPECT_TRUE(Invalid);
  EXPECT_EQ("tiny", B->getBuffer().str());

  // Each report above is fatal and would silence the next one.
  Diags.Reset();
  Invalid = false;
  const oxil::MemoryBuffer *H =
      SM.getOrCreateContentCache(Huge)->getBuffer(Diags, FileMgr,
                                                  SourceLocation(), &Invalid);
  EXPECT_TRUE(Invalid);
  // The refused file gets an empty buffer that still ends in a zero character, so code scanning
  // for the terminator finds it.
  EXPECT_EQ(0u, H->getBufferSize());
  EXPECT_EQ('\0', *H->getBufferEnd());

  Diags.Reset();
  Invalid = false;
  const oxil::MemoryBuffer *C =
      SM.getOrCreateContentCache(Changed)->getBuffer(Diags, FileMgr,
                                                     SourceLocation(), &Invalid);
  EXPECT_TRUE(Invalid);
  // The buffer keeps what was really read, even though it is flagged as invalid.
  EXPECT_EQ("12345", C->getBuffer().str());

  const std::vector<Reported> Expected = {
      {16, "file 'big.cc' modified since it was first processed"},
      {17, "sorry, unsupported: file 'huge.cc' is too large for Quorl to "
           "process"},
      {16, "file 'changed.cc' modified since it was first processed"},
  };
  EXPECT_EQ(Expected, Log);
}

// Loading a buffer can find a problem while a caller is still building another diagnostic. The
// second report has to wait until the first is out.
TEST_F(SourceManagerTest, ProblemsWhileAnotherDiagnosticIsInFlightAreDelayed) {
  FS->addClaim("changed.cc", 10, "12345", /*Readable=*/true);
  const SrcMgr::ContentCache *Cache =
      SM.getOrCreateContentCache(*FileMgr.getFile("changed.cc"));
  {
    // This diagnostic stays open until the builder is destroyed at the end of the block.
    DiagnosticBuilder B = Diags.Report(diag::err_unable_to_make_temp);
    B << "t";
    Cache->getBuffer(Diags, FileMgr);
  }
  // The log shows the order of emission: the open one first, complete with its argument, then the
  // delayed one.
  const std::vector<Reported> Expected = {
      {62, "unable to make temporary file: t"},
      {16, "file 'changed.cc' modified since it was first processed"},
  };
  EXPECT_EQ(Expected, Log);
}

TEST_F(SourceManagerTest, FilesMustFitTheLocationSpace) {
  // The first file starts at offset 2; a file of 2^31 - 3 bytes ends its
  // end position exactly at 2^31 - 1.
  FS->addClaim("fits.bin", (1ull << 31) - 3, "", /*Readable=*/false);
  // One byte more than fits: starting at 2, its end would be 2^31. The claimed size decides this,
  // so no contents of that length are needed.
  FS->addClaim("over.bin", (1ull << 31) - 2, "", /*Readable=*/false);
  FS->addClaim("one.bin", 1, "x", /*Readable=*/true);
  FileID Over = addFile("over.bin");
  EXPECT_TRUE(Over.isInvalid());
  ASSERT_EQ(1u, Log.size());
  EXPECT_EQ((Reported{17, "sorry, unsupported: file 'over.bin' is too large "
                          "for Quorl to process"}),
            Log[0]);
  // A refused file reserves nothing, so the next one can still start at 2.
  EXPECT_EQ(2u, SM.getNextLocalOffset());

  FileID Fits = addFile("fits.bin");
  EXPECT_EQ(1, Fits.getOpaqueValue());
  EXPECT_EQ((1u << 31) - 1, SM.getLocForEndOfFile(Fits).getRawEncoding());
  // The highest offset used must still read as a file location and not as a macro location.
  EXPECT_TRUE(SM.getLocForEndOfFile(Fits).isFileID());
  // Nothing fits after it.
  EXPECT_TRUE(addFile("one.bin").isInvalid());
  EXPECT_EQ(2u, Log.size());
  // The end position takes one offset as well, so the space is now used up.
  EXPECT_EQ(1u << 31, SM.getNextLocalOffset());
}

using SourceManagerDeathTest = SourceManagerTest;

// Running out of space for an expansion ends the process, unlike a file that does not fit, which
// gives a diagnostic and an invalid ID. The call runs in a child process so that the exit does not
// stop the test program.
TEST_F(SourceManagerDeathTest, ExpansionsMustFitTheLocationSpace) {
  FS->addClaim("fits.bin", (1ull << 31) - 3, "", /*Readable=*/false);
  ASSERT_TRUE(addFile("fits.bin").isValid());
  EXPECT_EXIT(SM.createExpansionLoc(loc(2), loc(2), loc(2), 1),
              ::testing::ExitedWithCode(1),
              "^OXIL ERROR: ran out of source locations\n$");
}

// The text mixes three kinds of line break: the pair at 1 and 2 counts as one, and the lone ones
// at 4 and 6 count as one each. Lines therefore start at 0, 3, 5 and 7.
TEST_F(SourceManagerTest, LinesOfMixedBreaks) {
  FileID F = addBuffer("a\r\nb\rc\nd");
  // Position 2, the second half of the pair, gets column 2 like position 1, not column 3.
  struct Row {
    unsigned Pos, Line, Col;
  };
  // Asked in this order, so that the cached-line paths are taken too.
  const Row Rows[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 2}, {3, 2, 1}, {4, 2, 2},
                      {5, 3, 1}, {6, 3, 2}, {7, 4, 1}, {8, 4, 2}, {2, 1, 2},
                      {0, 1, 1}, {5, 3, 1}};
  for (const Row &R : Rows) {
    // Starts as true, so the check proves that a successful call clears the flag.
    bool Invalid = true;
    EXPECT_EQ(R.Line, SM.getLineNumber(F, R.Pos, &Invalid)) << R.Pos;
    EXPECT_FALSE(Invalid);
    EXPECT_EQ(R.Col, SM.getColumnNumber(F, R.Pos, &Invalid)) << R.Pos;
    EXPECT_FALSE(Invalid);
  }
  // One past the end is allowed, two past is not.
  bool Invalid = false;
  // The last character stands at position 7 in column 1, so the end position 8 is column 2.
  // Position 9 gives column 1 with the flag set.
  EXPECT_EQ(2u, SM.getColumnNumber(F, 8, &Invalid));
  EXPECT_FALSE(Invalid);
  EXPECT_EQ(1u, SM.getColumnNumber(F, 9, &Invalid));
  EXPECT_TRUE(Invalid);

  // "\n\r" is two breaks; a trailing break leaves an empty last line.
  FileID G = addBuffer("x\n\ry\n");
  EXPECT_EQ(1u, SM.getLineNumber(G, 1));
  EXPECT_EQ(2u, SM.getLineNumber(G, 2));
  EXPECT_EQ(3u, SM.getLineNumber(G, 3));
  EXPECT_EQ(4u, SM.getLineNumber(G, 5));
  FileID E = addBuffer("");
  EXPECT_EQ(1u, SM.getLineNumber(E, 0));
  EXPECT_EQ(1u, SM.getColumnNumber(E, 0));
}

TEST_F(SourceManagerTest, SpellingLineAndColumn) {
  FileID F = addBuffer("ab\ncd\n");
  SourceLocation Start = SM.getLocForStartOfFile(F);
  // Offset 4 is the second letter of the second line, which starts at 3.
  EXPECT_EQ(2u, SM.getSpellingLineNumber(Start.getLocWithOffset(4)));
  EXPECT_EQ(2u, SM.getSpellingColumnNumber(Start.getLocWithOffset(4)));
  EXPECT_EQ(1u, SM.getSpellingColumnNumber(Start));
}

// Turns line and column, both counted from 1, back into a location. Positions that do not exist
// are moved to a nearby one instead of being refused.
TEST_F(SourceManagerTest, TranslateLineCol) {
  FileID F = addBuffer("abc\r\nde\nf");
  FileID E = addBuffer("");
  unsigned Base = SM.getLocForStartOfFile(F).getRawEncoding();
  struct Row {
    unsigned Line, Col, Offset;
  };
  const Row Rows[] = {
      // A column past the line's end stops at its line break.
      {1, 1, 0}, {1, 3, 2}, {1, 4, 3}, {1, 99, 3}, {1, 0, 3}, {2, 1, 5},
      {2, 2, 6}, {2, 9, 7}, {3, 1, 8}, {3, 5, 8},  {4, 1, 8}, {99, 7, 8},
      {0, 2, 1},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(Base + R.Offset,
              SM.translateLineCol(F, R.Line, R.Col).getRawEncoding())
        << R.Line << ":" << R.Col;
  // With no character to point at, whatever is asked gives the start, which is also the end.
  EXPECT_EQ(SM.getLocForStartOfFile(E), SM.translateLineCol(E, 1, 1));
  EXPECT_EQ(SM.getLocForStartOfFile(E), SM.translateLineCol(E, 3, 4));

  // A line start at the very end of the buffer gives the end.
  FileID T = addBuffer("ab\n");
  EXPECT_EQ(SM.getLocForEndOfFile(T), SM.translateLineCol(T, 2, 1));
}

// Compares the manager with a simple count over a long random text, because an answer may depend
// on what was asked before. The fixed seed makes the text the same in each run.
TEST_F(SourceManagerTest, LineNumbersAgreeInAnyOrder) {
  std::mt19937 Rng(1234);
  std::string Text;
  for (unsigned I = 0; I != 4000; ++I) {
    // About one character in ten is a line feed and one in ten a carriage return, so pairs,
    // reversed pairs and empty lines all turn up.
    unsigned R = Rng() % 10;
    Text += R == 0 ? '\n' : R == 1 ? '\r' : char('a' + R);
  }
  // The plain count of breaks before each position.
  std::vector<unsigned> Expected(Text.size() + 1);
  unsigned Line = 1;
  // Runs one step past the last character, since the end position has a line number as well.
  for (size_t I = 0; I <= Text.size(); ++I) {
    // Stored before counting, so a break belongs to the line it ends. A carriage return directly
    // before a line feed is not counted; the line feed counts for both.
    Expected[I] = Line;
    if (I < Text.size() &&
        (Text[I] == '\n' ||
         (Text[I] == '\r' && !(I + 1 < Text.size() && Text[I + 1] == '\n'))))
      ++Line;
  }
  FileID F = addBuffer(Text);
  // Ascending queries come first and then random jumps. Both stop at the first mismatch, which
  // would otherwise repeat thousands of times.
  for (unsigned Pos = 0; Pos <= Text.size(); ++Pos)
    ASSERT_EQ(Expected[Pos], SM.getLineNumber(F, Pos)) << "ascending " << Pos;
  for (unsigned I = 0; I != 4000; ++I) {
    unsigned Pos = Rng() % (Text.size() + 1);
    ASSERT_EQ(Expected[Pos], SM.getLineNumber(F, Pos)) << "random " << Pos;
  }
}

// Compares the file lookup with a plain scan over 300 small files, some of them empty.
TEST_F(SourceManagerTest, FileLookupsOverManyFiles) {
  std::mt19937 Rng(99);
  std::vector<std::pair<unsigned, unsigned>> Ranges; // start, size
  for (unsigned I = 0; I != 300; ++I) {
    std::string Text(Rng() % 20, 'x');
    FileID F = addBuffer(Text);
    Ranges.push_back({SM.getLocForStartOfFile(F).getRawEncoding(),
                      static_cast<unsigned>(Text.size())});
  }
  for (unsigned I = 0; I != 5000; ++I) {
    // Picks from all offsets handed out so far and leaves out 0 and 1, which belong to no file.
    unsigned Raw = 2 + Rng() % (SM.getNextLocalOffset() - 2);
    int Want = 0;
    // The upper bound is inclusive because the end position belongs to its file. The ranges do not
    // overlap, so one file matches, and IDs count from 1 where the index counts from 0.
    for (unsigned J = 0; J != Ranges.size(); ++J)
      if (Raw >= Ranges[J].first && Raw <= Ranges[J].first + Ranges[J].second)
        Want = J + 1;
    ASSERT_EQ(Want, SM.getFileID(loc(Raw)).getOpaqueValue()) << Raw;
  }
  // The counters show that the random queries went through both search strategies, so neither was
  // left untested.
  EXPECT_GT(SM.getNumBinaryProbes(), 0u);
  EXPECT_GT(SM.getNumLinearProbes(), 0u);
}

// Builds an include chain, main.cc to a.h to b.h, and checks the order in which the preprocessor
// would meet locations from different files.
TEST_F(SourceManagerTest, IncludesAndOrdering) {
  FS->add("main.cc", "#include \"a.h\"\nint x;\n");
  FS->add("a.h", "int a;\n#include \"b.h\"\n");
  FS->add("b.h", "int b;\n");
  FileID Main = addFile("main.cc");
  SM.setMainFileID(Main);
  SourceLocation MainStart = SM.getLocForStartOfFile(Main);
  // Offset 9 is the opening quote of the file name in main.cc. In a.h the same quote is at 16,
  // after a first line of seven characters.
  FileID A = addFile("a.h", MainStart.getLocWithOffset(9));
  FileID B = addFile("b.h", SM.getLocForStartOfFile(A).getLocWithOffset(16),
                     SrcMgr::C_System);
  SourceLocation InA = SM.getLocForStartOfFile(A).getLocWithOffset(4);
  SourceLocation InB = SM.getLocForStartOfFile(B).getLocWithOffset(4);
  // Lies after the include directive, so text from both headers comes before it.
  SourceLocation MainLater = MainStart.getLocWithOffset(16);

  EXPECT_TRUE(SM.isInMainFile(MainLater));
  EXPECT_FALSE(SM.isInMainFile(InA));
  EXPECT_TRUE(SM.isInSystemHeader(InB));
  EXPECT_FALSE(SM.isInSystemHeader(InA));
  EXPECT_EQ(Main, SM.translateFile(SM.getFileEntryForID(Main)));

  std::pair<FileID, unsigned> Inc = SM.getDecomposedIncludedLoc(B);
  EXPECT_EQ(A, Inc.first);
  EXPECT_EQ(16u, Inc.second);
  // The main file has no includer, which is told by an invalid ID.
  EXPECT_EQ(FileID(), SM.getDecomposedIncludedLoc(Main).first);

  struct Row {
    SourceLocation L, R;
    bool Before;
  };
  // Locations in different files are compared at the point where their include chains meet. InB
  // against MainLater becomes 9 against 16 in main.cc, and InA against InB becomes 4 against 16 in
  // a.h. An invalid location sorts before a valid one, and a location is not before itself.
  const Row Rows[] = {
      {InA, InA, false},
      {MainStart, InA, true},
      {InA, MainStart, false},
      {InA, MainLater, true},
      {InB, MainLater, true},
      {InA, InB, true},
      {InB, InA, false},
      {MainLater, InB, false},
      {SourceLocation(), InA, true},
      {InA, SourceLocation(), false},
      // The include point itself comes before the included text.
      {MainStart.getLocWithOffset(9), InA, true},
      {InA, MainStart.getLocWithOffset(9), false},
  };
  for (int Pass = 0; Pass != 2; ++Pass) // the second pass reads the cache
    for (const Row &R : Rows)
      EXPECT_EQ(R.Before, SM.isBeforeInTranslationUnit(R.L, R.R))
          << R.L.getRawEncoding() << " " << R.R.getRawEncoding();
}

// These buffers have no include relation, so the special names decide: built-in and scratch text
// comes before ordinary buffers and inline assembly after them, whatever the order of creation.
TEST_F(SourceManagerTest, UnrelatedBuffersSortByName) {
  FileID Builtin = addBuffer("x", "<built-in>");
  FileID Scratch = addBuffer("x", "<scratch space>");
  FileID Asm = addBuffer("x", "<inline asm>");
  FileID Plain1 = addBuffer("xyz", "one");
  FileID Plain2 = addBuffer("xyz", "two");
  auto At = [&](FileID F, int Off) {
    return SM.getLocForStartOfFile(F).getLocWithOffset(Off);
  };
  EXPECT_TRUE(SM.isBeforeInTranslationUnit(At(Plain1, 0), At(Builtin, 0)) ==
              false);
  EXPECT_TRUE(SM.isBeforeInTranslationUnit(At(Builtin, 0), At(Plain1, 0)));
  EXPECT_TRUE(SM.isBeforeInTranslationUnit(At(Plain1, 0), At(Asm, 0)));
  EXPECT_FALSE(SM.isBeforeInTranslationUnit(At(Asm, 0), At(Plain1, 0)));
  EXPECT_TRUE(SM.isBeforeInTranslationUnit(At(Scratch, 0), At(Plain1, 0)));
  // Plain buffers without a common includer compare by offset.
  EXPECT_TRUE(SM.isBeforeInTranslationUnit(At(Plain2, 1), At(Plain1, 2)));
  // Offset 1 of the second buffer comes before offset 2 of the first, although the first was
  // created earlier.
  EXPECT_FALSE(SM.isBeforeInTranslationUnit(At(Plain1, 2), At(Plain2, 1)));
}

// Models the use of a function-like macro by hand: the body is one expansion, and the argument is
// a second one nested inside it.
TEST_F(SourceManagerTest, Expansions) {
  FileID F = addBuffer("#define M(x) x+1\nM(y)\n");
  SourceLocation Start = SM.getLocForStartOfFile(F);
  SourceLocation Def = Start.getLocWithOffset(13);   // "x+1"
  SourceLocation Use = Start.getLocWithOffset(17);   // "M(y)"
  SourceLocation UseEnd = Start.getLocWithOffset(20);
  // The three characters of the body are spelled at 13 and expanded over the use from 17 to 20,
  // its closing parenthesis.
  SourceLocation Exp = SM.createExpansionLoc(Def, Use, UseEnd, 3);
  EXPECT_TRUE(Exp.isMacroID());
  // The argument is spelled at 19, in the use, and expands at the start of the body's expansion
  // rather than in the file.
  SourceLocation Arg =
      SM.createMacroArgExpansionLoc(Start.getLocWithOffset(19), Exp, 1);
  EXPECT_TRUE(Arg.isMacroID());

  // An offset inside an expansion carries over to the spelling, so one past the start is the plus
  // sign.
  EXPECT_EQ(Def.getLocWithOffset(1),
            SM.getSpellingLoc(Exp.getLocWithOffset(1)));
  // The expansion location ignores that offset: the whole body maps to the start of the use.
  EXPECT_EQ(Use, SM.getExpansionLoc(Exp.getLocWithOffset(2)));
  // Takes two steps, from the argument to the body's expansion and from there to the file.
  EXPECT_EQ(Use, SM.getExpansionLoc(Arg));
  EXPECT_EQ(Start.getLocWithOffset(19), SM.getSpellingLoc(Arg));
  std::pair<FileID, unsigned> Spell =
      SM.getDecomposedSpellingLoc(Exp.getLocWithOffset(2));
  EXPECT_EQ(F, Spell.first);
  // The body starts at 13 and the location lies 2 into it.
  EXPECT_EQ(15u, Spell.second);
  std::pair<FileID, unsigned> Expd = SM.getDecomposedExpansionLoc(Arg);
  EXPECT_EQ(F, Expd.first);
  EXPECT_EQ(17u, Expd.second);

  CharSourceRange R = SM.getExpansionRange(Arg);
  EXPECT_EQ(Use, R.getBegin());
  EXPECT_EQ(UseEnd, R.getEnd());
  EXPECT_TRUE(R.isTokenRange());
  // Goes up one level only, so it gives the body's expansion, while the full range above ends in
  // the file.
  CharSourceRange Imm = SM.getImmediateExpansionRange(Arg);
  EXPECT_EQ(Exp, Imm.getBegin());
  EXPECT_EQ(Exp, Imm.getEnd());

  const SrcMgr::SLocEntry &ArgEntry = SM.getSLocEntry(SM.getFileID(Arg));
  // An argument expansion has no range of its own in a use, which sets it apart from the
  // function-like one below.
  EXPECT_TRUE(ArgEntry.getExpansion().isMacroArgExpansion());
  EXPECT_TRUE(SM.getSLocEntry(SM.getFileID(Exp))
                  .getExpansion()
                  .isFunctionMacroExpansion());

  SourceLocation End;
  EXPECT_FALSE(SM.isAtEndOfImmediateMacroExpansion(Exp));
  // The body has length 3, so offset 3 is its end position. The out parameter then receives the
  // end of the use.
  EXPECT_TRUE(SM.isAtEndOfImmediateMacroExpansion(Exp.getLocWithOffset(3),
                                                  &End));
  EXPECT_EQ(UseEnd, End);
  EXPECT_TRUE(SM.isAtEndOfImmediateMacroExpansion(Arg.getLocWithOffset(1)));

  // Expansion entries are no files.
  EXPECT_TRUE(SM.getLocForStartOfFile(SM.getFileID(Exp)).isInvalid());
  bool Invalid = false;
  SM.getBufferData(SM.getFileID(Exp), &Invalid);
  EXPECT_TRUE(Invalid);
  // A macro location takes the kind of the file it expands in.
  EXPECT_EQ(SrcMgr::C_User, SM.getFileCharacteristic(Arg));
}

// Records a line note by hand, as a line directive would, and compares answers before and after
// it. Locations ahead of the note keep their physical name and line.
TEST_F(SourceManagerTest, LineDirectives) {
  FileID F = addBuffer("a\nb\n#line 10 \"x.h\"\nc\nd\n", "main");
  SM.setMainFileID(F);
  SourceLocation Start = SM.getLocForStartOfFile(F);
  // Names are numbered from 0 in the order first seen, and a repeated name gets its old number.
  unsigned NameID = SM.getLineTableFilenameID("x.h");
  EXPECT_EQ(0u, NameID);
  EXPECT_EQ(NameID, SM.getLineTableFilenameID("x.h"));
  EXPECT_EQ(1u, SM.getLineTableFilenameID("y.h"));
  // Recorded at the directive's line break (offset 18): "c" on the next
  // line becomes line 10 of "x.h".
  SM.AddLineNote(Start.getLocWithOffset(18), 10, static_cast<int>(NameID),
                 /*IsFileEntry=*/true, false, SrcMgr::C_System);

  PresumedLoc Before = SM.getPresumedLoc(Start.getLocWithOffset(2));
  EXPECT_STREQ("main", Before.getFilename());
  EXPECT_EQ(2u, Before.getLine());
  EXPECT_EQ(F, Before.getFileID());

  PresumedLoc After = SM.getPresumedLoc(Start.getLocWithOffset(19));
  EXPECT_STREQ("x.h", After.getFilename());
  // The name comes from the directive and not from a loaded file, so no file ID goes with it.
  EXPECT_EQ(FileID(), After.getFileID());
  EXPECT_EQ(10u, After.getLine());
  EXPECT_EQ(1u, After.getColumn());
  // The note is marked as entering a file, so it acts like an include from the offset just before
  // it, 18 - 1.
  EXPECT_EQ(Start.getLocWithOffset(17), After.getIncludeLoc());

  PresumedLoc Raw = SM.getPresumedLoc(Start.getLocWithOffset(19), false);
  EXPECT_STREQ("main", Raw.getFilename());
  EXPECT_EQ(4u, Raw.getLine());

  // The kind given with the note applies from there on; text before it keeps the kind of its file.
  EXPECT_TRUE(SM.isInSystemHeader(Start.getLocWithOffset(19)));
  EXPECT_FALSE(SM.isInSystemHeader(Start.getLocWithOffset(2)));
  // After a note that enters another file, the text no longer counts as part of the main file,
  // although it lies in the same buffer.
  EXPECT_FALSE(SM.isInMainFile(Start.getLocWithOffset(19)));
  EXPECT_TRUE(SM.isInMainFile(Start.getLocWithOffset(2)));

  // The lookup finds the last note at or before the offset: none for 5, the one at 18 for 30.
  const LineEntry *E = SM.getLineTable().FindNearestLineEntry(F, 5);
  EXPECT_EQ(nullptr, E);
  E = SM.getLineTable().FindNearestLineEntry(F, 30);
  ASSERT_NE(nullptr, E);
  EXPECT_EQ(18u, E->FileOffset);
}

TEST_F(SourceManagerTest, LineNoteIncludeOffsets) {
  // Notes given as (offset, entry 1 / exit 2 / plain 0); the include offset
  // each records.
  struct Note {
    unsigned Offset, Kind, IncludeOffset;
  };
  // In the nested case the note at 30 leaves the file entered at 20, so it takes back 9, the
  // include offset in force since 10. In the last case it leaves the outermost file and falls back
  // to 0.
  const std::vector<std::vector<Note>> Cases = {
      // Leaving a file never entered: offset 0, nothing read past the list.
      {{10, 2, 0}},
      {{10, 0, 0}, {20, 2, 0}},
      // Entering: just before the directive; a plain note keeps it.
      {{10, 1, 9}, {20, 0, 9}},
      // Leaving goes back to the includer's own include offset.
      {{10, 1, 9}, {20, 1, 19}, {30, 2, 9}},
      {{10, 1, 9}, {30, 2, 0}},
  };
  for (const std::vector<Note> &Notes : Cases) {
    // A new buffer for each case keeps the notes of one case out of the next.
    FileID F = addBuffer(std::string(40, '\n'), "notes");
    SourceLocation Start = SM.getLocForStartOfFile(F);
    for (const Note &N : Notes) {
      // The name argument -1 gives no file name, and the kind is turned into the separate entry
      // and exit flags.
      SM.AddLineNote(Start.getLocWithOffset(N.Offset), 5, -1, N.Kind == 1,
                     N.Kind == 2, SrcMgr::C_User);
      // Asked at the note's own offset, so it must return the note just added, not an earlier one.
      const LineEntry *E = SM.getLineTable().FindNearestLineEntry(F, N.Offset);
      ASSERT_NE(nullptr, E);
      EXPECT_EQ(N.Offset, E->FileOffset);
      EXPECT_EQ(N.IncludeOffset, E->IncludeOffset)
          << "note at " << N.Offset << " of " << Notes.size();
    }
  }
}

// Clearing drops the IDs and locations but keeps what was loaded for a file, so adding it again
// need not read it or compute its lines anew.
TEST_F(SourceManagerTest, ClearIDTablesKeepsContentCaches) {
  FS->add("k.cc", "one\ntwo\n");
  FileID F = addFile("k.cc");
  // Asking for a line builds the line table that is checked after the clearing.
  EXPECT_EQ(2u, SM.getLineNumber(F, 5));
  const SrcMgr::ContentCache *Cache =
      SM.getOrCreateContentCache(SM.getFileEntryForID(F));
  SM.clearIDTables();
  // The offset space starts over, so earlier FileIDs and locations must not be used past this
  // point.
  EXPECT_EQ(2u, SM.getNextLocalOffset());
  EXPECT_EQ(FileID(), SM.getMainFileID());
  FileID Again = addFile("k.cc");
  EXPECT_EQ(1, Again.getOpaqueValue());
  EXPECT_EQ(Cache, SM.getOrCreateContentCache(SM.getFileEntryForID(Again)));
  // Checked before a line is asked for again, so the table must be the one built before the
  // clearing.
  EXPECT_NE(nullptr, Cache->SourceLineCache);
  EXPECT_EQ(2u, SM.getLineNumber(Again, 5));
}

} // namespace
