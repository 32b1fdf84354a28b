//===- PredefinedStyles.cpp - The named styles built in ------------------===//
//
// Every named style is the base style (or another named style) with a few
// settings changed; the lookup by name is one table.
//
//===----------------------------------------------------------------------===//

#include "format/FormatStyle.h"

using namespace quorl::format;
using oxil::StringRef;
using FS = FormatStyle;
using LK = FormatStyle::LanguageKind;
using IncludeBlocksStyle = quorl::tooling::IncludeStyle::IncludeBlocksStyle;

// Settings shared by most languages are applied first, then the switch adjusts them per language,
// so a value set in a case replaces the common one. Cpp has no case and keeps the common settings
// unchanged. getChromiumStyle starts from this result, so a change here also reaches every
// Chromium setting that function does not override.
FormatStyle quorl::format::getGoogleStyle(LK Language) {
  // A text proto is laid out as a proto.
  if (Language == LK::TextProto) {
    // The recursion goes one level deep, because Proto does not take this branch again. TextProto
    // therefore never reaches the switch below.
    FormatStyle S = getGoogleStyle(LK::Proto);
    S.Language = LK::TextProto;
    return S;
  }

  FormatStyle S = getOXILStyle(Language);
  S.AccessModifierOffset = -1;
  S.AlignEscapedNewlines = FS::EscapedNewlineAlignmentStyle::Left;
  S.AllowShortIfStatementsOnASingleLine = FS::ShortIfStyle::WithoutElse;
  S.AllowShortLoopsOnASingleLine = true;
  S.AlwaysBreakBeforeMultilineStrings = true;
  S.AlwaysBreakTemplateDeclarations = FS::BreakTemplateDeclarationsStyle::Yes;
  S.ConstructorInitializerAllOnOneLineOrOnePerLine = true;
  S.DerivePointerAlignment = true;
  // The patterns run from narrow to wide and overlap: <ext/a.h> matches all four, <a.h> the last
  // three, <vector> the last two, and a quoted name only the last. Keep the catch-all at the end.
  S.IncludeStyle.IncludeCategories = {{"^<ext/.*\\.h>", 2, 0},
                                      {"^<.*\\.h>", 1, 0},
                                      {"^<.*", 2, 0},
                                      {".*", 3, 0}};
  // The suffix group is optional, so the pattern accepts a bare stem as well as one ending in
  // _test or -unittest.
  S.IncludeStyle.IncludeIsMainRegex = "([-_](test|unittest))?$";
  S.IncludeStyle.IncludeBlocks = IncludeBlocksStyle::Regroup;
  S.IndentCaseLabels = true;
  S.KeepEmptyLinesAtTheStartOfBlocks = false;
  S.ObjCBinPackProtocolList = FS::BinPackStyle::Never;
  // Gives "int* a", but the spacing rules move the star to the name when one statement declares
  // several variables: "int *a, *b".
  S.PointerAlignment = FS::PointerAlignmentStyle::Left;
  // Both entries end in the style name "google", the spelling that the table below maps to this
  // function; keep the two in step.
  S.RawStringFormats = {
      {LK::Cpp,
       {"cc", "CC", "cpp", "Cpp", "CPP", "c++", "C++"},
       {},
       "",
       "google"},
      {LK::TextProto,
       {"pb", "PB", "proto", "PROTO"},
       {"EqualsProto", "EquivToProto", "PARSE_PARTIAL_TEXT_PROTO",
        "PARSE_TEST_PROTO", "PARSE_TEXT_PROTO", "ParseTextOrDie",
        "ParseTextProtoOrDie"},
       "",
       "google"},
  };
  S.SpacesBeforeTrailingComments = 2;
  S.Standard = FS::LanguageStandard::Auto;
  S.PenaltyReturnTypeOnItsOwnLine = 200;
  S.PenaltyBreakBeforeFirstCallParameter = 1;

  switch (Language) {
  case LK::Java:
    S.AlignAfterOpenBracket = FS::BracketAlignmentStyle::DontAlign;
    S.AlignOperands = false;
    S.AlignTrailingComments = false;
    S.AllowShortFunctionsOnASingleLine = FS::ShortFunctionStyle::Empty;
    S.AllowShortIfStatementsOnASingleLine = FS::ShortIfStyle::Never;
    S.AlwaysBreakBeforeMultilineStrings = false;
    S.BreakBeforeBinaryOperators = FS::BinaryOperatorStyle::NonAssignment;
    S.ColumnLimit = 100;
    S.SpaceAfterCStyleCast = true;
    // Goes back to one space from the two set in the common part.
    S.SpacesBeforeTrailingComments = 1;
    break;
  case LK::JavaScript:
    S.AlignAfterOpenBracket = FS::BracketAlignmentStyle::AlwaysBreak;
    S.AlignOperands = false;
    S.AllowShortFunctionsOnASingleLine = FS::ShortFunctionStyle::Empty;
    S.AlwaysBreakBeforeMultilineStrings = false;
    S.BreakBeforeTernaryOperators = false;
    // taze: and triple-slash directives must stay on one line.
    S.CommentPragmas = "(taze:|^/[ \t]*<|@see)";
    S.MaxEmptyLinesToKeep = 3;
    S.NamespaceIndentation = FS::NamespaceIndentationKind::All;
    S.JavaScriptQuotes = FS::JavaScriptQuoteStyle::Single;
    S.JavaScriptWrapImports = false;
    // Drops the space before a dictionary colon and inside array brackets, as in "{a: 1}" and "[1,
    // 2]".
    S.SpacesInContainerLiterals = false;
    break;
  case LK::Proto:
    S.AllowShortFunctionsOnASingleLine = FS::ShortFunctionStyle::Empty;
    S.AlwaysBreakBeforeMultilineStrings = false;
    S.SpacesInContainerLiterals = false;
    // For protos this also outweighs the container setting above: an array directly after a field
    // name and colon is still padded, as in "key: [ 1 ]", and so are non-empty message braces.
    S.Cpp11BracedListStyle = false;
    // Splitting a proto string would change what the proto compiler sees.
    S.BreakStringLiterals = false;
    break;
  case LK::ObjC:
    S.AlwaysBreakBeforeMultilineStrings = false;
    S.ColumnLimit = 100;
    // Framework headers of Objective-C code do not regroup well.
    S.IncludeStyle.IncludeBlocks = IncludeBlocksStyle::Preserve;
    break;
  default:
    break;
  }
  return S;
}

FormatStyle quorl::format::getChromiumStyle(LK Language) {
  FormatStyle S = getGoogleStyle(Language);
  // Replaces the regrouping chosen by the Google style, for every language.
  S.IncludeStyle.IncludeBlocks = IncludeBlocksStyle::Preserve;
  switch (Language) {
  case LK::Java:
    S.AllowShortIfStatementsOnASingleLine = FS::ShortIfStyle::WithoutElse;
    S.BreakAfterJavaFieldAnnotations = true;
    S.ContinuationIndentWidth = 8;
    S.IndentWidth = 4;
    // "com", "org" and "java" are also the beginnings of longer entries, so one import can fit two
    // of them.
    S.JavaImportGroups = {"android", "androidx", "com", "dalvik",
                          "junit",   "org",      "com.google.android.apps.chrome",
                          "org.chromium", "java", "javax"};
    break;
  case LK::JavaScript:
    // The Google style's JavaScript case leaves the common short-if and short-loop permissions on,
    // so both are withdrawn here.
    S.AllowShortIfStatementsOnASingleLine = FS::ShortIfStyle::Never;
    S.AllowShortLoopsOnASingleLine = false;
    break;
  default:
    // Covers C++, Objective-C and both proto languages, on top of whatever their Google case has
    // set.
    S.AllowAllParametersOfDeclarationOnNextLine = false;
    S.AllowShortFunctionsOnASingleLine = FS::ShortFunctionStyle::Inline;
    S.AllowShortIfStatementsOnASingleLine = FS::ShortIfStyle::Never;
    S.AllowShortLoopsOnASingleLine = false;
    S.BinPackParameters = false;
    S.DerivePointerAlignment = false;
    // Only Objective-C needs this, since its Google case raised the limit to 100.
    if (Language == LK::ObjC)
      S.ColumnLimit = 80;
    break;
  }
  return S;
}

FormatStyle quorl::format::getMozillaStyle() {
  FormatStyle S = getOXILStyle(LK::Cpp);
  S.AllowAllParametersOfDeclarationOnNextLine = false;
  S.AllowShortFunctionsOnASingleLine = FS::ShortFunctionStyle::Inline;
  S.AlwaysBreakAfterDefinitionReturnType =
      FS::DefinitionReturnTypeBreakingStyle::TopLevel;
  S.AlwaysBreakAfterReturnType = FS::ReturnTypeBreakingStyle::TopLevel;
  S.AlwaysBreakTemplateDeclarations = FS::BreakTemplateDeclarationsStyle::Yes;
  S.BinPackArguments = false;
  S.BinPackParameters = false;
  S.BreakBeforeBraces = FS::BraceBreakingStyle::Mozilla;
  S.BreakConstructorInitializers =
      FS::BreakConstructorInitializersStyle::BeforeComma;
  S.BreakInheritanceList = FS::BreakInheritanceListStyle::BeforeComma;
  S.ConstructorInitializerIndentWidth = 2;
  S.ContinuationIndentWidth = 2;
  // Pads non-empty braced lists, as in "{ 1, 2 }". An empty list is decided earlier, by
  // SpaceInEmptyParentheses.
  S.Cpp11BracedListStyle = false;
  S.FixNamespaceComments = false;
  S.IndentCaseLabels = true;
  S.ObjCSpaceAfterProperty = true;
  S.ObjCSpaceBeforeProtocolList = false;
  S.PenaltyReturnTypeOnItsOwnLine = 200;
  S.PointerAlignment = FS::PointerAlignmentStyle::Left;
  // Yields "template<typename T>".
  S.SpaceAfterTemplateKeyword = false;
  return S;
}

FormatStyle quorl::format::getWebKitStyle() {
  FormatStyle S = getOXILStyle(LK::Cpp);
  // Cancels the indent width of 4 set below; change the two together.
  S.AccessModifierOffset = -4;
  S.AlignAfterOpenBracket = FS::BracketAlignmentStyle::DontAlign;
  S.AlignOperands = false;
  S.AlignTrailingComments = false;
  S.AllowShortBlocksOnASingleLine = FS::ShortBlockStyle::Empty;
  S.BreakBeforeBinaryOperators = FS::BinaryOperatorStyle::All;
  S.BreakBeforeBraces = FS::BraceBreakingStyle::WebKit;
  S.BreakConstructorInitializers =
      FS::BreakConstructorInitializersStyle::BeforeComma;
  S.ColumnLimit = 0;
  S.Cpp11BracedListStyle = false;
  S.FixNamespaceComments = false;
  S.IndentWidth = 4;
  S.NamespaceIndentation = FS::NamespaceIndentationKind::Inner;
  S.ObjCBlockIndentWidth = 4;
  S.ObjCSpaceAfterProperty = true;
  S.PointerAlignment = FS::PointerAlignmentStyle::Left;
  // Checked ahead of the rule that joins a braced initializer to its type, so "Foo { 1 }" keeps
  // its space. It acts only when the style's language is C++ or Objective-C.
  S.SpaceBeforeCpp11BracedList = true;
  S.SpaceInEmptyBlock = true;
  return S;
}

FormatStyle quorl::format::getGNUStyle() {
  FormatStyle S = getOXILStyle(LK::Cpp);
  S.AlwaysBreakAfterDefinitionReturnType =
      FS::DefinitionReturnTypeBreakingStyle::All;
  S.AlwaysBreakAfterReturnType = FS::ReturnTypeBreakingStyle::AllDefinitions;
  S.BreakBeforeBinaryOperators = FS::BinaryOperatorStyle::All;
  S.BreakBeforeBraces = FS::BraceBreakingStyle::GNU;
  S.ColumnLimit = 79;
  S.Cpp11BracedListStyle = false;
  S.FixNamespaceComments = false;
  // Calls become "f (x)", except in preprocessor directives, where that space would change a
  // macro's meaning.
  S.SpaceBeforeParens = FS::SpaceBeforeParensOptions::Always;
  // Nested template closers are kept apart, as in "A<A<int> >", and a global qualifier after an
  // opening angle is spaced, as in "A< ::B>".
  S.Standard = FS::LanguageStandard::Cxx03;
  return S;
}

FormatStyle quorl::format::getMicrosoftStyle(LK Language) {
  FormatStyle S = getOXILStyle(Language);
  S.ColumnLimit = 120;
  S.TabWidth = 4;
  S.IndentWidth = 4;
  S.BreakBeforeBraces = FS::BraceBreakingStyle::Custom;
  // B must stay a reference: the flags are written into the S that is returned. Flags not named
  // here keep their base values.
  FS::BraceWrappingFlags &B = S.BraceWrapping;
  B.AfterClass = true;
  B.AfterControlStatement = FS::BraceWrappingAfterControlStatementStyle::Always;
  B.AfterEnum = true;
  B.AfterFunction = true;
  B.AfterNamespace = true;
  B.AfterObjCDeclaration = true;
  B.AfterStruct = true;
  B.AfterExternBlock = true;
  B.BeforeCatch = true;
  B.BeforeElse = true;
  S.PenaltyReturnTypeOnItsOwnLine = 1000;
  S.AllowShortFunctionsOnASingleLine = FS::ShortFunctionStyle::None;
  return S;
}

FormatStyle quorl::format::getNoStyle() {
  FormatStyle S = getOXILStyle(LK::Cpp);
  S.DisableFormat = true;
  // "none" leaves the file exactly as it is, includes and usings too.
  S.SortIncludes = false;
  S.SortUsingDeclarations = false;
  return S;
}

namespace {

struct PredefinedStyle {
  const char *Name;
  // Every builder has to fit this signature; those that take no language go through
  // ignoringLanguage.
  FormatStyle (*Build)(LK Language);
};

// Each instantiation is an ordinary function with the signature Build expects, so the table can
// hold its address. The language passed in is dropped here, and getPredefinedStyle puts it back
// into the result.
template <FormatStyle (*Build)()> FormatStyle ignoringLanguage(LK) {
  return Build();
}

// In lookup order.
const PredefinedStyle PredefinedStyles[] = {
    {"oxil", getOXILStyle},
    {"chromium", getChromiumStyle},
    {"mozilla", ignoringLanguage<getMozillaStyle>},
    {"google", getGoogleStyle},
    {"webkit", ignoringLanguage<getWebKitStyle>},
    {"gnu", ignoringLanguage<getGNUStyle>},
    {"microsoft", getMicrosoftStyle},
    {"none", ignoringLanguage<getNoStyle>},
};

} // namespace

// Compares names without regard to case. On a match it overwrites all of *Style and returns true;
// for an unknown name it returns false and leaves *Style untouched.
bool quorl::format::getPredefinedStyle(StringRef Name, LK Language,
                                       FormatStyle *Style) {
  for (const PredefinedStyle &P : PredefinedStyles) {
    if (!Name.equals_lower(P.Name))
      continue;
    *Style = P.Build(Language);
    Style->StyleSet.Clear();
    // Has to follow the assignment, which replaces the whole object. Asking for "gnu" with Java
    // builds the style for C++, and this line is what marks the result as Java.
    Style->Language = Language;
    return true;
  }
  return false;
}
