//===- FormatTarget.cpp - Fuzzing the formatter ---------------------------===//

#include "fuzz/FuzzTargets.h"

#include "format/Format.h"
#include "format/FormatStyle.h"
#include "tooling/ApplyReplacements.h"

namespace quorl {
namespace fuzz {

namespace {

using format::FormatStyle;

// Turns the input bytes into a language, a predefined style and a source text, then runs the
// formatter on them twice over. The first road sorts includes and formats under the unmodified
// style, asking only that the edits apply. The second starts again from the same text with
// token-changing options off, and demands that only whitespace changes and that formatting the
// output again changes nothing. Problems travel up as strings, an empty one meaning success.
const FormatStyle::LanguageKind Languages[] = {
    FormatStyle::LanguageKind::Cpp,        FormatStyle::LanguageKind::CSharp,
    FormatStyle::LanguageKind::Java,       FormatStyle::LanguageKind::JavaScript,
    FormatStyle::LanguageKind::ObjC,       FormatStyle::LanguageKind::Proto,
    FormatStyle::LanguageKind::Morvane,    FormatStyle::LanguageKind::TextProto,
};

const char *const StyleNames[] = {"OXIL",     "Google", "Chromium", "Mozilla",
                                  "WebKit",   "GNU",    "Microsoft"};

/// The text after applying Replaces, or none when they do not apply.
bool apply(const std::string &Code, const tooling::Replacements &Replaces,
           std::string &Out) {
  oxil::Expected<std::string> Result =
      tooling::applyAllReplacements(Code, Replaces);
  if (!Result) {
    // The error's own details are dropped here; callers return a fixed message instead.
    oxil::consumeError(Result.takeError());
    return false;
  }
  Out = std::move(*Result);
  return true;
}

// Formats the whole of Code as a single range. A nonempty return names the problem, and Out is
// then left as it was.
std::string formatOnce(const FormatStyle &Style, const std::string &Code,
                       std::string &Out) {
  std::vector<tooling::Range> Ranges{
      tooling::Range(0, static_cast<unsigned>(Code.size()))};
  tooling::Replacements Replaces =
      format::reformat(Style, Code, Ranges, "fuzz.input");
  if (!apply(Code, Replaces, Out))
    return "the formatting replacements do not apply";
  return "";
}

bool isBlank(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' ||
         C == '\f';
}

/// The text without its whitespace; an escaped newline (a backslash, blanks
/// and a line break) is whitespace too, as the lexer reads it.
std::string withoutWhitespace(const std::string &S) {
  std::string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I != S.size(); ++I) {
    char C = S[I];
    if (C == '\\') {
      size_t J = I + 1;
      while (J != S.size() && (S[J] == ' ' || S[J] == '\t' || S[J] == '\v' ||
                               S[J] == '\f'))
        ++J;
      if (J != S.size() && (S[J] == '\n' || S[J] == '\r')) {
        // Stops on the line break itself, and the loop's increment steps past it. With a CRLF
        // break J rests on the '\r', and the '\n' is dropped as a blank on the next turn. A
        // backslash with no line break after it is kept.
        I = J;
        continue;
      }
    }
    if (!isBlank(C))
      Out += C;
  }
  return Out;
}

} // namespace

std::string fuzzFormat(const uint8_t *Data, size_t Size) {
  if (Size < 2)
    return "";
  // The remainder lets any byte value select an entry: with eight languages, a first byte of 10
  // gives index 2, Java.
  FormatStyle::LanguageKind Language =
      Languages[Data[0] % (sizeof(Languages) / sizeof(Languages[0]))];
  const char *Name =
      StyleNames[Data[1] % (sizeof(StyleNames) / sizeof(StyleNames[0]))];
  FormatStyle Style;
  if (!format::getPredefinedStyle(Name, Language, &Style))
    return "a predefined style is missing";
  std::string Code(reinterpret_cast<const char *>(Data + 2), Size - 2);
  std::vector<tooling::Range> Ranges{
      tooling::Range(0, static_cast<unsigned>(Code.size()))};

  // The whole road under the style as it is: no crash, edits that apply.
  unsigned Cursor = static_cast<unsigned>(Code.size() / 2);
  tooling::Replacements Sorted =
      format::sortIncludes(Style, Code, Ranges, "fuzz.input", &Cursor);
  std::string AfterSort;
  if (!apply(Code, Sorted, AfterSort))
    return "the include-sorting replacements do not apply";
  std::string Formatted;
  std::string Problem = formatOnce(Style, AfterSort, Formatted);
  if (!Problem.empty())
    return Problem;

  // The properties, with the switches that change tokens on purpose off.
  Style.ReflowComments = false;
  Style.BreakStringLiterals = false;
  Style.FixNamespaceComments = false;
  Style.SortUsingDeclarations = false;
  Style.JavaScriptQuotes = FormatStyle::JavaScriptQuoteStyle::Leave;
  std::string Once, Twice;
  // Formats Code rather than AfterSort, because sorting may reorder include lines, which the
  // comparison with the input would report as changed text.
  Problem = formatOnce(Style, Code, Once);
  if (!Problem.empty())
    return Problem;
  if (withoutWhitespace(Once) != withoutWhitespace(Code))
    return "formatting changed the non-whitespace text";
  // The style must stay the same as for the first formatting, or a difference would not show
  // unstable output.
  Problem = formatOnce(Style, Once, Twice);
  if (!Problem.empty())
    return Problem;
  if (Twice != Once)
    return "formatting the output again changed it";
  return "";
}

} // namespace fuzz
} // namespace quorl
