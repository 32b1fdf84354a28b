//===- FormatStyle.cpp - The base style, presets and style sets ----------===//

#include "format/FormatStyle.h"

#include <string>

using namespace quorl::format;
using oxil::StringRef;

namespace {

// Supplies the parts of the style record that need no YAML or file lookup: error codes, the base
// style, brace presets, language names, the per-language style set and equality. getOXILStyle
// fills a complete record, and expandPresets then turns its BreakBeforeBraces choice into single
// brace flags on a copy. Styles of one configuration meet in a FormatStyleSet, whose map is held
// by shared pointer: Add stores a style detached from any set, while Get hands out a copy that is
// attached again. GetLanguageStyle therefore finds sibling languages only on a style that carries
// such a set, which a freshly built base style does not.
class ParseErrorCategory final : public std::error_category {
public:
  const char *name() const noexcept override {
    return "quorl-format.parse_error";
  }
  std::string message(int Value) const override {
    switch (static_cast<ParseError>(Value)) {
    case ParseError::Error:
      return "Invalid argument";
    case ParseError::Unsuitable:
      return "Unsuitable";
    // Covers ParseError::Success and also every integer that is not an enumerator, since an
    // error_code can carry any int.
    default:
      return "Success";
    }
  }
};

} // namespace

// std::error_category compares by address, so all codes must refer to one object. The
// function-local static gives that single instance, built on the first call and with thread-safe
// initialization.
const std::error_category &quorl::format::getParseCategory() {
  static const ParseErrorCategory Category;
  return Category;
}

// Together with the is_error_code_enum specialization in the header, this lets a ParseError
// convert implicitly to std::error_code; the standard library finds it by argument-dependent
// lookup, so it must stay in the namespace of ParseError. The enumerator's number is kept: Success
// becomes 0, which tests as false, and Unsuitable becomes 2, which tests as true.
std::error_code quorl::format::make_error_code(ParseError E) {
  return std::error_code(static_cast<int>(E), getParseCategory());
}

// Failures reported this way are told apart by their text alone: the code passed along is the
// generic inconvertible one, not a value of the ParseError category.
oxil::Error quorl::format::make_string_error(const oxil::Twine &Message) {
  return oxil::make_error<oxil::StringError>(Message,
                                             oxil::inconvertibleErrorCode());
}

// Builds the record field by field. Language decides two things here: the Language field itself
// and the padding in container literals. Lists and strings that are not assigned, such as
// TypenameMacros, RawStringFormats and MacroBlockBegin, stay empty, and StyleSet stays without a
// map.
FormatStyle quorl::format::getOXILStyle(FormatStyle::LanguageKind Language) {
  using FS = FormatStyle;
  // Default initialization leaves the plain bool, integer and enum settings indeterminate, because
  // the record gives them no initializers. A new setting of such a type needs an assignment in
  // this function, or reading it is undefined.
  FormatStyle S;
  // The offset is signed and mirrors IndentWidth below: 2 - 2 = 0 puts an access label level with
  // its class instead of with the members.
  S.AccessModifierOffset = -2;
  S.AlignAfterOpenBracket = FS::BracketAlignmentStyle::Align;
  S.AlignConsecutiveMacros = false;
  S.AlignConsecutiveAssignments = false;
  S.AlignConsecutiveDeclarations = false;
  S.AlignEscapedNewlines = FS::EscapedNewlineAlignmentStyle::Right;
  S.AlignOperands = true;
  S.AlignTrailingComments = true;
  S.AllowAllArgumentsOnNextLine = true;
  S.AllowAllConstructorInitializersOnNextLine = true;
  S.AllowAllParametersOfDeclarationOnNextLine = true;
  S.AllowShortBlocksOnASingleLine = FS::ShortBlockStyle::Never;
  S.AllowShortCaseLabelsOnASingleLine = false;
  S.AllowShortFunctionsOnASingleLine = FS::ShortFunctionStyle::All;
  S.AllowShortIfStatementsOnASingleLine = FS::ShortIfStyle::Never;
  S.AllowShortLambdasOnASingleLine = FS::ShortLambdaStyle::All;
  S.AllowShortLoopsOnASingleLine = false;
  S.AlwaysBreakAfterDefinitionReturnType =
      FS::DefinitionReturnTypeBreakingStyle::None;
  S.AlwaysBreakAfterReturnType = FS::ReturnTypeBreakingStyle::None;
  S.AlwaysBreakBeforeMultilineStrings = false;
  S.AlwaysBreakTemplateDeclarations =
      FS::BreakTemplateDeclarationsStyle::MultiLine;
  S.BinPackArguments = true;
  S.BinPackParameters = true;
  S.BreakBeforeBinaryOperators = FS::BinaryOperatorStyle::None;
  S.BreakBeforeBraces = FS::BraceBreakingStyle::Attach;
  // The values are positional and must follow the field order of BraceWrappingFlags; the names in
  // the comments are not checked by the compiler. They equal what expandPresets yields for Attach,
  // so expanding the base style changes nothing. They come into their own as the starting point
  // when BreakBeforeBraces is switched to Custom, which keeps the flags as they are.
  S.BraceWrapping = {/*AfterCaseLabel=*/false,
                     /*AfterClass=*/false,
                     FS::BraceWrappingAfterControlStatementStyle::Never,
                     /*AfterEnum=*/false,
                     /*AfterFunction=*/false,
                     /*AfterNamespace=*/false,
                     /*AfterObjCDeclaration=*/false,
                     /*AfterStruct=*/false,
                     /*AfterUnion=*/false,
                     /*AfterExternBlock=*/false,
                     /*BeforeCatch=*/false,
                     /*BeforeElse=*/false,
                     /*IndentBraces=*/false,
                     /*SplitEmptyFunction=*/true,
                     /*SplitEmptyRecord=*/true,
                     /*SplitEmptyNamespace=*/true};
  S.BreakBeforeTernaryOperators = true;
  S.BreakConstructorInitializers =
      FS::BreakConstructorInitializersStyle::BeforeColon;
  S.BreakAfterJavaFieldAnnotations = false;
  S.BreakStringLiterals = true;
  S.ColumnLimit = 80;
  S.CommentPragmas = "^ IWYU pragma:";
  S.BreakInheritanceList = FS::BreakInheritanceListStyle::BeforeColon;
  S.CompactNamespaces = false;
  S.ConstructorInitializerAllOnOneLineOrOnePerLine = false;
  S.ConstructorInitializerIndentWidth = 4;
  S.ContinuationIndentWidth = 4;
  S.Cpp11BracedListStyle = true;
  S.DeriveLineEnding = true;
  S.DerivePointerAlignment = false;
  S.DisableFormat = false;
  S.ExperimentalAutoDetectBinPacking = false;
  S.FixNamespaceComments = true;
  S.ForEachMacros = {"foreach", "Q_FOREACH", "BOOST_FOREACH"};
  S.StatementMacros = {"Q_UNUSED", "QT_REQUIRE_VERSION"};
  S.IncludeStyle.IncludeBlocks = quorl::tooling::IncludeStyle::IncludeBlocksStyle::Preserve;
  // The patterns include the opening delimiter, so quoted and angled includes can be told apart.
  // "oxil/X.h" in quotes matches the first pattern, <vector> and a quoted "gtest/gtest.h" match
  // the second, and a quoted "Foo.h" matches just the last. That last pattern also matches all the
  // others, so it belongs at the end as the catch-all.
  S.IncludeStyle.IncludeCategories = {
      {"^\"(oxil|oxil-c|quorl|quorl-c)/", 2, 0},
      {"^(<|\"(gtest|gmock|isl|json)/)", 3, 0},
      {".*", 1, 0}};
  // The group is optional, so the pattern accepts an empty remainder as well as "Test".
  S.IncludeStyle.IncludeIsMainRegex = "(Test)?$";
  S.IndentCaseLabels = false;
  S.IndentGotoLabels = true;
  S.IndentPPDirectives = FS::PPDirectiveIndentStyle::None;
  S.IndentWidth = 2;
  S.IndentWrappedFunctionNames = false;
  S.JavaScriptQuotes = FS::JavaScriptQuoteStyle::Leave;
  S.JavaScriptWrapImports = true;
  S.KeepEmptyLinesAtTheStartOfBlocks = true;
  // This field is also the key under which FormatStyleSet::Add files the style, so changing it on
  // a copy changes where that copy is stored.
  S.Language = Language;
  S.MaxEmptyLinesToKeep = 1;
  S.NamespaceIndentation = FS::NamespaceIndentationKind::None;
  S.ObjCBinPackProtocolList = FS::BinPackStyle::Auto;
  S.ObjCBlockIndentWidth = 2;
  S.ObjCSpaceAfterProperty = false;
  S.ObjCSpaceBeforeProtocolList = true;
  // The penalties are weights against each other, so it is their ratios that count. One excess
  // character (1000000) weighs as much as 1000 broken strings (1000 each), and a broken string
  // more than three broken comments (300 each).
  S.PenaltyBreakAssignment = 2;
  S.PenaltyBreakBeforeFirstCallParameter = 19;
  S.PenaltyBreakComment = 300;
  S.PenaltyBreakFirstLessLess = 120;
  S.PenaltyBreakString = 1000;
  S.PenaltyBreakTemplateDeclaration = 10;
  S.PenaltyExcessCharacter = 1000000;
  S.PenaltyReturnTypeOnItsOwnLine = 60;
  S.PointerAlignment = FS::PointerAlignmentStyle::Right;
  S.ReflowComments = true;
  S.SortIncludes = true;
  S.SortUsingDeclarations = true;
  S.SpaceAfterCStyleCast = false;
  S.SpaceAfterLogicalNot = false;
  S.SpaceAfterTemplateKeyword = true;
  S.SpaceBeforeAssignmentOperators = true;
  S.SpaceBeforeCpp11BracedList = false;
  S.SpaceBeforeCtorInitializerColon = true;
  S.SpaceBeforeInheritanceColon = true;
  S.SpaceBeforeParens = FS::SpaceBeforeParensOptions::ControlStatements;
  S.SpaceBeforeRangeBasedForLoopColon = true;
  S.SpaceInEmptyBlock = false;
  S.SpaceInEmptyParentheses = false;
  S.SpacesBeforeTrailingComments = 1;
  S.SpacesInAngles = false;
  S.SpacesInConditionalStatement = false;
  // Morvane's lists read better without the padding.
  S.SpacesInContainerLiterals = Language != FS::LanguageKind::Morvane;
  S.SpacesInCStyleCastParentheses = false;
  S.SpacesInParentheses = false;
  S.SpacesInSquareBrackets = false;
  S.SpaceBeforeSquareBrackets = false;
  S.Standard = FS::LanguageStandard::Latest;
  S.TabWidth = 8;
  // Has an effect only where the line ending is not derived from the input, as DeriveLineEnding
  // above is on.
  S.UseCRLF = false;
  S.UseTab = FS::UseTabStyle::Never;
  return S;
}

// Works on a copy and leaves the argument alone. Apart from Custom, the result depends on
// BreakBeforeBraces and not on the flags passed in, so expanding an already expanded style gives
// the same flags again.
FormatStyle quorl::format::expandPresets(const FormatStyle &Style) {
  using BS = FormatStyle::BraceBreakingStyle;
  using CS = FormatStyle::BraceWrappingAfterControlStatementStyle;
  FormatStyle Expanded = Style;
  // Custom means the flags were chosen one by one; going on would overwrite them with the reset
  // below.
  if (Style.BreakBeforeBraces == BS::Custom)
    return Expanded;

  FormatStyle::BraceWrappingFlags &B = Expanded.BraceWrapping;
  // Resets all sixteen flags, in declaration order, so that nothing set earlier leaks into a
  // preset. The cases below state only their differences from this: no wrapping, with the three
  // SplitEmpty flags on.
  B = {false, false, CS::Never, false, false, false, false, false,
       false, false, false,     false, false, true,  true,  true};
  switch (Style.BreakBeforeBraces) {
  case BS::Linux:
    B.AfterClass = B.AfterFunction = B.AfterNamespace = true;
    break;
  case BS::Mozilla:
    B.AfterClass = B.AfterEnum = B.AfterFunction = B.AfterStruct =
        B.AfterUnion = B.AfterExternBlock = true;
    // Only records lose the split; the function and namespace flags keep the true from the reset.
    B.SplitEmptyRecord = false;
    break;
  case BS::Stroustrup:
    B.AfterFunction = B.BeforeCatch = B.BeforeElse = true;
    break;
  case BS::Allman:
  case BS::Whitesmiths:
    B.AfterCaseLabel = B.AfterClass = B.AfterEnum = B.AfterFunction =
        B.AfterNamespace = B.AfterObjCDeclaration = B.AfterStruct =
            B.AfterExternBlock = B.BeforeCatch = B.BeforeElse = true;
    B.AfterControlStatement = CS::Always;
    // The one flag in which the two presets differ: Allman puts the brace of a union on its own
    // line, Whitesmiths leaves this flag false. All the other flags come out the same for both.
    B.AfterUnion = Style.BreakBeforeBraces == BS::Allman;
    break;
  case BS::GNU:
    // Replaces the whole record instead of adjusting it, with every flag on. GNU is the only
    // preset here that sets IndentBraces.
    B = {true, true, CS::Always, true, true, true, true, true,
         true, true, true,       true, true, true, true, true};
    break;
  case BS::WebKit:
    B.AfterFunction = true;
    break;
  // Attach ends up here and keeps the reset values unchanged.
  default:
    break;
  }
  return Expanded;
}

// The names are string literals, so the returned reference stays valid for the whole run.
StringRef quorl::format::getLanguageName(FormatStyle::LanguageKind Language) {
  using LK = FormatStyle::LanguageKind;
  switch (Language) {
  case LK::Cpp:
    return "C++";
  case LK::CSharp:
    return "CSharp";
  case LK::Java:
    return "Java";
  case LK::JavaScript:
    return "JavaScript";
  case LK::ObjC:
    return "Objective-C";
  case LK::Proto:
    return "Proto";
  case LK::Morvane:
    return "Morvane";
  case LK::TextProto:
    return "TextProto";
  // Takes None, and also any language added to the enumeration without a case here.
  default:
    return "Unknown";
  }
}

// Style is taken by value, so detaching it below does not touch the caller's object. The detaching
// also prevents an ownership cycle: a stored style holding the shared map that contains it would
// keep the reference count above zero, and the map would never be freed.
void FormatStyle::FormatStyleSet::Add(FormatStyle Style) {
  // The map is created on first use. Copies of the set made after that share it and see later
  // additions; a copy made while the pointer was still null stays separate and creates its own
  // map.
  if (!Styles)
    Styles = std::make_shared<MapType>();
  // A stored style never refers to a set of its own; only handed-out copies
  // point back here.
  Style.StyleSet.Clear();
  LanguageKind Language = Style.Language;
  (*Styles)[Language] = std::move(Style);
}

// Gives nothing both when the set has no map yet and when the language was not added. There is no
// fallback to another language, so the caller has to handle the empty result.
oxil::Optional<FormatStyle>
FormatStyle::FormatStyleSet::Get(LanguageKind Language) const {
  if (!Styles)
    return oxil::None;
  // Uses find, since operator[] would insert an entry for a missing language into the map that
  // other copies share.
  auto It = Styles->find(Language);
  if (It == Styles->end())
    return oxil::None;
  // A copy, so that changes made by the caller do not reach the stored style. To change the set,
  // the style has to go through Add again.
  FormatStyle Style = It->second;
  // Attaches the set to the copy, which then shares ownership of the map and keeps it alive by
  // itself. Further lookups can start from the result: a Cpp style obtained here can be asked for
  // the TextProto style, and that one for Cpp again.
  Style.StyleSet = *this;
  return Style;
}

// Empty for a style whose StyleSet has no map, such as one straight from getOXILStyle, even when
// Language is the style's own.
oxil::Optional<FormatStyle>
FormatStyle::GetLanguageStyle(LanguageKind Language) const {
  return StyleSet.Get(Language);
}

// Categories compare by pattern and priority: SortPriority only orders
// includes inside a priority group and never changes layout.
static bool sameCategories(const quorl::tooling::IncludeStyle &A,
                           const quorl::tooling::IncludeStyle &B) {
  // Must come before the loop, which indexes both lists up to the size of A.
  if (A.IncludeCategories.size() != B.IncludeCategories.size())
    return false;
  // Compares position by position, so the same categories in another order count as different.
  for (size_t I = 0; I < A.IncludeCategories.size(); ++I)
    if (A.IncludeCategories[I].Regex != B.IncludeCategories[I].Regex ||
        A.IncludeCategories[I].Priority != B.IncludeCategories[I].Priority)
      return false;
  return true;
}

// Each compared setting is listed by hand, and the compiler does not notice an omission: a new
// setting that affects layout has to be added here as well. Language takes part, so styles that
// agree in all else but are for Cpp and Java are unequal. BraceWrapping does not: two Custom
// styles that differ only in AfterFunction compare equal. StyleSet is left out too, so a stored
// style equals the attached copy Get returns for it.
bool FormatStyle::operator==(const FormatStyle &R) const {
  return AccessModifierOffset == R.AccessModifierOffset &&
         AlignAfterOpenBracket == R.AlignAfterOpenBracket &&
         AlignConsecutiveAssignments == R.AlignConsecutiveAssignments &&
         AlignConsecutiveDeclarations == R.AlignConsecutiveDeclarations &&
         AlignEscapedNewlines == R.AlignEscapedNewlines &&
         AlignOperands == R.AlignOperands &&
         AlignTrailingComments == R.AlignTrailingComments &&
         AllowAllArgumentsOnNextLine == R.AllowAllArgumentsOnNextLine &&
         AllowAllConstructorInitializersOnNextLine ==
             R.AllowAllConstructorInitializersOnNextLine &&
         AllowAllParametersOfDeclarationOnNextLine ==
             R.AllowAllParametersOfDeclarationOnNextLine &&
         AllowShortBlocksOnASingleLine == R.AllowShortBlocksOnASingleLine &&
         AllowShortCaseLabelsOnASingleLine ==
             R.AllowShortCaseLabelsOnASingleLine &&
         AllowShortFunctionsOnASingleLine ==
             R.AllowShortFunctionsOnASingleLine &&
         AllowShortIfStatementsOnASingleLine ==
             R.AllowShortIfStatementsOnASingleLine &&
         AllowShortLambdasOnASingleLine == R.AllowShortLambdasOnASingleLine &&
         AllowShortLoopsOnASingleLine == R.AllowShortLoopsOnASingleLine &&
         AlwaysBreakAfterReturnType == R.AlwaysBreakAfterReturnType &&
         AlwaysBreakBeforeMultilineStrings ==
             R.AlwaysBreakBeforeMultilineStrings &&
         AlwaysBreakTemplateDeclarations ==
             R.AlwaysBreakTemplateDeclarations &&
         BinPackArguments == R.BinPackArguments &&
         BinPackParameters == R.BinPackParameters &&
         BreakBeforeBinaryOperators == R.BreakBeforeBinaryOperators &&
         BreakBeforeBraces == R.BreakBeforeBraces &&
         BreakBeforeTernaryOperators == R.BreakBeforeTernaryOperators &&
         BreakConstructorInitializers == R.BreakConstructorInitializers &&
         BreakAfterJavaFieldAnnotations == R.BreakAfterJavaFieldAnnotations &&
         BreakStringLiterals == R.BreakStringLiterals &&
         ColumnLimit == R.ColumnLimit && CommentPragmas == R.CommentPragmas &&
         BreakInheritanceList == R.BreakInheritanceList &&
         CompactNamespaces == R.CompactNamespaces &&
         ConstructorInitializerAllOnOneLineOrOnePerLine ==
             R.ConstructorInitializerAllOnOneLineOrOnePerLine &&
         ConstructorInitializerIndentWidth ==
             R.ConstructorInitializerIndentWidth &&
         ContinuationIndentWidth == R.ContinuationIndentWidth &&
         Cpp11BracedListStyle == R.Cpp11BracedListStyle &&
         DeriveLineEnding == R.DeriveLineEnding &&
         DerivePointerAlignment == R.DerivePointerAlignment &&
         DisableFormat == R.DisableFormat &&
         ExperimentalAutoDetectBinPacking ==
             R.ExperimentalAutoDetectBinPacking &&
         FixNamespaceComments == R.FixNamespaceComments &&
         ForEachMacros == R.ForEachMacros &&
         TypenameMacros == R.TypenameMacros &&
         StatementMacros == R.StatementMacros &&
         NamespaceMacros == R.NamespaceMacros &&
         IncludeStyle.IncludeBlocks == R.IncludeStyle.IncludeBlocks &&
         sameCategories(IncludeStyle, R.IncludeStyle) &&
         IncludeStyle.IncludeIsMainRegex == R.IncludeStyle.IncludeIsMainRegex &&
         IncludeStyle.IncludeIsMainSourceRegex ==
             R.IncludeStyle.IncludeIsMainSourceRegex &&
         IndentCaseLabels == R.IndentCaseLabels &&
         IndentGotoLabels == R.IndentGotoLabels &&
         IndentPPDirectives == R.IndentPPDirectives &&
         IndentWidth == R.IndentWidth &&
         IndentWrappedFunctionNames == R.IndentWrappedFunctionNames &&
         JavaImportGroups == R.JavaImportGroups &&
         JavaScriptQuotes == R.JavaScriptQuotes &&
         JavaScriptWrapImports == R.JavaScriptWrapImports &&
         KeepEmptyLinesAtTheStartOfBlocks ==
             R.KeepEmptyLinesAtTheStartOfBlocks &&
         Language == R.Language && MacroBlockBegin == R.MacroBlockBegin &&
         MacroBlockEnd == R.MacroBlockEnd &&
         MaxEmptyLinesToKeep == R.MaxEmptyLinesToKeep &&
         NamespaceIndentation == R.NamespaceIndentation &&
         ObjCBinPackProtocolList == R.ObjCBinPackProtocolList &&
         ObjCBlockIndentWidth == R.ObjCBlockIndentWidth &&
         ObjCSpaceAfterProperty == R.ObjCSpaceAfterProperty &&
         ObjCSpaceBeforeProtocolList == R.ObjCSpaceBeforeProtocolList &&
         PenaltyBreakAssignment == R.PenaltyBreakAssignment &&
         PenaltyBreakBeforeFirstCallParameter ==
             R.PenaltyBreakBeforeFirstCallParameter &&
         PenaltyBreakComment == R.PenaltyBreakComment &&
         PenaltyBreakFirstLessLess == R.PenaltyBreakFirstLessLess &&
         PenaltyBreakString == R.PenaltyBreakString &&
         PenaltyBreakTemplateDeclaration ==
             R.PenaltyBreakTemplateDeclaration &&
         PenaltyExcessCharacter == R.PenaltyExcessCharacter &&
         PenaltyReturnTypeOnItsOwnLine == R.PenaltyReturnTypeOnItsOwnLine &&
         PointerAlignment == R.PointerAlignment &&
         RawStringFormats == R.RawStringFormats &&
         SpaceAfterCStyleCast == R.SpaceAfterCStyleCast &&
         SpaceAfterLogicalNot == R.SpaceAfterLogicalNot &&
         SpaceAfterTemplateKeyword == R.SpaceAfterTemplateKeyword &&
         SpaceBeforeAssignmentOperators == R.SpaceBeforeAssignmentOperators &&
         SpaceBeforeCpp11BracedList == R.SpaceBeforeCpp11BracedList &&
         SpaceBeforeCtorInitializerColon ==
             R.SpaceBeforeCtorInitializerColon &&
         SpaceBeforeInheritanceColon == R.SpaceBeforeInheritanceColon &&
         SpaceBeforeParens == R.SpaceBeforeParens &&
         SpaceBeforeRangeBasedForLoopColon ==
             R.SpaceBeforeRangeBasedForLoopColon &&
         SpaceInEmptyBlock == R.SpaceInEmptyBlock &&
         SpaceInEmptyParentheses == R.SpaceInEmptyParentheses &&
         SpacesBeforeTrailingComments == R.SpacesBeforeTrailingComments &&
         SpacesInAngles == R.SpacesInAngles &&
         SpacesInConditionalStatement == R.SpacesInConditionalStatement &&
         SpacesInContainerLiterals == R.SpacesInContainerLiterals &&
         SpacesInCStyleCastParentheses == R.SpacesInCStyleCastParentheses &&
         SpacesInParentheses == R.SpacesInParentheses &&
         SpacesInSquareBrackets == R.SpacesInSquareBrackets &&
         SpaceBeforeSquareBrackets == R.SpaceBeforeSquareBrackets &&
         Standard == R.Standard && TabWidth == R.TabWidth &&
         UseCRLF == R.UseCRLF && UseTab == R.UseTab;
}
