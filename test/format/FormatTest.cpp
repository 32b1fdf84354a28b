//===- FormatTest.cpp - The reformat pipeline and the formatting pass -----===//

#include "test/format/FormatTestSupport.h"

#include "format/Format.h"
#include "format/FormatStyle.h"
#include "format/UnwrappedLineFormatter.h"

#include <gtest/gtest.h>

#include <string>

using namespace oxil;
using namespace quorl;
using namespace quorl::format;
using formattest::formatWhole;

namespace {

FormatStyle cppStyle() {
  return getOXILStyle(FormatStyle::LanguageKind::Cpp);
}

TEST(FormatTest, LikelyXmlAndTransportStreamTests) {
  EXPECT_TRUE(isLikelyXml("<a/>"));
  EXPECT_TRUE(isLikelyXml(" \t\n\v\f\r<?xml version=\"1.0\"?>"));
  EXPECT_FALSE(isLikelyXml("a <b>"));
  EXPECT_FALSE(isLikelyXml(""));
  EXPECT_FALSE(isLikelyXml("  "));

  std::string Packet(189, 'x');
  Packet[0] = Packet[188] = 'G';
  EXPECT_TRUE(isMpegTS(Packet));
  EXPECT_FALSE(isMpegTS(Packet.substr(0, 188) + ""));
  Packet[188] = 'g';
  EXPECT_FALSE(isMpegTS(Packet));
}

TEST(FormatTest, FormatsAWholeText) {
  EXPECT_EQ("int a = 1;\nint b;\n", formatWhole("int   a=1;  int b;\n",
                                                cppStyle()));
  EXPECT_EQ("", formatWhole("", cppStyle()));
}

TEST(FormatTest, XmlLikeTextIsLeftAloneInEveryLanguage) {
  const char *Code = "  <xml>  int  a ;\n";
  for (auto Language :
       {FormatStyle::LanguageKind::Cpp, FormatStyle::LanguageKind::Java,
        FormatStyle::LanguageKind::JavaScript,
        FormatStyle::LanguageKind::Proto}) {
    SCOPED_TRACE(getLanguageName(Language).str());
    EXPECT_TRUE(reformat(getOXILStyle(Language), Code,
                         std::vector<tooling::Range>{tooling::Range(0, strlen(Code))})
                    .empty());
  }
}

TEST(FormatTest, TransportStreamIsLeftAloneOnlyForJavaScript) {
  std::string Code = "G=1;";
  Code += std::string(183, ' ');
  Code += "\nG  =  2;\n";
  ASSERT_EQ('G', Code[188]);
  FormatStyle JS = getOXILStyle(FormatStyle::LanguageKind::JavaScript);
  EXPECT_EQ(Code, formatWhole(Code, JS));
  EXPECT_NE(Code, formatWhole(Code, cppStyle()));
}

TEST(FormatTest, DisableFormatGivesNoReplacements) {
  FormatStyle Style = cppStyle();
  Style.DisableFormat = true;
  EXPECT_EQ("int   a=1;\n", formatWhole("int   a=1;\n", Style));
}

TEST(FormatTest, DerivesPointerAlignmentFromTheText) {
  FormatStyle Style = cppStyle();
  Style.DerivePointerAlignment = true;
  Style.PointerAlignment = FormatStyle::PointerAlignmentStyle::Middle;
  // Two stars against the name, one against the type: right.
  EXPECT_EQ("int *a;\nint *b;\nint *c;\n",
            formatWhole("int *a;\nint *b;\nint* c;\n", Style));
  // One of each: left, as when nothing is written either way.
  EXPECT_EQ("int* a;\nint* b;\n", formatWhole("int *a;\nint* b;\n", Style));
  EXPECT_EQ("int* a;\n", formatWhole("int * a;\n", Style));
}

TEST(FormatTest, DerivesPointerAlignmentInEachRun) {
  FormatStyle Style = cppStyle();
  Style.DerivePointerAlignment = true;
  Style.PointerAlignment = FormatStyle::PointerAlignmentStyle::Middle;
  // The first run votes right, the second left: the lines only the second
  // run lays out take its own vote, not the one the first run left.
  EXPECT_EQ("#if A\nint *a;\nint *b;\n#else\nint* c;\nint* d;\nint* e;\n"
            "int f;\n#endif\nint g;\n",
            formatWhole("#if A\nint *a;\nint *b;\n#else\nint* c;\nint* d;\n"
                        "int* e;\nint  f;\n#endif\nint  g;\n",
                        Style));
}

TEST(FormatTest, LaysOutABracedListOnceAfterTheRunVotesAnotherAlignment) {
  FormatStyle Style = cppStyle();
  Style.DerivePointerAlignment = true;
  Style.PointerAlignment = FormatStyle::PointerAlignmentStyle::Middle;
  // The lists' lines mention pointers, so they are measured under the
  // alignment the run starts with and again under the voted one: their
  // columns come from one measuring, not from both.
  EXPECT_EQ(
      "int *a;\nint *b;\n"
      "int *t[] = {1,  22, 333, 4,  55, 666, 7,  88, 999, 10, 11, 12, 13,\n"
      "            14, 15, 16,  17, 18, 19,  20, 21, 22,  23, 24, 25, 26,\n"
      "            27, 28, 29,  30, 31, 32,  33, 34, 35,  36, 37};\n"
      "int *u[] = {aaaa, bb,         cccccc, d,         eeeeeeeeeeee, ffff,  "
      "ggggggggg,\n"
      "            hh,   iiiiiiiiii, jjj,    kkkkkkkkk, lllll,        mmmmm, "
      "nn};\n",
      formatWhole(
          "int *a;\nint *b;\nint *t[] = {1, 22, 333, 4, 55, 666, 7, 88, 999, "
          "10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, "
          "27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};\nint *u[] = {aaaa, bb, "
          "cccccc, d, eeeeeeeeeeee, ffff, ggggggggg, hh, iiiiiiiiii, jjj, "
          "kkkkkkkkk, lllll, mmmmm, nn};\n",
          Style));
}

TEST(FormatTest, PutsACommentInAChildLineAtTheLevelOfTheCodeAfterIt) {
  // The comment in the column of the case label after it stands with the
  // label, not with the body before. Its line is a child line of the
  // lambda's line; under a derived alignment that line mentions pointers
  // and the run votes another alignment than it started with.
  const char *Code = "int *a;\nint *b;\nauto f = [](int *p) {\n"
                     "  switch (*p) {\n  case 1:\n    g();\n  // c\n"
                     "  case 2:\n    h();\n  }\n};\n";
  FormatStyle Derived = cppStyle();
  Derived.DerivePointerAlignment = true;
  Derived.PointerAlignment = FormatStyle::PointerAlignmentStyle::Middle;
  for (const FormatStyle &Style : {cppStyle(), Derived})
    EXPECT_EQ(Code, formatWhole(Code, Style));
}

TEST(FormatTest, DerivesTheStandardFromTemplateClosers) {
  FormatStyle Style = cppStyle();
  Style.Standard = FormatStyle::LanguageStandard::Auto;
  // ">>" closing two lists is newer than C++03: every closer pair joins.
  EXPECT_EQ("A<B<C>> a;\nA<B<C>> b;\n",
            formatWhole("A<B<C>> a;\nA<B<C> > b;\n", Style));
  // Only "> >": the text is read as C++03, which needs the blank.
  EXPECT_EQ("A<B<C> > b;\n", formatWhole("A<B<C> > b;\n", Style));
}

TEST(FormatTest, DerivesTheLineEnding) {
  FormatStyle Style = cppStyle();
  ASSERT_TRUE(Style.DeriveLineEnding);
  // LF count 3, CR count 2: CRLF.
  EXPECT_EQ("int a;\r\nint b;\r\nint c;\r\n",
            formatWhole("int a;\r\nint  b;\r\nint c;\n", Style));
  // LF count 4, CR count 2: the style's choice stands.
  EXPECT_EQ("int a;\nint b;\nint c;\nint d;\n",
            formatWhole("int a;\r\nint  b;\r\nint c;\nint d;\n", Style));
  Style.UseCRLF = true;
  EXPECT_EQ("int a;\r\nint b;\r\nint c;\r\nint d;\r\n",
            formatWhole("int a;\r\nint  b;\r\nint c;\nint d;\n", Style));
  // Not derived: the style alone decides.
  Style.DeriveLineEnding = false;
  Style.UseCRLF = false;
  EXPECT_EQ("int a;\nint b;\n", formatWhole("int a;\r\nint  b;\r\n", Style));
}

TEST(FormatTest, ACommentContinuedBelowADirectiveGetsNoBackslash) {
  // The second comment line stands after the directive's end in the input;
  // escaping the break before it would splice it into the directive.
  FormatStyle Style = getGoogleStyle(FormatStyle::LanguageKind::Cpp);
  for (const char *Code :
       {"#if A\n#endif  // A &&\n        // B\nint a;\n",
        "#define X(a) \\\n  f(a)  // A &&\n        // B\nint a;\n"}) {
    SCOPED_TRACE(Code);
    EXPECT_EQ(Code, formatWhole(Code, Style));
  }
  // A break the layout makes inside a directive is still escaped.
  Style.AlignEscapedNewlines =
      FormatStyle::EscapedNewlineAlignmentStyle::DontAlign;
  EXPECT_EQ("#define X \\\n  f(aaaaaaaaaaaaaaaaaaaaaaaaa, bbbbbbbbbbbbbbbbbbbbbbbbbbbbb, \\\n"
            "    ccccccccccccccccccc)\n",
            formatWhole("#define X f(aaaaaaaaaaaaaaaaaaaaaaaaa, "
                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbb, ccccccccccccccccccc)\n",
                        Style));
}

TEST(FormatTest, StatusReportsTheFirstInvalidLine) {
  FormattingAttemptStatus Status;
  std::string Code = "int a;\nint b;\nint c = d);\nint   e;\n";
  formatWhole(Code, cppStyle(), "<stdin>", &Status);
  EXPECT_FALSE(Status.Complete);
  EXPECT_EQ(3u, Status.Line);

  FormattingAttemptStatus Clean;
  formatWhole("int a;\n", cppStyle(), "<stdin>", &Clean);
  EXPECT_TRUE(Clean.Complete);
  EXPECT_EQ(0u, Clean.Line);
}

TEST(FormatTest, FormatsOnlyTheGivenRanges) {
  std::string Code = "int   a;\nint   b;\nint   c;\n";
  tooling::Replacements Replaces =
      reformat(cppStyle(), Code, std::vector<tooling::Range>{tooling::Range(9, 0)});
  Expected<std::string> Result = tooling::applyAllReplacements(Code, Replaces);
  ASSERT_TRUE(static_cast<bool>(Result));
  EXPECT_EQ("int   a;\nint b;\nint   c;\n", *Result);
}

TEST(FormatTest, FragmentsStartAtTheirColumns) {
  // A fragment whose lines after the first stand at column 4.
  std::string Code = "f(a,\nb);";
  std::pair<tooling::Replacements, unsigned> Result = internal::reformat(
      cppStyle(), Code, std::vector<tooling::Range>{tooling::Range(0, Code.size())}, 10, 4, 4,
      "<stdin>", nullptr);
  Expected<std::string> Text =
      tooling::applyAllReplacements(Code, Result.first);
  ASSERT_TRUE(static_cast<bool>(Text));
  EXPECT_EQ("f(a, b);", *Text);
}

TEST(FormatTest, SortIncludesMovesTheCursorWithItsLine) {
  // The cursor stands on "a" of the second line, 2 bytes before its end.
  unsigned Cursor = 23;
  std::string Code = "#include <b>\n#include <a>\n";
  tooling::Replacements Replaces = sortIncludes(
      cppStyle(), Code,
      std::vector<tooling::Range>{tooling::Range(0, Code.size())}, "a.cc",
      &Cursor);
  Expected<std::string> Sorted = tooling::applyAllReplacements(Code, Replaces);
  ASSERT_TRUE(static_cast<bool>(Sorted));
  EXPECT_EQ("#include <a>\n#include <b>\n", *Sorted);
  EXPECT_EQ(10u, Cursor);
}

} // namespace

namespace {

// The public entry skips lines an earlier parsing run finished; the internal
// one lays out every line of every run. Their replacements must agree.
TEST(FormatTest, SkippingFinishedLinesChangesNoReplacement) {
  const char *Texts[] = {
      "#if A\nint   a;\n#else\nint   b;\n#endif\n"
      "int   a = f(bbbbbbbbbbbbbbbbbbbbbbbb, ccccccccccccccccccccccccc,\n"
      "dddddddddddddddddddddd);\n"
      "void g() { auto l = [] { return   1; }; }\n",
      "#ifdef X\n#if Y\nint a;\n#elif Z\nint  b;\n#else\nint   c;\n#endif\n"
      "#endif\nint d = eeeeeeeeeeeeeeeeeeeeeeeeeeeeee + ffffffffffffffffffffffff"
      " + gggggggggggggggggggggggggg;\n",
      "void f() {\n#if A\n  if (x) {\n#else\n  if (y) {\n#endif\n    g( );\n"
      "  }\n  hhhhhhhhhhhhhhhhhhhhhhhhhhhhhh(iiiiiiiiiiiiiiiiiiiiiiiiiiiii, "
      "jjjjjjjjjjjjjjjjjjjjjjjjj);\n}\n",
  };
  FormatStyle Style = getGoogleStyle(FormatStyle::LanguageKind::Cpp);
  for (const char *Text : Texts) {
    SCOPED_TRACE(Text);
    std::vector<tooling::Range> Ranges{tooling::Range(0, strlen(Text))};
    FormattingAttemptStatus Skipping, Full;
    unsigned long long Start = getSearchNodeCount();
    tooling::Replacements Public =
        reformat(Style, Text, Ranges, "a.cc", &Skipping);
    unsigned long long Middle = getSearchNodeCount();
    tooling::Replacements Internal =
        internal::reformat(Style, Text, Ranges, 0, 0, 0, "a.cc", &Full).first;
    // Each text has a long line that every run holds: laid out once, not
    // once per run.
    EXPECT_LT(Middle - Start, getSearchNodeCount() - Middle);
    EXPECT_FALSE(Public.empty());
    EXPECT_EQ(Internal, Public);
    EXPECT_EQ(Full.Complete, Skipping.Complete);
    EXPECT_EQ(Full.Line, Skipping.Line);
  }
}

} // namespace
