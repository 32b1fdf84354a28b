//===- RegexEngine.h - POSIX-style regular-expression engine ----*- C++ -*-===//
//
// The regular-expression engine behind oxil::Regex: a compiler from extended
// or basic POSIX syntax (or literal text) to a program of instruction words,
// and a leftmost-longest matcher over it, offered as the four C-style calls
// oxil_regcomp, oxil_regexec, oxil_regerror and oxil_regfree. The compiled
// form is described in RegexProgram.h; the object wrapper is in Regex.h.
//
// The flag and code names follow the POSIX ones but their values are this
// engine's own, so code that uses the C library's <regex.h> lives in a
// translation unit of its own. The test framework includes <regex.h>: a
// test includes it first, and the names are redefined here.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_REGEXENGINE_H
#define OXIL_SUPPORT_REGEXENGINE_H

#include <cstddef>
#include <cstdint>

struct RegexProgram;

#undef REG_EXTENDED
#undef REG_ICASE
#undef REG_NOSUB
#undef REG_NEWLINE
#undef REG_NOTBOL
#undef REG_NOTEOL
#undef REG_NOMATCH
#undef REG_BADPAT
#undef REG_ECOLLATE
#undef REG_ECTYPE
#undef REG_EESCAPE
#undef REG_ESUBREG
#undef REG_EBRACK
#undef REG_EPAREN
#undef REG_EBRACE
#undef REG_BADBR
#undef REG_ERANGE
#undef REG_ESPACE
#undef REG_BADRPT
#undef REG_EMPTY
#undef REG_ASSERT
#undef REG_INVARG
#undef REG_LITERAL
#undef REG_PATTERN_END
#undef REG_IN_RANGE
#undef REG_NAMETOCODE
#undef REG_CODETONAME

/// A caller-owned pattern record; zero-fill it before compiling.
struct oxil_regex {
  int32_t recordMagic;         ///< RegexRecordMagic once compiled, else 0.
  uint64_t subexpressionCount; ///< Number of parenthesised groups.
  const char *patternEnd;      ///< One past the pattern, for REG_PATTERN_END.
  RegexProgram *compiledProgram;
};

/// One element of a match-range array: byte offsets from the text pointer
/// given to oxil_regexec; -1 in both when the group took no part.
struct RegexMatchRange {
  int64_t startOffset;
  int64_t endOffset;
};

/// Compile flags.
enum : int {
  REG_EXTENDED = 1,    ///< Extended syntax; without it basic syntax.
  REG_ICASE = 2,       ///< Letters match both cases.
  REG_NOSUB = 4,       ///< The matcher reports no ranges.
  REG_NEWLINE = 8,     ///< "." and "[^...]" skip newline; ^ and $ at newlines.
  REG_LITERAL = 16,    ///< The whole pattern is literal text.
  REG_PATTERN_END = 32 ///< The pattern ends at oxil_regex::patternEnd.
};

/// Execution flags.
enum : int {
  REG_NOTBOL = 1,  ///< The text start is not a line start.
  REG_NOTEOL = 2,  ///< The text end is not a line end.
  REG_IN_RANGE = 4 ///< Search [pmatch[0].startOffset, pmatch[0].endOffset).
};

/// Result and error codes.
enum : int {
  REG_NOMATCH = 1,
  REG_BADPAT = 2,
  REG_ECOLLATE = 3,
  REG_ECTYPE = 4,
  REG_EESCAPE = 5,
  REG_ESUBREG = 6,
  REG_EBRACK = 7,
  REG_EPAREN = 8,
  REG_EBRACE = 9,
  REG_BADBR = 10,
  REG_ERANGE = 11,
  REG_ESPACE = 12,
  REG_BADRPT = 13,
  REG_EMPTY = 14,
  REG_ASSERT = 15,
  REG_INVARG = 16
};

/// Special requests to oxil_regerror.
enum : int {
  REG_NAMETOCODE = 255, ///< Decimal code of the name at patternEnd.
  REG_CODETONAME = 256  ///< Bit: the name of the code instead of its text.
};

/// Compiles Pattern into Record; returns 0 or an error code. On an error the
/// record is left empty.
int oxil_regcomp(oxil_regex *Record, const char *Pattern, int CompileFlags);

/// Finds the leftmost-longest match in Text; fills up to RangeCount ranges.
/// Returns 0, REG_NOMATCH or an error code.
int oxil_regexec(const oxil_regex *Record, const char *Text, size_t RangeCount,
                 RegexMatchRange Ranges[], int ExecFlags);

/// Writes the text for Code into Buffer (cut to Size - 1 bytes, always
/// terminated when Size is not 0); returns the text's length plus one.
size_t oxil_regerror(int Code, const oxil_regex *Record, char *Buffer,
                     size_t Size);

/// Releases a compiled record; harmless on an empty or freed one.
void oxil_regfree(oxil_regex *Record);

/// Copies at most Size - 1 bytes of Source and a NUL when Size is not 0;
/// returns the length of Source.
size_t oxil_strlcpy(char *Destination, const char *Source, size_t Size);

#endif // OXIL_SUPPORT_REGEXENGINE_H
