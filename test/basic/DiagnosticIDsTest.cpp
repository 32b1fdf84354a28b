/*
 * Checks the static diagnostic tables, the ids made at run time and the rules that turn an id into
 * a level. Several tests walk a local array of rows and stream the row's id, number or group name
 * into the check, so a failure names its row. Table queries go through static methods, while
 * custom ids need a DiagnosticIDs object, which hands them out in order. The last test asks for
 * levels through a DiagnosticsEngine and changes its settings step by step, so its order matters.
 * Many expectations are literal ids, so renumbering the diagnostics means updating them here too.
 */
#include "basic/DiagnosticIDs.h"

#include "basic/Diagnostic.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorl;

namespace {

// An id without a row must give a null pointer, not the nearest row.
TEST(DiagnosticIDsTest, RowLookupFollowsTheBlocks) {
  struct Row {
    unsigned ID;
    bool HasRow;
  };
  // Several entries sit in pairs on both sides of a block's edge, such as 116 with a row and 117
  // without, or 300 without and 301 with. An edge that is off by one fails on one entry of the
  // pair.
  const Row Rows[] = {
      {0, false},    {1, true},     {5, true},     {116, true},
      {117, false},  {300, false},  {301, true},   {495, true},
      {496, false},  {771, true},   {1105, true},  {1106, false},
      {2074, true},  {2075, false}, {2171, true},  {5909, true},
      {5910, false}, {6171, false}, {6270, false}, {6271, true},
      {6276, true},  {6277, false}, {7269, false}, {7270, false},
      {65535, false},
  };
  for (const Row &R : Rows) {
    const StaticDiagInfoRec *Info = DiagnosticIDs::GetDiagInfo(R.ID);
    EXPECT_EQ(R.HasRow, Info != nullptr) << R.ID;
    // The guard keeps a missing row a reported failure instead of a null dereference.
    if (Info) {
      // A wrong offset could still give a non-null row, but a neighbour's, so the id stored in the
      // row is compared as well.
      EXPECT_EQ(R.ID, Info->DiagID);
    }
  }
}

// For these ids the Fatal and Error rows differ in severity only: both have class CLASS_ERROR,
// category 0 and option group 0, and both are unrecoverable.
TEST(DiagnosticIDsTest, RowsOnTheCommandLineRoad) {
  struct Row {
    unsigned ID;
    diag::Severity Severity;
    const char *Text;
  };
  const Row Rows[] = {
      {5, diag::Severity::Fatal, "cannot open file '%0': %1"},
      {16, diag::Severity::Fatal,
       "file '%0' modified since it was first processed"},
      {17, diag::Severity::Error,
       "sorry, unsupported: file '%0' is too large for Quorl to process"},
      {62, diag::Severity::Error, "unable to make temporary file: %0"},
      {63, diag::Severity::Error,
       "unable to rename temporary '%0' to output file '%1': '%2'"},
      {67, diag::Severity::Fatal,
       "%0 byte order mark detected in '%1', but encoding is not supported"},
      {78, diag::Severity::Fatal, "too many errors emitted, stopping now"},
  };
  DiagnosticIDs IDs;
  for (const Row &R : Rows) {
    const StaticDiagInfoRec *Info = DiagnosticIDs::GetDiagInfo(R.ID);
    // ASSERT ends the test here, because the checks below dereference Info.
    ASSERT_NE(nullptr, Info) << R.ID;
    // The text is read from the row and then through the object, and both ways must agree. With
    // str() on one side, the check compares characters and not pointers.
    EXPECT_EQ(R.Text, Info->getDescription().str()) << R.ID;
    EXPECT_EQ(R.Text, IDs.getDescription(R.ID).str()) << R.ID;
    EXPECT_EQ(R.Severity, DiagnosticIDs::GetDefaultDiagMapping(R.ID).getSeverity())
        << R.ID;
    EXPECT_EQ(unsigned(DiagnosticIDs::CLASS_ERROR),
              DiagnosticIDs::getBuiltinDiagClass(R.ID));
    EXPECT_EQ(0u, DiagnosticIDs::getCategoryNumberForDiag(R.ID));
    EXPECT_EQ(0u, Info->OptionGroupIndex);
    EXPECT_TRUE(Info->WarnShowInSystemHeader) << R.ID;
    EXPECT_TRUE(IDs.isUnrecoverable(R.ID)) << R.ID;
    EXPECT_TRUE(DiagnosticIDs::isDefaultMappingAsError(R.ID)) << R.ID;
  }
}

// Id 117 is in a gap just after a block, so each query must fall back to a fixed answer: Fatal
// severity, the invalid class, category 0 and not an extension.
TEST(DiagnosticIDsTest, UnknownIds) {
  DiagnosticIDs IDs;
  EXPECT_EQ(diag::Severity::Fatal,
            DiagnosticIDs::GetDefaultDiagMapping(117).getSeverity());
  EXPECT_EQ(unsigned(DiagnosticIDs::CLASS_INVALID),
            DiagnosticIDs::getBuiltinDiagClass(117));
  EXPECT_EQ(0u, DiagnosticIDs::getCategoryNumberForDiag(117));
  // An id below the custom range without a row is unrecoverable.
  EXPECT_TRUE(IDs.isUnrecoverable(117));
  bool Enabled = true;
  EXPECT_FALSE(DiagnosticIDs::isBuiltinExtensionDiag(117, Enabled));
}

// Being unrecoverable is not the same as being an error: 62 is, but the two err_unavailable
// diagnostics are not.
TEST(DiagnosticIDsTest, Unrecoverable) {
  DiagnosticIDs IDs;
  EXPECT_TRUE(IDs.isUnrecoverable(62));
  EXPECT_FALSE(IDs.isUnrecoverable(diag::err_unavailable));
  EXPECT_FALSE(IDs.isUnrecoverable(diag::err_unavailable_message));
  EXPECT_FALSE(IDs.isUnrecoverable(diag::warn_nested_block_comment));
  unsigned Custom = IDs.getCustomDiagID(DiagnosticIDs::Error, "custom %0");
  // The first custom id of a fresh object is 7270. Asking again with the same level and text
  // returns that id, while the same text at another level takes the next one, 7271. The exact
  // numbers therefore depend on the order of these calls.
  EXPECT_EQ(7270u, Custom);
  EXPECT_EQ(Custom, IDs.getCustomDiagID(DiagnosticIDs::Error, "custom %0"));
  unsigned Warn = IDs.getCustomDiagID(DiagnosticIDs::Warning, "custom %0");
  EXPECT_EQ(7271u, Warn);
  EXPECT_TRUE(IDs.isUnrecoverable(Custom));
  EXPECT_FALSE(IDs.isUnrecoverable(Warn));
  // The query is static and cannot see the levels kept in IDs, so it answers false even though
  // Custom was made as an Error.
  EXPECT_FALSE(DiagnosticIDs::isDefaultMappingAsError(Custom));
  EXPECT_EQ("custom %0", IDs.getDescription(Warn).str());
}

TEST(DiagnosticIDsTest, Categories) {
  struct Row {
    unsigned Number;
    const char *Name;
  };
  // Number 0 stands for no category and has an empty name. The last named category is 34, and both
  // 35, just past the end, and 1000 give an empty name instead of reading beyond the table.
  const Row Rows[] = {{0, ""},
                      {1, "Lexical or Preprocessor Issue"},
                      {5, "ARC Semantic Issue"},
                      {32, "#pragma message Directive"},
                      {34, "Unused Entity Issue"},
                      {35, ""},
                      {1000, ""}};
  for (const Row &R : Rows)
    EXPECT_EQ(R.Name, DiagnosticIDs::getCategoryNameFromID(R.Number).str())
        << R.Number;
  // The count includes number 0, so the valid numbers are 0 to 34.
  EXPECT_EQ(35u, DiagnosticIDs::getNumberOfCategories());
  EXPECT_FALSE(DiagnosticIDs::isARCDiagnostic(62));
  EXPECT_EQ(1u, DiagnosticIDs::getCategoryNumberForDiag(
                    diag::warn_backslash_newline_space));
}

// The return value says whether the id is an extension, and the reference argument reports whether
// it is on by default.
TEST(DiagnosticIDsTest, Extensions) {
  bool Enabled = true;
  EXPECT_TRUE(DiagnosticIDs::isBuiltinExtensionDiag(
      diag::ext_dollar_in_identifier, Enabled));
  // Enabled was true before the call, so false here proves that the call wrote it. The next call
  // has to turn it back to true in the same way.
  EXPECT_FALSE(Enabled);
  EXPECT_TRUE(DiagnosticIDs::isBuiltinExtensionDiag(
      diag::ext_unicode_whitespace, Enabled));
  EXPECT_TRUE(Enabled);
  EXPECT_FALSE(DiagnosticIDs::isBuiltinExtensionDiag(62, Enabled));
  // Under Microsoft compatibility a bad literal suffix only warns.
  EXPECT_TRUE(DiagnosticIDs::isBuiltinExtensionDiag(
      diag::ext_ms_reserved_user_defined_literal, Enabled));
  EXPECT_TRUE(Enabled);
  // Ties the enumerator to the literal 947 used below. Ids 947 and 973 are separate rows that
  // share one description.
  EXPECT_EQ(947u, unsigned(diag::ext_ms_reserved_user_defined_literal));
  EXPECT_EQ(diag::Severity::Warning,
            DiagnosticIDs::GetDefaultDiagMapping(947).getSeverity());
  EXPECT_EQ(DiagnosticIDs().getDescription(973),
            DiagnosticIDs().getDescription(947));
}

// A result of true means failure: the name is unknown, or the group does not fit the flavor asked
// for. An existing group without members still succeeds for warnings and leaves the list empty.
TEST(DiagnosticIDsTest, Groups) {
  DiagnosticIDs IDs;
  struct Row {
    diag::Flavor Flavor;
    const char *Group;
    bool Result;
    // The expected ids in the order they are delivered, which need not be ascending:
    // c++98-compat-pedantic gives 1039 before 1036.
    std::vector<unsigned> Members;
  };
  const Row Rows[] = {
      {diag::Flavor::WarningOrError, "no-such-group", true, {}},
      // Row 0 has the empty name and no members.
      {diag::Flavor::WarningOrError, "", false, {}},
      {diag::Flavor::WarningOrError, "trigraphs", false,
       {1015, 1016, 1017, 1018}},
      {diag::Flavor::Remark, "trigraphs", true, {}},
      // A group's subgroups are expanded after its own members.
      {diag::Flavor::WarningOrError, "comments", false,
       {930, 944, 948, 1059}},
      {diag::Flavor::WarningOrError, "c++98-compat-pedantic", false,
       {1039, 1036, 1041, 1042, 1043}},
      // An empty group counts as a warning group.
      {diag::Flavor::WarningOrError, "zero-length-array", false, {}},
      {diag::Flavor::Remark, "zero-length-array", true, {}},
      {diag::Flavor::WarningOrError, "#warnings", false, {1009}},
      // The Microsoft form of the literal-suffix diagnostic is in the group.
      {diag::Flavor::WarningOrError, "reserved-user-defined-literal", false,
       {947, 973}},
  };
  for (const Row &R : Rows) {
    // Made anew for each row, so ids from an earlier group cannot mix with this one's.
    oxil::SmallVector<diag::kind, 8> Got;
    EXPECT_EQ(R.Result, IDs.getDiagnosticsInGroup(R.Flavor, R.Group, Got))
        << R.Group;
    EXPECT_EQ(R.Members, std::vector<unsigned>(Got.begin(), Got.end()))
        << R.Group;
  }
  EXPECT_EQ("trigraphs",
            DiagnosticIDs::getWarningOptionForDiag(diag::trigraph_ignored).str());
  // Id 62 has option group index 0, and group row 0 has the empty name.
  EXPECT_EQ("", DiagnosticIDs::getWarningOptionForDiag(62).str());
}

// The object carries its own reference count, and the last pointer to it deletes it.
oxil::IntrusiveRefCntPtr<DiagnosticIDs> newIDs() {
  return oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs);
}
oxil::IntrusiveRefCntPtr<DiagnosticOptions> newOptions() {
  return oxil::IntrusiveRefCntPtr<DiagnosticOptions>(new DiagnosticOptions);
}

// Settings are switched back before the next group of checks, so that each group starts from the
// defaults. A new step has to do the same or it changes the levels expected after it.
TEST(DiagnosticIDsTest, LevelsFromTheEngineState) {
  DiagnosticsEngine Diags(newIDs(), newOptions());
  const DiagnosticIDs &IDs = *Diags.getDiagnosticIDs();
  SourceLocation Loc;
  struct Row {
    unsigned ID;
    DiagnosticIDs::Level Level;
  };
  // The levels of an engine with no settings changed. The row for 117 shows that an id without a
  // table row is reported as Fatal.
  const Row Fresh[] = {
      {62, DiagnosticIDs::Error},
      {5, DiagnosticIDs::Fatal},
      {78, DiagnosticIDs::Fatal},
      {diag::warn_nested_block_comment, DiagnosticIDs::Warning},
      {diag::warn_no_newline_eof, DiagnosticIDs::Ignored},
      {diag::ext_dollar_in_identifier, DiagnosticIDs::Ignored},
      {diag::ext_unicode_whitespace, DiagnosticIDs::Warning},
      {diag::note_ucn_four_not_eight, DiagnosticIDs::Note},
      {117, DiagnosticIDs::Fatal},
  };
  for (const Row &R : Fresh)
    EXPECT_EQ(R.Level, IDs.getDiagnosticLevel(R.ID, Loc, Diags)) << R.ID;

  Diags.setFatalsAsError(true);
  EXPECT_EQ(DiagnosticIDs::Error, IDs.getDiagnosticLevel(5, Loc, Diags));
  // The downgrade of fatal errors spares 78, the report that the error limit was reached.
  EXPECT_EQ(DiagnosticIDs::Fatal, IDs.getDiagnosticLevel(78, Loc, Diags));
  Diags.setFatalsAsError(false);

  Diags.setWarningsAsErrors(true);
  EXPECT_EQ(DiagnosticIDs::Error,
            IDs.getDiagnosticLevel(diag::warn_nested_block_comment, Loc, Diags));
  Diags.setErrorsAsFatal(true);
  // The promotion applies to plain errors too: 62 goes from Error to Fatal.
  EXPECT_EQ(DiagnosticIDs::Fatal, IDs.getDiagnosticLevel(62, Loc, Diags));
  Diags.setErrorsAsFatal(false);
  Diags.setWarningsAsErrors(false);

  Diags.setEnableAllWarnings(true);
  // This warning is Ignored by default, as the first table shows, so the setting alone turns it
  // on.
  EXPECT_EQ(DiagnosticIDs::Warning,
            IDs.getDiagnosticLevel(diag::warn_no_newline_eof, Loc, Diags));
  Diags.setEnableAllWarnings(false);

  // Extensions follow the extension behaviour unless silenced.
  Diags.setExtensionHandlingBehavior(diag::Severity::Error);
  EXPECT_EQ(DiagnosticIDs::Error,
            IDs.getDiagnosticLevel(diag::ext_dollar_in_identifier, Loc, Diags));
  // The silencing is a count, so each increment needs its own decrement.
  Diags.IncrementAllExtensionsSilenced();
  EXPECT_EQ(DiagnosticIDs::Ignored,
            IDs.getDiagnosticLevel(diag::ext_dollar_in_identifier, Loc, Diags));
  // Silencing does not reach this extension, which is a warning by default. It keeps the Error
  // from the extension behaviour, while the one that is off by default falls back to Ignored.
  EXPECT_EQ(DiagnosticIDs::Error,
            IDs.getDiagnosticLevel(diag::ext_unicode_whitespace, Loc, Diags));
  Diags.DecrementAllExtensionsSilenced();
  Diags.setExtensionHandlingBehavior(diag::Severity::Ignored);

  // Ignoring warnings keeps errors that are errors by default.
  Diags.setIgnoreAllWarnings(true);
  EXPECT_EQ(DiagnosticIDs::Ignored,
            IDs.getDiagnosticLevel(diag::warn_nested_block_comment, Loc, Diags));
  EXPECT_EQ(DiagnosticIDs::Error, IDs.getDiagnosticLevel(62, Loc, Diags));
  EXPECT_EQ(DiagnosticIDs::Error,
            IDs.getDiagnosticLevel(diag::ext_reserved_user_defined_literal,
                                   Loc, Diags));
  Diags.setIgnoreAllWarnings(false);

  // A mapping set by the user is kept.
  Diags.setSeverity(diag::warn_no_newline_eof, diag::Severity::Error,
                    SourceLocation());
  EXPECT_EQ(DiagnosticIDs::Error,
            IDs.getDiagnosticLevel(diag::warn_no_newline_eof, Loc, Diags));
}

} // namespace
