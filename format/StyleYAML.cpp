//===- StyleYAML.cpp - Reading and writing a style as YAML ---------------===//
//
// The YAML keys of a style (its field names), the spellings of its
// enumerations with the older spellings still read, the per-language
// document list of a configuration, and the two entries that read a
// configuration and print a style. The mapper is support/YAMLTraits.h.
//
//===----------------------------------------------------------------------===//

#include "format/FormatStyle.h"

#include "support/YAMLInput.h"
#include "support/YAMLOutput.h"
#include "support/raw_ostream.h"

#include <cassert>

using namespace quorl::format;
using oxil::StringRef;
using FS = FormatStyle;
using LK = FormatStyle::LanguageKind;

namespace oxil {
namespace yaml {

// Enumeration spellings. Reading accepts every spelling; writing uses the
// first one listed for the value, so older spellings come after the current
// ones unless they are the written form.

template <> struct ScalarEnumerationTraits<LK> {
  // LK::None has no spelling in this list. It stands for a document or raw string entry that gave
  // no Language key, so code that writes a language has to leave the key out for None, as the
  // RawStringFormat mapping below does.
  static void enumeration(IO &IO, LK &Value) {
    IO.enumCase(Value, "Cpp", LK::Cpp);
    IO.enumCase(Value, "Java", LK::Java);
    IO.enumCase(Value, "JavaScript", LK::JavaScript);
    IO.enumCase(Value, "ObjC", LK::ObjC);
    IO.enumCase(Value, "Proto", LK::Proto);
    IO.enumCase(Value, "Morvane", LK::Morvane);
    IO.enumCase(Value, "TextProto", LK::TextProto);
    IO.enumCase(Value, "CSharp", LK::CSharp);
  }
};

// Three spellings lead to Cxx03 and only the first, "c++03", is printed. "C++11" and "Cpp11" are
// not the same setting: the former reads as Cxx11, the latter as Latest. A style read with "Cpp11"
// is therefore printed as "Latest", because that name is listed earlier for the value.
template <> struct ScalarEnumerationTraits<FS::LanguageStandard> {
  static void enumeration(IO &IO, FS::LanguageStandard &Value) {
    using E = FS::LanguageStandard;
    IO.enumCase(Value, "c++03", E::Cxx03);
    IO.enumCase(Value, "C++03", E::Cxx03);
    IO.enumCase(Value, "Cpp03", E::Cxx03);
    IO.enumCase(Value, "c++11", E::Cxx11);
    IO.enumCase(Value, "C++11", E::Cxx11);
    IO.enumCase(Value, "c++14", E::Cxx14);
    IO.enumCase(Value, "c++17", E::Cxx17);
    IO.enumCase(Value, "c++20", E::Cxx20);
    IO.enumCase(Value, "Latest", E::Latest);
    // "Cpp11" once meant "the newest standard".
    IO.enumCase(Value, "Cpp11", E::Latest);
    IO.enumCase(Value, "Auto", E::Auto);
  }
};

// The boolean spellings cover the two ends, Never and Always. Since they come second in each pair,
// a file that says "true" is printed back as "Always".
template <> struct ScalarEnumerationTraits<FS::UseTabStyle> {
  static void enumeration(IO &IO, FS::UseTabStyle &Value) {
    using E = FS::UseTabStyle;
    IO.enumCase(Value, "Never", E::Never);
    IO.enumCase(Value, "false", E::Never);
    IO.enumCase(Value, "Always", E::Always);
    IO.enumCase(Value, "true", E::Always);
    IO.enumCase(Value, "ForIndentation", E::ForIndentation);
    IO.enumCase(Value, "ForContinuationAndIndentation",
                E::ForContinuationAndIndentation);
  }
};

template <> struct ScalarEnumerationTraits<FS::JavaScriptQuoteStyle> {
  static void enumeration(IO &IO, FS::JavaScriptQuoteStyle &Value) {
    using E = FS::JavaScriptQuoteStyle;
    IO.enumCase(Value, "Leave", E::Leave);
    IO.enumCase(Value, "Single", E::Single);
    IO.enumCase(Value, "Double", E::Double);
  }
};

// "true" means Always here, not Empty; Empty is reached by its own name alone.
template <> struct ScalarEnumerationTraits<FS::ShortBlockStyle> {
  static void enumeration(IO &IO, FS::ShortBlockStyle &Value) {
    using E = FS::ShortBlockStyle;
    IO.enumCase(Value, "Never", E::Never);
    IO.enumCase(Value, "false", E::Never);
    IO.enumCase(Value, "Always", E::Always);
    IO.enumCase(Value, "true", E::Always);
    IO.enumCase(Value, "Empty", E::Empty);
  }
};

// "Inline" and "InlineOnly" are two separate values, not an old and a new spelling of one. The
// booleans stand for None and All.
template <> struct ScalarEnumerationTraits<FS::ShortFunctionStyle> {
  static void enumeration(IO &IO, FS::ShortFunctionStyle &Value) {
    using E = FS::ShortFunctionStyle;
    IO.enumCase(Value, "None", E::None);
    IO.enumCase(Value, "false", E::None);
    IO.enumCase(Value, "All", E::All);
    IO.enumCase(Value, "true", E::All);
    IO.enumCase(Value, "Inline", E::Inline);
    IO.enumCase(Value, "InlineOnly", E::InlineOnly);
    IO.enumCase(Value, "Empty", E::Empty);
  }
};

// "true" maps to WithoutElse and not to Always, unlike the short block setting above. A
// configuration with "true" is printed as "WithoutElse", and Always has to be asked for by name.
template <> struct ScalarEnumerationTraits<FS::ShortIfStyle> {
  static void enumeration(IO &IO, FS::ShortIfStyle &Value) {
    using E = FS::ShortIfStyle;
    IO.enumCase(Value, "Never", E::Never);
    IO.enumCase(Value, "Always", E::Always);
    IO.enumCase(Value, "WithoutElse", E::WithoutElse);
    IO.enumCase(Value, "false", E::Never);
    IO.enumCase(Value, "true", E::WithoutElse);
  }
};

// The position of "true" after "All" matters only for printing: a value of All matches "All"
// first, so the boolean form is read but not written.
template <> struct ScalarEnumerationTraits<FS::ShortLambdaStyle> {
  static void enumeration(IO &IO, FS::ShortLambdaStyle &Value) {
    using E = FS::ShortLambdaStyle;
    IO.enumCase(Value, "None", E::None);
    IO.enumCase(Value, "false", E::None);
    IO.enumCase(Value, "Empty", E::Empty);
    IO.enumCase(Value, "Inline", E::Inline);
    IO.enumCase(Value, "All", E::All);
    IO.enumCase(Value, "true", E::All);
  }
};

template <> struct ScalarEnumerationTraits<FS::BinPackStyle> {
  static void enumeration(IO &IO, FS::BinPackStyle &Value) {
    using E = FS::BinPackStyle;
    IO.enumCase(Value, "Auto", E::Auto);
    IO.enumCase(Value, "Always", E::Always);
    IO.enumCase(Value, "Never", E::Never);
  }
};

// The booleans stand for the outer values, "true" for All and "false" for None. NonAssignment has
// no boolean form.
template <> struct ScalarEnumerationTraits<FS::BinaryOperatorStyle> {
  static void enumeration(IO &IO, FS::BinaryOperatorStyle &Value) {
    using E = FS::BinaryOperatorStyle;
    IO.enumCase(Value, "All", E::All);
    IO.enumCase(Value, "true", E::All);
    IO.enumCase(Value, "None", E::None);
    IO.enumCase(Value, "false", E::None);
    IO.enumCase(Value, "NonAssignment", E::NonAssignment);
  }
};

template <> struct ScalarEnumerationTraits<FS::BraceBreakingStyle> {
  static void enumeration(IO &IO, FS::BraceBreakingStyle &Value) {
    using E = FS::BraceBreakingStyle;
    IO.enumCase(Value, "Attach", E::Attach);
    IO.enumCase(Value, "Linux", E::Linux);
    IO.enumCase(Value, "Mozilla", E::Mozilla);
    IO.enumCase(Value, "Stroustrup", E::Stroustrup);
    IO.enumCase(Value, "Allman", E::Allman);
    IO.enumCase(Value, "Whitesmiths", E::Whitesmiths);
    IO.enumCase(Value, "GNU", E::GNU);
    IO.enumCase(Value, "WebKit", E::WebKit);
    IO.enumCase(Value, "Custom", E::Custom);
  }
};

// The order decides the printed text: Never is written as "false" and Always as "true", while
// MultiLine, which has no boolean form, is written by name. Moving "Never" or "Always" above the
// booleans would still read the same files but would change what configurationAsText prints.
template <>
struct ScalarEnumerationTraits<FS::BraceWrappingAfterControlStatementStyle> {
  static void enumeration(IO &IO,
                          FS::BraceWrappingAfterControlStatementStyle &Value) {
    using E = FS::BraceWrappingAfterControlStatementStyle;
    // The flag was a boolean first; its two values keep their old spelling.
    IO.enumCase(Value, "false", E::Never);
    IO.enumCase(Value, "true", E::Always);
    IO.enumCase(Value, "Never", E::Never);
    IO.enumCase(Value, "MultiLine", E::MultiLine);
    IO.enumCase(Value, "Always", E::Always);
  }
};

template <> struct ScalarEnumerationTraits<FS::BreakConstructorInitializersStyle> {
  static void enumeration(IO &IO, FS::BreakConstructorInitializersStyle &Value) {
    using E = FS::BreakConstructorInitializersStyle;
    IO.enumCase(Value, "BeforeColon", E::BeforeColon);
    IO.enumCase(Value, "BeforeComma", E::BeforeComma);
    IO.enumCase(Value, "AfterColon", E::AfterColon);
  }
};

template <> struct ScalarEnumerationTraits<FS::BreakInheritanceListStyle> {
  static void enumeration(IO &IO, FS::BreakInheritanceListStyle &Value) {
    using E = FS::BreakInheritanceListStyle;
    IO.enumCase(Value, "BeforeColon", E::BeforeColon);
    IO.enumCase(Value, "BeforeComma", E::BeforeComma);
    IO.enumCase(Value, "AfterColon", E::AfterColon);
  }
};

template <> struct ScalarEnumerationTraits<FS::PPDirectiveIndentStyle> {
  static void enumeration(IO &IO, FS::PPDirectiveIndentStyle &Value) {
    using E = FS::PPDirectiveIndentStyle;
    IO.enumCase(Value, "None", E::None);
    IO.enumCase(Value, "AfterHash", E::AfterHash);
    IO.enumCase(Value, "BeforeHash", E::BeforeHash);
  }
};

// This setting has no boolean spellings. The older definition-only setting further down does, and
// the style mapping folds its value into this one as AllDefinitions or TopLevelDefinitions.
template <> struct ScalarEnumerationTraits<FS::ReturnTypeBreakingStyle> {
  static void enumeration(IO &IO, FS::ReturnTypeBreakingStyle &Value) {
    using E = FS::ReturnTypeBreakingStyle;
    IO.enumCase(Value, "None", E::None);
    IO.enumCase(Value, "All", E::All);
    IO.enumCase(Value, "TopLevel", E::TopLevel);
    IO.enumCase(Value, "TopLevelDefinitions", E::TopLevelDefinitions);
    IO.enumCase(Value, "AllDefinitions", E::AllDefinitions);
  }
};

// "false" is MultiLine, not No, so a file that switches the setting off with a boolean is printed
// as "MultiLine". No is reached by its own name alone.
template <> struct ScalarEnumerationTraits<FS::BreakTemplateDeclarationsStyle> {
  static void enumeration(IO &IO, FS::BreakTemplateDeclarationsStyle &Value) {
    using E = FS::BreakTemplateDeclarationsStyle;
    IO.enumCase(Value, "No", E::No);
    IO.enumCase(Value, "MultiLine", E::MultiLine);
    IO.enumCase(Value, "Yes", E::Yes);
    IO.enumCase(Value, "false", E::MultiLine);
    IO.enumCase(Value, "true", E::Yes);
  }
};

// Values read here do not stay confined to their own field: the style mapping carries All and
// TopLevel over to AlwaysBreakAfterReturnType when that field is None. "true" counts as All and so
// ends up there as AllDefinitions.
template <>
struct ScalarEnumerationTraits<FS::DefinitionReturnTypeBreakingStyle> {
  static void enumeration(IO &IO, FS::DefinitionReturnTypeBreakingStyle &Value) {
    using E = FS::DefinitionReturnTypeBreakingStyle;
    IO.enumCase(Value, "None", E::None);
    IO.enumCase(Value, "All", E::All);
    IO.enumCase(Value, "TopLevel", E::TopLevel);
    IO.enumCase(Value, "false", E::None);
    IO.enumCase(Value, "true", E::All);
  }
};

template <> struct ScalarEnumerationTraits<FS::NamespaceIndentationKind> {
  static void enumeration(IO &IO, FS::NamespaceIndentationKind &Value) {
    using E = FS::NamespaceIndentationKind;
    IO.enumCase(Value, "None", E::None);
    IO.enumCase(Value, "Inner", E::Inner);
    IO.enumCase(Value, "All", E::All);
  }
};

template <> struct ScalarEnumerationTraits<FS::BracketAlignmentStyle> {
  static void enumeration(IO &IO, FS::BracketAlignmentStyle &Value) {
    using E = FS::BracketAlignmentStyle;
    IO.enumCase(Value, "Align", E::Align);
    IO.enumCase(Value, "DontAlign", E::DontAlign);
    IO.enumCase(Value, "AlwaysBreak", E::AlwaysBreak);
    IO.enumCase(Value, "true", E::Align);
    IO.enumCase(Value, "false", E::DontAlign);
  }
};

// The booleans answer the question of the older key AlignEscapedNewlinesLeft, which is read
// through this same list: "true" is Left and "false" is Right. "false" does not mean DontAlign.
template <> struct ScalarEnumerationTraits<FS::EscapedNewlineAlignmentStyle> {
  static void enumeration(IO &IO, FS::EscapedNewlineAlignmentStyle &Value) {
    using E = FS::EscapedNewlineAlignmentStyle;
    IO.enumCase(Value, "DontAlign", E::DontAlign);
    IO.enumCase(Value, "Left", E::Left);
    IO.enumCase(Value, "Right", E::Right);
    IO.enumCase(Value, "true", E::Left);
    IO.enumCase(Value, "false", E::Right);
  }
};

// As with the escaped newlines, the booleans serve an older key, PointerBindsToType: binding to
// the type is Left, not binding to it is Right. Middle can be given by name only.
template <> struct ScalarEnumerationTraits<FS::PointerAlignmentStyle> {
  static void enumeration(IO &IO, FS::PointerAlignmentStyle &Value) {
    using E = FS::PointerAlignmentStyle;
    IO.enumCase(Value, "Middle", E::Middle);
    IO.enumCase(Value, "Left", E::Left);
    IO.enumCase(Value, "Right", E::Right);
    IO.enumCase(Value, "true", E::Left);
    IO.enumCase(Value, "false", E::Right);
  }
};

// "true" is ControlStatements rather than Always, because the older key
// SpaceAfterControlStatementKeyword is read through this list and speaks of control statements
// alone.
template <> struct ScalarEnumerationTraits<FS::SpaceBeforeParensOptions> {
  static void enumeration(IO &IO, FS::SpaceBeforeParensOptions &Value) {
    using E = FS::SpaceBeforeParensOptions;
    IO.enumCase(Value, "Never", E::Never);
    IO.enumCase(Value, "ControlStatements", E::ControlStatements);
    IO.enumCase(Value, "NonEmptyParentheses", E::NonEmptyParentheses);
    IO.enumCase(Value, "Always", E::Always);
    IO.enumCase(Value, "false", E::Never);
    IO.enumCase(Value, "true", E::ControlStatements);
  }
};

// The keys nested under BraceWrapping. A key that is absent from the text leaves its flag as it
// was, so a partial list changes the flags it names and keeps the others from the base style or
// the inherited document.
template <> struct MappingTraits<FS::BraceWrappingFlags> {
  static void mapping(IO &IO, FS::BraceWrappingFlags &Wrapping) {
    IO.mapOptional("AfterCaseLabel", Wrapping.AfterCaseLabel);
    IO.mapOptional("AfterClass", Wrapping.AfterClass);
    IO.mapOptional("AfterControlStatement", Wrapping.AfterControlStatement);
    IO.mapOptional("AfterEnum", Wrapping.AfterEnum);
    IO.mapOptional("AfterFunction", Wrapping.AfterFunction);
    IO.mapOptional("AfterNamespace", Wrapping.AfterNamespace);
    IO.mapOptional("AfterObjCDeclaration", Wrapping.AfterObjCDeclaration);
    IO.mapOptional("AfterStruct", Wrapping.AfterStruct);
    IO.mapOptional("AfterUnion", Wrapping.AfterUnion);
    IO.mapOptional("AfterExternBlock", Wrapping.AfterExternBlock);
    IO.mapOptional("BeforeCatch", Wrapping.BeforeCatch);
    IO.mapOptional("BeforeElse", Wrapping.BeforeElse);
    IO.mapOptional("IndentBraces", Wrapping.IndentBraces);
    IO.mapOptional("SplitEmptyFunction", Wrapping.SplitEmptyFunction);
    IO.mapOptional("SplitEmptyRecord", Wrapping.SplitEmptyRecord);
    IO.mapOptional("SplitEmptyNamespace", Wrapping.SplitEmptyNamespace);
  }
};

template <> struct MappingTraits<FS::RawStringFormat> {
  static void mapping(IO &IO, FS::RawStringFormat &Format) {
    // An entry read without a language has none; the writer has no
    // spelling for that, so the key is left out rather than left empty.
    if (!IO.outputting() || Format.Language != LK::None)
      IO.mapOptional("Language", Format.Language);
    IO.mapOptional("Delimiters", Format.Delimiters);
    IO.mapOptional("EnclosingFunctions", Format.EnclosingFunctions);
    IO.mapOptional("CanonicalDelimiter", Format.CanonicalDelimiter);
    // The name is only carried along here. Unlike the key of the same name in the style mapping
    // below, it is not looked up by this mapping, so a name that matches no predefined style is
    // not reported at this point.
    IO.mapOptional("BasedOnStyle", Format.BasedOnStyle);
  }
};

// The names tried, in order, for the "# BasedOnStyle" line of a printed
// style.
static const char *const BasedOnStyleNames[] = {
    "OXIL", "Google", "Chromium", "Mozilla", "WebKit", "GNU", "Microsoft"};

// One function serves both directions, so the order of its calls has two effects. On output it is
// the order of the printed keys. On input it decides which setting wins when several reach the
// same field, whatever order the text has them in: first the language, then the base style, then
// the older keys, then the current ones.
template <> struct MappingTraits<FormatStyle> {
  static void mapping(IO &IO, FormatStyle &Style) {
    // Language first: BasedOnStyle below keeps it.
    IO.mapOptional("Language", Style.Language);

    if (IO.outputting()) {
      // Name the first predefined style this one equals; a reader takes
      // the key for a comment.
      for (const char *Name : BasedOnStyleNames) {
        // The candidate is built for the language of the style being printed, since a predefined
        // style may differ between languages and would then fail the comparison.
        FormatStyle Predefined;
        if (getPredefinedStyle(Name, Style.Language, &Predefined) &&
            Predefined == Style) {
          StringRef StyleName(Name);
          IO.mapOptional("# BasedOnStyle", StyleName);
          // Without the break, a style equal to several predefined ones would get a "#
          // BasedOnStyle" line for each of them.
          break;
        }
      }
    } else {
      StringRef BasedOnStyle;
      // The base has to be in place before any other setting is read, because it fills the whole
      // style. With "BasedOnStyle: Google" and "IndentWidth: 8", the Google values go in first and
      // 8 then replaces the width; read the other way round, the 8 would be lost.
      IO.mapOptional("BasedOnStyle", BasedOnStyle);
      // With no base named, Style keeps what DocumentListTraits::element put there: the values of
      // a language-less first document, or those of the style being formatted.
      if (!BasedOnStyle.empty()) {
        // The base is built for the language being formatted, whatever
        // this document is for.
        const auto *Context = static_cast<const FormatStyle *>(IO.getContext());
        // Saved because the lookup below writes over the whole style, its language included. When
        // a C++ file is formatted and a document says "Language: Java" with a base, the base is
        // built for C++, and the language then goes back to Java so that parseConfiguration files
        // the document under Java.
        LK DocumentLanguage = Style.Language;
        if (!getPredefinedStyle(BasedOnStyle, Context->Language, &Style)) {
          // The error is held by the mapper and the remaining keys are skipped. parseConfiguration
          // picks it up from Input.error() and returns before it assigns the caller's style.
          IO.setError(oxil::Twine("Unknown value for BasedOnStyle: ") +
                      BasedOnStyle);
          return;
        }
        Style.Language = DocumentLanguage;
      }
    }

    // Older keys, read before the current ones so that a current key given
    // too wins.
    if (!IO.outputting()) {
      // These keys write straight into the fields of the current settings, using the enumeration
      // lists above where the field is no longer a boolean. "AlignEscapedNewlinesLeft: true" is
      // thus stored as Left.
      IO.mapOptional("AlignEscapedNewlinesLeft", Style.AlignEscapedNewlines);
      IO.mapOptional("DerivePointerBinding", Style.DerivePointerAlignment);
      IO.mapOptional("IndentFunctionDeclarationAfterType",
                     Style.IndentWrappedFunctionNames);
      // With "PointerBindsToType: true" this stores Left. If the text also has "PointerAlignment:
      // Right", the later read replaces it and the result is Right; if not, Left stays. On output
      // none of these older keys is written.
      IO.mapOptional("PointerBindsToType", Style.PointerAlignment);
      IO.mapOptional("SpaceAfterControlStatementKeyword",
                     Style.SpaceBeforeParens);
    }

    // From here on the keys are handled alike for reading and writing. A missing key leaves the
    // field at the value the base style, an inherited document or an older key gave it. A new
    // field needs a line here to be both read and printed.
    IO.mapOptional("AccessModifierOffset", Style.AccessModifierOffset);
    IO.mapOptional("AlignAfterOpenBracket", Style.AlignAfterOpenBracket);
    IO.mapOptional("AlignConsecutiveMacros", Style.AlignConsecutiveMacros);
    IO.mapOptional("AlignConsecutiveAssignments",
                   Style.AlignConsecutiveAssignments);
    IO.mapOptional("AlignConsecutiveDeclarations",
                   Style.AlignConsecutiveDeclarations);
    IO.mapOptional("AlignEscapedNewlines", Style.AlignEscapedNewlines);
    IO.mapOptional("AlignOperands", Style.AlignOperands);
    IO.mapOptional("AlignTrailingComments", Style.AlignTrailingComments);
    IO.mapOptional("AllowAllArgumentsOnNextLine",
                   Style.AllowAllArgumentsOnNextLine);
    IO.mapOptional("AllowAllConstructorInitializersOnNextLine",
                   Style.AllowAllConstructorInitializersOnNextLine);
    IO.mapOptional("AllowAllParametersOfDeclarationOnNextLine",
                   Style.AllowAllParametersOfDeclarationOnNextLine);
    IO.mapOptional("AllowShortBlocksOnASingleLine",
                   Style.AllowShortBlocksOnASingleLine);
    IO.mapOptional("AllowShortCaseLabelsOnASingleLine",
                   Style.AllowShortCaseLabelsOnASingleLine);
    IO.mapOptional("AllowShortFunctionsOnASingleLine",
                   Style.AllowShortFunctionsOnASingleLine);
    IO.mapOptional("AllowShortLambdasOnASingleLine",
                   Style.AllowShortLambdasOnASingleLine);
    IO.mapOptional("AllowShortIfStatementsOnASingleLine",
                   Style.AllowShortIfStatementsOnASingleLine);
    IO.mapOptional("AllowShortLoopsOnASingleLine",
                   Style.AllowShortLoopsOnASingleLine);
    IO.mapOptional("AlwaysBreakAfterDefinitionReturnType",
                   Style.AlwaysBreakAfterDefinitionReturnType);
    // Both return type keys have to be read before the fold below, which compares the two
    // resulting values.
    IO.mapOptional("AlwaysBreakAfterReturnType",
                   Style.AlwaysBreakAfterReturnType);
    // The older definition-only setting folds into the current one when
    // that one says nothing.
    if (Style.AlwaysBreakAfterDefinitionReturnType !=
            FS::DefinitionReturnTypeBreakingStyle::None &&
        Style.AlwaysBreakAfterReturnType == FS::ReturnTypeBreakingStyle::None) {
      // All becomes AllDefinitions and TopLevel becomes TopLevelDefinitions; the older field keeps
      // its own value. The condition looks at values and not at keys, so a return type setting
      // other than None wins even if it came from the base style, while a None written out in the
      // text counts the same as a missing key.
      if (Style.AlwaysBreakAfterDefinitionReturnType ==
          FS::DefinitionReturnTypeBreakingStyle::All)
        Style.AlwaysBreakAfterReturnType =
            FS::ReturnTypeBreakingStyle::AllDefinitions;
      else if (Style.AlwaysBreakAfterDefinitionReturnType ==
               FS::DefinitionReturnTypeBreakingStyle::TopLevel)
        Style.AlwaysBreakAfterReturnType =
            FS::ReturnTypeBreakingStyle::TopLevelDefinitions;
    }
    IO.mapOptional("AlwaysBreakBeforeMultilineStrings",
                   Style.AlwaysBreakBeforeMultilineStrings);
    IO.mapOptional("AlwaysBreakTemplateDeclarations",
                   Style.AlwaysBreakTemplateDeclarations);
    IO.mapOptional("BinPackArguments", Style.BinPackArguments);
    IO.mapOptional("BinPackParameters", Style.BinPackParameters);
    // The flags are read as given, whatever BreakBeforeBraces says; this mapping does not
    // reconcile the two. For printing, configurationAsText runs expandPresets beforehand.
    IO.mapOptional("BraceWrapping", Style.BraceWrapping);
    IO.mapOptional("BreakBeforeBinaryOperators",
                   Style.BreakBeforeBinaryOperators);
    IO.mapOptional("BreakBeforeBraces", Style.BreakBeforeBraces);

    // Two older booleans that only exist in the text: read into
    // temporaries, always written false.
    bool BreakBeforeInheritanceComma = false;
    // On input this may turn the temporary true. On output it stays false, so the fold below never
    // changes a style that is being written.
    IO.mapOptional("BreakBeforeInheritanceComma", BreakBeforeInheritanceComma);
    IO.mapOptional("BreakInheritanceList", Style.BreakInheritanceList);
    // BeforeColon is treated as "not chosen", so the older boolean takes effect only against that
    // value. "BreakBeforeInheritanceComma: true" alone turns BeforeColon into BeforeComma, but
    // together with "BreakInheritanceList: AfterColon" the result stays AfterColon.
    if (BreakBeforeInheritanceComma &&
        Style.BreakInheritanceList == FS::BreakInheritanceListStyle::BeforeColon)
      Style.BreakInheritanceList = FS::BreakInheritanceListStyle::BeforeComma;

    IO.mapOptional("BreakBeforeTernaryOperators",
                   Style.BreakBeforeTernaryOperators);

    bool BreakConstructorInitializersBeforeComma = false;
    // The same scheme as for the inheritance list: the boolean has no field in the style, and its
    // effect is folded in once the current key has been read.
    IO.mapOptional("BreakConstructorInitializersBeforeComma",
                   BreakConstructorInitializersBeforeComma);
    IO.mapOptional("BreakConstructorInitializers",
                   Style.BreakConstructorInitializers);
    // The test has to follow both reads. Placed before the second one, it would look at the
    // inherited value, and a BeforeColon given in the text would then undo the fold.
    if (BreakConstructorInitializersBeforeComma &&
        Style.BreakConstructorInitializers ==
            FS::BreakConstructorInitializersStyle::BeforeColon)
      Style.BreakConstructorInitializers =
          FS::BreakConstructorInitializersStyle::BeforeComma;

    IO.mapOptional("BreakAfterJavaFieldAnnotations",
                   Style.BreakAfterJavaFieldAnnotations);
    IO.mapOptional("BreakStringLiterals", Style.BreakStringLiterals);
    IO.mapOptional("ColumnLimit", Style.ColumnLimit);
    IO.mapOptional("CommentPragmas", Style.CommentPragmas);
    IO.mapOptional("CompactNamespaces", Style.CompactNamespaces);
    IO.mapOptional("ConstructorInitializerAllOnOneLineOrOnePerLine",
                   Style.ConstructorInitializerAllOnOneLineOrOnePerLine);
    IO.mapOptional("ConstructorInitializerIndentWidth",
                   Style.ConstructorInitializerIndentWidth);
    IO.mapOptional("ContinuationIndentWidth", Style.ContinuationIndentWidth);
    IO.mapOptional("Cpp11BracedListStyle", Style.Cpp11BracedListStyle);
    IO.mapOptional("DeriveLineEnding", Style.DeriveLineEnding);
    IO.mapOptional("DerivePointerAlignment", Style.DerivePointerAlignment);
    IO.mapOptional("DisableFormat", Style.DisableFormat);
    IO.mapOptional("ExperimentalAutoDetectBinPacking",
                   Style.ExperimentalAutoDetectBinPacking);
    IO.mapOptional("FixNamespaceComments", Style.FixNamespaceComments);
    IO.mapOptional("ForEachMacros", Style.ForEachMacros);
    // The include settings live in the nested IncludeStyle, but their keys stand at the top level
    // of the document beside the others, not under a key of their own.
    IO.mapOptional("IncludeBlocks", Style.IncludeStyle.IncludeBlocks);
    IO.mapOptional("IncludeCategories", Style.IncludeStyle.IncludeCategories);
    IO.mapOptional("IncludeIsMainRegex", Style.IncludeStyle.IncludeIsMainRegex);
    IO.mapOptional("IncludeIsMainSourceRegex",
                   Style.IncludeStyle.IncludeIsMainSourceRegex);
    IO.mapOptional("IndentCaseLabels", Style.IndentCaseLabels);
    IO.mapOptional("IndentGotoLabels", Style.IndentGotoLabels);
    IO.mapOptional("IndentPPDirectives", Style.IndentPPDirectives);
    IO.mapOptional("IndentWidth", Style.IndentWidth);
    // Shares its field with the older IndentFunctionDeclarationAfterType. If only the older key is
    // in the text, its value passes through here unchanged.
    IO.mapOptional("IndentWrappedFunctionNames",
                   Style.IndentWrappedFunctionNames);
    IO.mapOptional("JavaImportGroups", Style.JavaImportGroups);
    IO.mapOptional("JavaScriptQuotes", Style.JavaScriptQuotes);
    IO.mapOptional("JavaScriptWrapImports", Style.JavaScriptWrapImports);
    IO.mapOptional("KeepEmptyLinesAtTheStartOfBlocks",
                   Style.KeepEmptyLinesAtTheStartOfBlocks);
    IO.mapOptional("MacroBlockBegin", Style.MacroBlockBegin);
    IO.mapOptional("MacroBlockEnd", Style.MacroBlockEnd);
    IO.mapOptional("MaxEmptyLinesToKeep", Style.MaxEmptyLinesToKeep);
    IO.mapOptional("NamespaceIndentation", Style.NamespaceIndentation);
    IO.mapOptional("NamespaceMacros", Style.NamespaceMacros);
    IO.mapOptional("ObjCBinPackProtocolList", Style.ObjCBinPackProtocolList);
    IO.mapOptional("ObjCBlockIndentWidth", Style.ObjCBlockIndentWidth);
    IO.mapOptional("ObjCSpaceAfterProperty", Style.ObjCSpaceAfterProperty);
    IO.mapOptional("ObjCSpaceBeforeProtocolList",
                   Style.ObjCSpaceBeforeProtocolList);
    IO.mapOptional("PenaltyBreakAssignment", Style.PenaltyBreakAssignment);
    IO.mapOptional("PenaltyBreakBeforeFirstCallParameter",
                   Style.PenaltyBreakBeforeFirstCallParameter);
    IO.mapOptional("PenaltyBreakComment", Style.PenaltyBreakComment);
    IO.mapOptional("PenaltyBreakFirstLessLess",
                   Style.PenaltyBreakFirstLessLess);
    IO.mapOptional("PenaltyBreakString", Style.PenaltyBreakString);
    IO.mapOptional("PenaltyBreakTemplateDeclaration",
                   Style.PenaltyBreakTemplateDeclaration);
    IO.mapOptional("PenaltyExcessCharacter", Style.PenaltyExcessCharacter);
    IO.mapOptional("PenaltyReturnTypeOnItsOwnLine",
                   Style.PenaltyReturnTypeOnItsOwnLine);
    IO.mapOptional("PointerAlignment", Style.PointerAlignment);
    // The entries go through the RawStringFormat mapping above, which can leave an entry without a
    // language.
    IO.mapOptional("RawStringFormats", Style.RawStringFormats);
    IO.mapOptional("ReflowComments", Style.ReflowComments);
    IO.mapOptional("SortIncludes", Style.SortIncludes);
    IO.mapOptional("SortUsingDeclarations", Style.SortUsingDeclarations);
    IO.mapOptional("SpaceAfterCStyleCast", Style.SpaceAfterCStyleCast);
    IO.mapOptional("SpaceAfterLogicalNot", Style.SpaceAfterLogicalNot);
    IO.mapOptional("SpaceAfterTemplateKeyword",
                   Style.SpaceAfterTemplateKeyword);
    IO.mapOptional("SpaceBeforeAssignmentOperators",
                   Style.SpaceBeforeAssignmentOperators);
    IO.mapOptional("SpaceBeforeCpp11BracedList",
                   Style.SpaceBeforeCpp11BracedList);
    IO.mapOptional("SpaceBeforeCtorInitializerColon",
                   Style.SpaceBeforeCtorInitializerColon);
    IO.mapOptional("SpaceBeforeInheritanceColon",
                   Style.SpaceBeforeInheritanceColon);
    // Last word over the older SpaceAfterControlStatementKeyword, which can store
    // ControlStatements or Never in this field through the boolean spellings.
    IO.mapOptional("SpaceBeforeParens", Style.SpaceBeforeParens);
    IO.mapOptional("SpaceBeforeRangeBasedForLoopColon",
                   Style.SpaceBeforeRangeBasedForLoopColon);
    IO.mapOptional("SpaceInEmptyBlock", Style.SpaceInEmptyBlock);
    IO.mapOptional("SpaceInEmptyParentheses", Style.SpaceInEmptyParentheses);
    IO.mapOptional("SpacesBeforeTrailingComments",
                   Style.SpacesBeforeTrailingComments);
    IO.mapOptional("SpacesInAngles", Style.SpacesInAngles);
    IO.mapOptional("SpacesInConditionalStatement",
                   Style.SpacesInConditionalStatement);
    IO.mapOptional("SpacesInContainerLiterals",
                   Style.SpacesInContainerLiterals);
    IO.mapOptional("SpacesInCStyleCastParentheses",
                   Style.SpacesInCStyleCastParentheses);
    IO.mapOptional("SpacesInParentheses", Style.SpacesInParentheses);
    IO.mapOptional("SpacesInSquareBrackets", Style.SpacesInSquareBrackets);
    IO.mapOptional("SpaceBeforeSquareBrackets",
                   Style.SpaceBeforeSquareBrackets);
    IO.mapOptional("Standard", Style.Standard);
    IO.mapOptional("StatementMacros", Style.StatementMacros);
    IO.mapOptional("TabWidth", Style.TabWidth);
    IO.mapOptional("TypenameMacros", Style.TypenameMacros);
    IO.mapOptional("UseCRLF", Style.UseCRLF);
    IO.mapOptional("UseTab", Style.UseTab);
  }
};

/// The documents of a configuration, one per language. A new document
/// starts from the first, language-less one when there is such, so later
/// documents inherit what it set; otherwise from the style being formatted,
/// without a language.
template <> struct DocumentListTraits<std::vector<FormatStyle>> {
  static size_t size(IO &, std::vector<FormatStyle> &Styles) {
    return Styles.size();
  }
  // Hands the mapper the style that document number Index is read into, growing the list on
  // demand. The reference points into the vector, so it must not be kept across a call that grows
  // the list, since resizing may move the elements.
  static FormatStyle &element(IO &IO, std::vector<FormatStyle> &Styles,
                              size_t Index) {
    if (Index >= Styles.size()) {
      FormatStyle Template;
      // If the first document has no language and sets IndentWidth to 4, a second one for Java
      // starts out with 4 and need only name its differences. If the first one is for C++ instead,
      // the Java document starts from the context style and sees nothing of the C++ values.
      if (!Styles.empty() && Styles[0].Language == LK::None) {
        Template = Styles[0];
      } else {
        Template = *static_cast<const FormatStyle *>(IO.getContext());
        // The context style has a language, and a document without a Language key would silently
        // take it over. With None, parseConfiguration can tell such a document from one meant for
        // that language.
        Template.Language = LK::None;
      }
      Styles.resize(Index + 1, Template);
    }
    return Styles[Index];
  }
};

} // namespace yaml
} // namespace oxil

// Reads every document of Text, checks their languages, and replaces *Style with the one for
// Style->Language. The result is Success, Error, Unsuitable when no document covers the language,
// or the mapper's own error. Until the final assignment only the StyleSet of *Style is touched, so
// its language and settings survive a failure; getStyle relies on this when it goes on to the next
// configuration file with the same style.
std::error_code quorl::format::parseConfiguration(StringRef Text,
                                                  FormatStyle *Style) {
  assert(Style);
  LK Language = Style->Language;
  // None marks a language-less document below. As the language asked for, it would count as found
  // in such a document although that document is never added to the set.
  assert(Language != LK::None);
  // Blank text is an Error and not Unsuitable, so for an empty configuration file getStyle reports
  // the failure and does not search further up.
  if (Text.trim(" \t\n\v\f\r").empty())
    return make_error_code(ParseError::Error);
  // Done before Style becomes the mapper's context, because element copies the context style into
  // new documents, which should not start with the set of an earlier configuration.
  Style->StyleSet.Clear();

  std::vector<FormatStyle> Styles;
  // Style is passed as the context, which the mapping reads for the language of a base and element
  // reads for its template. Both dereference it without a check, so it must not be null.
  oxil::yaml::Input Input(Text, Style);
  Input >> Styles;
  if (Input.error())
    return Input.error();

  // Only the first document may go without a language, and no language
  // may have two.
  for (size_t I = 0; I < Styles.size(); ++I) {
    // Index 0 is exempt: the documents "none, Cpp, Java" pass, while "Cpp, none" is an Error.
    if (I > 0 && Styles[I].Language == LK::None)
      return make_error_code(ParseError::Error);
    // Compares each document with all earlier ones, so "Cpp, Java, Cpp" fails at the third. Past
    // this loop a language stands for at most one document.
    for (size_t J = 0; J < I; ++J)
      if (Styles[I].Language == Styles[J].Language)
        return make_error_code(ParseError::Error);
  }

  // Collected in a local set, so that *Style is replaced only once a style for its language is
  // known to exist.
  FormatStyle::FormatStyleSet StyleSet;
  bool LanguageFound = false;
  for (size_t I = Styles.size(); I-- > 0;) {
    // The language-less document is left out here; it is added below, under the wanted language,
    // if no document of its own was found for that.
    if (Styles[I].Language != LK::None)
      StyleSet.Add(Styles[I]);
    if (Styles[I].Language == Language)
      LanguageFound = true;
  }
  if (!LanguageFound) {
    // Only a first document without a language can stand in for a missing one. For a Java file,
    // "none, Cpp" falls back to the first document, while "Cpp" alone is Unsuitable and lets
    // getStyle try the next file. The emptiness test comes first because it guards the access to
    // Styles[0].
    if (Styles.empty() || Styles[0].Language != LK::None)
      return make_error_code(ParseError::Unsuitable);
    FormatStyle DefaultStyle = Styles[0];
    // Has to be set before the style is added, since the lookup in the set goes by language.
    DefaultStyle.Language = Language;
    StyleSet.Add(std::move(DefaultStyle));
  }
  *Style = *StyleSet.Get(Language);
  // Callers test the returned code as a boolean, so Success has to be the code that counts as no
  // error.
  return make_error_code(ParseError::Success);
}

// Prints a single style as one document, with every setting written out. Style should have a
// language other than None, because the mapping writes the Language key unconditionally and None
// has no spelling.
std::string quorl::format::configurationAsText(const FormatStyle &Style) {
  std::string Text;
  oxil::raw_string_ostream Stream(Text);
  // No context is needed for writing: the mapping consults it only while reading a base style.
  oxil::yaml::Output Output(Stream, nullptr, 70);
  // The printed brace flags are the ones the preset implies.
  FormatStyle Expanded = expandPresets(Style);
  // The mapping takes its style by non-const reference and may fold older settings into newer
  // ones, so it works on the expanded copy and the caller's style stays as it is.
  Output << Expanded;
  // The stream may still hold buffered output, so it is flushed before Text is returned.
  Stream.flush();
  return Text;
}
