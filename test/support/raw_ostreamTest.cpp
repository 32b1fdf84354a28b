#include "support/raw_ostream.h"

#include "support/Format.h"
#include "support/SmallString.h"

#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace oxil;

namespace {

// Records every hand-over to the sink, to show how writes are split.
class RecordingStream : public raw_ostream {
public:
  std::vector<std::string> Writes;
  size_t Preferred;

  explicit RecordingStream(size_t Preferred = 0, bool Unbuffered = false)
      : raw_ostream(Unbuffered), Preferred(Preferred) {}
  ~RecordingStream() override { flush(); }

  std::string all() const {
    std::string S;
    for (const std::string &W : Writes)
      S += W;
    return S;
  }

private:
  void write_impl(const char *Ptr, size_t Size) override {
    Writes.emplace_back(Ptr, Size);
  }
  uint64_t current_pos() const override {
    uint64_t N = 0;
    for (const std::string &W : Writes)
      N += W.size();
    return N;
  }
  size_t preferred_buffer_size() const override { return Preferred; }
};

std::vector<size_t> sizes(const RecordingStream &S) {
  std::vector<size_t> V;
  for (const std::string &W : S.Writes)
    V.push_back(W.size());
  return V;
}

TEST(raw_ostreamTest, IndentChunks) {
  struct Row {
    unsigned N;
    std::vector<size_t> Chunks;
  };
  const Row Rows[] = {{0, {}},          {1, {1}},         {79, {79}},
                      {80, {79, 1}},    {158, {79, 79}},  {200, {79, 79, 42}}};
  for (const Row &R : Rows) {
    RecordingStream S(0, /*Unbuffered=*/true);
    S.indent(R.N);
    EXPECT_EQ(R.Chunks, sizes(S)) << "indent " << R.N;
    EXPECT_EQ(std::string(R.N, ' '), S.all());
  }
}

TEST(raw_ostreamTest, WriteEscaped) {
  struct Row {
    std::string In;
    const char *Octal;
    const char *Hex;
  };
  const Row Rows[] = {
      {"plain text", "plain text", "plain text"},
      {"a\\b", "a\\\\b", "a\\\\b"},
      {"\t\n\"", "\\t\\n\\\"", "\\t\\n\\\""},
      {"\x01", "\\001", "\\x01"},
      {"\x7f", "\\177", "\\x7F"},
      {"\xff", "\\377", "\\xFF"},
      {std::string(1, '\0'), "\\000", "\\x00"},
      {"\r7", "\\0157", "\\x0D7"},
      {" ~", " ~", " ~"},
      {"\x1f", "\\037", "\\x1F"},
  };
  for (const Row &R : Rows) {
    std::string A, B;
    raw_string_ostream(A).write_escaped(R.In);
    raw_string_ostream(B).write_escaped(R.In, /*UseHexEscapes=*/true);
    EXPECT_EQ(R.Octal, A) << R.In;
    EXPECT_EQ(R.Hex, B) << R.In;
  }
}

TEST(raw_ostreamTest, StringStreamBuffersUntilFull) {
  std::string Target;
  raw_string_ostream OS(Target);
  OS << std::string(1000, 'a');
  EXPECT_EQ(0u, Target.size());
  OS << std::string(24, 'b');
  EXPECT_EQ(0u, Target.size()); // exactly full, not yet handed on
  OS << 'c';
  EXPECT_EQ(1024u, Target.size());
  OS.flush();
  EXPECT_EQ(1025u, Target.size());
  EXPECT_EQ(1025u, OS.tell());
}

TEST(raw_ostreamTest, LargeWriteIntoEmptyBufferGoesStraightThrough) {
  std::string Target;
  {
    raw_string_ostream OS(Target);
    OS << std::string(3000, 'x');
    EXPECT_EQ(2048u, Target.size());
    EXPECT_EQ(952u, OS.GetNumBytesInBuffer());
    EXPECT_EQ(3000u, OS.tell());
  }
  EXPECT_EQ(std::string(3000, 'x'), Target);
}

TEST(raw_ostreamTest, BlockWriteSplits) {
  // Buffer of 8: a 5-byte write, then 20 bytes fill up the buffer (3),
  // flush, then two whole buffers go straight through and 1 byte stays.
  RecordingStream S(8);
  S << "12345";
  EXPECT_TRUE(S.Writes.empty());
  S << "abcdefghijklmnopqrst";
  const std::vector<size_t> Expected = {8, 16};
  EXPECT_EQ(Expected, sizes(S));
  EXPECT_EQ(1u, S.GetNumBytesInBuffer());
  S.flush();
  EXPECT_EQ("12345abcdefghijklmnopqrst", S.all());

  // A preferred size of 0 makes the stream unbuffered for good.
  RecordingStream U(0);
  U << 'a' << "bc";
  const std::vector<size_t> Each = {1, 2};
  EXPECT_EQ(Each, sizes(U));
}

// Random mixes of bytes, short and long texts through buffers of random
// sizes: the sink must see exactly the bytes written, in order, and a
// hand-over is either a full buffer, a whole multiple of it, or a flush.
TEST(raw_ostreamTest, RandomWritesAgainstString) {
  std::mt19937 Rng(4711);
  for (int Round = 0; Round < 300; ++Round) {
    size_t BufSize = Rng() % 3 == 0 ? 0 : 1 + Rng() % 40;
    RecordingStream S(BufSize);
    std::string Expected;
    int Ops = Rng() % 60;
    for (int I = 0; I < Ops; ++I) {
      switch (Rng() % 4) {
      case 0: {
        char C = char('a' + Rng() % 26);
        S << C;
        Expected += C;
        break;
      }
      case 1: {
        std::string T(Rng() % 6, char('A' + Rng() % 26));
        S << T;
        Expected += T;
        break;
      }
      case 2: {
        std::string T(Rng() % 130, char('0' + Rng() % 10));
        S.write(T.data(), T.size());
        Expected += T;
        break;
      }
      default:
        S.flush();
        break;
      }
      ASSERT_EQ(Expected.size(), S.tell()) << "round " << Round;
    }
    S.flush();
    ASSERT_EQ(Expected, S.all()) << "round " << Round << " buffer " << BufSize;
    if (BufSize) {
      for (const std::string &W : S.Writes) {
        ASSERT_TRUE(W.size() <= BufSize || W.size() % BufSize == 0)
            << "round " << Round << " hand-over of " << W.size();
      }
    }
  }
}

TEST(raw_ostreamTest, Integers) {
  struct Row {
    std::string Out;
    std::string Expected;
  };
  auto Str = [](auto V) {
    std::string S;
    raw_string_ostream(S) << V;
    return S;
  };
  const Row Rows[] = {
      {Str(0), "0"},
      {Str(-1), "-1"},
      {Str(42u), "42"},
      {Str(LONG_MIN), "-9223372036854775808"},
      {Str(ULONG_MAX), "18446744073709551615"},
      {Str(LLONG_MIN), "-9223372036854775808"},
      {Str(ULLONG_MAX), "18446744073709551615"},
      {Str('x'), "x"},
      {Str("text"), "text"},
      {Str(std::string("std")), "std"},
      {Str(StringRef("view")), "view"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, R.Out);

  std::string H;
  raw_string_ostream(H).write_hex(0xDEADBEEF).write_hex(0);
  EXPECT_EQ("deadbeef0", H);

  SmallString<8> V;
  V.append(3, 'q');
  std::string S;
  raw_string_ostream(S) << V;
  EXPECT_EQ("qqq", S);
}

TEST(raw_ostreamTest, FormatObjects) {
  // Room in the buffer: printed in place.
  std::string S;
  raw_string_ostream OS(S);
  OS << format("%05d|%s", 42, "ok");
  EXPECT_EQ("00042|ok", OS.str());

  // Longer than the free space and than the first scratch guess.
  const std::string Long(300, 'z');
  for (size_t BufSize : {size_t(0), size_t(3), size_t(4), size_t(16)}) {
    RecordingStream R(BufSize);
    R << "pre";
    R << format("[%s]", Long.c_str());
    R.flush();
    EXPECT_EQ("pre[" + Long + "]", R.all()) << "buffer " << BufSize;
  }

  // Exactly filling the free space needs room for the NUL too.
  RecordingStream Exact(8);
  Exact << "ab";
  Exact << format("%s", "123456");
  Exact << format("%s", "X");
  Exact.flush();
  EXPECT_EQ("ab123456X", Exact.all());
}

TEST(raw_ostreamTest, VectorStreamIsAlwaysComplete) {
  SmallString<16> V;
  raw_svector_ostream OS(V);
  OS << "hello" << ' ' << 12;
  EXPECT_EQ("hello 12", std::string(V.data(), V.size()));
  EXPECT_EQ(0u, OS.GetBufferSize());
  EXPECT_EQ(8u, OS.tell());
  OS.pwrite("HE", 2, 0);
  EXPECT_EQ("HEllo 12", OS.str());
  EXPECT_EQ(8u, V.size());
}

TEST(raw_ostreamTest, ErrsIsUnbuffered) {
  errs() << "";
  EXPECT_EQ(0u, errs().GetBufferSize());
  EXPECT_EQ(2, errs().get_fd());
}

class FdStreamTest : public ::testing::Test {
protected:
  testsupport::TempDir Temp;
  std::string Dir = Temp.path();
  void SetUp() override { ASSERT_FALSE(Dir.empty()); }
  std::string read(const std::string &Path) {
    std::string Out;
    int FD = ::open(Path.c_str(), O_RDONLY);
    if (FD < 0)
      return "<missing>";
    char Buf[256];
    ssize_t N;
    while ((N = ::read(FD, Buf, sizeof(Buf))) > 0)
      Out.append(Buf, N);
    ::close(FD);
    return Out;
  }
};

TEST_F(FdStreamTest, WritesFlushesAndCloses) {
  std::string Path = Dir + "/out.txt";
  std::error_code EC;
  {
    raw_fd_ostream OS(Path, EC);
    ASSERT_FALSE(EC);
    EXPECT_TRUE(OS.supportsSeeking());
    OS << "line " << 1 << '\n';
    EXPECT_EQ("", read(Path)); // still buffered
    EXPECT_EQ(7u, OS.tell());
  }
  EXPECT_EQ("line 1\n", read(Path));

  // Create-always truncates; append keeps.
  {
    raw_fd_ostream OS(Path, EC, sys::fs::OF_Append);
    ASSERT_FALSE(EC);
    OS << "more";
  }
  EXPECT_EQ("line 1\nmore", read(Path));
  {
    raw_fd_ostream OS(Path, EC);
    OS << "new";
    OS.close();
    EXPECT_EQ(-1, OS.get_fd());
    EXPECT_FALSE(OS.has_error());
  }
  EXPECT_EQ("new", read(Path));
}

TEST_F(FdStreamTest, SeekAndPwrite) {
  std::string Path = Dir + "/seek.txt";
  std::error_code EC;
  {
    raw_fd_ostream OS(Path, EC);
    OS << "0123456789";
    EXPECT_EQ(2u, OS.seek(2));
    OS << "ab";
    EXPECT_EQ(4u, OS.tell());
    OS.pwrite("ZZ", 2, 8);
    EXPECT_EQ(4u, OS.tell());
    OS << "c";
  }
  EXPECT_EQ("01abc567ZZ", read(Path));
}

TEST_F(FdStreamTest, FailedSeekRecordsError) {
  int Pipe[2];
  ASSERT_EQ(0, pipe(Pipe));
  {
    raw_fd_ostream OS(Pipe[1], /*shouldClose=*/true);
    EXPECT_FALSE(OS.supportsSeeking());
    EXPECT_EQ(0u, OS.tell());
    EXPECT_EQ(~uint64_t(0), OS.seek(5));
    EXPECT_TRUE(OS.has_error());
    EXPECT_EQ(ESPIPE, OS.error().value());
    OS.clear_error();
  }
  ::close(Pipe[0]);
}

TEST_F(FdStreamTest, FailedOpen) {
  std::error_code EC;
  {
    raw_fd_ostream OS(Dir + "/missing/x", EC);
    EXPECT_EQ(ENOENT, EC.value());
    EXPECT_EQ(-1, OS.get_fd());
    // Destroyed without writing: silent.
  }
  EXPECT_EXIT(
      {
        std::error_code E;
        raw_fd_ostream OS(Dir + "/missing/x", E);
        OS << "lost";
      },
      ::testing::ExitedWithCode(1),
      "^OXIL ERROR: IO failure on output stream: Bad file descriptor\n$");
}

TEST_F(FdStreamTest, DashIsStandardOutputAndStaysOpen) {
  // Even with a file literally named "-" in the current directory.
  char *Cwd = getcwd(nullptr, 0);
  ASSERT_EQ(0, chdir(Dir.c_str()));
  { int FD = ::open("-", O_CREAT | O_WRONLY, 0644); ::close(FD); }
  std::error_code EC;
  {
    raw_fd_ostream OS("-", EC);
    EXPECT_FALSE(EC);
    EXPECT_EQ(1, OS.get_fd());
  }
  EXPECT_NE(-1, fcntl(1, F_GETFD));
  EXPECT_EQ("", read("-"));
  ASSERT_EQ(0, chdir(Cwd));
  free(Cwd);

  // Standard descriptors are never closed, even when the stream owns them.
  int Saved = dup(2);
  { raw_fd_ostream OS(2, /*shouldClose=*/true); }
  EXPECT_NE(-1, fcntl(2, F_GETFD));
  ::close(Saved);
}

TEST_F(FdStreamTest, ColoursDoNotCountAsOutput) {
  std::string Path = Dir + "/colour.txt";
  std::error_code EC;
  {
    raw_fd_ostream OS(Path, EC);
    EXPECT_FALSE(OS.is_displayed());
    EXPECT_FALSE(OS.has_colors());
    OS.changeColor(raw_ostream::RED, /*Bold=*/true);
    OS << "err";
    OS.resetColor();
    OS.changeColor(raw_ostream::SAVEDCOLOR, false, /*BG=*/true);
    OS.reverseColor();
    OS.changeColor(raw_ostream::GREEN, false, /*BG=*/true);
    EXPECT_EQ(3u, OS.tell());
    OS.flush();
    EXPECT_EQ(3u, OS.tell());
    OS.enable_colors(false);
    OS.changeColor(raw_ostream::BLUE);
    OS.resetColor();
    OS << "!";
  }
  EXPECT_EQ("\033[0;1;31merr\033[0m\033[1m\033[7m\033[0;42m!", read(Path));
}

TEST_F(FdStreamTest, PipeIsBufferedByBlockSize) {
  int Pipe[2];
  ASSERT_EQ(0, pipe(Pipe));
  raw_fd_ostream OS(Pipe[1], true);
  OS << "x";
  struct stat St;
  ASSERT_EQ(0, fstat(Pipe[1], &St));
  EXPECT_EQ(size_t(St.st_blksize), OS.GetBufferSize());
  OS.flush();
  char C = 0;
  EXPECT_EQ(1, ::read(Pipe[0], &C, 1));
  EXPECT_EQ('x', C);
  ::close(Pipe[0]);
}

TEST(raw_ostreamTest, TerminalIsUnbuffered) {
  int Master = posix_openpt(O_RDWR | O_NOCTTY);
  if (Master < 0 || grantpt(Master) || unlockpt(Master))
    GTEST_SKIP() << "no pseudo-terminals here";
  int Slave = ::open(ptsname(Master), O_RDWR | O_NOCTTY);
  ASSERT_GE(Slave, 0);
  {
    raw_fd_ostream OS(Slave, /*shouldClose=*/true);
    EXPECT_TRUE(OS.is_displayed());
    OS << "x";
    EXPECT_EQ(0u, OS.GetBufferSize());
    EXPECT_EQ(0u, OS.GetNumBytesInBuffer());
  }
  char C = 0;
  EXPECT_EQ(1, ::read(Master, &C, 1));
  EXPECT_EQ('x', C);
  ::close(Master);
}

// A stream whose last flush fails ends the process with the fatal-error
// line, whether it dies in scope or at exit.
TEST(raw_ostreamDeathTest, ErrorAtDestructionIsFatal) {
  EXPECT_EXIT(
      {
        int FD = ::open("/dev/full", O_WRONLY);
        raw_fd_ostream OS(FD, /*shouldClose=*/true);
        OS << "no room";
      },
      ::testing::ExitedWithCode(1),
      "^OXIL ERROR: IO failure on output stream: No space left on device\n$");
}

void lateHandler() {
  ssize_t R = ::write(2, "late handler ran\n", 17);
  (void)R;
}

TEST(raw_ostreamDeathTest, StandardOutputFailingAtExitEndsOnce) {
  // outs() is destroyed by exit(); the fatal error raised there must end the
  // process at once instead of entering exit again (which would run the
  // handler registered before the stream). A fresh process, so the stream
  // is surely made after the handler is registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(lateHandler);
        int FD = ::open("/dev/full", O_WRONLY);
        ::dup2(FD, 1);
        ::close(FD);
        outs() << "lost at exit";
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^OXIL ERROR: IO failure on output stream: No space left on device\n$");
}

} // namespace

namespace {

TEST(raw_ostreamDeathTest, StandardErrorFailingAtExitEndsOnce) {
  // With standard error itself full the fatal line is lost too, but the
  // process still ends once, with status 1, and no later exit handler runs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(lateHandler);
        errs() << "";
        int FD = ::open("/dev/full", O_WRONLY);
        ::dup2(FD, 2);
        ::close(FD);
        errs() << "lost";
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "^$");
}

} // namespace
