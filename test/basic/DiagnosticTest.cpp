/*
 * Drives a DiagnosticsEngine through whole reports and checks what reaches its consumer and what
 * it counts. The fixture's consumer formats each diagnostic it receives and appends it to a log,
 * which the tests compare with an expected list. A report is delivered when its builder is
 * destroyed, normally at the end of the statement, or earlier through Emit(). Counters and log can
 * differ on purpose, since dropped diagnostics may still be counted. The last test runs without a
 * consumer and reads standard error instead.
 */
#include "basic/Diagnostic.h"

#include "basic/IdentifierTable.h"
#include "support/SmallString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorl;

namespace {

struct Received {
  DiagnosticsEngine::Level Level;
  unsigned ID;
  std::string Text;
  unsigned NumFixIts;

  // Comparing two logs with EXPECT_EQ needs this for the vector elements.
  bool operator==(const Received &R) const {
    return Level == R.Level && ID == R.ID && Text == R.Text &&
           NumFixIts == R.NumFixIts;
  }
};

// Lets GoogleTest print the entries of a failed comparison. It must stay in the namespace of
// Received to be found, and it prints the level as a number.
std::ostream &operator<<(std::ostream &OS, const Received &R) {
  return OS << "{" << R.Level << ", " << R.ID << ", \"" << R.Text << "\", "
            << R.NumFixIts << "}";
}

/// Records what it receives.
class RecordingConsumer : public DiagnosticConsumer {
public:
  explicit RecordingConsumer(std::vector<Received> &Log) : Log(Log) {}
  void ReceiveDiagnostic(DiagnosticsEngine::Level Level,
                         const DiagnosticsEngine &Engine) override {
    oxil::SmallString<64> Text;
    Engine.FormatDiagnostic(Text);
    // The first str() gives a view into Text, which dies on return, and the second makes the copy
    // that the log keeps.
    Log.push_back({Level, Engine.getCurrentDiagID(), Text.str().str(),
                   static_cast<unsigned>(Engine.getFixItHints().size())});
  }

private:
  // Refers to the caller's vector, which must outlive the consumer.
  std::vector<Received> &Log;
};

// GoogleTest makes a new fixture object for each test, so every test starts with an empty log and
// a fresh engine.
class DiagnosticTest : public ::testing::Test {
protected:
  DiagnosticTest()
      : Diags(oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
              oxil::IntrusiveRefCntPtr<DiagnosticOptions>(
                  new DiagnosticOptions),
              new RecordingConsumer(Log), /*ShouldOwnClient=*/true) {}

  // Must stay declared before Diags: the consumer owned by the engine refers to it, and members
  // are destroyed in reverse order, so the engine goes first.
  std::vector<Received> Log;
  DiagnosticsEngine Diags;
};

const auto Error = DiagnosticsEngine::Error;
const auto Fatal = DiagnosticsEngine::Fatal;
const auto Warning = DiagnosticsEngine::Warning;
const auto Note = DiagnosticsEngine::Note;

TEST_F(DiagnosticTest, ErrorLimitStopsTheFlood) {
  Diags.setErrorLimit(2);
  // With a limit of 2, "a" and "b" are delivered, "c" brings the fatal report in its place, and
  // "d" is dropped because a fatal error has occurred.
  for (const char *Name : {"a", "b", "c", "d"})
    Diags.Report(diag::err_unable_to_make_temp) << oxil::StringRef(Name);
  const std::vector<Received> Expected = {
      {Error, 62, "unable to make temporary file: a", 0},
      {Error, 62, "unable to make temporary file: b", 0},
      {Fatal, 78, "too many errors emitted, stopping now", 0},
  };
  EXPECT_EQ(Expected, Log);
  // The third and fourth errors are counted, and so is the fatal report.
  EXPECT_EQ(5u, Diags.getNumErrors());
  EXPECT_TRUE(Diags.hasFatalErrorOccurred());
  EXPECT_TRUE(Diags.hasErrorOccurred());
  EXPECT_TRUE(Diags.hasUnrecoverableErrorOccurred());
}

// A note shares the fate of the diagnostic before it: the first is dropped with the ignored
// warning, the second is delivered after the error. Neither notes nor the ignored warning are
// counted.
TEST_F(DiagnosticTest, NotesFollowTheirDiagnostic) {
  Diags.Report(diag::warn_no_newline_eof); // ignored by default
  Diags.Report(diag::note_ucn_four_not_eight);
  Diags.Report(diag::err_unable_to_make_temp) << "x";
  Diags.Report(diag::note_ucn_four_not_eight);
  const std::vector<Received> Expected = {
      {Error, 62, "unable to make temporary file: x", 0},
      {Note, 995, "did you mean to use '\\u'?", 0},
  };
  EXPECT_EQ(Expected, Log);
  EXPECT_EQ(1u, Diags.getNumErrors());
  EXPECT_EQ(0u, Diags.getNumWarnings());
}

TEST_F(DiagnosticTest, FirstDelayedDiagnosticWins) {
  // Only one delayed diagnostic is held, so the second call has no effect. The held one is
  // delivered right after the next report, here the warning.
  Diags.SetDelayedDiagnostic(diag::err_unable_to_make_temp, "first");
  Diags.SetDelayedDiagnostic(diag::err_unable_to_rename_temp, "a", "b", "c");
  Diags.Report(diag::warn_nested_block_comment);
  const std::vector<Received> Expected = {
      {Warning, 1059, "'/*' within block comment", 0},
      {Error, 62, "unable to make temporary file: first", 0},
  };
  EXPECT_EQ(Expected, Log);
  EXPECT_EQ(1u, Diags.getNumWarnings());
  EXPECT_EQ(1u, Diags.getNumErrors());
  EXPECT_FALSE(Diags.isDiagnosticInFlight());
}

TEST_F(DiagnosticTest, FixItHintsNeedACompleteRange) {
  // Any non-zero encoding will do for a valid location; a default-constructed SourceLocation is
  // the invalid one.
  SourceLocation L2 = SourceLocation::getFromRawEncoding(2);
  SourceLocation L5 = SourceLocation::getFromRawEncoding(5);
  {
    // The inner block ends the builder's life, which delivers the diagnostic before the log is
    // read.
    DiagnosticBuilder B = Diags.Report(L2, diag::err_unable_to_make_temp);
    B << "x";
    B << FixItHint::CreateReplacement(CharSourceRange::getCharRange(L2, L5),
                                      "y");
    B << FixItHint::CreateReplacement(
        CharSourceRange::getCharRange(L2, SourceLocation()), "dropped");
    B << FixItHint::CreateInsertion(L5, "z");
    B << FixItHint::CreateInsertion(SourceLocation(), "dropped too");
  }
  ASSERT_EQ(1u, Log.size());
  // The replacement from L2 to L5 and the insertion at L5 remain; the two hints with an invalid
  // location are left out.
  EXPECT_EQ(2u, Log[0].NumFixIts);
}

TEST_F(DiagnosticTest, ForcedDiagnosticsPassAFatalError) {
  Diags.Report(diag::err_cannot_open_file) << "f" << "gone";
  Diags.Report(diag::err_unable_to_make_temp) << "dropped";
  // setForceEmit returns the builder, so arguments can still follow it.
  Diags.Report(diag::err_unable_to_make_temp).setForceEmit() << "forced";
  // Forcing gets a diagnostic past an earlier fatal error, but does not turn on a warning that is
  // ignored by default.
  EXPECT_FALSE(Diags.Report(diag::warn_no_newline_eof).setForceEmit().Emit());
  const std::vector<Received> Expected = {
      {Fatal, 5, "cannot open file 'f': gone", 0},
      {Error, 62, "unable to make temporary file: forced", 0},
  };
  EXPECT_EQ(Expected, Log);
  EXPECT_TRUE(Diags.hasFatalErrorOccurred());
  // The two are the fatal error and the dropped one.
  EXPECT_EQ(2u, Diags.getNumErrors()); // the forced one is not counted
}

// The first Emit() delivers the diagnostic and deactivates the builder, so a second call returns
// false and logs nothing.
TEST_F(DiagnosticTest, EmitOnlyOnce) {
  DiagnosticBuilder B = Diags.Report(diag::err_unable_to_make_temp);
  B << "x";
  EXPECT_TRUE(B.Emit());
  EXPECT_FALSE(B.isActive());
  EXPECT_FALSE(B.Emit());
  EXPECT_EQ(1u, Log.size());
}

TEST_F(DiagnosticTest, SuppressedDiagnosticsStillCountForTraps) {
  Diags.setSuppressAllDiagnostics(true);
  EXPECT_FALSE(Diags.Report(diag::err_unable_to_make_temp).Emit());
  EXPECT_TRUE(Log.empty());
  // The trap counters are separate from the ordinary ones and advance even when nothing is
  // delivered.
  EXPECT_EQ(1u, Diags.getTrapNumErrorsOccurred());
  EXPECT_EQ(1u, Diags.getTrapNumUnrecoverableErrorsOccurred());
  EXPECT_EQ(0u, Diags.getNumErrors());
  EXPECT_FALSE(Diags.hasErrorOccurred());
}

TEST_F(DiagnosticTest, ResetForgetsEverything) {
  Diags.Report(diag::err_cannot_open_file) << "f" << "gone";
  Diags.Report(diag::err_unable_to_make_temp) << "x";
  Diags.setWarningsAsErrors(true);
  Diags.Reset();
  EXPECT_FALSE(Diags.hasFatalErrorOccurred());
  EXPECT_FALSE(Diags.hasErrorOccurred());
  EXPECT_EQ(0u, Diags.getNumErrors());
  EXPECT_FALSE(Diags.getWarningsAsErrors());
  // If the fatal state survived Reset, this error would be dropped like the "x" above. The log
  // belongs to the test and is not cleared, so it then holds the first fatal error and this one.
  Diags.Report(diag::err_unable_to_make_temp) << "again";
  ASSERT_EQ(2u, Log.size());
  EXPECT_EQ("unable to make temporary file: again", Log[1].Text);
}

TEST_F(DiagnosticTest, FormatsEveryArgumentKind) {
  LangOptions LO;
  IdentifierTable Table(LO);
  unsigned ID = Diags.getDiagnosticIDs()->getCustomDiagID(
      DiagnosticIDs::Error,
      "s=%0 c=%1 i=%2 u=%3 k=%4 id=%5 %select{zero|one|two}6 %7 100%% %x");
  // These are arguments 0 to 6. The last one, 1, picks "one" from the select, and %7 has no
  // argument and yields nothing, which leaves two spaces before "100%". %% becomes a single
  // percent sign, while %x stays as written.
  Diags.Report(ID) << std::string("text") << "cstr" << -42 << 42u
                   << tok::semicolon << &Table.get("name") << 1;
  ASSERT_EQ(1u, Log.size());
  EXPECT_EQ("s=text c=cstr i=-42 u=42 k=<can't format argument> id=name one "
            " 100% %x",
            Log[0].Text);
}

TEST_F(DiagnosticTest, FormatsArgumentsInsideTheChosenAlternative) {
  unsigned ID = Diags.getDiagnosticIDs()->getCustomDiagID(
      DiagnosticIDs::Error,
      "x %select{in %1|for %select{a|b}1 name}0 y");
  Diags.Report(ID) << 0 << "pragma";
  Diags.Report(ID) << 1 << 1;
  ASSERT_EQ(2u, Log.size());
  EXPECT_EQ("x in pragma y", Log[0].Text);
  EXPECT_EQ("x for b name y", Log[1].Text);
}

// Without a consumer, errors and fatal errors are written with their level as a prefix, while a
// warning is counted but not written.
TEST(DiagnosticWithoutConsumerTest, WritesErrorsToStandardError) {
  DiagnosticsEngine Diags(
      oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
      oxil::IntrusiveRefCntPtr<DiagnosticOptions>(new DiagnosticOptions));
  ::testing::internal::CaptureStderr();
  Diags.Report(diag::warn_nested_block_comment);
  Diags.Report(diag::err_unable_to_rename_temp) << "a" << "b" << "c";
  Diags.Report(diag::err_cannot_open_file) << "f.cc" << "No such file";
  // Ends the capture and returns the text, so all reports have to come before it.
  std::string Err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ("error: unable to rename temporary 'a' to output file 'b': 'c'\n"
            "fatal error: cannot open file 'f.cc': No such file\n",
            Err);
  EXPECT_EQ(2u, Diags.getNumErrors());
  EXPECT_EQ(1u, Diags.getNumWarnings());
}

} // namespace
