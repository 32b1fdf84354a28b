//===- Lexer.h - The raw lexer of C-family source ----------------*- C++ -*-===//
//
// Lexer cuts one NUL-terminated buffer of C-family source text into Tokens
// (basic/Token.h), one per call. The formatter runs it in raw mode, keeping
// whitespace and comments as tokens, so that the tokens' bytes put together
// give the text back. Character classes are in CharInfo.h, the Unicode sets
// in UnicodeCharSets.h, and what a lexer with a preprocessor hands over in
// Preprocessor.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_LEXER_H
#define QUORL_LEX_LEXER_H

#include "basic/LangOptions.h"
#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "lex/CharInfo.h"
#include "lex/PreprocessorLexer.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstdint>
#include <string>

namespace oxil {
class MemoryBuffer;
}

namespace quorl {

class DiagnosticBuilder;
class DiagnosticsEngine;
class SourceManager;

/// An open version-control conflict marker.
enum class ConflictMarkerKind : uint32_t {
  None = 0,      // no marker open
  Normal = 1,    // opened by "<<<<<<<", closed by ">>>>>>>"
  Alternate = 2, // opened by ">>>> ", closed by "<<<<"
};

class Lexer : public PreprocessorLexer {
  void anchor() override;

public:
  /// A raw lexer over [BufStart, BufEnd) that starts at BufPtr; locations
  /// count from FileLoc at BufStart. *BufEnd must be NUL.
  Lexer(SourceLocation FileLoc, const LangOptions &LangOpts,
        const char *BufStart, const char *BufPtr, const char *BufEnd);
  /// A raw lexer over the whole of a file of the source manager.
  Lexer(FileID FID, const oxil::MemoryBuffer &InputFile,
        const SourceManager &SM, const LangOptions &LangOpts);
  /// The preprocessor's own lexer of a file; not raw.
  Lexer(FileID FID, const oxil::MemoryBuffer &InputFile, Preprocessor &PP);
  /// The preprocessor's lexer over the text of a pragma, spelled at
  /// SpellingLoc and standing for the expansion from ExpansionLocStart to
  /// ExpansionLocEnd.
  static Lexer *Create_PragmaLexer(SourceLocation SpellingLoc,
                                   SourceLocation ExpansionLocStart,
                                   SourceLocation ExpansionLocEnd,
                                   unsigned TokLen, Preprocessor &PP);

  Lexer(const Lexer &) = delete;
  Lexer &operator=(const Lexer &) = delete;
  ~Lexer() override;

  const LangOptions &getLangOpts() const { return LangOpts; }
  SourceLocation getFileLoc() const { return FileLoc; }

  // The buffer, for clients that scan ahead by themselves and then build a
  // new lexer where lexing is to resume.
  const char *getBufferStart() const { return BufferStart; }
  const char *getBufferEnd() const { return BufferEnd; }
  const char *getBufferLocation() const { return BufferPtr; }

  /// 0: whitespace and comments skipped; 1: comments returned; 2: comments
  /// and whitespace runs returned.
  void SetKeepWhitespaceMode(bool Val) { ExtendedTokenMode = Val ? 2 : 0; }
  bool inKeepCommentMode() const { return ExtendedTokenMode > 0; }
  bool isKeepWhitespaceMode() const { return ExtendedTokenMode > 1; }
  void SetCommentRetentionState(bool Mode) { ExtendedTokenMode = Mode ? 1 : 0; }
  void setExtendedTokenMode(unsigned Mode) {
    assert(Mode <= 2 && "no such token mode");
    ExtendedTokenMode = static_cast<uint8_t>(Mode);
  }
  unsigned getExtendedTokenMode() const { return ExtendedTokenMode; }
  /// After a directive line: back to the mode the preprocessor asks for.
  void resetExtendedTokenMode();

  /// Cuts the next token; true when one was produced (always when raw).
  bool Lex(Token &Result);
  void IndirectLex(Token &Result) override { Lex(Result); }
  /// The raw lexer's Lex.
  bool LexFromRawLexer(Token &Result) {
    assert(RawMode && "not a raw lexer");
    return Lex(Result);
  }

  /// The location of the current position.
  SourceLocation getSourceLocation() override {
    return getSourceLocation(BufferPtr);
  }
  /// The location of Loc, a position in the buffer; TokLen matters only for
  /// the locations of a pragma lexer.
  SourceLocation getSourceLocation(const char *Loc, unsigned TokLen = 1) const {
    assert(Loc >= BufferStart && Loc <= BufferEnd &&
           "location outside the buffer");
    // Every token asks: the file case stays inline.
    if (FileLoc.isFileID())
      return FileLoc.getLocWithOffset(static_cast<int32_t>(Loc - BufferStart));
    return getMappedSourceLocation(Loc, TokLen);
  }

  /// Starts a diagnostic at Loc; only for a lexer that is not raw.
  DiagnosticBuilder Diag(const char *Loc, unsigned DiagID) const;

  //===--------------------------------------------------------------------===//
  // Queries without a lexer of one's own.

  /// Lexes the token at Loc into Result (comments kept); true on failure,
  /// which includes whitespace at Loc unless IgnoreWhiteSpace is set.
  static bool getRawToken(SourceLocation Loc, Token &Result,
                          const SourceManager &SM, const LangOptions &LangOpts,
                          bool IgnoreWhiteSpace = false);
  /// The length of the token at Loc; 0 for whitespace or an invalid file.
  static unsigned MeasureTokenLength(SourceLocation Loc,
                                     const SourceManager &SM,
                                     const LangOptions &LangOpts);
  /// The token's text with line splices (and replaced trigraphs) removed.
  static std::string getSpelling(const Token &Tok,
                                 const SourceManager &SourceMgr,
                                 const LangOptions &LangOpts,
                                 bool *Invalid = nullptr);
  /// The same without copying where it can: Buffer, on entry room for the
  /// token's length, on return points at the spelling, which is the text
  /// in place (a raw identifier's, a literal's, an identifier entry's name
  /// or the bytes at the token's location) unless it needed cleaning into
  /// the room. Returns the spelling's length; an unreadable location gives
  /// 0 and sets *Invalid.
  static unsigned getSpelling(const Token &Tok, const char *&Buffer,
                              const SourceManager &SourceMgr,
                              const LangOptions &LangOpts,
                              bool *Invalid = nullptr);
  /// The same with Buffer as the room (resized to the token's length).
  static oxil::StringRef getSpelling(const Token &Tok,
                                     oxil::SmallVectorImpl<char> &Buffer,
                                     const SourceManager &SourceMgr,
                                     const LangOptions &LangOpts,
                                     bool *Invalid = nullptr);
  /// Writes the cleaned spelling of the token whose text starts at
  /// BufPtr to Spelling (room for the token's length); returns its length.
  static unsigned getSpellingSlow(const Token &Tok, const char *BufPtr,
                                  const LangOptions &LangOpts, char *Spelling);
  /// The character range from BeginPtr to EndPtr of L's buffer.
  static CharSourceRange makeCharRange(const Lexer &L, const char *BeginPtr,
                                       const char *EndPtr);

  /// The location just past the token at Loc, less Offset bytes (the
  /// token's own location when Offset is not below its length). Invalid
  /// for an invalid location, and for a macro location unless Offset is 0
  /// and the token ends its expansion, whose end is then used.
  static SourceLocation getLocForEndOfToken(SourceLocation Loc,
                                            unsigned Offset,
                                            const SourceManager &SM,
                                            const LangOptions &LangOpts);
  /// Whether the token at the macro location Loc is the last one of its
  /// expansion, following outer expansions while the end is itself a
  /// macro location; the outermost end goes to *MacroEnd. False for a
  /// token of length 0.
  static bool isAtEndOfMacroExpansion(SourceLocation Loc,
                                      const SourceManager &SM,
                                      const LangOptions &LangOpts,
                                      SourceLocation *MacroEnd = nullptr);
  /// The number of bytes from the token at TokStart to its logical
  /// character CharNo, through line splices and trigraphs; a splice where
  /// it lands is stepped over too.
  static unsigned getTokenPrefixLength(SourceLocation TokStart, unsigned CharNo,
                                       const SourceManager &SM,
                                       const LangOptions &LangOpts);
  /// The location of the logical character CharNo of the token at
  /// TokStart.
  static SourceLocation AdvanceToTokenCharacter(SourceLocation TokStart,
                                                unsigned CharNo,
                                                const SourceManager &SM,
                                                const LangOptions &LangOpts) {
    return TokStart.getLocWithOffset(
        static_cast<int>(getTokenPrefixLength(TokStart, CharNo, SM, LangOpts)));
  }
  /// Skips a run of escaped newlines (a backslash or its trigraph, optional
  /// blanks and a line break) at P.
  static const char *SkipEscapedNewLines(const char *P);

  /// Str escaped for the inside of a string literal (of a character
  /// literal when Charify): a backslash and the quote get a backslash
  /// before them, and each line break (CR, LF, CR-LF or LF-CR) becomes
  /// backslash and "n".
  static std::string Stringify(oxil::StringRef Str, bool Charify = false);
  /// The same in place, always for a string literal.
  static void Stringify(oxil::SmallVectorImpl<char> &Str);

  /// Whether the text at Start, read without diagnostics, begins with "0x"
  /// or "0X".
  static bool isHexaLiteral(const char *Start, const LangOptions &LangOpts);

  //===--------------------------------------------------------------------===//
  // Reading characters through line splices and trigraphs.

  /// Size of the escaped newline at P, just after a backslash: the blanks
  /// and the newline (one pair of CR and LF counts as one); 0 for none.
  static unsigned getEscapedNewLineSize(const char *P);

  /// The character at Ptr and its size in bytes, without a lexer.
  static char getCharAndSizeNoWarn(const char *Ptr, unsigned &Size,
                                   const LangOptions &LangOpts) {
    if (isObviouslySimpleCharacter(Ptr[0])) {
      Size = 1;
      return *Ptr;
    }
    Size = 0;
    return getCharAndSizeSlowNoWarn(Ptr, Size, LangOpts);
  }
  static char getCharAndSizeSlowNoWarn(const char *Ptr, unsigned &Size,
                                       const LangOptions &LangOpts);

  /// True at the code-completion point of the owning preprocessor.
  bool isCodeCompletionPoint(const char *CurPtr) const;

  /// Completes the file name typed from PathStart to CompletionPoint.
  void codeCompleteIncludedFile(const char *PathStart,
                                const char *CompletionPoint, bool IsAngled);

  /// Whether C may be part of an identifier under LangOpts.
  static bool isAllowedIDChar(uint32_t C, const LangOptions &LangOpts);

  //===--------------------------------------------------------------------===//
  // Shared with the preprocessor side, which drives the lexer's position
  // and pending flags itself (directives, pragma texts, lookahead).

  void InitLexer(const char *BufStart, const char *BufPtr,
                 const char *BufEnd);
  /// Completes Result as the text from the current position to TokEnd.
  void FormTokenWithChars(Token &Result, const char *TokEnd,
                          tok::TokenKind Kind) {
    unsigned TokLen = static_cast<unsigned>(TokEnd - BufferPtr);
    Result.setLength(TokLen);
    Result.setLocation(getSourceLocation(BufferPtr, TokLen));
    Result.setKind(Kind);
    BufferPtr = TokEnd;
  }
  /// Reads the character at Ptr through splices and trigraphs, flagging
  /// Tok, and moves Ptr past it.
  char getAndAdvanceChar(const char *&Ptr, Token &Tok) {
    if (isObviouslySimpleCharacter(Ptr[0]))
      return *Ptr++;
    unsigned Size = 0;
    char C = getCharAndSizeSlow(Ptr, Size, &Tok);
    Ptr += Size;
    return C;
  }
  bool isPragmaLexer() const { return Is_PragmaLexer; }
  /// The flags the next token will get.
  bool isAtStartOfLinePending() const { return IsAtStartOfLine; }
  bool isAtPhysicalStartOfLinePending() const {
    return IsAtPhysicalStartOfLine;
  }
  bool hasLeadingSpacePending() const { return HasLeadingSpace; }
  bool hasLeadingEmptyMacroPending() const { return HasLeadingEmptyMacro; }
  void setAtStartOfLinePending(bool V) { IsAtStartOfLine = V; }
  void setAtPhysicalStartOfLinePending(bool V) { IsAtPhysicalStartOfLine = V; }
  void setLeadingSpacePending(bool V) { HasLeadingSpace = V; }
  void setLeadingEmptyMacroPending(bool V) { HasLeadingEmptyMacro = V; }
  /// Peeks at the next token without a trace: 2 at the end of the file,
  /// 1 when it is "(", else 0.
  unsigned isNextPPTokenLParen();
  /// Inside a directive: appends the characters up to the end of the line
  /// to Result (when given), splices and trigraphs decoded, then lexes the
  /// line's end of directive.
  void ReadToEndOfLine(oxil::SmallVectorImpl<char> *Result = nullptr);
  /// Moves the current position (within the buffer).
  void setBufferLocation(const char *Ptr) {
    assert(Ptr >= BufferStart && Ptr <= BufferEnd && "outside the buffer");
    BufferPtr = Ptr;
  }
  /// Jumps Bytes ahead to the start of a line; true (and nothing moved)
  /// when that lies past the buffer end.
  bool skipOver(unsigned Bytes) {
    IsAtPhysicalStartOfLine = true;
    IsAtStartOfLine = true;
    if (static_cast<size_t>(BufferEnd - BufferPtr) < Bytes)
      return true;
    BufferPtr += Bytes;
    return false;
  }

private:
  friend class Preprocessor;

  /// Only question marks and backslashes can start a splice or trigraph.
  static bool isObviouslySimpleCharacter(char C) {
    return C != '?' && C != '\\';
  }

  char getCharAndSize(const char *Ptr, unsigned &Size) {
    if (isObviouslySimpleCharacter(Ptr[0])) {
      Size = 1;
      return *Ptr;
    }
    Size = 0;
    return getCharAndSizeSlow(Ptr, Size, nullptr);
  }
  char getCharAndSizeSlow(const char *Ptr, unsigned &Size, Token *Tok);
  /// The position after the character at Ptr whose peeked size is Size;
  /// a character that is not plain is read again so that Tok gets its flag.
  const char *ConsumeChar(const char *Ptr, unsigned Size, Token &Tok) {
    if (Size == 1)
      return Ptr + Size;
    Size = 0;
    getCharAndSizeSlow(Ptr, Size, &Tok);
    return Ptr + Size;
  }
  /// Nothing more is lexed: the next token is the end of file.
  void cutOffLexing() { BufferPtr = BufferEnd; }

  /// getSourceLocation for a pragma lexer, whose locations are macro ones.
  SourceLocation getMappedSourceLocation(const char *Loc,
                                         unsigned TokLen) const;

  bool LexTokenInternal(Token &Result, bool TokAtPhysicalStartOfLine);

  /// What a rule of the dispatch did with the text at the current position.
  enum class Step : uint8_t {
    FormKind,  // the token's kind and end are given: form it
    Formed,    // a token is in Result
    NoToken,   // the preprocessor took over without a token
    Directive, // a "#" at the start of a line begins a directive
    Again,     // text was skipped: lex again from the current position
  };
  static Step stepOf(bool Formed) {
    return Formed ? Step::Formed : Step::NoToken;
  }
  /// A "#" here starts a directive: first on its line, in a lexer of a
  /// preprocessor, and not in the text of a pragma.
  bool startsDirective(bool TokAtPhysicalStartOfLine) const {
    return TokAtPhysicalStartOfLine && PP && !isLexingRawMode() &&
           !Is_PragmaLexer;
  }
  // The rules by first character. CurPtr is just past that character and
  // is moved to the token's end; Kind receives the kind for Step::FormKind.
  Step lexNulCharacter(Token &Result, const char *&CurPtr,
                       bool &TokAtPhysicalStartOfLine);
  Step lexNewLine(Token &Result, const char *&CurPtr, char Char,
                  tok::TokenKind &Kind, bool &TokAtPhysicalStartOfLine);
  Step skipHorizontalWhitespace(Token &Result, const char *CurPtr,
                                bool &TokAtPhysicalStartOfLine);
  Step skipIgnoredUnits(Token &Result, bool &TokAtPhysicalStartOfLine);
  bool lexPrefixedLiteralOrIdentifier(Token &Result, const char *CurPtr,
                                      char First);
  Step lexPeriod(Token &Result, const char *&CurPtr, tok::TokenKind &Kind);
  Step lexOperator(Token &Result, const char *&CurPtr, char First,
                   tok::TokenKind &Kind);
  Step lexSlash(Token &Result, const char *&CurPtr, tok::TokenKind &Kind,
                bool &TokAtPhysicalStartOfLine);
  Step lexPercent(Token &Result, const char *&CurPtr, tok::TokenKind &Kind,
                  bool TokAtPhysicalStartOfLine);
  Step lexLess(Token &Result, const char *&CurPtr, tok::TokenKind &Kind);
  Step lexGreater(Token &Result, const char *&CurPtr, tok::TokenKind &Kind);
  Step lexHash(Token &Result, const char *&CurPtr, tok::TokenKind &Kind,
               bool TokAtPhysicalStartOfLine);
  Step lexBackslash(Token &Result, const char *&CurPtr,
                    bool &TokAtPhysicalStartOfLine);
  Step lexCodePoint(Token &Result, const char *CurPtr, uint32_t CodePoint,
                    bool &TokAtPhysicalStartOfLine);
  Step lexOtherByte(Token &Result, const char *&CurPtr, char Char,
                    bool &TokAtPhysicalStartOfLine);
  bool lexDirective(Token &Result, const char *CurPtr);
  bool SkipWhitespace(Token &Result, const char *CurPtr,
                      bool &TokAtPhysicalStartOfLine);
  bool SkipLineComment(Token &Result, const char *CurPtr,
                       bool &TokAtPhysicalStartOfLine);
  bool SkipBlockComment(Token &Result, const char *CurPtr,
                        bool &TokAtPhysicalStartOfLine);
  bool SaveLineComment(Token &Result, const char *CurPtr);
  bool isEndOfBlockCommentWithEscapedNewLine(const char *CurPtr);
  bool LexIdentifier(Token &Result, const char *CurPtr);
  bool LexNumericConstant(Token &Result, const char *CurPtr);
  bool LexEndOfFile(Token &Result, const char *CurPtr);
  bool LexCharConstant(Token &Result, const char *CurPtr, tok::TokenKind Kind);
  bool LexStringLiteral(Token &Result, const char *CurPtr,
                        tok::TokenKind Kind);
  bool lexQuotedLiteralBody(Token &Result, const char *CurPtr,
                            tok::TokenKind Kind, char Quote);
  bool LexRawStringLiteral(Token &Result, const char *CurPtr,
                           tok::TokenKind Kind);
  bool LexAngledStringLiteral(Token &Result, const char *CurPtr);
  const char *LexUDSuffix(Token &Result, const char *CurPtr,
                          bool IsStringLiteral);
  bool lexEditorPlaceholder(Token &Result, const char *CurPtr);
  bool IsStartOfConflictMarker(const char *CurPtr);
  bool HandleEndOfConflictMarker(const char *CurPtr);
  char DecodeTrigraph(const char *CP, bool Diagnose);

  uint32_t tryReadUCN(const char *&StartPtr, const char *SlashLoc,
                      Token *Result);
  bool tryConsumeIdentifierUCN(const char *&CurPtr, unsigned Size,
                               Token &Result);
  bool tryConsumeIdentifierUTF8Char(const char *&CurPtr);
  bool CheckUnicodeWhitespace(Token &Result, uint32_t C, const char *CurPtr);
  bool LexUnicode(Token &Result, uint32_t C, const char *CurPtr);
  /// Diagnostics about identifier characters are given at all.
  bool diagnosesUnicodeIdentifiers() const;

  // Fixed at construction.
  const char *BufferStart = nullptr;
  const char *BufferEnd = nullptr;
  SourceLocation FileLoc;
  LangOptions LangOpts;
  bool Is_PragmaLexer = false;

  // Changed by the client between calls.
  uint8_t ExtendedTokenMode = 0;

  // The position and the flags waiting for the next token.
  const char *BufferPtr = nullptr;
  bool IsAtStartOfLine = false;
  bool IsAtPhysicalStartOfLine = false;
  bool HasLeadingSpace = false;
  bool HasLeadingEmptyMacro = false;
  ConflictMarkerKind CurrentConflictMarkerState = ConflictMarkerKind::None;
};

} // namespace quorl

#endif
