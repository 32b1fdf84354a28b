/*
 * Loads regular files, a FIFO, standard input and in-memory text into buffers, then checks
 * contents, names, terminators and whether the storage was mapped or allocated. Tests that need
 * files create them in a TempDir of their own, and load() flattens the ErrorOr result for the
 * table and error checks. The last test walks text by line: lines() collects each line with its
 * number for comparison with a table.
 */
#include "support/MemoryBuffer.h"

#include "support/LineIterator.h"
#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace oxil;
using testsupport::TempDir;

namespace {

// Buffer is set on success and EC on failure; the other member stays empty.
struct Loaded {
  std::unique_ptr<MemoryBuffer> Buffer;
  std::error_code EC;
};

Loaded load(const std::string &Path, bool RequiresNull) {
  ErrorOr<std::unique_ptr<MemoryBuffer>> B =
      MemoryBuffer::getFile(Path, -1, RequiresNull);
  if (!B)
    return {nullptr, B.getError()};
  return {std::move(*B), {}};
}

TEST(MemoryBufferTest, MappingRule) {
  ASSERT_EQ(4096, sysconf(_SC_PAGESIZE)) << "the table assumes 4 KiB pages";
  struct Row {
    size_t Size;
    bool RequiresNull;
    MemoryBuffer::BufferKind Kind;
  };
  // In these rows a file is mapped from 16384 bytes up, unless a terminator is wanted and the size
  // is a page multiple. Such a file fills its last page and leaves no zero byte behind it. 20000
  // bytes end inside the fifth page, whose zero-filled tail supplies the terminator.
  const Row Rows[] = {
      {16383, true, MemoryBuffer::MemoryBuffer_Malloc},
      {16383, false, MemoryBuffer::MemoryBuffer_Malloc},
      {16384, true, MemoryBuffer::MemoryBuffer_Malloc}, // a page multiple
      {16384, false, MemoryBuffer::MemoryBuffer_MMap},
      {20000, true, MemoryBuffer::MemoryBuffer_MMap},
      {0, true, MemoryBuffer::MemoryBuffer_Malloc},
  };
  TempDir D;
  for (const Row &R : Rows) {
    std::string Contents(R.Size, 'q');
    // The name depends on the size alone, so rows of equal size rewrite one file. L is destroyed
    // at the end of each pass, so no earlier mapping is still in use by then.
    std::string F = D.write("f" + std::to_string(R.Size), Contents);
    Loaded L = load(F, R.RequiresNull);
    ASSERT_TRUE(L.Buffer) << L.EC.message();
    EXPECT_EQ(R.Kind, L.Buffer->getBufferKind())
        << R.Size << " " << R.RequiresNull;
    EXPECT_EQ(R.Size, L.Buffer->getBufferSize());
    EXPECT_EQ(Contents, L.Buffer->getBuffer().str());
    EXPECT_EQ(F, L.Buffer->getBufferIdentifier().str());
    if (R.RequiresNull) {
      EXPECT_EQ('\0', L.Buffer->getBufferEnd()[0]);
    }
  }
}

TEST(MemoryBufferTest, Errors) {
  TempDir D;
  Loaded Missing = load(D / "missing", true);
  EXPECT_FALSE(Missing.Buffer);
  EXPECT_EQ(ENOENT, Missing.EC.value());
  ErrorOr<std::unique_ptr<MemoryBuffer>> Dir =
      MemoryBuffer::getFile(D.path());
  // Reading a directory as a stream fails with the read error.
  ASSERT_FALSE(Dir);
  EXPECT_EQ(EISDIR, Dir.getError().value());
}

TEST(MemoryBufferTest, FifoIsReadAsAStream) {
  TempDir D;
  std::string Fifo = D / "fifo";
  ASSERT_EQ(0, mkfifo(Fifo.c_str(), 0600));
  // A FIFO does not report its length in advance, so the reader has to continue until the writer
  // closes. The "end" tail shows that the last bytes arrive too.
  std::string Payload(40000, 'p');
  Payload += "end";
  // Opening a FIFO blocks until the other end is opened as well, so writing and reading from one
  // thread would hang.
  std::thread Writer([&] {
    FILE *F = fopen(Fifo.c_str(), "w");
    fwrite(Payload.data(), 1, Payload.size(), F);
    fclose(F);
  });
  ErrorOr<std::unique_ptr<MemoryBuffer>> B = MemoryBuffer::getFile(Fifo);
  // The join comes before the ASSERT, which returns from the test on failure; destroying a
  // joinable thread would terminate the process.
  Writer.join();
  ASSERT_TRUE(bool(B));
  EXPECT_EQ(MemoryBuffer::MemoryBuffer_Malloc, (*B)->getBufferKind());
  EXPECT_EQ(Payload, (*B)->getBuffer().str());
  EXPECT_EQ('\0', (*B)->getBufferEnd()[0]);
}

TEST(MemoryBufferTest, StdinAndStreams) {
  TempDir D;
  std::string F = D.write("in", "from stdin\n");
  std::string Dash = D.write("-", "not stdin");
  // Descriptor 0 is set aside and put back right after the read, before any ASSERT can leave the
  // test, so later tests keep the real standard input.
  int Saved = dup(0);
  FILE *In = fopen(F.c_str(), "r");
  dup2(fileno(In), 0);
  ErrorOr<std::unique_ptr<MemoryBuffer>> B = MemoryBuffer::getFileOrSTDIN("-");
  dup2(Saved, 0);
  close(Saved);
  fclose(In);
  ASSERT_TRUE(bool(B));
  EXPECT_EQ("from stdin\n", (*B)->getBuffer().str());
  EXPECT_EQ("<stdin>", (*B)->getBufferIdentifier().str());

  // Only "-" itself means standard input.
  ErrorOr<std::unique_ptr<MemoryBuffer>> Other =
      MemoryBuffer::getFileOrSTDIN(Dash);
  ASSERT_TRUE(bool(Other));
  EXPECT_EQ("not stdin", (*Other)->getBuffer().str());

  std::string Big = D.write("big", std::string(50000, 'b'));
  // By the rule in MappingRule a file of 50000 bytes would be mapped; reading it as a stream
  // allocates instead.
  ErrorOr<std::unique_ptr<MemoryBuffer>> S = MemoryBuffer::getFileAsStream(Big);
  ASSERT_TRUE(bool(S));
  EXPECT_EQ(MemoryBuffer::MemoryBuffer_Malloc, (*S)->getBufferKind());
  EXPECT_EQ(50000u, (*S)->getBufferSize());
}

TEST(MemoryBufferTest, InMemoryBuffers) {
  std::string Text = "abc";
  // The buffer points into Text without copying, and R below shares the same bytes, so Text has to
  // outlive both.
  std::unique_ptr<MemoryBuffer> W = MemoryBuffer::getMemBuffer(Text, "name");
  EXPECT_EQ(Text.data(), W->getBufferStart());
  EXPECT_EQ("name", W->getBufferIdentifier().str());
  std::unique_ptr<MemoryBuffer> R = MemoryBuffer::getMemBuffer(W->getMemBufferRef());
  EXPECT_EQ(Text.data(), R->getBufferStart());
  EXPECT_EQ("name", R->getBufferIdentifier().str());

  ErrorOr<std::unique_ptr<MemoryBuffer>> C =
      MemoryBuffer::getMemBufferCopy(Text, "copy");
  ASSERT_TRUE(bool(C));
  EXPECT_NE(Text.data(), (*C)->getBufferStart());
  EXPECT_EQ("abc", (*C)->getBuffer().str());
  EXPECT_EQ('\0', (*C)->getBufferEnd()[0]);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>((*C)->getBufferStart()) % 16);

  // A buffer of size zero still has one readable byte, the terminator.
  std::unique_ptr<WritableMemoryBuffer> Z =
      WritableMemoryBuffer::getNewMemBuffer(0, "z");
  ASSERT_TRUE(Z);
  EXPECT_EQ(0u, Z->getBufferSize());
  EXPECT_EQ('\0', *Z->getBufferEnd());
  // The name is longer than the data, which shows that the two are sized independently. The
  // contents start out zeroed.
  std::unique_ptr<WritableMemoryBuffer> Zeros =
      WritableMemoryBuffer::getNewMemBuffer(100, std::string(300, 'n'));
  ASSERT_TRUE(Zeros);
  EXPECT_EQ(std::string(100, '\0'), Zeros->getBuffer().str());
  EXPECT_EQ(300u, Zeros->getBufferIdentifier().size());
  // The name stops at an embedded NUL.
  std::unique_ptr<MemoryBuffer> Cut =
      MemoryBuffer::getMemBuffer("x", StringRef("ab\0cd", 5));
  EXPECT_EQ("ab", Cut->getBufferIdentifier().str());
}

// Collects every line the iterator yields; the default-constructed iterator marks the end. Lines
// are copied into strings, so the result outlives the local buffer.
std::vector<std::pair<std::string, int64_t>>
lines(StringRef Text, bool SkipBlanks, char Comment = '\0') {
  std::unique_ptr<MemoryBuffer> B = MemoryBuffer::getMemBuffer(Text, "t");
  std::vector<std::pair<std::string, int64_t>> Out;
  for (line_iterator I(*B, SkipBlanks, Comment), E; I != E; ++I)
    Out.push_back({I->str(), I.line_number()});
  return Out;
}

TEST(LineIteratorTest, Table) {
  using Lines = std::vector<std::pair<std::string, int64_t>>;
  struct Row {
    const char *Text;
    bool SkipBlanks;
    char Comment;
    Lines Expected;
  };
  const Row Rows[] = {
      {"a\n\nb", true, 0, {{"a", 1}, {"b", 3}}},
      {"a\n\nb", false, 0, {{"a", 1}, {"", 2}, {"b", 3}}},
      {"\nx", false, 0, {{"", 1}, {"x", 2}}},
      {"\nx", true, 0, {{"x", 2}}},
      {"#c\nx", true, '#', {{"x", 2}}},
      {" #c\nx", true, '#', {{" #c", 1}, {"x", 2}}},
      {"a\r\nb", true, 0, {{"a", 1}, {"b", 2}}},
      {"a\rb", true, 0, {{"a\rb", 1}}},
      {"", true, 0, {}},
      {"a\n", false, 0, {{"a", 1}}},
      {"#1\n\n#2\ny\n", false, '#', {{"", 2}, {"y", 4}}},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, lines(R.Text, R.SkipBlanks, R.Comment))
        << '"' << R.Text << '"';
}

} // namespace
