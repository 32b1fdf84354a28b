//===- LexerQueries.cpp - Questions about single tokens -------------------===//
//
// The static queries of Lexer: the token at a location, its length and end,
// its cleaned spelling, the location of one of its characters, escaping for
// a literal; and the completion of include file names.
//
//===----------------------------------------------------------------------===//

#include "lex/Lexer.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/Preprocessor.h"
#include "support/SmallString.h"

#include <cstring>

using namespace oxil;

namespace quorl {

// Answers questions about single tokens by going back to the source text they came from. Token
// lengths are found by starting a raw lexer at a byte in the middle of a buffer; ends of tokens
// and of macro expansions are then worked out from that length. The spelling queries hand back
// existing text where no cleaning is needed and otherwise decode it, character by character, into
// storage as long as the raw token. Character offsets are turned into byte offsets by the same
// decoding. Escaping for a literal and completing an include name work on character ranges and lex
// nothing.
bool Lexer::getRawToken(SourceLocation Loc, Token &Result,
                        const SourceManager &SM, const LangOptions &LangOpts,
                        bool IgnoreWhiteSpace) {
  // A location inside a macro expansion is answered for the place in the file where the macro was
  // used. A caller that wants the text in the macro's body passes the spelling location, as
  // isAtEndOfMacroExpansion does.
  Loc = SM.getExpansionLoc(Loc);
  std::pair<FileID, unsigned> LocInfo = SM.getDecomposedLoc(Loc);
  bool Invalid = false;
  StringRef Buffer = SM.getBufferData(LocInfo.first, &Invalid);
  if (Invalid)
    return true;

  const char *StrData = Buffer.data() + LocInfo.second;
  // True means failure. White space is refused here because the lexer would skip it and give a
  // token that begins somewhere else.
  if (!IgnoreWhiteSpace && isWhitespace(StrData[0]))
    return true;

  // The lexer gets the bounds of the whole buffer but starts at the requested byte, so a location
  // inside a token yields the rest of it: three bytes into counter the token is nter.
  Lexer TheLexer(SM.getLocForStartOfFile(LocInfo.first), LangOpts,
                 Buffer.begin(), StrData, Buffer.end());
  // A location on a comment gives the comment.
  TheLexer.SetCommentRetentionState(true);
  TheLexer.LexFromRawLexer(Result);
  return false;
}

unsigned Lexer::MeasureTokenLength(SourceLocation Loc, const SourceManager &SM,
                                   const LangOptions &LangOpts) {
  // A failed lookup and a location on white space both give 0, so a caller has to treat 0 as "no
  // token here".
  Token TheTok;
  if (getRawToken(Loc, TheTok, SM, LangOpts))
    return 0;
  return TheTok.getLength();
}

// Spelling needs room for Tok.getLength() characters. Each character written uses up at least one
// source byte, so the raw length bounds the output; no terminator is added.
unsigned Lexer::getSpellingSlow(const Token &Tok, const char *BufPtr,
                                const LangOptions &LangOpts, char *Spelling) {
  assert(Tok.needsCleaning() && "the spelling needs no cleaning");

  size_t Length = 0;
  const char *BufEnd = BufPtr + Tok.getLength();

  if (tok::isStringLiteral(Tok.getKind())) {
    // Munch the prefix and the opening quote.
    while (BufPtr < BufEnd) {
      unsigned Size;
      Spelling[Length++] = getCharAndSizeNoWarn(BufPtr, Size, LangOpts);
      BufPtr += Size;
      if (Spelling[Length - 1] == '"')
        break;
    }

    // The body of a raw string stays as written, splices and all.
    if (Length >= 2 && Spelling[Length - 2] == 'R' &&
        Spelling[Length - 1] == '"') {
      // Searching from the end passes over quotes inside the body. The + 1 below copies the
      // closing quote too, and a suffix after it is left to the cleaning loop.
      const char *RawEnd = BufEnd;
      do
        --RawEnd;
      while (*RawEnd != '"');
      size_t RawLength = static_cast<size_t>(RawEnd - BufPtr + 1);
      std::memcpy(Spelling + Length, BufPtr, RawLength);
      Length += RawLength;
      BufPtr += RawLength;
    }
  }

  while (BufPtr < BufEnd) {
    // Size counts the source bytes behind one character: a letter after a backslash and a line
    // feed is three bytes read and one written.
    unsigned Size;
    Spelling[Length++] = getCharAndSizeNoWarn(BufPtr, Size, LangOpts);
    BufPtr += Size;
  }

  assert(Length < Tok.getLength() &&
         "a spelling that needs cleaning gets shorter");
  return static_cast<unsigned>(Length);
}

// Returns a copy that the caller owns. It is empty when the text cannot be read, and Invalid, if
// given, is set either way.
std::string Lexer::getSpelling(const Token &Tok, const SourceManager &SourceMgr,
                               const LangOptions &LangOpts, bool *Invalid) {
  assert((int)Tok.getLength() >= 0 && "token length overflow");

  bool CharDataInvalid = false;
  const char *TokStart =
      SourceMgr.getCharacterData(Tok.getLocation(), &CharDataInvalid);
  if (Invalid)
    *Invalid = CharDataInvalid;
  if (CharDataInvalid)
    return std::string();

  if (!Tok.needsCleaning())
    return std::string(TokStart, TokStart + Tok.getLength());

  std::string Result;
  // The raw length is the upper bound for the cleaned text; the second resize cuts the string to
  // what was written.
  Result.resize(Tok.getLength());
  Result.resize(getSpellingSlow(Tok, TokStart, LangOpts, &*Result.begin()));
  return Result;
}

// On entry Buffer must point to writable storage of at least Tok.getLength() characters. On return
// it may point elsewhere, to the identifier's name, the token's literal data or the source, so the
// text must be read through Buffer and not through the caller's array.
unsigned Lexer::getSpelling(const Token &Tok, const char *&Buffer,
                            const SourceManager &SourceMgr,
                            const LangOptions &LangOpts, bool *Invalid) {
  assert((int)Tok.getLength() >= 0 && "token length overflow");
  if (Invalid)
    *Invalid = false;

  // Where the token keeps its text, no location lookup is needed.
  const char *TokStart = nullptr;
  if (Tok.is(tok::raw_identifier)) {
    TokStart = Tok.getRawIdentifierData();
  } else if (!Tok.hasUCN()) {
    // An identifier with a universal character name does not come here, so its text is taken from
    // the source as it was written.
    if (const IdentifierInfo *II = Tok.getIdentifierInfo()) {
      Buffer = II->getNameStart();
      return II->getLength();
    }
  }
  if (!TokStart && Tok.isLiteral())
    TokStart = Tok.getLiteralData();
  if (!TokStart) {
    bool CharDataInvalid = false;
    TokStart = SourceMgr.getCharacterData(Tok.getLocation(), &CharDataInvalid);
    if (Invalid)
      *Invalid = CharDataInvalid;
    if (CharDataInvalid) {
      Buffer = "";
      return 0;
    }
  }

  if (!Tok.needsCleaning()) {
    Buffer = TokStart;
    return Tok.getLength();
  }
  // The caller's storage is written in this case alone, which is what the cast relies on.
  return getSpellingSlow(Tok, TokStart, LangOpts, const_cast<char *>(Buffer));
}

StringRef Lexer::getSpelling(const Token &Tok, SmallVectorImpl<char> &Buffer,
                             const SourceManager &SourceMgr,
                             const LangOptions &LangOpts, bool *Invalid) {
  // Sized before its address is taken, since resizing may move the storage. The result may or may
  // not refer to Buffer, so Buffer must outlive it.
  Buffer.resize(Tok.getLength());
  const char *Ptr = Buffer.data();
  unsigned Length = getSpelling(Tok, Ptr, SourceMgr, LangOpts, Invalid);
  return StringRef(Ptr, Length);
}

// Climbs outwards one expansion at a time until it reaches a file location. With A defined as B
// and B as 1, the 1 must end B's expansion and B must end A's. MacroEnd is written on success
// only.
bool Lexer::isAtEndOfMacroExpansion(SourceLocation Loc,
                                    const SourceManager &SM,
                                    const LangOptions &LangOpts,
                                    SourceLocation *MacroEnd) {
  assert(Loc.isMacroID() && "only a macro location has an expansion");
  unsigned TokLen = MeasureTokenLength(SM.getSpellingLoc(Loc), SM, LangOpts);
  if (TokLen == 0)
    return false;

  // Just past the token must be the end of its immediate expansion.
  SourceLocation AfterLoc = Loc.getLocWithOffset(static_cast<int>(TokLen));
  SourceLocation ExpansionEnd;
  if (!SM.isAtEndOfImmediateMacroExpansion(AfterLoc, &ExpansionEnd))
    return false;
  if (ExpansionEnd.isFileID()) {
    if (MacroEnd)
      *MacroEnd = ExpansionEnd;
    return true;
  }
  return isAtEndOfMacroExpansion(ExpansionEnd, SM, LangOpts, MacroEnd);
}

// Counts Offset back from the end of the token. For five characters at position 10, Offset 0 gives
// 15, Offset 2 gives 13, and 5 or more gives 10 again.
SourceLocation Lexer::getLocForEndOfToken(SourceLocation Loc, unsigned Offset,
                                          const SourceManager &SM,
                                          const LangOptions &LangOpts) {
  if (Loc.isInvalid())
    return SourceLocation();
  if (Loc.isMacroID()) {
    // Only the last token of an expansion has an end outside it.
    if (Offset > 0 || !isAtEndOfMacroExpansion(Loc, SM, LangOpts, &Loc))
      return SourceLocation();
  }
  // For a macro location, Loc has by now been replaced by the end of the expansion in the file,
  // and the token there is measured.
  unsigned Len = MeasureTokenLength(Loc, SM, LangOpts);
  if (Len <= Offset)
    return Loc;
  return Loc.getLocWithOffset(static_cast<int>(Len - Offset));
}

const char *Lexer::SkipEscapedNewLines(const char *P) {
  while (true) {
    const char *AfterEscape;
    if (*P == '\\')
      AfterEscape = P + 1;
    else if (P[0] == '?' && P[1] == '?' && P[2] == '/')
      AfterEscape = P + 3;
    else
      return P;
    // A backslash with no line break behind it is text, so P stays on it. The loop goes on because
    // several splices can follow one another.
    unsigned NewLineSize = getEscapedNewLineSize(AfterEscape);
    if (NewLineSize == 0)
      return P;
    P = AfterEscape + NewLineSize;
  }
}

// Returns the byte offset of character CharNo. For a, backslash, line feed, b, character 1 is at
// offset 3: one byte for the a, then two for the splice.
unsigned Lexer::getTokenPrefixLength(SourceLocation TokStart, unsigned CharNo,
                                     const SourceManager &SM,
                                     const LangOptions &LangOpts) {
  bool Invalid = false;
  const char *TokPtr = SM.getCharacterData(TokStart, &Invalid);
  if (Invalid || (CharNo == 0 && isObviouslySimpleCharacter(*TokPtr)))
    return 0;

  // Plain bytes count one each, up to the first that may start a splice or
  // a trigraph.
  unsigned PhysOffset = 0;
  while (isObviouslySimpleCharacter(*TokPtr)) {
    if (CharNo == 0)
      return PhysOffset;
    ++TokPtr;
    --CharNo;
    ++PhysOffset;
  }
  // From there on each character counts its whole spelling.
  for (; CharNo; --CharNo) {
    unsigned Size;
    getCharAndSizeNoWarn(TokPtr, Size, LangOpts);
    TokPtr += Size;
    PhysOffset += Size;
  }
  // A splice where the count lands belongs to no character: step over it.
  if (!isObviouslySimpleCharacter(*TokPtr))
    PhysOffset += static_cast<unsigned>(SkipEscapedNewLines(TokPtr) - TokPtr);
  return PhysOffset;
}

// Appends C to Out escaped for a literal whose quote is Quote.
template <typename Out> static void appendEscaped(Out &Result, StringRef Str,
                                                  char Quote) {
  // For a, CR, LF, b the line break comes out as a single backslash and n; two line feeds in a row
  // come out as two.
  for (size_t I = 0, E = Str.size(); I != E; ++I) {
    char C = Str[I];
    if (C == '\\' || C == Quote) {
      Result.push_back('\\');
      Result.push_back(C);
    } else if (C == '\n' || C == '\r') {
      // A CR-LF or LF-CR pair is one line break.
      if (I + 1 != E && (Str[I + 1] == '\n' || Str[I + 1] == '\r') &&
          Str[I + 1] != C)
        ++I;
      Result.push_back('\\');
      Result.push_back('n');
    } else {
      Result.push_back(C);
    }
  }
}

std::string Lexer::Stringify(StringRef Str, bool Charify) {
  std::string Result;
  Result.reserve(Str.size());
  appendEscaped(Result, Str, Charify ? '\'' : '"');
  return Result;
}

void Lexer::Stringify(SmallVectorImpl<char> &Str) {
  // Escaping can lengthen the text while Str is still being read, so the result is built apart and
  // copied back.
  SmallString<128> Result;
  appendEscaped(Result, StringRef(Str.data(), Str.size()), '"');
  Str.assign(Result.begin(), Result.end());
}

// With sys/ty before the completion point, Dir is sys and ty filters the names; without a slash
// Dir is empty and all of the text filters.
void Lexer::codeCompleteIncludedFile(const char *PathStart,
                                     const char *CompletionPoint,
                                     bool IsAngled) {
  assert(PP && "only a preprocessor completes file names");

  // The directory part is completed against, the file-name part filters.
  StringRef PartialPath(PathStart,
                        static_cast<size_t>(CompletionPoint - PathStart));
  StringRef SlashChars = LangOpts.MicrosoftCompatibility ? "/\\" : "/";
  size_t Slash = PartialPath.find_last_of(SlashChars);
  StringRef Dir =
      Slash == StringRef::npos ? StringRef() : PartialPath.take_front(Slash);
  const char *StartOfFilename =
      Slash == StringRef::npos ? PathStart : PathStart + Slash + 1;
  PP->setCodeCompletionIdentifierInfo(PP->getIdentifierInfo(StringRef(
      StartOfFilename,
      static_cast<size_t>(CompletionPoint - StartOfFilename))));

  // The range to replace runs to the closing character, if the line has
  // one.
  const char *RangeEnd = CompletionPoint;
  // Looks one byte ahead, so RangeEnd stops on the closing character itself or on the last
  // character before the line break, and reads no further than BufferEnd.
  while (RangeEnd < BufferEnd) {
    char Next = *(RangeEnd + 1);
    if (Next == '\n' || Next == '\r' || Next == 0)
      break;
    ++RangeEnd;
    if (Next == (IsAngled ? '>' : '"'))
      break;
  }
  PP->setCodeCompletionTokenRange(
      FileLoc.getLocWithOffset(
          static_cast<int32_t>(StartOfFilename - BufferStart)),
      FileLoc.getLocWithOffset(static_cast<int32_t>(RangeEnd - BufferStart)));
  PP->CodeCompleteIncludedFile(Dir, IsAngled);
}

} // namespace quorl
