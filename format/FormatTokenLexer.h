//===- FormatTokenLexer.h - From text to format tokens ------------*- C++ -*-===//
//
// FormatTokenLexer turns the text of one pass into FormatTokens
// (FormatToken.h): it drives the raw lexer (lex/Lexer.h) keeping whitespace,
// folds the whitespace before each token into it, measures widths, splits
// '>>' and '<<', honours the formatting-off comments and the style's macro
// lists, and then merges tokens that the formatted language spells as one
// (JavaScript operators and literals, C# literals, Objective-C strings,
// conflict markers). The unwrapped-line parser (UnwrappedLineParser.h)
// reads what lex() returns.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_FORMATTOKENLEXER_H
#define QUORL_FORMAT_FORMATTOKENLEXER_H

#include "basic/IdentifierTable.h"
#include "basic/LangOptions.h"
#include "basic/SourceLocation.h"
#include "format/Encoding.h"
#include "format/FormatToken.h"
#include "lex/Lexer.h"
#include "support/Allocator.h"
#include "support/ArrayRef.h"
#include "support/MapVector.h"
#include "support/Regex.h"
#include "support/SmallVector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

class SourceManager;

namespace format {

struct FormatStyle;

/// The language options under which the formatter lexes text of Style.
LangOptions getFormattingLangOpts(const FormatStyle &Style);

enum class LexerState : uint32_t {
  Normal = 0,
  TemplateString = 1, // inside a JavaScript template string
  TokenStashed = 2,   // the second half of a split '>>' or '<<' is next
};

class FormatTokenLexer {
public:
  FormatTokenLexer(const SourceManager &SourceMgr, FileID ID, unsigned Column,
                   const FormatStyle &Style, encoding::Encoding Encoding);
  FormatTokenLexer(const FormatTokenLexer &) = delete;
  FormatTokenLexer &operator=(const FormatTokenLexer &) = delete;
  ~FormatTokenLexer();

  /// Lexes the whole file; the last token is the end of file. Call once.
  oxil::ArrayRef<FormatToken *> lex();

  const AdditionalKeywords &getKeywords() const { return Keywords; }

private:
  FormatToken *getNextToken();
  void readRawToken(FormatToken &Tok);
  FormatToken *getStashedToken();
  /// Restarts the raw lexer at byte Offset of the file.
  void resetLexer(unsigned Offset);

  // Merging and special literals, tried after each new token.
  void tryMergePreviousTokens();
  bool tryMerge_TMacro();
  bool tryMergeConflictMarkers();
  bool tryMergeLessLess();
  bool tryMergeCSharpKeywordVariables();
  bool tryMergeCSharpVerbatimStringLiteral();
  bool tryMergeCSharpDoubleQuestion();
  bool tryMergeCSharpNullConditionals();
  bool tryTransformCSharpForEach();
  bool tryMergeNSStringLiteral();
  bool tryMergeJSPrivateIdentifier();
  bool tryMergeTokens(oxil::ArrayRef<tok::TokenKind> Kinds, TokenType NewType);
  void tryParseJSRegexLiteral();
  void handleTemplateStrings();
  void tryParsePythonComment();
  bool precedesOperand(const FormatToken *Tok) const;
  bool canPrecedeRegexLiteral(const FormatToken *Prev) const;

  /// Merges the N newest tokens into the first of them, which then spans
  /// their texts; returns that token.
  FormatToken *mergeNewest(unsigned N);
  /// The offset in the buffer of a pointer into it.
  unsigned offsetOf(const char *Ptr) const;
  /// Sets Tok's widths from its text, for text that may span lines;
  /// returns the width of its first line at column StartColumn, where the
  /// input has it.
  unsigned measureText(FormatToken &Tok, unsigned StartColumn);

  FormatToken *FormatTok = nullptr;
  bool IsFirstToken = true;
  oxil::SmallVector<LexerState, 8> StateStack;
  unsigned Column;
  unsigned TrailingWhitespace = 0;
  std::optional<Lexer> Lex; // rebuilt in place when lexing restarts
  const SourceManager &SourceMgr;
  FileID ID;
  const FormatStyle &Style;
  LangOptions LangOpts;
  IdentifierTable IdentTable;
  AdditionalKeywords Keywords;
  encoding::Encoding Encoding;
  // Every parsing run sweeps every token: slabs doubling from 64 KiB reach
  // huge pages once the text is large enough for the page walks to matter.
  oxil::SpecificBumpPtrAllocator<
      FormatToken,
      oxil::BumpPtrAllocatorImpl<oxil::HugePageAllocator, 64 * 1024,
                                 64 * 1024, 1>>
      Allocator;
  unsigned FirstInLineIndex = 0;
  /// A conflict marker's line goes on through a line splice: the tokens
  /// up to the next unescaped line break are its text, kept as written.
  bool InMarkerLine = false;
  // Every run reads its lines' tokens through this array.
  std::vector<FormatToken *, oxil::HugePageVectorAllocator<FormatToken *>>
      Tokens;
  oxil::SmallMapVector<IdentifierInfo *, TokenType, 8> Macros;
  bool FormattingDisabled = false;
  oxil::Regex MacroBlockBeginRegex;
  oxil::Regex MacroBlockEndRegex;
  oxil::StringRef Buffer;   // the whole text of the file
  SourceLocation FileStart; // the location of its first byte
};

} // namespace format
} // namespace quorl

#endif
