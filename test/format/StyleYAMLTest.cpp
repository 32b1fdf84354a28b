//===- StyleYAMLTest.cpp - Reading and printing styles as YAML -----------===//

#include "format/FormatStyle.h"

#include "support/YAMLInput.h"
#include "support/YAMLOutput.h"
#include "support/raw_ostream.h"

#include "gtest/gtest.h"


using namespace quorl::format;
using LK = FormatStyle::LanguageKind;
using IncludeCategory = quorl::tooling::IncludeStyle::IncludeCategory;

namespace {

// Splits at newlines. A final newline adds no empty last line and an empty text gives no lines,
// while blank lines inside are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string &Text) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}

// "Key:   value" with the writer's padding folded to one space, so the rows
// below stay readable; the golden files hold the exact padding.
std::string fold(const std::string &Line) {
  // A line without ": ", such as "ForEachMacros:" or "  - foreach", comes back as it is.
  // Indentation before the key is kept, since it is part of what the rows compare: "
  // AfterFunction:    false" becomes "  AfterFunction: false".
  size_t Colon = Line.find(": ");
  if (Colon == std::string::npos)
    return Line;
  size_t Value = Line.find_first_not_of(' ', Colon + 1);
  if (Value == std::string::npos)
    return Line;
  return Line.substr(0, Colon + 1) + " " + Line.substr(Value);
}

// The lines removed ("-") and added ("+") from Before to After, in order
// (longest common subsequence).
std::vector<std::string> changedLines(const std::string &Before,
                                      const std::string &After) {
  std::vector<std::string> A = splitLines(Before), B = splitLines(After);
  std::vector<std::vector<unsigned>> L(A.size() + 1,
                                       std::vector<unsigned>(B.size() + 1));
  // Filled from the end because each cell needs its neighbours at I + 1 and J + 1. The decrement
  // sits in the condition since size_t cannot go below zero; the body sees size - 1 down to 0.
  for (size_t I = A.size(); I-- > 0;)
    for (size_t J = B.size(); J-- > 0;)
      L[I][J] = A[I] == B[J] ? L[I + 1][J + 1] + 1
                             : std::max(L[I + 1][J], L[I][J + 1]);
  std::vector<std::string> Out;
  size_t I = 0, J = 0;
  while (I < A.size() || J < B.size()) {
    if (I < A.size() && J < B.size() && A[I] == B[J]) {
      ++I, ++J;
    } else if (I < A.size() && (J == B.size() || L[I + 1][J] >= L[I][J + 1])) {
      // On a tie the removal comes first, so a changed line shows as "-" and then "+": for "x"
      // against "y" the lengths are 0 and the result is "-x", "+y". Where neighbouring lines
      // change, the removals come as a group before the additions, as with BeforeCatch and
      // BeforeElse in the Stroustrup row.
      Out.push_back("-" + fold(A[I++]));
    } else {
      // J is within B here: either A is used up and the loop condition holds through J, or the
      // branch above has ruled out J == B.size().
      Out.push_back("+" + fold(B[J++]));
    }
  }
  return Out;
}

// The base style is printed with this line. Once a setting differs from OXIL the line is gone, so
// each row below that lists changes starts with it.
const std::string OXIL = "-# BasedOnStyle: OXIL";

// A style text read for C++ over the base style changes exactly these lines
// of the printed style, and the printed style reads back unchanged.
TEST(StyleYAMLTest, StyleTextsChangeThePrintedLines) {
  struct Row {
    // Where an older and a newer key for one setting both appear, the newer one wins in either
    // order: both AlignEscapedNewlines pairs end at Right. Likewise
    // AlwaysBreakAfterDefinitionReturnType fills in AlwaysBreakAfterReturnType when the text does
    // not set it; given with TopLevel, that value stays.
    const char *Text;
    // Empty when the text reads as what the base already holds: "SpaceBeforeParens: true" is
    // ControlStatements. Otherwise the lines follow the order of the printed style, not of the
    // text. In the IncludeCategories row two "SortPriority: 0" lines go although the base has
    // three entries: the third is matched with the new entry's own line and counts as unchanged.
    std::vector<std::string> Changes;
    // An emptied list is not printed, so reading the text back over the
    // base style brings the base's list back.
    bool ReadsBack = true;
  } Rows[] = {
      {"ColumnLimit: 100", {OXIL, "-ColumnLimit: 80", "+ColumnLimit: 100"}},
      {"{ColumnLimit: 100, IndentWidth: 4}",
       {OXIL, "-ColumnLimit: 80", "+ColumnLimit: 100", "-IndentWidth: 2",
        "+IndentWidth: 4"}},
      {"Language: Cpp", {}},
      {"AccessModifierOffset: -4",
       {OXIL, "-AccessModifierOffset: -2", "+AccessModifierOffset: -4"}},
      {"MacroBlockBegin: '^BEGIN$'",
       {OXIL, "-MacroBlockBegin: ''", "+MacroBlockBegin: '^BEGIN$'"}},
      // Older keys and the boolean spellings of enumerations.
      {"AlignEscapedNewlinesLeft: true",
       {OXIL, "-AlignEscapedNewlines: Right", "+AlignEscapedNewlines: Left"}},
      {"{AlignEscapedNewlinesLeft: true, AlignEscapedNewlines: Right}", {}},
      {"{AlignEscapedNewlines: Right, AlignEscapedNewlinesLeft: true}", {}},
      {"DerivePointerBinding: true",
       {OXIL, "-DerivePointerAlignment: false",
        "+DerivePointerAlignment: true"}},
      {"IndentFunctionDeclarationAfterType: true",
       {OXIL, "-IndentWrappedFunctionNames: false",
        "+IndentWrappedFunctionNames: true"}},
      {"PointerBindsToType: true",
       {OXIL, "-PointerAlignment: Right", "+PointerAlignment: Left"}},
      {"{PointerBindsToType: true, PointerAlignment: Middle}",
       {OXIL, "-PointerAlignment: Right", "+PointerAlignment: Middle"}},
      {"SpaceAfterControlStatementKeyword: false",
       {OXIL, "-SpaceBeforeParens: ControlStatements",
        "+SpaceBeforeParens: Never"}},
      {"SpaceBeforeParens: true", {}},
      {"SpaceBeforeParens: NonEmptyParentheses",
       {OXIL, "-SpaceBeforeParens: ControlStatements",
        "+SpaceBeforeParens: NonEmptyParentheses"}},
      {"Standard: Cpp11", {}},
      {"Standard: C++11", {OXIL, "-Standard: Latest", "+Standard: c++11"}},
      {"Standard: Cpp03", {OXIL, "-Standard: Latest", "+Standard: c++03"}},
      {"Standard: c++20", {OXIL, "-Standard: Latest", "+Standard: c++20"}},
      {"Standard: Auto", {OXIL, "-Standard: Latest", "+Standard: Auto"}},
      {"UseTab: true", {OXIL, "-UseTab: Never", "+UseTab: Always"}},
      {"UseTab: ForContinuationAndIndentation",
       {OXIL, "-UseTab: Never", "+UseTab: ForContinuationAndIndentation"}},
      {"AllowShortIfStatementsOnASingleLine: true",
       {OXIL, "-AllowShortIfStatementsOnASingleLine: Never",
        "+AllowShortIfStatementsOnASingleLine: WithoutElse"}},
      {"AllowShortFunctionsOnASingleLine: false",
       {OXIL, "-AllowShortFunctionsOnASingleLine: All",
        "+AllowShortFunctionsOnASingleLine: None"}},
      {"AllowShortFunctionsOnASingleLine: InlineOnly",
       {OXIL, "-AllowShortFunctionsOnASingleLine: All",
        "+AllowShortFunctionsOnASingleLine: InlineOnly"}},
      {"AllowShortBlocksOnASingleLine: true",
       {OXIL, "-AllowShortBlocksOnASingleLine: Never",
        "+AllowShortBlocksOnASingleLine: Always"}},
      {"AllowShortLambdasOnASingleLine: false",
       {OXIL, "-AllowShortLambdasOnASingleLine: All",
        "+AllowShortLambdasOnASingleLine: None"}},
      {"AlwaysBreakTemplateDeclarations: true",
       {OXIL, "-AlwaysBreakTemplateDeclarations: MultiLine",
        "+AlwaysBreakTemplateDeclarations: Yes"}},
      {"AlwaysBreakTemplateDeclarations: false", {}},
      {"AlignAfterOpenBracket: false",
       {OXIL, "-AlignAfterOpenBracket: Align",
        "+AlignAfterOpenBracket: DontAlign"}},
      {"BreakBeforeBinaryOperators: true",
       {OXIL, "-BreakBeforeBinaryOperators: None",
        "+BreakBeforeBinaryOperators: All"}},
      {"JavaScriptQuotes: Double",
       {OXIL, "-JavaScriptQuotes: Leave", "+JavaScriptQuotes: Double"}},
      {"ObjCBinPackProtocolList: Never",
       {OXIL, "-ObjCBinPackProtocolList: Auto",
        "+ObjCBinPackProtocolList: Never"}},
      {"NamespaceIndentation: Inner",
       {OXIL, "-NamespaceIndentation: None", "+NamespaceIndentation: Inner"}},
      {"IndentPPDirectives: BeforeHash",
       {OXIL, "-IndentPPDirectives: None", "+IndentPPDirectives: BeforeHash"}},
      {"IncludeBlocks: Regroup",
       {OXIL, "-IncludeBlocks: Preserve", "+IncludeBlocks: Regroup"}},
      // The return-type rule folds the older setting in.
      {"AlwaysBreakAfterDefinitionReturnType: All",
       {OXIL, "-AlwaysBreakAfterDefinitionReturnType: None",
        "-AlwaysBreakAfterReturnType: None",
        "+AlwaysBreakAfterDefinitionReturnType: All",
        "+AlwaysBreakAfterReturnType: AllDefinitions"}},
      {"AlwaysBreakAfterDefinitionReturnType: TopLevel",
       {OXIL, "-AlwaysBreakAfterDefinitionReturnType: None",
        "-AlwaysBreakAfterReturnType: None",
        "+AlwaysBreakAfterDefinitionReturnType: TopLevel",
        "+AlwaysBreakAfterReturnType: TopLevelDefinitions"}},
      {"{AlwaysBreakAfterDefinitionReturnType: true, "
       "AlwaysBreakAfterReturnType: TopLevel}",
       {OXIL, "-AlwaysBreakAfterDefinitionReturnType: None",
        "-AlwaysBreakAfterReturnType: None",
        "+AlwaysBreakAfterDefinitionReturnType: All",
        "+AlwaysBreakAfterReturnType: TopLevel"}},
      // The two booleans that only exist in the text.
      {"BreakBeforeInheritanceComma: true",
       {OXIL, "-BreakInheritanceList: BeforeColon",
        "+BreakInheritanceList: BeforeComma"}},
      {"{BreakBeforeInheritanceComma: true, BreakInheritanceList: AfterColon}",
       {OXIL, "-BreakInheritanceList: BeforeColon",
        "+BreakInheritanceList: AfterColon"}},
      {"BreakConstructorInitializersBeforeComma: true",
       {OXIL, "-BreakConstructorInitializers: BeforeColon",
        "+BreakConstructorInitializers: BeforeComma"}},
      {"{BreakConstructorInitializersBeforeComma: true, "
       "BreakConstructorInitializers: AfterColon}",
       {OXIL, "-BreakConstructorInitializers: BeforeColon",
        "+BreakConstructorInitializers: AfterColon"}},
      // Brace flags: printed from the preset unless it is Custom.
      {"BraceWrapping: {AfterFunction: true}", {}},
      {"{BreakBeforeBraces: Custom, BraceWrapping: {AfterControlStatement: "
       "true}}",
       {OXIL, "-  AfterControlStatement: false",
        "+  AfterControlStatement: true", "-BreakBeforeBraces: Attach",
        "+BreakBeforeBraces: Custom"}},
      {"{BreakBeforeBraces: Custom, BraceWrapping: {AfterControlStatement: "
       "MultiLine}}",
       {OXIL, "-  AfterControlStatement: false",
        "+  AfterControlStatement: MultiLine", "-BreakBeforeBraces: Attach",
        "+BreakBeforeBraces: Custom"}},
      {"BreakBeforeBraces: Stroustrup",
       {OXIL, "-  AfterFunction: false", "+  AfterFunction: true",
        "-  BeforeCatch: false", "-  BeforeElse: false",
        "+  BeforeCatch: true", "+  BeforeElse: true",
        "-BreakBeforeBraces: Attach", "+BreakBeforeBraces: Stroustrup"}},
      // Lists: empty ones are left out, a list read replaces the old one.
      {"TypenameMacros: [STACK_OF, LIST]",
       {OXIL, "+TypenameMacros:", "+  - STACK_OF", "+  - LIST"}},
      {"ForEachMacros: [MY_FOREACH]",
       {OXIL, "-  - foreach", "-  - Q_FOREACH", "-  - BOOST_FOREACH",
        "+  - MY_FOREACH"}},
      {"ForEachMacros: []",
       {OXIL, "-ForEachMacros:", "-  - foreach", "-  - Q_FOREACH",
        "-  - BOOST_FOREACH"},
       false},
      {"ForEachMacros: ~",
       {OXIL, "-ForEachMacros:", "-  - foreach", "-  - Q_FOREACH",
        "-  - BOOST_FOREACH"},
       false},
      {"StatementMacros:\n",
       {OXIL, "-StatementMacros:", "-  - Q_UNUSED", "-  - QT_REQUIRE_VERSION"},
       false},
      {"IncludeCategories: [{Regex: '^<a>', Priority: 5}]",
       {OXIL, "-  - Regex: '^\"(oxil|oxil-c|quorl|quorl-c)/'",
        "-    Priority: 2", "-    SortPriority: 0",
        "-  - Regex: '^(<|\"(gtest|gmock|isl|json)/)'", "-    Priority: 3",
        "-    SortPriority: 0", "-  - Regex: '.*'", "-    Priority: 1",
        "+  - Regex: '^<a>'", "+    Priority: 5"}},
      {"RawStringFormats: [{Delimiters: [pb], BasedOnStyle: google}]",
       {OXIL, "+RawStringFormats:", "+  - Delimiters:", "+      - pb",
        "+    CanonicalDelimiter: ''", "+    BasedOnStyle: google"}},
  };
  const std::string Base = configurationAsText(getOXILStyle(LK::Cpp));
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Text);
    // Each row gets a fresh style, so that no row builds on the settings of another.
    FormatStyle S = getOXILStyle(LK::Cpp);
    ASSERT_FALSE(parseConfiguration(R.Text, &S));
    std::string Text = configurationAsText(S);
    // The whole list has to match, so a text that changes a second setting by accident fails here
    // as well.
    EXPECT_EQ(changedLines(Base, Text), R.Changes);
    if (!R.ReadsBack)
      continue;

    // Reading starts from the base again and not from S, so the printed text has to carry the
    // changed settings by itself.
    FormatStyle Again = getOXILStyle(LK::Cpp);
    ASSERT_FALSE(parseConfiguration(Text, &Again));
    EXPECT_EQ(configurationAsText(Again), Text);
  }
}

TEST(StyleYAMLTest, ErrorCategory) {
  const std::error_category &C = getParseCategory();
  EXPECT_STREQ(C.name(), "quorl-format.parse_error");
  EXPECT_EQ(C.message(0), "Success");
  EXPECT_EQ(C.message(1), "Invalid argument");
  EXPECT_EQ(C.message(2), "Unsuitable");
  EXPECT_EQ(C.message(7), "Success");
  // std::error_code compares categories by address, so the function has to hand out one and the
  // same object each time; otherwise equal errors would compare unequal.
  EXPECT_EQ(&getParseCategory(), &C);
  // The conversion from the enumeration compiles because ParseError is registered as an error code
  // enumeration; it goes through make_error_code.
  std::error_code EC = ParseError::Unsuitable;
  EXPECT_EQ(&EC.category(), &C);
  EXPECT_EQ(EC.value(), 2);
  EXPECT_FALSE(make_error_code(ParseError::Success));
}

// Bad configuration texts and the code each gives; YAML problems also
// print a message, checked where the message is ours.
TEST(StyleYAMLTest, BadTextsGiveTheirCode) {
  // Two codes that may read alike but do not compare equal: Invalid is in the standard generic
  // category, Error in the parser's own. In the table Invalid goes with bad YAML, unknown keys and
  // bad values, and Error with a blank text or a wrong sequence of documents.
  const std::error_code Invalid =
      std::make_error_code(std::errc::invalid_argument);
  const std::error_code Error = ParseError::Error;
  const std::error_code Unsuitable = ParseError::Unsuitable;
  // The last rows pin two rules on documents: one without a language is accepted in first place
  // only, and a language may appear once. IndentWidth followed by ColumnLimit, both without a
  // language, breaks the first rule; Cpp, Java, Cpp breaks the second.
  struct Row {
    const char *Text;
    std::error_code Code;
    // A part of what is printed to stderr, or nullptr where the row does not check the output.
    const char *Message;
  } Rows[] = {
      {"", Error, nullptr},
      {" \t\n\v\f\r\n", Error, nullptr},
      {"Foo: 1", Invalid, "unknown key 'Foo'"},
      {"ColumnLimit: abc", Invalid, nullptr},
      {"ColumnLimit: -1", Invalid, nullptr},
      {"AccessModifierOffset: 1.5", Invalid, nullptr},
      {"SortIncludes: maybe", Invalid, nullptr},
      {"UseTab: Sometimes", Invalid, nullptr},
      {"Language: Cxx", Invalid, nullptr},
      {"BasedOnStyle: Nonsense", Invalid,
       "Unknown value for BasedOnStyle: Nonsense"},
      {"{ColumnLimit: 1", Invalid, nullptr},
      {"BraceWrapping: {AfterClass: sometimes}", Invalid, nullptr},
      {"IncludeCategories: [{Regex: a, Weight: 1}]", Invalid, nullptr},
      {"Language: Java", Unsuitable, nullptr},
      {"Language: Java\nBasedOnStyle: Google", Unsuitable, nullptr},
      {"# only a comment\n", Unsuitable, nullptr},
      {"---\nIndentWidth: 4\n---\nColumnLimit: 1\n", Error, nullptr},
      {"---\nLanguage: Cpp\n---\nLanguage: Java\n---\nLanguage: Cpp\n", Error,
       nullptr},
      {"---\nLanguage: Cpp\n---\nIndentWidth: 3\n", Error, nullptr},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Text);
    FormatStyle S = getOXILStyle(LK::Cpp);
    S.StyleSet.Add(getOXILStyle(LK::Java));
    const std::string Before = configurationAsText(S);
    testing::internal::CaptureStderr();
    std::error_code EC = parseConfiguration(R.Text, &S);
    // Fetched before the checks, so that the capture is over whatever they report and the next row
    // can start its own.
    std::string Printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(EC, R.Code);
    if (R.Message) {
      // Looked for as a part of the output, since the message may be printed with more text around
      // it.
      EXPECT_NE(Printed.find(R.Message), std::string::npos) << Printed;
    }
    // A failed read changes nothing but may drop the style set.
    EXPECT_EQ(configurationAsText(S), Before);
  }
}

TEST(StyleYAMLTest, BasedOnStyleIsBuiltForTheLanguageBeingFormatted) {
  FormatStyle Cpp = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration("BasedOnStyle: Google", &Cpp));
  EXPECT_EQ(configurationAsText(Cpp),
            configurationAsText(getGoogleStyle(LK::Cpp)));

  // A Java section read for a C++ file: the Google style for C++, under the
  // language Java.
  FormatStyle S = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration(
      "---\nIndentWidth: 4\n---\nLanguage: Java\nBasedOnStyle: Google\n", &S));
  EXPECT_EQ(S.IndentWidth, 4u);
  oxil::Optional<FormatStyle> Java = S.GetLanguageStyle(LK::Java);
  ASSERT_TRUE(Java);
  FormatStyle Expected = getGoogleStyle(LK::Cpp);
  Expected.Language = LK::Java;
  EXPECT_EQ(*Java, Expected);
  EXPECT_EQ(Java->ColumnLimit, 80u);

  // BasedOnStyle replaces what came before it in the document.
  FormatStyle T = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration("{IndentWidth: 7, BasedOnStyle: WebKit}", &T));
  EXPECT_EQ(T.IndentWidth, 7u); // read after BasedOnStyle, whatever the order
  FormatStyle Empty = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration("BasedOnStyle: ''", &Empty));
  EXPECT_EQ(Empty, getOXILStyle(LK::Cpp));
}

TEST(StyleYAMLTest, DocumentsPerLanguage) {
  const char *Text = "---\n"
                     "IndentWidth: 4\n"
                     "---\n"
                     "Language: Cpp\n"
                     "ColumnLimit: 100\n"
                     "---\n"
                     "Language: Proto\n"
                     "BasedOnStyle: Google\n"
                     "...\n";
  FormatStyle Cpp = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration(Text, &Cpp));
  EXPECT_EQ(Cpp.Language, LK::Cpp);
  // The C++ document does not set IndentWidth: the 4 comes from the first document, on which it
  // builds, while the 100 below is its own.
  EXPECT_EQ(Cpp.IndentWidth, 4u);
  EXPECT_EQ(Cpp.ColumnLimit, 100u);

  FormatStyle Java = getOXILStyle(LK::Java);
  ASSERT_FALSE(parseConfiguration(Text, &Java));
  EXPECT_EQ(Java.Language, LK::Java);
  // No document names Java, so the first one serves and the result is labelled Java. The 80 below
  // is the base's limit: the 100 of the C++ document does not leak in.
  EXPECT_EQ(Java.IndentWidth, 4u);
  EXPECT_EQ(Java.ColumnLimit, 80u);
  // The Java style comes from the first document and keeps the set.
  oxil::Optional<FormatStyle> Proto = Java.GetLanguageStyle(LK::Proto);
  ASSERT_TRUE(Proto);
  EXPECT_EQ(Proto->Language, LK::Proto);
  // -1 is the Google value, where the OXIL base has -2, so BasedOnStyle took effect in the Proto
  // document.
  EXPECT_EQ(Proto->AccessModifierOffset, -1);
  // JavaScript is neither named in the text nor the language asked for, so the set has no entry
  // for it, although the first document could serve it.
  EXPECT_FALSE(Java.GetLanguageStyle(LK::JavaScript));
  ASSERT_TRUE(Java.GetLanguageStyle(LK::Java));
  // The set also holds the resolved style itself, under the language it was resolved for.
  EXPECT_EQ(*Java.GetLanguageStyle(LK::Java), Java);

  // Without a language-less document only the named languages are served.
  FormatStyle JS = getOXILStyle(LK::JavaScript);
  EXPECT_EQ(parseConfiguration("---\nLanguage: Cpp\n---\nLanguage: Proto\n",
                               &JS),
            std::error_code(ParseError::Unsuitable));
}

// A list read from the text is exactly the entries given.
TEST(StyleYAMLTest, ListsReadReplaceTheBaseList) {
  // Google has four categories; two given leave two.
  FormatStyle S = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration("BasedOnStyle: Google\n"
                                  "IncludeCategories:\n"
                                  "  - Regex: '^<a/'\n"
                                  "    Priority: 1\n"
                                  "  - Regex: '.*'\n"
                                  "    Priority: 2\n",
                                  &S));
  // The size is asserted and not just expected, because the next lines index the second entry.
  ASSERT_EQ(S.IncludeStyle.IncludeCategories.size(), 2u);
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[1].Regex, ".*");
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[1].Priority, 2);
  std::string Text = configurationAsText(S);
  // Looks for a regex that the text does not give; finding it would mean that an entry of the
  // replaced list was left behind.
  EXPECT_EQ(Text.find("'^<.*'"), std::string::npos) << Text;

  // An entry starts from a default category, not from the one it replaces.
  FormatStyle T = getOXILStyle(LK::Cpp);
  // A mark in the entry that gets replaced: if the reader filled the old entry in place, the 7
  // would survive. The expected entry has 0 for both the missing Priority and the missing
  // SortPriority.
  T.IncludeStyle.IncludeCategories[0].SortPriority = 7;
  ASSERT_FALSE(parseConfiguration("IncludeCategories: [{Regex: x}]", &T));
  ASSERT_EQ(T.IncludeStyle.IncludeCategories.size(), 1u);
  EXPECT_EQ(T.IncludeStyle.IncludeCategories[0],
            (IncludeCategory{"x", 0, 0}));

  // A later document's shorter list is not padded from the first document.
  const char *Docs = "---\n"
                     "ForEachMacros: [A, B, C]\n"
                     "---\n"
                     "Language: Cpp\n"
                     "ForEachMacros: [X]\n";
  // For C++ the style of the first document, with A, B and C, is the start. Reading [X] over it
  // has to leave one entry, not X, B and C.
  FormatStyle Cpp = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration(Docs, &Cpp));
  EXPECT_EQ(Cpp.ForEachMacros, std::vector<std::string>{"X"});
  // The searched text runs from the key over one entry to the next key, so a second entry printed
  // after X would break the match.
  EXPECT_NE(configurationAsText(Cpp).find("ForEachMacros:\n  - X\nIncludeBlocks"),
            std::string::npos);
  FormatStyle Java = getOXILStyle(LK::Java);
  // Java is served by the first document, and its list must come through in full, untouched by the
  // shorter one read for C++.
  ASSERT_FALSE(parseConfiguration(Docs, &Java));
  EXPECT_EQ(Java.ForEachMacros, (std::vector<std::string>{"A", "B", "C"}));

  // An absent key leaves the list as it was.
  FormatStyle U = getOXILStyle(LK::Cpp);
  ASSERT_FALSE(parseConfiguration("IndentWidth: 3", &U));
  EXPECT_EQ(U.ForEachMacros, getOXILStyle(LK::Cpp).ForEachMacros);
}

// The include categories read on their own, outside a style.
TEST(StyleYAMLTest, IncludeCategoriesReadReplaceTheList) {
  struct Row {
    const char *Text;
    // The fields are Regex, Priority and SortPriority, in that order; number keys left out of the
    // text read as 0.
    std::vector<IncludeCategory> Expected;
  } Rows[] = {
      {"- Regex: a\n  Priority: 4\n", {{"a", 4, 0}}},
      {"- Regex: a\n- Regex: b\n  SortPriority: 3\n", {{"a", 0, 0}, {"b", 0, 3}}},
      {"[]", {}},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Text);
    std::vector<IncludeCategory> Categories =
        getOXILStyle(LK::Cpp).IncludeStyle.IncludeCategories;
    // The list starts with the base's categories, the first one marked with 5. Neither the surplus
    // entries nor the mark may be in the result, whether the row gives two entries, one or none.
    Categories[0].SortPriority = 5;
    oxil::yaml::Input In(R.Text);
    In >> Categories;
    ASSERT_FALSE(In.error());
    EXPECT_EQ(Categories, R.Expected);
    if (R.Expected.empty())
      continue;

    std::string Written;
    oxil::raw_string_ostream OS(Written);
    oxil::yaml::Output Out(OS);
    Out << Categories;
    // The text is written through the stream, so it has to be flushed into Written before that
    // string is read back.
    OS.flush();
    // Starts with an entry that no row expects. It must be gone after reading, which shows that
    // the written text replaces the list as well.
    std::vector<IncludeCategory> Again = {{"z", 9, 9}};
    oxil::yaml::Input In2(Written);
    In2 >> Again;
    EXPECT_EQ(Again, R.Expected) << Written;
  }
}

TEST(StyleYAMLTest, ParseKeepsTheLanguageAndSetsTheStyleSet) {
  FormatStyle S = getOXILStyle(LK::ObjC);
  // The text names no language, so it fits the style it is read into, and that style keeps ObjC.
  ASSERT_FALSE(parseConfiguration("{IndentWidth: 3}", &S));
  EXPECT_EQ(S.Language, LK::ObjC);
  ASSERT_TRUE(S.GetLanguageStyle(LK::ObjC));
  // The entry in the set has the value just read, so it is stored after the text has been applied
  // and not before.
  EXPECT_EQ(S.GetLanguageStyle(LK::ObjC)->IndentWidth, 3u);
  EXPECT_FALSE(S.GetLanguageStyle(LK::Cpp));
}

} // namespace
