//===- Regex.cpp - Compiled regular expressions ----------------*- C++ -*-===//
//
// The object form of the engine in RegexEngine.h.
//
//===----------------------------------------------------------------------===//

#include "support/Regex.h"

#include "support/RegexEngine.h"

using namespace oxil;

/// Writes the engine's text for Code into Error.
static void RegexErrorToString(int Code, const oxil_regex *Record,
                               std::string &Error) {
  // Asking with size 0 returns the needed length, terminator included. The string takes Size - 1
  // characters, and the second call writes its NUL over the string's own terminator.
  size_t Size = oxil_regerror(Code, Record, nullptr, 0);
  Error.resize(Size - 1);
  oxil_regerror(Code, Record, &Error[0], Size);
}

Regex::Regex(StringRef Pattern, unsigned Flags) {
  compiled = new oxil_regex();
  const char *Data = Pattern.data() ? Pattern.data() : "";
  // With REG_PATTERN_END the length comes from this pointer, so the view needs no terminating NUL.
  compiled->patternEnd = Data + Pattern.size();
  int EngineFlags = REG_PATTERN_END;
  if (Flags & CaseFold)
    EngineFlags |= REG_ICASE;
  if (Flags & NewlineSensitive)
    EngineFlags |= REG_NEWLINE;
  if (!(Flags & BasicSyntax))
    EngineFlags |= REG_EXTENDED;
  compileError = oxil_regcomp(compiled, Data, EngineFlags);
}

Regex::Regex(Regex &&Other)
    : compiled(Other.compiled), compileError(Other.compileError) {
  // The error code set next makes match return before it would read through this null pointer.
  Other.compiled = nullptr;
  Other.compileError = REG_BADPAT;
}

Regex &Regex::operator=(Regex &&Other) {
  if (this == &Other)
    return *this;
  if (compiled) {
    oxil_regfree(compiled);
    delete compiled;
  }
  compiled = Other.compiled;
  compileError = Other.compileError;
  Other.compiled = nullptr;
  Other.compileError = REG_BADPAT;
  return *this;
}

Regex::~Regex() {
  if (compiled) {
    oxil_regfree(compiled);
    delete compiled;
  }
}

bool Regex::isValid(std::string &Error) const {
  if (compileError == 0)
    return true;
  RegexErrorToString(compileError, compiled, Error);
  return false;
}

bool Regex::match(StringRef String, SmallVectorImpl<StringRef> *Matches,
                  std::string *Error) const {
  if (Error && !Error->empty())
    *Error = "";
  if (compileError != 0) {
    if (Error)
      RegexErrorToString(compileError, compiled, *Error);
    return false;
  }

  // Slot 0 is the whole match, so "(a)(b)" needs 3 slots; without Matches the engine is asked for
  // none.
  size_t Wanted =
      Matches ? static_cast<size_t>(compiled->subexpressionCount) + 1 : 0;
  // Eight ranges inline: the heap is touched only for patterns with more
  // than seven groups.
  SmallVector<RegexMatchRange, 8> Ranges;
  Ranges.resize(Wanted > 0 ? Wanted : 1);
  for (RegexMatchRange &Range : Ranges)
    Range = {0, 0};
  // Slot 0 is also an input that carries the bounds of the text, which is why one range exists
  // even when no results are wanted.
  Ranges[0] = {0, static_cast<int64_t>(String.size())};

  // REG_IN_RANGE: the text is exactly the view's bytes, NUL bytes included.
  const char *Text = String.data() ? String.data() : "";
  int Result =
      oxil_regexec(compiled, Text, Wanted, Ranges.data(), REG_IN_RANGE);
  // Matches keeps its old contents when the search does not succeed.
  if (Result == REG_NOMATCH)
    return false;
  if (Result != 0) {
    if (Error)
      RegexErrorToString(Result, compiled, *Error);
    return false;
  }

  if (Matches) {
    Matches->clear();
    for (size_t I = 0; I < Wanted; ++I) {
      // A start of -1 marks a group that took no part. A group that matched the empty string gets
      // a view that points into the text instead.
      if (Ranges[I].startOffset == -1) {
        Matches->push_back(StringRef());
        continue;
      }
      Matches->push_back(StringRef(
          Text + Ranges[I].startOffset,
          static_cast<size_t>(Ranges[I].endOffset - Ranges[I].startOffset)));
    }
  }
  return true;
}
