//===- FormatTokenLexer.cpp - From text to format tokens -----------------===//
//
// The first half builds tokens from raw tokens; the second half repairs
// what the formatted language spells differently from the C family, always
// on the newest tokens of the list.
//
//===----------------------------------------------------------------------===//

#include "format/FormatTokenLexer.h"

#include "basic/SourceManager.h"
#include "format/FormatStyle.h"

#include <cassert>

namespace quorl {
namespace format {

using oxil::StringRef;
using LK = FormatStyle::LanguageKind;

static bool isCppOrObjC(const FormatStyle &Style) {
  return Style.Language == LK::Cpp || Style.Language == LK::ObjC;
}

LangOptions getFormattingLangOpts(const FormatStyle &Style) {
  using Std = FormatStyle::LanguageStandard;
  Std LexingStd = Style.Standard;
  if (LexingStd == Std::Auto || LexingStd == Std::Latest)
    LexingStd = Std::Cxx20;
  LangOptions LangOpts;
  LangOpts.CxxSource = 1;
  LangOpts.CxxStandard2011 = LexingStd >= Std::Cxx11;
  LangOpts.CxxStandard2014 = LexingStd >= Std::Cxx14;
  LangOpts.CxxStandard2017 = LexingStd >= Std::Cxx17;
  LangOpts.CxxStandard2020 = LexingStd >= Std::Cxx20;
  LangOpts.LineComments = 1;
  LangOpts.BoolKeywords = 1;
  LangOpts.ObjCSource = 1;
  // "__try" and "__finally" are keywords.
  LangOpts.MicrosoftExtensions = 1;
  LangOpts.DeclspecKeyword = 1;
  // "and", "or", "not" are names in the other languages.
  LangOpts.CxxOperatorWords = isCppOrObjC(Style);
  return LangOpts;
}

FormatTokenLexer::FormatTokenLexer(const SourceManager &SourceMgr, FileID ID,
                                   unsigned Column, const FormatStyle &Style,
                                   encoding::Encoding Encoding)
    : Column(Column), SourceMgr(SourceMgr), ID(ID), Style(Style),
      LangOpts(getFormattingLangOpts(Style)), IdentTable(LangOpts),
      Keywords(IdentTable), Encoding(Encoding),
      // An empty pattern does not compile and then matches nothing.
      MacroBlockBeginRegex(Style.MacroBlockBegin),
      MacroBlockEndRegex(Style.MacroBlockEnd) {
  StateStack.push_back(LexerState::Normal);
  Buffer = SourceMgr.getBufferData(ID);
  FileStart = SourceMgr.getLocForStartOfFile(ID);
  Lex.emplace(ID, *SourceMgr.getBuffer(ID), SourceMgr, LangOpts);
  Lex->SetKeepWhitespaceMode(true);

  // A name listed twice keeps its first role.
  auto AddMacros = [this](const std::vector<std::string> &Names,
                          TokenType Type) {
    for (const std::string &Name : Names)
      Macros.insert(std::make_pair(&IdentTable.get(Name), Type));
  };
  AddMacros(Style.ForEachMacros, TokenType::ForEachMacro);
  AddMacros(Style.StatementMacros, TokenType::StatementMacro);
  AddMacros(Style.TypenameMacros, TokenType::TypenameMacro);
  AddMacros(Style.NamespaceMacros, TokenType::NamespaceMacro);
}

FormatTokenLexer::~FormatTokenLexer() = default;

oxil::ArrayRef<FormatToken *> FormatTokenLexer::lex() {
  assert(Tokens.empty() && "lex() is called once");
  do {
    FormatToken *Next = getNextToken();
    if (InMarkerLine) {
      if (!Next->HasUnescapedNewline && Next->isNot(tok::end_of_file))
        continue;
      InMarkerLine = false;
    }
    Tokens.push_back(Next);
    if (Style.Language == LK::JavaScript) {
      tryParseJSRegexLiteral();
      handleTemplateStrings();
    }
    if (Style.Language == LK::TextProto)
      tryParsePythonComment();
    size_t Count = Tokens.size();
    tryMergePreviousTokens();
    // A merge adds up the widths of its parts; one with a part that runs
    // over lines (a line splice in it) is measured again as one token, as
    // the next run's lexer measures it.
    if (Tokens.size() < Count &&
        Tokens.back()->TokenText.find('\n') != StringRef::npos)
      measureText(*Tokens.back(), Tokens.back()->OriginalColumn);
    // A merge may have removed the token that began the current line.
    if (FirstInLineIndex >= Tokens.size())
      FirstInLineIndex = Tokens.size() - 1;
    if (Tokens.back()->NewlinesBefore > 0 || Tokens.back()->IsMultiline)
      FirstInLineIndex = Tokens.size() - 1;
  } while (Tokens.back()->Tok.isNot(tok::end_of_file));
  return Tokens;
}

unsigned FormatTokenLexer::offsetOf(const char *Ptr) const {
  assert(Ptr >= Buffer.begin() && Ptr <= Buffer.end());
  return static_cast<unsigned>(Ptr - Buffer.begin());
}

void FormatTokenLexer::resetLexer(unsigned Offset) {
  StringRef Text = Buffer;
  Lex.reset();
  Lex.emplace(FileStart, LangOpts, Text.begin(),
              Text.begin() + Offset, Text.end());
  Lex->SetKeepWhitespaceMode(true);
  TrailingWhitespace = 0;
}

/// Points the raw token at the start of the token's text and gives it the
/// text's length, after the text was cut, trimmed or extended.
static void syncRawToken(FormatToken &Tok, SourceLocation TextStart) {
  Tok.Tok.setLocation(TextStart);
  Tok.Tok.setLength(static_cast<unsigned>(Tok.TokenText.size()));
}

unsigned FormatTokenLexer::measureText(FormatToken &Tok,
                                       unsigned StartColumn) {
  StringRef Text = Tok.TokenText;
  size_t FirstNewline = Text.find('\n');
  StringRef FirstLine = Text.substr(0, FirstNewline);
  unsigned InputWidth = encoding::columnWidthWithTabs(
      FirstLine, StartColumn, Style.TabWidth, Encoding);
  // A tab inside the token is as wide as the column the layout puts it at;
  // the width it has in the input would make the layout turn on the layout
  // of the run before. The layout takes its width at a tab stop instead.
  Tok.ColumnWidth =
      FirstLine.find('\t') == StringRef::npos
          ? InputWidth
          : encoding::columnWidthWithTabs(FirstLine, 0, Style.TabWidth,
                                          Encoding);
  if (FirstNewline == StringRef::npos)
    return InputWidth;
  Tok.IsMultiline = true;
  Tok.LastLineColumnWidth = encoding::columnWidthWithTabs(
      Text.substr(Text.find_last_of('\n') + 1), 0, Style.TabWidth, Encoding);
  return InputWidth;
}

/// The length of the line splice Text starts with (a backslash, blanks and
/// a line break), or 0.
static size_t lineSpliceLength(StringRef Text) {
  if (Text.empty() || Text[0] != '\\')
    return 0;
  size_t Pos = 1;
  while (Pos != Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t' ||
                                Text[Pos] == '\v' || Text[Pos] == '\f'))
    ++Pos;
  if (Pos == Text.size() || (Text[Pos] != '\n' && Text[Pos] != '\r'))
    return 0;
  if (Text[Pos] == '\r' && Pos + 1 != Text.size() && Text[Pos + 1] == '\n')
    ++Pos;
  return Pos + 1;
}

void FormatTokenLexer::readRawToken(FormatToken &Tok) {
  Lex->Lex(Tok.Tok);
  // Raw tokens of the one file: the offset is the distance from its start.
  unsigned Offset =
      Tok.Tok.getLocation().getRawEncoding() - FileStart.getRawEncoding();
  Tok.TokenText = StringRef(Buffer.begin() + Offset, Tok.Tok.getLength());

  // An unterminated string is still a string, also after a literal prefix
  // (u8, u, U, L, R).
  if (Tok.is(tok::unknown)) {
    StringRef Quoted = Tok.TokenText;
    // Escaped line breaks in front of the quote become the token's
    // whitespace later; the quote after them is open all the same.
    while (size_t Splice = lineSpliceLength(Quoted)) {
      if (Splice == Quoted.size())
        break;
      Quoted = Quoted.drop_front(Splice);
    }
    size_t PrefixLength = Quoted.find_first_not_of("uUL8R");
    // After a prefix only a quote that runs to the end of the line: one
    // closed again (an invalid raw string such as R"") is no open quote.
    if (PrefixLength <= 3 && PrefixLength < Quoted.size() &&
        (Quoted[PrefixLength] == '"' || Quoted[PrefixLength] == '\'') &&
        (PrefixLength + 1 == Quoted.size() ||
         Quoted.back() != Quoted[PrefixLength]))
      Quoted = Quoted.drop_front(PrefixLength);
    if (Quoted.startswith("\"")) {
      Tok.Tok.setKind(tok::string_literal);
      Tok.IsUnterminatedLiteral = true;
    } else if (Style.Language == LK::JavaScript && Quoted == "''") {
      Tok.Tok.setKind(tok::string_literal);
    } else if (Quoted.startswith("'")) {
      // A quote left open runs to the end of its line; what follows must
      // not be joined onto that line, or a second run would read it as a
      // literal that closes there.
      Tok.IsUnterminatedLiteral = true;
    }
  }

  // These languages quote strings with single quotes too.
  if ((Style.Language == LK::JavaScript || Style.Language == LK::Proto ||
       Style.Language == LK::TextProto) &&
      Tok.is(tok::char_constant))
    Tok.Tok.setKind(tok::string_literal);
  if (Tok.Tok.isLiteral())
    Tok.Tok.setLiteralData(Tok.TokenText.data());

  // The off and on comments themselves stay formattable; only these exact
  // texts count.
  if (Tok.is(tok::comment) && (Tok.TokenText == "// quorl-format on" ||
                               Tok.TokenText == "/* quorl-format on */"))
    FormattingDisabled = false;
  Tok.Finalized = FormattingDisabled;
  if (Tok.is(tok::comment) && (Tok.TokenText == "// quorl-format off" ||
                               Tok.TokenText == "/* quorl-format off */"))
    FormattingDisabled = true;
}

/// Whether the newline at Text[Pos] is escaped: an odd number of
/// backslashes right before it, one carriage return skipped.
static bool isEscapedNewline(StringRef Text, size_t Pos) {
  if (Pos > 0 && Text[Pos - 1] == '\r')
    --Pos;
  // Blanks may stand between the backslash and the line break.
  while (Pos > 0 && (Text[Pos - 1] == ' ' || Text[Pos - 1] == '\t' ||
                     Text[Pos - 1] == '\v' || Text[Pos - 1] == '\f'))
    --Pos;
  unsigned Backslashes = 0;
  while (Pos > 0 && Text[Pos - 1] == '\\') {
    ++Backslashes;
    --Pos;
  }
  return Backslashes % 2 == 1;
}

FormatToken *FormatTokenLexer::getNextToken() {
  if (StateStack.back() == LexerState::TokenStashed) {
    StateStack.pop_back();
    return getStashedToken();
  }

  FormatTok = new (Allocator.Allocate()) FormatToken;
  readRawToken(*FormatTok);
  SourceLocation WhitespaceStart =
      FormatTok->Tok.getLocation().getLocWithOffset(
          -static_cast<int32_t>(TrailingWhitespace));
  FormatTok->IsFirst = IsFirstToken;
  IsFirstToken = false;

  // Fold the whitespace runs in front of the token into it.
  unsigned WhitespaceLength = TrailingWhitespace;
  while (FormatTok->is(tok::unknown)) {
    StringRef Text = FormatTok->TokenText;
    for (size_t I = 0, E = Text.size();
         I != E && FormatTok->isNot(TokenType::ImplicitStringLiteral); ++I) {
      switch (Text[I]) {
      case '\n':
        ++FormatTok->NewlinesBefore;
        if (!isEscapedNewline(Text, I))
          FormatTok->HasUnescapedNewline = true;
        FormatTok->LastNewlineOffset = WhitespaceLength + I + 1;
        Column = 0;
        break;
      case '\r':
        FormatTok->LastNewlineOffset = WhitespaceLength + I + 1;
        Column = 0;
        // A carriage return of its own ends a line for the lexer too.
        if (I + 1 == E || Text[I + 1] != '\n') {
          ++FormatTok->NewlinesBefore;
          if (!isEscapedNewline(Text, I + 1))
            FormatTok->HasUnescapedNewline = true;
        }
        break;
      case '\f':
      case '\v':
        Column = 0;
        break;
      case ' ':
        ++Column;
        break;
      case '\t':
        if (Style.TabWidth)
          Column += Style.TabWidth - Column % Style.TabWidth;
        break;
      case '\\': {
        // A backslash, blanks and a line break splice the lines.
        size_t Next = I + 1;
        while (Next != E && (Text[Next] == ' ' || Text[Next] == '\t' ||
                             Text[Next] == '\v' || Text[Next] == '\f'))
          ++Next;
        if (Next != E && (Text[Next] == '\r' || Text[Next] == '\n'))
          break;
        FormatTok->Type = TokenType::ImplicitStringLiteral;
        break;
      }
      default:
        FormatTok->Type = TokenType::ImplicitStringLiteral;
        break;
      }
    }
    if (FormatTok->is(TokenType::ImplicitStringLiteral))
      break;
    WhitespaceLength += FormatTok->Tok.getLength();
    readRawToken(*FormatTok);
  }

  // A run of whitespace holding another byte (a NUL) is kept as a token of
  // its own text; the blanks around that byte stay whitespace, or spaces
  // written next to the token would join it and pile up run after run.
  if (FormatTok->is(tok::unknown) &&
      FormatTok->is(TokenType::ImplicitStringLiteral)) {
    StringRef Text = FormatTok->TokenText;
    size_t End = Text.find_last_not_of(" \t\v\f\r\n") + 1;
    // Blanks and a line break after a backslash splice the lines: they
    // stay with it.
    if (End != Text.size() && Text[End - 1] != '\\') {
      FormatTok->TokenText = Text.substr(0, End);
      FormatTok->Tok.setLength(static_cast<unsigned>(End));
      resetLexer(offsetOf(Text.begin() + End));
    }
    size_t Begin = Text.find_first_not_of(" \t\v\f\r\n");
    if (Begin != 0) {
      WhitespaceLength += static_cast<unsigned>(Begin);
      FormatTok->TokenText = FormatTok->TokenText.substr(Begin);
      syncRawToken(*FormatTok,
                   FormatTok->Tok.getLocation().getLocWithOffset(
                       static_cast<int>(Begin)));
    }
  }

  // Escaped newlines in front of the token's text belong to its
  // whitespace.
  unsigned Dropped = 0;
  unsigned DroppedBreaks = 0;
  // Blanks may stand between the backslash and the line break.
  for (;;) {
    StringRef Text = FormatTok->TokenText;
    unsigned SkipLength = static_cast<unsigned>(lineSpliceLength(Text));
    if (SkipLength == 0 || SkipLength == Text.size())
      break;
    ++FormatTok->NewlinesBefore;
    ++DroppedBreaks;
    WhitespaceLength += SkipLength;
    FormatTok->LastNewlineOffset = SkipLength;
    Column = 0;
    Dropped += SkipLength;
    FormatTok->TokenText = Text.substr(SkipLength);
  }
  if (Dropped)
    syncRawToken(*FormatTok,
                 FormatTok->Tok.getLocation().getLocWithOffset(Dropped));
  // The raw lexer makes an at sign reached through a line splice no token
  // of its own; the layout writes it without the splice wherever it starts
  // a line, and the next run reads an at sign there, so it is one already.
  // The walk over the whitespace above counted these line breaks once.
  if (Dropped && FormatTok->is(tok::unknown) && FormatTok->TokenText == "@") {
    FormatTok->Tok.setKind(tok::at);
    FormatTok->Type = TokenType::Unknown;
    FormatTok->NewlinesBefore -= DroppedBreaks;
  }

  // In Java and JavaScript a backslash does not continue a line comment:
  // the next line is code. Looked for once escaped newlines in front are
  // dropped, which would otherwise hide the comment's start.
  if ((Style.Language == LK::Java || Style.Language == LK::JavaScript) &&
      FormatTok->is(tok::comment) && FormatTok->TokenText.startswith("//")) {
    StringRef Text = FormatTok->TokenText;
    for (size_t Pos = Text.find('\\'); Pos != StringRef::npos;
         Pos = Text.find('\\', Pos + 1)) {
      if (Pos + 1 < Text.size() && Text[Pos + 1] == '\n') {
        FormatTok->TokenText = Text.substr(0, Pos + 1);
        FormatTok->Tok.setLength(Pos + 1);
        resetLexer(offsetOf(Text.begin() + Pos + 1));
        break;
      }
    }
  }

  FormatTok->WhitespaceRange = SourceRange(
      WhitespaceStart, WhitespaceStart.getLocWithOffset(WhitespaceLength));
  FormatTok->OriginalColumn = Column;
  TrailingWhitespace = 0;

  switch (FormatTok->Tok.getKind()) {
  case tok::comment: {
    // Trailing blanks count as whitespace of the next token.
    StringRef Trimmed = FormatTok->TokenText.rtrim(" \t\v\f");
    TrailingWhitespace =
        static_cast<unsigned>(FormatTok->TokenText.size() - Trimmed.size());
    FormatTok->TokenText = Trimmed;
    FormatTok->Tok.setLength(static_cast<unsigned>(Trimmed.size()));
    break;
  }
  case tok::raw_identifier: {
    IdentifierInfo &Info = IdentTable.get(FormatTok->TokenText);
    FormatTok->Tok.setIdentifierInfo(&Info);
    FormatTok->Tok.setKind(Info.getTokenID());
    // Keywords of C++ that are names in these languages.
    bool IsName =
        (Style.Language == LK::Java &&
         FormatTok->isOneOf(tok::keyword_struct, tok::keyword_union,
                            tok::keyword_delete, tok::keyword_operator)) ||
        (Style.Language == LK::JavaScript &&
         FormatTok->isOneOf(tok::keyword_struct, tok::keyword_union,
                            tok::keyword_operator));
    if (IsName) {
      FormatTok->Tok.setKind(tok::identifier);
      FormatTok->Tok.setIdentifierInfo(nullptr);
    }
    break;
  }
  case tok::greater_greater:
  case tok::less_less:
    // Split so that template brackets close and open one at a time. A pair
    // spelled with a line splice between its halves stays whole: its
    // second half is not the byte after the first.
    if (FormatTok->TokenText.size() != 2)
      break;
    FormatTok->Tok.setKind(FormatTok->is(tok::greater_greater) ? tok::greater
                                                               : tok::less);
    FormatTok->TokenText = FormatTok->TokenText.substr(0, 1);
    FormatTok->Tok.setLength(1);
    ++Column;
    StateStack.push_back(LexerState::TokenStashed);
    break;
  default:
    break;
  }

  unsigned InputWidth = measureText(*FormatTok, Column);
  if (FormatTok->IsMultiline)
    Column = FormatTok->LastLineColumnWidth;
  else
    Column += InputWidth;

  if (isCppOrObjC(Style)) {
    const FormatToken *Prev = Tokens.empty() ? nullptr : Tokens.back();
    bool AfterDefine = Prev && Prev->is(tok::identifier) &&
                       Prev->is(tok::pp_keyword_define);
    IdentifierInfo *II = FormatTok->getIdentifierInfo();
    auto It = II ? Macros.find(II) : Macros.end();
    if (!AfterDefine && It != Macros.end())
      FormatTok->Type = It->second;
    else if (FormatTok->is(tok::identifier)) {
      if (MacroBlockBeginRegex.match(FormatTok->TokenText))
        FormatTok->Type = TokenType::MacroBlockBegin;
      else if (MacroBlockEndRegex.match(FormatTok->TokenText))
        FormatTok->Type = TokenType::MacroBlockEnd;
    }
  }
  return FormatTok;
}

FormatToken *FormatTokenLexer::getStashedToken() {
  // The second half of a split '>>' or '<<', right behind the first.
  const FormatToken &FirstHalf = *FormatTok;
  FormatToken *Stashed = new (Allocator.Allocate()) FormatToken;
  Stashed->Tok = FirstHalf.Tok;
  SourceLocation Loc = FirstHalf.Tok.getLocation().getLocWithOffset(1);
  Stashed->Tok.setLocation(Loc);
  Stashed->WhitespaceRange = SourceRange(Loc, Loc);
  Stashed->TokenText = StringRef(FirstHalf.TokenText.data() + 1, 1);
  Stashed->ColumnWidth = 1;
  Stashed->OriginalColumn = FirstHalf.OriginalColumn + 1;
  // Inside a formatting-off region both halves stay as written.
  Stashed->Finalized = FirstHalf.Finalized;
  FormatTok = Stashed;
  return Stashed;
}

//===----------------------------------------------------------------------===//
// Merging and special literals
//===----------------------------------------------------------------------===//

void FormatTokenLexer::tryMergePreviousTokens() {
  if (tryMerge_TMacro())
    return;
  if (tryMergeConflictMarkers())
    return;
  if (tryMergeLessLess())
    return;

  if (Style.Language == LK::CSharp) {
    if (tryMergeCSharpKeywordVariables())
      return;
    if (tryMergeCSharpVerbatimStringLiteral())
      return;
    if (tryMergeCSharpDoubleQuestion())
      return;
    if (tryMergeCSharpNullConditionals())
      return;
    if (tryTransformCSharpForEach())
      return;
    static const tok::TokenKind FatArrow[] = {tok::equal, tok::greater};
    if (tryMergeTokens(FatArrow, TokenType::FatArrow))
      return;
  }

  if (tryMergeNSStringLiteral())
    return;

  if (Style.Language == LK::JavaScript) {
    static const tok::TokenKind JSIdentity[] = {tok::equal_equal, tok::equal};
    static const tok::TokenKind JSNotIdentity[] = {tok::exclaim_equal,
                                                   tok::equal};
    static const tok::TokenKind JSShiftEqual[] = {tok::greater, tok::greater,
                                                  tok::greater_equal};
    static const tok::TokenKind JSRightArrow[] = {tok::equal, tok::greater};
    static const tok::TokenKind JSExponentiation[] = {tok::star, tok::star};
    static const tok::TokenKind JSExponentiationEqual[] = {tok::star,
                                                           tok::star_equal};
    static const tok::TokenKind JSNullishOperator[] = {tok::question,
                                                       tok::question};
    static const tok::TokenKind JSNullPropagatingOperator[] = {tok::question,
                                                               tok::period};
    if (tryMergeTokens(JSIdentity, TokenType::BinaryOperator))
      return;
    if (tryMergeTokens(JSNotIdentity, TokenType::BinaryOperator))
      return;
    if (tryMergeTokens(JSShiftEqual, TokenType::BinaryOperator))
      return;
    if (tryMergeTokens(JSRightArrow, TokenType::FatArrow))
      return;
    // Only a single '*' starts an exponentiation: a merged "**" keeps the
    // kind of a star, and merging it again would make "***", which the
    // next run, seeing "***=" after it, would split otherwise.
    bool SingleStarBefore = Tokens.size() >= 2 &&
                            Tokens[Tokens.size() - 2]->TokenText == "*";
    if (SingleStarBefore &&
        tryMergeTokens(JSExponentiation, TokenType::JsExponentiation))
      return;
    if (SingleStarBefore &&
        tryMergeTokens(JSExponentiationEqual,
                       TokenType::JsExponentiationEqual)) {
      Tokens.back()->Tok.setKind(tok::star_equal);
      return;
    }
    if (tryMergeTokens(JSNullishOperator, TokenType::JsNullishOperator))
      return;
    if (tryMergeTokens(JSNullPropagatingOperator,
                       TokenType::JsNullPropagatingOperator)) {
      // Read as a member access.
      Tokens.back()->Tok.setKind(tok::period);
      return;
    }
    if (tryMergeJSPrivateIdentifier())
      return;
  }

  if (Style.Language == LK::Java) {
    static const tok::TokenKind JavaRightLogicalShiftAssign[] = {
        tok::greater, tok::greater, tok::greater_equal};
    if (tryMergeTokens(JavaRightLogicalShiftAssign, TokenType::BinaryOperator))
      return;
  }
}

FormatToken *FormatTokenLexer::mergeNewest(unsigned N) {
  assert(N >= 2 && Tokens.size() >= N);
  FormatToken *First = Tokens[Tokens.size() - N];
  const FormatToken *Last = Tokens.back();
  const char *Begin = First->TokenText.begin();
  First->TokenText = StringRef(Begin, Last->TokenText.end() - Begin);
  First->Tok.setLength(static_cast<unsigned>(First->TokenText.size()));
  // A token that ends in a literal left open is open too (@" of C#).
  First->IsUnterminatedLiteral |= Last->IsUnterminatedLiteral;
  Tokens.resize(Tokens.size() - N + 1);
  return First;
}

bool FormatTokenLexer::tryMergeTokens(oxil::ArrayRef<tok::TokenKind> Kinds,
                                      TokenType NewType) {
  if (Tokens.size() < Kinds.size())
    return false;
  FormatToken *const *First = Tokens.data() + Tokens.size() - Kinds.size();
  if (!First[0]->is(Kinds[0]))
    return false;
  unsigned AddLength = 0;
  for (unsigned I = 1; I < Kinds.size(); ++I) {
    // Nothing may stand between the parts.
    if (!First[I]->is(Kinds[I]) ||
        First[I]->WhitespaceRange.getBegin() !=
            First[I]->WhitespaceRange.getEnd())
      return false;
    AddLength += First[I]->TokenText.size();
  }
  FormatToken *Merged = mergeNewest(Kinds.size());
  Merged->ColumnWidth += AddLength;
  Merged->Type = NewType;
  return true;
}

bool FormatTokenLexer::tryMerge_TMacro() {
  if (Tokens.size() < 4)
    return false;
  FormatToken *Last = Tokens.back();
  if (!Last->is(tok::right_paren))
    return false;
  FormatToken *String = Tokens[Tokens.size() - 2];
  if (!String->is(tok::string_literal) || String->IsMultiline)
    return false;
  if (!Tokens[Tokens.size() - 3]->is(tok::left_paren))
    return false;
  FormatToken *Macro = Tokens[Tokens.size() - 4];
  if (!Macro->is(tok::identifier) || Macro->TokenText != "_T")
    return false;

  // The string takes the place and the whitespace of the macro.
  const char *Begin = Macro->TokenText.begin();
  String->TokenText = StringRef(Begin, Last->TokenText.end() - Begin);
  syncRawToken(*String, Macro->Tok.getLocation());
  String->Tok.setLiteralData(String->TokenText.data());
  String->IsFirst = Macro->IsFirst;
  String->LastNewlineOffset = Macro->LastNewlineOffset;
  String->WhitespaceRange = Macro->WhitespaceRange;
  String->OriginalColumn = Macro->OriginalColumn;
  String->NewlinesBefore = Macro->NewlinesBefore;
  String->HasUnescapedNewline = Macro->HasUnescapedNewline;
  measureText(*String, String->OriginalColumn);

  Tokens.resize(Tokens.size() - 4);
  Tokens.push_back(String);
  return true;
}

bool FormatTokenLexer::tryMergeConflictMarkers() {
  if (Tokens.back()->NewlinesBefore == 0 &&
      Tokens.back()->isNot(tok::end_of_file))
    return false;
  // The line just finished begins at FirstInLineIndex; there is none when
  // the newest token is the first of its line.
  if (FirstInLineIndex + 1 >= Tokens.size())
    return false;

  // The marker runs from the start of the line to the first blank or
  // newline.
  size_t LineStart = offsetOf(Tokens[FirstInLineIndex]->TokenText.begin());
  while (LineStart > 0 && Buffer[LineStart - 1] != '\n')
    --LineStart;
  size_t MarkerEnd = Buffer.find_first_of(" \n", LineStart);
  if (MarkerEnd == StringRef::npos)
    MarkerEnd = Buffer.size();
  StringRef Marker = Buffer.substr(LineStart, MarkerEnd - LineStart);

  TokenType Type;
  if (Marker == "<<<<<<<" || Marker == ">>>>")
    Type = TokenType::ConflictStart;
  else if (Marker == "|||||||" || Marker == "=======" || Marker == "====")
    Type = TokenType::ConflictAlternative;
  else if (Marker == ">>>>>>>" || Marker == "<<<<")
    Type = TokenType::ConflictEnd;
  else
    return false;

  // Where a token runs over several lines (a comment or a word continued
  // by a line splice), the tokens before it on the line it starts on count
  // too: the marker is the token that starts the physical line, as it is
  // without the splice.
  size_t First = FirstInLineIndex;
  while (First > 0 &&
         offsetOf(Tokens[First - 1]->TokenText.begin()) >= LineStart)
    --First;
  FormatToken *Newest = Tokens.back();
  Tokens.resize(First + 1);
  Tokens.back()->Type = Type;
  Tokens.back()->Tok.setKind(tok::keyword___unknown_anytype);
  // A token the line splice at the line's end reaches belongs to the line,
  // as do those after it up to an unescaped line break: written as they
  // stand, the next run reads them into the marker's line too.
  if (!Newest->HasUnescapedNewline && Newest->isNot(tok::end_of_file)) {
    InMarkerLine = true;
    return true;
  }
  Tokens.push_back(Newest);
  return true;
}

bool FormatTokenLexer::tryMergeLessLess() {
  // A '<<' split by the lexer is rejoined unless it borders another '<'
  // with nothing between: a blank between keeps the tokens apart in the
  // text written, so the next run sees the same '<<'.
  if (Tokens.size() < 3)
    return false;
  FormatToken *const *Last = &Tokens.back();
  FormatToken *First = Last[-2];
  FormatToken *Second = Last[-1];
  auto Touches = [](const FormatToken &Tok) {
    return Tok.WhitespaceRange.getBegin() == Tok.WhitespaceRange.getEnd();
  };
  if (!First->is(tok::less) || !Second->is(tok::less) || !Touches(*Second))
    return false;
  // After 'operator' the pair is the operator's name, whatever '<' follows
  // (its explicit template arguments, as in "operator<<<T>").
  bool NamesOperator =
      Tokens.size() > 3 && Last[-3]->is(tok::keyword_operator);
  if (!NamesOperator && Last[0]->is(tok::less) && Touches(*Last[0]))
    return false;
  if (!NamesOperator && Tokens.size() > 3 && Last[-3]->is(tok::less) &&
      Touches(*First))
    return false;

  // The newest token is not part of the pair: merge the two before it.
  FormatToken *Newest = Tokens.back();
  Tokens.pop_back();
  mergeNewest(2);
  Tokens.push_back(Newest);
  First->Tok.setKind(tok::less_less);
  First->ColumnWidth += 1;
  return true;
}

bool FormatTokenLexer::tryMergeCSharpKeywordVariables() {
  // "@class" is a name in C#.
  if (Tokens.size() < 2)
    return false;
  FormatToken *At = Tokens[Tokens.size() - 2];
  FormatToken *Keyword = Tokens.back();
  if (!At->is(tok::at) || !Keywords.isCSharpKeyword(*Keyword))
    return false;
  At->Tok.setKind(tok::identifier);
  At->Tok.setIdentifierInfo(nullptr);
  At->ColumnWidth += Keyword->ColumnWidth;
  At->Type = Keyword->Type;
  mergeNewest(2);
  return true;
}

bool FormatTokenLexer::tryMergeCSharpVerbatimStringLiteral() {
  // @"...", $"..." and $@"...".
  if (Tokens.size() < 2)
    return false;
  FormatToken *String = Tokens.back();
  if (!String->is(tok::string_literal))
    return false;
  FormatToken *Prefix = Tokens[Tokens.size() - 2];
  if (!Prefix->is(tok::at) && Prefix->TokenText != "$")
    return false;

  unsigned N = 2;
  if (Tokens.size() > 2 && Prefix->is(tok::at) &&
      Tokens[Tokens.size() - 3]->TokenText == "$")
    N = 3;
  unsigned Width = 0;
  for (unsigned I = Tokens.size() - N; I != Tokens.size(); ++I)
    Width += Tokens[I]->ColumnWidth;
  FormatToken *Merged = mergeNewest(N);
  Merged->Tok.setKind(tok::string_literal);
  Merged->Tok.setLiteralData(Merged->TokenText.data());
  Merged->ColumnWidth = Width;
  Merged->Type = TokenType::CSharpStringLiteral;
  return true;
}

bool FormatTokenLexer::tryMergeCSharpDoubleQuestion() {
  if (Tokens.size() < 2)
    return false;
  FormatToken *First = Tokens[Tokens.size() - 2];
  FormatToken *Second = Tokens.back();
  if (!First->is(tok::question) || !Second->is(tok::question))
    return false;
  First->ColumnWidth += Second->ColumnWidth;
  First->Type = TokenType::CSharpNullCoalescing;
  mergeNewest(2);
  return true;
}

bool FormatTokenLexer::tryMergeCSharpNullConditionals() {
  // "a?" and "a[i]?" of "a?.b" and "a?[i]".
  if (Tokens.size() < 2)
    return false;
  FormatToken *Identifier = Tokens[Tokens.size() - 2];
  FormatToken *Question = Tokens.back();
  if (!Identifier->isOneOf(tok::identifier, tok::right_bracket) ||
      !Question->is(tok::question))
    return false;
  // Only a '?' written right behind: in "a ? b : c" it is a conditional.
  if (Question->WhitespaceRange.getBegin() != Question->WhitespaceRange.getEnd())
    return false;
  Identifier->ColumnWidth += Question->ColumnWidth;
  mergeNewest(2);
  return true;
}

bool FormatTokenLexer::tryTransformCSharpForEach() {
  FormatToken *Identifier = Tokens.back();
  if (!Identifier->is(Keywords.kw_foreach))
    return false;
  Identifier->Type = TokenType::ForEachMacro;
  Identifier->Tok.setKind(tok::keyword_for);
  return true;
}

bool FormatTokenLexer::tryMergeNSStringLiteral() {
  // @"..." of Objective-C.
  if (Tokens.size() < 2)
    return false;
  FormatToken *At = Tokens[Tokens.size() - 2];
  FormatToken *String = Tokens.back();
  if (!At->is(tok::at) || !String->is(tok::string_literal))
    return false;
  At->Tok.setKind(tok::string_literal);
  At->ColumnWidth += String->ColumnWidth;
  At->Type = TokenType::ObjCStringLiteral;
  mergeNewest(2);
  At->Tok.setLiteralData(At->TokenText.data());
  return true;
}

bool FormatTokenLexer::tryMergeJSPrivateIdentifier() {
  // "#name" of a private class member.
  if (Tokens.size() < 2)
    return false;
  FormatToken *Hash = Tokens[Tokens.size() - 2];
  FormatToken *Identifier = Tokens.back();
  if (!Hash->is(tok::hash) || !Identifier->is(tok::identifier))
    return false;
  Hash->Tok.setKind(tok::identifier);
  Hash->Tok.setIdentifierInfo(nullptr);
  Hash->ColumnWidth += Identifier->ColumnWidth;
  Hash->Type = TokenType::JsPrivateIdentifier;
  mergeNewest(2);
  return true;
}

bool FormatTokenLexer::precedesOperand(const FormatToken *Tok) const {
  return Tok->isOneOf(tok::period, tok::left_paren, tok::comma,
                      tok::left_brace, tok::right_brace, tok::left_bracket,
                      tok::semicolon, tok::exclaim, tok::colon, tok::question,
                      tok::tilde) ||
         Tok->isOneOf(tok::keyword_return, tok::keyword_do, tok::keyword_case,
                      tok::keyword_throw, tok::keyword_else, tok::keyword_new,
                      tok::keyword_delete, tok::keyword_void,
                      tok::keyword_typeof) ||
         // "typeof" is a keyword only in some language modes.
         Tok->isOneOf(Keywords.kw_typeof, Keywords.kw_instanceof,
                      Keywords.kw_in) ||
         Tok->getPrecedence() > prec::Comma;
}

bool FormatTokenLexer::canPrecedeRegexLiteral(const FormatToken *Prev) const {
  if (!Prev)
    return true;
  // After "x++" a slash divides; after "(++" it starts a literal.
  if (Prev->isOneOf(tok::plus_plus, tok::minus_minus, tok::exclaim))
    return Tokens.size() < 3 || precedesOperand(Tokens[Tokens.size() - 3]);
  return precedesOperand(Prev);
}

void FormatTokenLexer::tryParseJSRegexLiteral() {
  FormatToken *RegexToken = Tokens.back();
  if (!RegexToken->isOneOf(tok::slash, tok::slash_equal))
    return;

  const FormatToken *Prev = nullptr;
  for (auto I = Tokens.rbegin() + 1, E = Tokens.rend(); I != E; ++I) {
    if ((*I)->isNot(tok::comment)) {
      Prev = *I;
      break;
    }
  }
  if (!canPrecedeRegexLiteral(Prev))
    return;

  // A '/' ends the literal outside a character class; the scan stops at
  // the end of the text.
  const char *Begin = RegexToken->TokenText.begin();
  const char *Ptr = RegexToken->TokenText.end();
  const char *End = Buffer.end();
  bool InCharacterClass = false;
  while (Ptr != End) {
    char C = *Ptr++;
    if (C == '\\') {
      if (Ptr != End)
        ++Ptr;
    } else if (C == '[') {
      InCharacterClass = true;
    } else if (C == ']') {
      InCharacterClass = false;
    } else if (C == '/' && !InCharacterClass) {
      break;
    }
  }

  RegexToken->Tok.setKind(tok::string_literal);
  RegexToken->Type = TokenType::RegexLiteral;
  RegexToken->TokenText = StringRef(Begin, Ptr - Begin);
  RegexToken->Tok.setLength(static_cast<unsigned>(Ptr - Begin));
  RegexToken->Tok.setLiteralData(Begin);
  RegexToken->ColumnWidth = static_cast<unsigned>(Ptr - Begin);
  Column = RegexToken->OriginalColumn + RegexToken->ColumnWidth;
  resetLexer(offsetOf(Ptr));
}

void FormatTokenLexer::handleTemplateStrings() {
  FormatToken *BacktickToken = Tokens.back();

  if (BacktickToken->is(tok::left_brace)) {
    StateStack.push_back(LexerState::Normal);
    return;
  }
  if (BacktickToken->is(tok::right_brace)) {
    if (StateStack.size() == 1)
      return;
    StateStack.pop_back();
    if (StateStack.back() != LexerState::TemplateString)
      return;
    // The '}' closes a substitution: the template string goes on.
  } else if (BacktickToken->is(tok::unknown) &&
             BacktickToken->TokenText == "`") {
    StateStack.push_back(LexerState::TemplateString);
  } else {
    return;
  }

  // The segment ends at the closing backquote or after the "${" of the
  // next substitution; the scan stops at the end of the text.
  const char *Begin = BacktickToken->TokenText.begin();
  const char *Ptr = BacktickToken->TokenText.end();
  const char *End = Buffer.end();
  while (Ptr != End) {
    char C = *Ptr++;
    if (C == '\\') {
      if (Ptr != End)
        ++Ptr;
    } else if (C == '`') {
      StateStack.pop_back();
      break;
    } else if (C == '$' && Ptr != End && *Ptr == '{') {
      StateStack.push_back(LexerState::Normal);
      ++Ptr;
      break;
    }
  }

  BacktickToken->Tok.setKind(tok::string_literal);
  BacktickToken->Type = TokenType::TemplateString;
  BacktickToken->TokenText = StringRef(Begin, Ptr - Begin);
  BacktickToken->Tok.setLength(static_cast<unsigned>(Ptr - Begin));
  BacktickToken->Tok.setLiteralData(Begin);
  unsigned InputWidth =
      measureText(*BacktickToken, BacktickToken->OriginalColumn);
  Column = BacktickToken->IsMultiline
               ? BacktickToken->LastLineColumnWidth
               : BacktickToken->OriginalColumn + InputWidth;
  resetLexer(offsetOf(Ptr));
}

void FormatTokenLexer::tryParsePythonComment() {
  FormatToken *HashToken = Tokens.back();
  if (!HashToken->isOneOf(tok::hash, tok::hash_hash))
    return;
  // The comment runs to the end of the line; its width stays that of '#'.
  const char *Begin = HashToken->TokenText.begin();
  size_t EndOffset = Buffer.find('\n', offsetOf(Begin));
  if (EndOffset == StringRef::npos)
    EndOffset = Buffer.size();
  const char *End = Buffer.begin() + EndOffset;
  HashToken->Tok.setKind(tok::comment);
  HashToken->Type = TokenType::LineComment;
  HashToken->TokenText = StringRef(Begin, End - Begin);
  HashToken->Tok.setLength(static_cast<unsigned>(End - Begin));
  resetLexer(EndOffset);
}

} // namespace format
} // namespace quorl
