//===- FormatStyle.h - The formatting style record --------------*- C++ -*-===//
//
// The style every formatting decision reads: its settings with their
// defaults, the predefined styles, the YAML form of a style and the lookup of
// the style for one file. The include-sorting part of the record is
// tooling/IncludeStyle.h; the formatting entries are in format/Format.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_FORMATSTYLE_H
#define QUORL_FORMAT_FORMATSTYLE_H

#include "support/Error.h"
#include "support/Optional.h"
#include "support/StringRef.h"
#include "tooling/IncludeStyle.h"

#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace oxil {
namespace vfs {
class FileSystem;
} // namespace vfs
} // namespace oxil

namespace quorl {
namespace format {

/// Results of parseConfiguration beside success.
enum class ParseError { Success = 0, Error = 1, Unsuitable = 2 };

/// The category of ParseError codes, "quorl-format.parse_error".
const std::error_category &getParseCategory();
std::error_code make_error_code(ParseError E);

struct FormatStyle {
  // Enumerations, named by their YAML spelling.

  enum class LanguageKind : unsigned {
    None = 0, ///< no language; never written
    Cpp = 1,
    CSharp = 2,
    Java = 3,
    JavaScript = 4, ///< TypeScript too
    ObjC = 5,
    Proto = 6,
    Morvane = 7,
    TextProto = 8,
  };

  enum class LanguageStandard : unsigned {
    Cxx03 = 0, ///< "c++03"
    Cxx11 = 1, ///< "c++11"
    Cxx14 = 2,
    Cxx17 = 3,
    Cxx20 = 4,
    Latest = 5,
    Auto = 6, ///< taken from the input
  };

  enum class UseTabStyle : unsigned {
    Never = 0,
    ForIndentation = 1,
    ForContinuationAndIndentation = 2,
    Always = 3,
  };

  enum class JavaScriptQuoteStyle : unsigned { Leave = 0, Single = 1, Double = 2 };

  enum class ShortBlockStyle : unsigned { Never = 0, Empty = 1, Always = 2 };

  enum class ShortFunctionStyle : unsigned {
    None = 0,
    InlineOnly = 1, ///< only functions defined inside a class, not empty ones
    Empty = 2,
    Inline = 3, ///< functions defined inside a class, and empty ones
    All = 4,
  };

  enum class ShortIfStyle : unsigned { Never = 0, WithoutElse = 1, Always = 2 };

  enum class ShortLambdaStyle : unsigned {
    None = 0,
    Empty = 1,
    Inline = 2, ///< lambdas that are call arguments
    All = 3,
  };

  enum class BinPackStyle : unsigned { Auto = 0, Always = 1, Never = 2 };

  enum class BinaryOperatorStyle : unsigned {
    None = 0,
    NonAssignment = 1,
    All = 2,
  };

  enum class BraceBreakingStyle : unsigned {
    Attach = 0,
    Linux = 1,
    Mozilla = 2,
    Stroustrup = 3,
    Allman = 4,
    Whitesmiths = 5,
    GNU = 6,
    WebKit = 7,
    Custom = 8, ///< BraceWrapping is used as given
  };

  enum class BraceWrappingAfterControlStatementStyle : unsigned {
    Never = 0,
    MultiLine = 1, ///< only when the condition spans several lines
    Always = 2,
  };

  enum class BreakConstructorInitializersStyle : unsigned {
    BeforeColon = 0,
    BeforeComma = 1,
    AfterColon = 2,
  };

  enum class BreakInheritanceListStyle : unsigned {
    BeforeColon = 0,
    BeforeComma = 1,
    AfterColon = 2,
  };

  enum class PPDirectiveIndentStyle : unsigned {
    None = 0,
    AfterHash = 1,
    BeforeHash = 2,
  };

  enum class ReturnTypeBreakingStyle : unsigned {
    None = 0,
    All = 1,
    TopLevel = 2,
    AllDefinitions = 3,
    TopLevelDefinitions = 4,
  };

  enum class BreakTemplateDeclarationsStyle : unsigned {
    No = 0,
    MultiLine = 1,
    Yes = 2,
  };

  enum class DefinitionReturnTypeBreakingStyle : unsigned {
    None = 0,
    All = 1,
    TopLevel = 2,
  };

  enum class NamespaceIndentationKind : unsigned { None = 0, Inner = 1, All = 2 };

  enum class BracketAlignmentStyle : unsigned {
    Align = 0,
    DontAlign = 1,
    AlwaysBreak = 2,
  };

  enum class EscapedNewlineAlignmentStyle : unsigned {
    DontAlign = 0,
    Left = 1,
    Right = 2,
  };

  enum class PointerAlignmentStyle : unsigned { Left = 0, Right = 1, Middle = 2 };

  enum class SpaceBeforeParensOptions : unsigned {
    Never = 0,
    ControlStatements = 1,
    NonEmptyParentheses = 2,
    Always = 3,
  };

  /// Where braces go, construct by construct. Each After flag puts the
  /// opening brace of its construct on a line of its own.
  struct BraceWrappingFlags {
    bool AfterCaseLabel;
    bool AfterClass;
    BraceWrappingAfterControlStatementStyle AfterControlStatement;
    bool AfterEnum;
    bool AfterFunction;
    bool AfterNamespace;
    bool AfterObjCDeclaration;
    bool AfterStruct;
    bool AfterUnion;
    bool AfterExternBlock;
    bool BeforeCatch; ///< catch starts a new line after the closing brace
    bool BeforeElse;  ///< else starts a new line after the closing brace
    bool IndentBraces;
    bool SplitEmptyFunction; ///< an empty body's braces may stand apart
    bool SplitEmptyRecord;
    bool SplitEmptyNamespace;
  };

  /// A language whose raw-string contents are formatted, selected by
  /// delimiter or by enclosing function.
  struct RawStringFormat {
    LanguageKind Language = LanguageKind::None;
    std::vector<std::string> Delimiters;
    std::vector<std::string> EnclosingFunctions;
    std::string CanonicalDelimiter;
    /// Name of the predefined style the contents are formatted with.
    std::string BasedOnStyle;

    bool operator==(const RawStringFormat &Other) const {
      return Language == Other.Language && Delimiters == Other.Delimiters &&
             EnclosingFunctions == Other.EnclosingFunctions &&
             CanonicalDelimiter == Other.CanonicalDelimiter &&
             BasedOnStyle == Other.BasedOnStyle;
    }
  };

  /// The per-language styles of one configuration, shared between copies
  /// so that raw strings can be formatted in another language's style.
  struct FormatStyleSet {
    using MapType = std::map<LanguageKind, FormatStyle>;

    /// Stores Style under its own Language, replacing an earlier one.
    void Add(FormatStyle Style);
    /// A copy of the style stored for Language, pointing back to this set.
    oxil::Optional<FormatStyle> Get(LanguageKind Language) const;
    void Clear() { Styles.reset(); }

  private:
    std::shared_ptr<MapType> Styles;
  };

  // Settings, in the order of the YAML keys' table.

  int AccessModifierOffset;
  BracketAlignmentStyle AlignAfterOpenBracket;
  bool AlignConsecutiveMacros;
  bool AlignConsecutiveAssignments;
  bool AlignConsecutiveDeclarations;
  EscapedNewlineAlignmentStyle AlignEscapedNewlines;
  bool AlignOperands;
  bool AlignTrailingComments;
  bool AllowAllArgumentsOnNextLine;
  bool AllowAllConstructorInitializersOnNextLine;
  bool AllowAllParametersOfDeclarationOnNextLine;
  ShortBlockStyle AllowShortBlocksOnASingleLine;
  bool AllowShortCaseLabelsOnASingleLine;
  ShortFunctionStyle AllowShortFunctionsOnASingleLine;
  ShortIfStyle AllowShortIfStatementsOnASingleLine;
  ShortLambdaStyle AllowShortLambdasOnASingleLine;
  bool AllowShortLoopsOnASingleLine;
  /// Older form of AlwaysBreakAfterReturnType, folded into it when read.
  DefinitionReturnTypeBreakingStyle AlwaysBreakAfterDefinitionReturnType;
  ReturnTypeBreakingStyle AlwaysBreakAfterReturnType;
  bool AlwaysBreakBeforeMultilineStrings;
  BreakTemplateDeclarationsStyle AlwaysBreakTemplateDeclarations;
  bool BinPackArguments;
  bool BinPackParameters;
  BinaryOperatorStyle BreakBeforeBinaryOperators;
  BraceBreakingStyle BreakBeforeBraces;
  /// Used as given only with BreakBeforeBraces Custom; see expandPresets.
  BraceWrappingFlags BraceWrapping;
  bool BreakBeforeTernaryOperators;
  BreakConstructorInitializersStyle BreakConstructorInitializers;
  bool BreakAfterJavaFieldAnnotations;
  bool BreakStringLiterals;
  /// 0: no limit, the input's line breaks are kept.
  unsigned ColumnLimit;
  /// Comments matching this are never split.
  std::string CommentPragmas;
  BreakInheritanceListStyle BreakInheritanceList;
  bool CompactNamespaces;
  bool ConstructorInitializerAllOnOneLineOrOnePerLine;
  unsigned ConstructorInitializerIndentWidth;
  unsigned ContinuationIndentWidth;
  bool Cpp11BracedListStyle;
  bool DeriveLineEnding;
  bool DerivePointerAlignment;
  bool DisableFormat;
  bool ExperimentalAutoDetectBinPacking;
  bool FixNamespaceComments;
  std::vector<std::string> ForEachMacros;
  std::vector<std::string> TypenameMacros;
  std::vector<std::string> StatementMacros;
  std::vector<std::string> NamespaceMacros;
  tooling::IncludeStyle IncludeStyle;
  bool IndentCaseLabels;
  bool IndentGotoLabels;
  PPDirectiveIndentStyle IndentPPDirectives;
  unsigned IndentWidth;
  bool IndentWrappedFunctionNames;
  std::vector<std::string> JavaImportGroups;
  JavaScriptQuoteStyle JavaScriptQuotes;
  bool JavaScriptWrapImports;
  bool KeepEmptyLinesAtTheStartOfBlocks;
  LanguageKind Language;
  std::string MacroBlockBegin;
  std::string MacroBlockEnd;
  unsigned MaxEmptyLinesToKeep;
  NamespaceIndentationKind NamespaceIndentation;
  BinPackStyle ObjCBinPackProtocolList;
  unsigned ObjCBlockIndentWidth;
  bool ObjCSpaceAfterProperty;
  bool ObjCSpaceBeforeProtocolList;
  unsigned PenaltyBreakAssignment;
  unsigned PenaltyBreakBeforeFirstCallParameter;
  unsigned PenaltyBreakComment;
  unsigned PenaltyBreakFirstLessLess;
  unsigned PenaltyBreakString;
  unsigned PenaltyBreakTemplateDeclaration;
  unsigned PenaltyExcessCharacter;
  unsigned PenaltyReturnTypeOnItsOwnLine;
  PointerAlignmentStyle PointerAlignment;
  std::vector<RawStringFormat> RawStringFormats;
  bool ReflowComments;
  bool SortIncludes;
  bool SortUsingDeclarations;
  bool SpaceAfterCStyleCast;
  bool SpaceAfterLogicalNot;
  bool SpaceAfterTemplateKeyword;
  bool SpaceBeforeAssignmentOperators;
  bool SpaceBeforeCpp11BracedList;
  bool SpaceBeforeCtorInitializerColon;
  bool SpaceBeforeInheritanceColon;
  SpaceBeforeParensOptions SpaceBeforeParens;
  bool SpaceBeforeRangeBasedForLoopColon;
  bool SpaceInEmptyBlock;
  bool SpaceInEmptyParentheses;
  unsigned SpacesBeforeTrailingComments;
  bool SpacesInAngles;
  bool SpacesInConditionalStatement;
  bool SpacesInContainerLiterals;
  bool SpacesInCStyleCastParentheses;
  bool SpacesInParentheses;
  bool SpacesInSquareBrackets;
  bool SpaceBeforeSquareBrackets;
  LanguageStandard Standard;
  unsigned TabWidth;
  /// "\r\n" line endings when the ending is not derived from the input.
  bool UseCRLF;
  UseTabStyle UseTab;
  /// The configuration this style came from; not written as YAML.
  FormatStyleSet StyleSet;

  /// The style of Language from the same configuration, if it has one.
  oxil::Optional<FormatStyle> GetLanguageStyle(LanguageKind Language) const;

  /// Equality of what formatting reads; settings that only feed other
  /// settings, the brace flags, SortPriority and the switches of the
  /// separate passes do not take part.
  bool operator==(const FormatStyle &Other) const;
  bool operator!=(const FormatStyle &Other) const { return !(*this == Other); }
};

// Predefined styles.

/// The base style "OXIL" for Language.
FormatStyle getOXILStyle(FormatStyle::LanguageKind Language);
FormatStyle getGoogleStyle(FormatStyle::LanguageKind Language);
FormatStyle getChromiumStyle(FormatStyle::LanguageKind Language);
FormatStyle getMozillaStyle();
FormatStyle getWebKitStyle();
FormatStyle getGNUStyle();
FormatStyle getMicrosoftStyle(FormatStyle::LanguageKind Language);
/// The style "none": formatting and sorting switched off.
FormatStyle getNoStyle();

/// Fills Style with the predefined style Name (ASCII case ignored) for
/// Language; false, with Style untouched, when no style has that name.
bool getPredefinedStyle(oxil::StringRef Name, FormatStyle::LanguageKind Language,
                        FormatStyle *Style);

/// A copy of Style whose BraceWrapping follows from BreakBeforeBraces.
FormatStyle expandPresets(const FormatStyle &Style);

/// "C++", "Java", "Objective-C", ...; "Unknown" for None.
oxil::StringRef getLanguageName(FormatStyle::LanguageKind Language);

// YAML form.

/// Reads the YAML documents of Text into *Style, which holds the values for
/// missing keys and the Language being formatted.
std::error_code parseConfiguration(oxil::StringRef Text, FormatStyle *Style);

/// The YAML document of Style with its presets expanded.
std::string configurationAsText(const FormatStyle &Style);

// Style lookup for one file.

/// The style option's default: search configuration files.
extern const char *DefaultFormatStyle;
/// The style used when no configuration file is found.
extern const char *DefaultFallbackStyle;
/// The help text of a front end's style option.
extern const char *StyleOptionHelpDescription;

/// The style for FileName from StyleName: a predefined name, inline YAML
/// starting with "{", or "file" to search configuration files upward from
/// the file's directory, else FallbackStyle. FS null means the real file
/// system.
oxil::Expected<FormatStyle> getStyle(oxil::StringRef StyleName,
                                     oxil::StringRef FileName,
                                     oxil::StringRef FallbackStyle,
                                     oxil::StringRef Code = "",
                                     oxil::vfs::FileSystem *FS = nullptr);

/// The language of FileName, looking into Code for C++ headers.
FormatStyle::LanguageKind guessLanguage(oxil::StringRef FileName,
                                        oxil::StringRef Code);

/// Whether the code of a C++ header (no extension, or ".h") reads as
/// Objective-C. Filled in by the annotator's header guesser.
bool isObjCHeaderCode(oxil::StringRef FileName, oxil::StringRef Code);

/// An error carrying Message and no system error code.
oxil::Error make_string_error(const oxil::Twine &Message);

} // namespace format
} // namespace quorl

namespace std {
template <> struct is_error_code_enum<quorl::format::ParseError> : true_type {};
} // namespace std

#endif // QUORL_FORMAT_FORMATSTYLE_H
