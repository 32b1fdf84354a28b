/*
 * Edits source text through a rewriter, writes the changed buffers back to disk and checks the
 * resulting bytes, file modes, links and error lines. A typical test creates files in a temporary
 * directory, loads them, replaces text by offset, calls the overwrite helper and then reads the
 * directory again; the first two tests stay in memory. The boolean results follow one convention:
 * false means success and true means refusal or failure. The overwrite tests rest on a temporary
 * file being written beside the output and then renamed over it, so they also look for leftovers.
 * One failing file must not stop the others from being written.
 */
#include "rewrite/Rewriter.h"

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "support/VirtualFileSystem.h"
#include "support/raw_ostream.h"
#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/SourceFixture.h"
#include "test/testsupport/TempDir.h"
#include "test/testsupport/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorl;
using testsupport::readFile;
using testsupport::TempDir;

namespace {


// Returns the whole st_mode, file type included, so callers mask with 07777 for permissions or use
// S_ISLNK for the type. On failure the result is ~0u, which matches none of the modes expected
// here. With Follow false a link is described itself instead of its target.
unsigned modeOf(const std::string &Path, bool Follow = true) {
  struct stat St;
  if ((Follow ? ::stat(Path.c_str(), &St) : ::lstat(Path.c_str(), &St)) != 0)
    return ~0u;
  return St.st_mode;
}

/// Names in Dir other than the given ones (leftover temporary files).
std::vector<std::string> others(const TempDir &Dir,
                                std::vector<std::string> Known) {
  std::vector<std::string> Found;
  // The option -A includes dot files but leaves out "." and "..", so a hidden temporary would be
  // seen too. The single quotes keep the shell from splitting the path.
  std::string Command = "ls -A '" + Dir.path() + "'";
  FILE *P = popen(Command.c_str(), "r");
  char Line[512];
  while (P && fgets(Line, sizeof Line, P)) {
    std::string Name(Line);
    // fgets keeps the newline at the end of each name, and it has to go before the comparison with
    // Known.
    Name.pop_back();
    if (std::find(Known.begin(), Known.end(), Name) == Known.end())
      Found.push_back(Name);
  }
  if (P)
    pclose(P);
  return Found;
}

/// A source manager over the real file system with a rewriter, the way
/// the tool builds one, and a directory for the files.
class RewriterTest : public ::testing::Test,
                     protected testsupport::SourceFixture {
protected:
  // Offset counts in the original text of the file, whatever edits came before. The result is true
  // when the rewriter refuses the edit.
  bool replace(FileID FID, unsigned Offset, unsigned Length,
               const std::string &Text) {
    return Rewrite.ReplaceText(loc(FID, Offset), Length, Text);
  }
  /// overwriteChangedFiles, with what it printed on standard error.
  bool overwrite(std::string &Printed) {
    // The capture has to start before the call and be fetched after it, since fetching is also
    // what restores standard error.
    testing::internal::CaptureStderr();
    bool Failed = Rewrite.overwriteChangedFiles();
    Printed = testing::internal::GetCapturedStderr();
    return Failed;
  }

  TempDir Dir;
};

TEST_F(RewriterTest, EditsInUneditedOffsets) {
  FileID FID = addBuffer("a.cc", "int a;\nint b;\n");
  // The edits run out of order on purpose: 11 is the "b", 4 is the "a", and 14 is the end of the
  // 14-byte text. By the last call the text has already grown by three bytes, yet 14 still means
  // the original end.
  EXPECT_FALSE(replace(FID, 11, 1, "bee"));
  EXPECT_FALSE(replace(FID, 4, 1, "ay"));
  EXPECT_FALSE(replace(FID, 14, 0, "// end\n"));
  EXPECT_EQ("int ay;\nint bee;\n// end\n", rewrittenText(FID));
  // Repeated requests must give the same buffer object, otherwise earlier edits would be lost. The
  // lookup by getRewriteBufferFor must find that object as well.
  EXPECT_EQ(&Rewrite.getEditBuffer(FID), &Rewrite.getEditBuffer(FID));
  EXPECT_EQ(&Rewrite.getEditBuffer(FID), Rewrite.getRewriteBufferFor(FID));
}

TEST_F(RewriterTest, RefusedEdits) {
  FileID FID = addBuffer("a.cc", "0123456789");
  SourceLocation Start = SM.getLocForStartOfFile(FID);
  struct Case {
    SourceLocation Loc;
    unsigned Length;
  } Cases[] = {
      {SourceLocation::getFromRawEncoding(Start.getRawEncoding() | (1u << 31)),
       1},                          // a macro location
      {SourceLocation(), 0},        // no location at all
      {Start.getLocWithOffset(11), 0}, // past the end
      {Start.getLocWithOffset(8), 3},  // reaching past the end
      {Start, 4294967295u},
  };
  for (const Case &C : Cases)
    EXPECT_TRUE(Rewrite.ReplaceText(C.Loc, C.Length, "x"))
        << C.Loc.getRawEncoding() << " " << C.Length;
  // Offset 10 is exactly the end of the ten bytes, so an insertion there is allowed while 11 above
  // is not. The final text also shows that the refused edits changed nothing.
  EXPECT_FALSE(Rewrite.ReplaceText(Start.getLocWithOffset(10), 0, "!"));
  EXPECT_EQ("0123456789!", rewrittenText(FID));
}

TEST_F(RewriterTest, OverwriteKeepsPermissionBitsExactly) {
  // The creation mask must not narrow the bits; set-id and sticky bits
  // are not carried over.
  unsigned OldMask = ::umask(077);
  struct Case {
    const char *Name;
    unsigned Mode, Expected;
  } Cases[] = {
      {"private.cc", 0600, 0600},  {"shared.cc", 0664, 0664},
      {"script.sh", 0755, 0755},   {"readonly.h", 0444, 0444},
      {"setid.cc", 06755, 0755},   {"odd.cc", 0707, 0707},
  };
  std::vector<std::string> Names;
  for (const Case &C : Cases) {
    std::string Path = Dir.write(C.Name, "old text\n");
    // chmod ignores the creation mask, so the file gets the exact mode of the row even though the
    // mask is 077 here.
    ASSERT_EQ(0, ::chmod(Path.c_str(), C.Mode));
    FileID FID = addFile(Path);
    ASSERT_TRUE(FID.isValid());
    ASSERT_FALSE(replace(FID, 0, 3, "new"));
    Names.push_back(C.Name);
  }
  std::string Printed;
  EXPECT_FALSE(overwrite(Printed));
  ::umask(OldMask);
  EXPECT_EQ("", Printed);
  for (const Case &C : Cases) {
    EXPECT_EQ("new text\n", readFile(Dir / C.Name)) << C.Name;
    // The mask 07777 keeps the set-id and sticky bits in the comparison, so 06755 carried over
    // whole would fail against 0755.
    EXPECT_EQ(C.Expected, modeOf(Dir / C.Name) & 07777) << C.Name;
  }
  EXPECT_EQ(std::vector<std::string>(), others(Dir, Names));
}

TEST_F(RewriterTest, OverwriteThroughALinkWritesItsTarget) {
  ASSERT_EQ(0, ::mkdir((Dir / "real").c_str(), 0755));
  std::string Target = Dir.write("real/t.cc", "a b c\n");
  ASSERT_EQ(0, ::chmod(Target.c_str(), 0640));
  // A relative link target is resolved from the directory holding the link, not from the working
  // directory.
  ASSERT_EQ(0, ::symlink("real/t.cc", (Dir / "link.cc").c_str()));
  FileID FID = addFile(Dir / "link.cc");
  ASSERT_TRUE(FID.isValid());
  ASSERT_FALSE(replace(FID, 2, 1, "B"));
  std::string Printed;
  EXPECT_FALSE(overwrite(Printed));
  EXPECT_EQ("", Printed);
  EXPECT_EQ("a B c\n", readFile(Target));
  // A rename onto the link's own name would have replaced the link with a regular file. Only lstat
  // can tell the difference.
  EXPECT_TRUE(S_ISLNK(modeOf(Dir / "link.cc", /*Follow=*/false)));
  EXPECT_EQ(0640u, modeOf(Target) & 07777);
  // The temporary file was made beside the target, and is gone.
  EXPECT_EQ(std::vector<std::string>(), others(Dir, {"real", "link.cc"}));
}

TEST_F(RewriterTest, LinkIsResolvedWhenTheBufferIsMade) {
  std::string First = Dir.write("first.cc", "first\n");
  std::string Second = Dir.write("second.cc", "second\n");
  ASSERT_EQ(0, ::symlink("first.cc", (Dir / "link.cc").c_str()));
  FileID FID = addFile(Dir / "link.cc");
  // Both the load and this first edit happen while the link still leads to first.cc.
  ASSERT_FALSE(replace(FID, 0, 5, "FIRST"));
  // The link now points elsewhere; the write still goes where the text
  // came from.
  ASSERT_EQ(0, ::unlink((Dir / "link.cc").c_str()));
  ASSERT_EQ(0, ::symlink("second.cc", (Dir / "link.cc").c_str()));
  std::string Printed;
  EXPECT_FALSE(overwrite(Printed));
  EXPECT_EQ("FIRST\n", readFile(First));
  EXPECT_EQ("second\n", readFile(Second));
}

TEST_F(RewriterTest, BufferWithoutFileCannotBeWritten) {
  std::string Real = Dir.write("real.cc", "x\n");
  // The buffer bears the name of an existing file, so a write that went by name alone would alter
  // real.cc.
  FileID Buffer = addBuffer(Dir / "real.cc", "x\n");
  ASSERT_FALSE(replace(Buffer, 0, 1, "y"));
  FileID File = addFile(Dir.write("file.cc", "f\n"));
  ASSERT_FALSE(replace(File, 0, 1, "F"));
  std::string Printed;
  EXPECT_TRUE(overwrite(Printed));
  // The failure of a buffer without a file shows only in the return value, with no message
  // printed.
  EXPECT_EQ("", Printed);
  EXPECT_EQ("x\n", readFile(Real));
  EXPECT_EQ("F\n", readFile(Dir / "file.cc")); // the others still are
}

TEST_F(RewriterTest, ExplicitOutputPathIsUsed) {
  std::string Shown = Dir.write("shown.cc", "shown\n");
  std::string Elsewhere = Dir.write("elsewhere.cc", "elsewhere\n");
  FileID FID = addFile(Shown);
  ASSERT_FALSE(replace(FID, 0, 5, "SHOWN"));
  // The path is set after the edit and redirects only the output; the text still comes from
  // shown.cc.
  Rewrite.setOutputPath(FID, Elsewhere);
  std::string Printed;
  EXPECT_FALSE(overwrite(Printed));
  EXPECT_EQ("shown\n", readFile(Shown));
  EXPECT_EQ("SHOWN\n", readFile(Elsewhere));
}

TEST_F(RewriterTest, UntouchedBufferIsWrittenUnchanged) {
  std::string Path = Dir.write("same.cc", "same\n");
  FileID FID = addFile(Path);
  // Asking for the edit buffer is enough to put the file among those written, even with no edit
  // made.
  Rewrite.getEditBuffer(FID);
  ino_t Before = 0;
  struct stat St;
  ASSERT_EQ(0, ::stat(Path.c_str(), &St));
  Before = St.st_ino;
  std::string Printed;
  EXPECT_FALSE(overwrite(Printed));
  EXPECT_EQ("same\n", readFile(Path));
  ASSERT_EQ(0, ::stat(Path.c_str(), &St));
  // The old file still exists while the temporary is created, so the two cannot share an inode
  // number. An in-place write would have kept the old one.
  EXPECT_NE(Before, St.st_ino); // replaced by the renamed temporary
}

TEST_F(RewriterTest, TemporaryFileCannotBeMade) {
  // A file in a directory that does not exist any more.
  std::string Gone = Dir / "gone";
  ASSERT_EQ(0, ::mkdir(Gone.c_str(), 0755));
  std::string Path = Dir.write("gone/f.cc", "text\n");
  FileID FID = addFile(Path);
  ASSERT_FALSE(replace(FID, 0, 4, "TEXT"));
  std::string Other = Dir.write("other.cc", "other\n");
  FileID OtherID = addFile(Other);
  ASSERT_FALSE(replace(OtherID, 0, 5, "OTHER"));
  // The directory goes only after the file has been loaded and edited, so the failure can come
  // from nothing but the write.
  ASSERT_EQ(0, std::system(("rm -rf '" + Gone + "'").c_str()));
  std::string Printed;
  EXPECT_TRUE(overwrite(Printed));
  // A find result of 0 means the output begins with this text. The dash after the name starts the
  // part added for the temporary file.
  EXPECT_EQ(0u, Printed.find("error: unable to make temporary file: " +
                             Dir.path() + "/gone/f.cc-"))
      << Printed;
  EXPECT_EQ(1, std::count(Printed.begin(), Printed.end(), '\n')) << Printed;
  // The other file is still written.
  EXPECT_EQ("OTHER\n", readFile(Other));
}

TEST_F(RewriterTest, RenameFailure) {
  std::string Path = Dir.write("f.cc", "text\n");
  FileID FID = addFile(Path);
  ASSERT_FALSE(replace(FID, 0, 4, "TEXT"));
  // The name now names a non-empty directory.
  ASSERT_EQ(0, ::unlink(Path.c_str()));
  ASSERT_EQ(0, ::mkdir(Path.c_str(), 0755));
  // The file inside keeps the directory from being empty, so it cannot simply be replaced.
  Dir.write("f.cc/inside", "");
  std::string Printed;
  EXPECT_TRUE(overwrite(Printed));
  std::string Prefix =
      "error: unable to rename temporary '" + Path + "-";
  EXPECT_EQ(0u, Printed.find(Prefix)) << Printed;
  EXPECT_NE(std::string::npos,
            Printed.find("' to output file '" + Path + "': '"))
      << Printed;
  // The temporary must be removed after the failed rename, leaving just the directory.
  EXPECT_EQ(std::vector<std::string>(), others(Dir, {"f.cc"}));
}

TEST_F(RewriterTest, TemporaryNameKeepsTheNameAsGiven) {
  // Reached through a linked directory and by a relative name, the file
  // is written under the name the user gave, not its resolved path.
  ASSERT_EQ(0, ::mkdir((Dir / "real").c_str(), 0755));
  ASSERT_EQ(0, ::symlink("real", (Dir / "via").c_str()));
  Dir.write("real/f.cc", "text\n");
  std::string Printed;
  // chdir changes the working directory of the whole process, so this body is handed to a child
  // and the other tests keep theirs.
  testsupport::expectInChild([&] {
    ASSERT_EQ(0, ::chdir(Dir.path().c_str()));
    FileID FID = addFile("via/f.cc");
    ASSERT_TRUE(FID.isValid());
    ASSERT_FALSE(replace(FID, 0, 4, "TEXT"));
    // A non-empty directory in the file's place makes the rename fail.
    ASSERT_EQ(0, ::unlink("real/f.cc"));
    // Dir.write takes a name relative to Dir, which after the chdir is the same place as the
    // relative unlink above.
    Dir.write("real/f.cc/inside", "");
    EXPECT_TRUE(overwrite(Printed));
    EXPECT_EQ(0u,
              Printed.find("error: unable to rename temporary 'via/f.cc-"))
        << Printed;
    EXPECT_NE(std::string::npos,
              Printed.find("' to output file 'via/f.cc': '"))
        << Printed;
  });
}

TEST_F(RewriterTest, WriteFailureLeavesTheFileAndGoesOn) {
  // Files may not grow past 1024 bytes (room for the captured error
  // line): writing the big file's temporary file fails.
  std::string BigText(4000, 'b');
  std::string Big = Dir.write("big.cc", BigText);
  std::string Small = Dir.write("small.cc", "s\n");
  FileID BigID = addFile(Big), SmallID = addFile(Small);
  ASSERT_FALSE(replace(BigID, 0, 1, "X"));
  ASSERT_FALSE(replace(SmallID, 0, 1, "S"));
  struct rlimit Old;
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &Old));
  struct rlimit Low = Old;
  // Only the soft limit is lowered, because an unprivileged process can raise that again up to the
  // hard limit.
  Low.rlim_cur = 1024;
  // Passing the size limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with EFBIG, the source of the "File too large" text.
  auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &Low));
  std::string Printed;
  // The result is kept and checked later, so that the limit and the handler are restored before
  // any expectation can print.
  bool Failed = overwrite(Printed);
  ::setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_TRUE(Failed);
  std::string Prefix =
      "error: unable to write temporary file '" + Big + "-";
  EXPECT_EQ(0u, Printed.find(Prefix)) << Printed;
  EXPECT_NE(std::string::npos, Printed.find("': 'File too large'\n"))
      << Printed;
  EXPECT_EQ(1, std::count(Printed.begin(), Printed.end(), '\n')) << Printed;
  EXPECT_EQ(BigText, readFile(Big));
  EXPECT_EQ("S\n", readFile(Small));
  EXPECT_EQ(std::vector<std::string>(), others(Dir, {"big.cc", "small.cc"}));
}

} // namespace
