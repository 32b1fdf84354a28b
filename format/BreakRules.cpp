//===- BreakRules.cpp - Breaks, penalties and lengths of a line -----------===//
//
// After annotation, the token annotator works out for every token of a line
// what the layout engine needs: spaces before it, whether a break must or may
// precede it, the penalty of such a break, the line's length up to it and the
// unbreakable length after it, and its indent level. The break and penalty
// rule lists are ordered, first match wins, and their order is behaviour: a
// rule that names no result for the case at hand lets the next one decide.
//
//===----------------------------------------------------------------------===//

#include "format/TokenAnnotator.h"
#include "format/UnwrappedLineParser.h"

#include <cstring>

namespace quorl {
namespace format {

using LK = FormatStyle::LanguageKind;
using PAS = FormatStyle::PointerAlignmentStyle;
using BOS = FormatStyle::BinaryOperatorStyle;
using BCIS = FormatStyle::BreakConstructorInitializersStyle;
using BILS = FormatStyle::BreakInheritanceListStyle;

namespace {

bool isCppLike(const FormatStyle &Style) {
  return Style.Language == LK::Cpp || Style.Language == LK::ObjC;
}
bool isProtoLike(const FormatStyle &Style) {
  return Style.Language == LK::Proto || Style.Language == LK::TextProto;
}

/// A letter, digit, '_', '$' or a byte of a multi-byte character: what
/// words and numbers are made of.
bool isWordChar(char C) {
  unsigned char U = static_cast<unsigned char>(C);
  return U >= 0x80 || (U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z') ||
         (U >= '0' && U <= '9') || C == '_' || C == '$';
}

/// The operators of every language formatted, after merging, longer than
/// one character, and the comment openers.
const char *const LongPunctuators[] = {
    "->*", "->",  "++",   "--",  "<<=", "<<",  "<=>", "<=",  ">>>=",
    ">>>", ">>=", ">>",   ">=",  "===", "==",  "!==", "!=",  "&&=",
    "&&",  "||=", "||",   "+=",  "-=",  "**=", "**",  "*=",  "/=",
    "%=",  "&=",  "|=",   "^=",  "::",  ".*",  "...", "##",  "#@",
    "=>",  "?\?=", "??",   "?.",  "?[",  "!.",  "//",  "/*",
};

/// Whether L and R, written without whitespace between them, would be read
/// back as other tokens: a space that the rules drop must stay there, or a
/// second run would see different code.
bool wouldJoin(const FormatToken &L, const FormatToken &R) {
  oxil::StringRef Left = L.TokenText, Right = R.TokenText;
  if (Left.empty() || Right.empty() || L.is(tok::comment))
    return false;
  // The lexer splits ">>" for template closers anyway.
  if (L.is(TokenType::TemplateCloser) && R.is(TokenType::TemplateCloser))
    return false;
  char Last = Left.back(), First = Right.front();
  // Words, numbers and literal suffixes run together.
  if (isWordChar(Last) && isWordChar(First))
    return true;
  // String prefixes and suffixes: L"x", u8"x", "x"s, @"x", $"x".
  if ((First == '"' || First == '\'') &&
      (isWordChar(Last) || Left == "@" || Left == "$"))
    return true;
  if ((Last == '"' || Last == '\'') && isWordChar(First) &&
      !L.is(tok::char_constant))
    return true;
  // A number takes in the dots and the signed exponents after it, and a
  // dot before a digit starts one.
  bool LeftIsNumber = L.is(tok::numeric_constant);
  if (LeftIsNumber && First == '.')
    return true;
  if (LeftIsNumber && (First == '+' || First == '-') &&
      (Last == 'e' || Last == 'E' || Last == 'p' || Last == 'P'))
    return true;
  if (Last == '.' && First >= '0' && First <= '9')
    return true;
  // A longer operator that L, with the tokens written touching it before,
  // and R with those touching it after would start: the next run's lexer
  // starts its tokens where this run's touching tokens start, so "."
  // written between ".." and "." reads "...".
  if (Left.size() > 3)
    return false;
  const FormatToken *Tail[4];
  size_t NumTail = 0, TailSize = 0;
  for (const FormatToken *Tok = &L;
       Tok && TailSize + Tok->TokenText.size() <= 3 && Tok->isNot(tok::comment);
       Tok = Tok->Previous) {
    Tail[NumTail++] = Tok;
    TailSize += Tok->TokenText.size();
    if (Tok->SpacesRequiredBefore != 0 || Tok->MustBreakBefore ||
        NumTail == sizeof(Tail) / sizeof(Tail[0]))
      break;
  }
  char Joined[8];
  size_t N = 0;
  for (size_t I = NumTail; I-- > 0;)
    for (char C : Tail[I]->TokenText)
      Joined[N++] = C;
  // R with the tokens touching it in the input, as they are likely written.
  for (const FormatToken *Tok = &R; Tok && N != sizeof(Joined);
       Tok = Tok->Next) {
    if (Tok != &R && (Tok->is(tok::comment) ||
                      Tok->WhitespaceRange.getBegin() !=
                          Tok->WhitespaceRange.getEnd()))
      break;
    for (size_t I = 0; I != Tok->TokenText.size() && N != sizeof(Joined); ++I)
      Joined[N++] = Tok->TokenText[I];
  }
  oxil::StringRef Text(Joined, N);
  // Inside a token merged from several ("?." of JavaScript) the raw lexer
  // may start one anywhere, so every start counts.
  for (size_t Start = 0; Start != TailSize; ++Start) {
    oxil::StringRef From = Text.substr(Start);
    for (const char *Op : LongPunctuators) {
      oxil::StringRef P(Op);
      if (Start + P.size() > TailSize && From.startswith(P))
        return true;
    }
  }
  return false;
}

/// Whether a break before Right would end the line there on the next run:
/// the parser ends a line after an all-caps macro of five characters or
/// more that stands first and alone on its line, as in a class annotation,
/// unless what follows cannot start a line. A break the run chose there
/// would make the next run parse two lines. (A called macro keeps its
/// break: the indenter breaks after an annotation with arguments, and the
/// next run parses that the same way.) The token list is the parser's.
bool breakWouldEndMacroLine(const AnnotatedLine &Line,
                            const FormatToken &Right,
                            const FormatStyle &Style) {
  // Breaks in a directive are escaped and do not end a line.
  if (Style.Language == LK::JavaScript || Line.InPPDirective)
    return false;
  const FormatToken *Macro = Line.First;
  if (Macro->isNot(tok::identifier))
    return false;
  for (char C : Macro->TokenText)
    if (C >= 'a' && C <= 'z')
      return false;
  // After a called macro read as an annotation the break stays, unless an
  // increment or decrement follows: after the call it is postfix, at the
  // start of the next run's line prefix, and spaced otherwise. After one
  // that is no annotation ("M(x) | y") the next run would end the line
  // there as well, and start what follows at the statement's column. So
  // also after an annotation in a line that may end an unbraced body
  // ("if (x) M() a"): the next run would end the body with the call, and
  // what follows would fall out of it.
  const FormatToken *Paren = Macro->Next;
  bool AfterCall = Paren && Paren->is(tok::left_paren) &&
                   Paren->MatchingParen &&
                   Right.Previous == Paren->MatchingParen;
  if (AfterCall && (Right.isOneOf(tok::plus_plus, tok::minus_minus) ||
                    (Right.Previous->is(TokenType::FunctionAnnotationRParen) &&
                     !Line.EndsUnbracedBody)))
    return Right.isOneOf(tok::plus_plus, tok::minus_minus);
  if (!AfterCall && (Right.Previous != Macro || Macro->TokenText.size() < 5))
    return false;
  return !Right.isOneOf(
      tok::semicolon, tok::left_brace, tok::left_bracket, tok::period,
      tok::period_star, tok::arrow, tok::arrow_star, tok::less, tok::greater,
      tok::slash, tok::percent, tok::less_less, tok::greater_greater,
      tok::equal, tok::plus_equal, tok::minus_equal, tok::star_equal,
      tok::slash_equal, tok::percent_equal, tok::ampersand_equal,
      tok::pipe_equal, tok::caret_equal, tok::greater_greater_equal,
      tok::less_less_equal, tok::colon, tok::keyword_noexcept);
}

/// Passes the name of an operator function starting at Next ("+", "new[]",
/// "int*", "()<T>", ...); the '(' of its parameter list, or null when the
/// name is not followed by one.
const FormatToken *skipOperatorName(const FormatToken *Next) {
  for (; Next; Next = Next->Next) {
    if (Next->is(TokenType::OverloadedOperatorLParen))
      return Next;
    if (Next->is(TokenType::OverloadedOperator))
      continue;
    if (Next->isOneOf(tok::keyword_new, tok::keyword_delete)) {
      // "new[]" and "delete[]".
      if (Next->Next && Next->Next->is(tok::left_bracket) &&
          Next->Next->Next && Next->Next->Next->is(tok::right_bracket))
        Next = Next->Next->Next;
      continue;
    }
    if (Next->is(tok::left_bracket) && Next->Next &&
        Next->Next->is(tok::right_bracket)) {
      Next = Next->Next;
      continue;
    }
    // A conversion to a pointer or reference type.
    if ((Next->isSimpleTypeSpecifier() || Next->is(tok::identifier)) &&
        Next->Next &&
        Next->Next->isOneOf(tok::star, tok::ampersand,
                            tok::ampersand_ampersand)) {
      Next = Next->Next;
      continue;
    }
    if (Next->is(TokenType::TemplateOpener) && Next->MatchingParen) {
      Next = Next->MatchingParen;
      continue;
    }
    break;
  }
  return nullptr;
}

/// Where the tokens starting a line at the top level spell a merge-conflict
/// marker and a blank or a line break must follow them (the line ends, the
/// next token must start a line or keeps a blank), the next run would read
/// the line as a marker: a blank after the first token keeps them from
/// spelling one. Returns the last of them then.
FormatToken *keepConflictMarkerUnspelled(AnnotatedLine &Line) {
  if (Line.Level != 0 || Line.InPPDirective || !Line.First ||
      !Line.First->Next)
    return nullptr;
  char Text[8];
  size_t Size = 0;
  for (FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
    if (Tok != Line.First &&
        (Tok->SpacesRequiredBefore != 0 || Tok->MustBreakBefore))
      return nullptr;
    oxil::StringRef TokText = Tok->TokenText;
    if (Size + TokText.size() > sizeof(Text) - 1)
      return nullptr;
    std::memcpy(Text + Size, TokText.data(), TokText.size());
    Size += TokText.size();
    const FormatToken *Next = Tok->Next;
    if (Next && Next->SpacesRequiredBefore == 0 && !Next->MustBreakBefore)
      continue;
    if (Tok == Line.First || !isConflictMarkerText(oxil::StringRef(Text, Size)))
      return nullptr;
    FormatToken *Second = Line.First->Next;
    Second->SpacesRequiredBefore = 1;
    for (FormatToken *After = Second; After; After = After->Next)
      ++After->TotalLength;
    return Tok;
  }
  return nullptr;
}

} // namespace

bool TokenAnnotator::isFunctionDeclarationName(const FormatToken &Current,
                                               const AnnotatedLine &Line) const {
  const FormatToken *Next = Current.Next;
  if (Current.is(tok::keyword_operator)) {
    // Step 1: a qualified "X::operator" is handled from its class name.
    if (Current.Previous && Current.Previous->is(tok::colon_colon))
      return false;
    Next = skipOperatorName(Next);
  } else {
    // Step 2: a declared name at line level, possibly qualified.
    if (Current.isNot(TokenType::StartOfName) || Current.NestingLevel != 0)
      return false;
    for (; Next; Next = Next->Next) {
      if (Next->is(TokenType::TemplateOpener)) {
        Next = Next->MatchingParen;
        if (!Next)
          return false;
      } else if (Next->is(tok::colon_colon)) {
        Next = Next->Next;
        if (!Next)
          return false;
        if (Next->is(tok::keyword_operator)) {
          Next = skipOperatorName(Next->Next);
          break;
        }
        if (Next->isNot(tok::identifier))
          return false;
      } else if (Next->is(tok::left_paren)) {
        break;
      } else {
        return false;
      }
    }
  }

  // Step 3: a parameter list must follow, and look like one.
  if (!Next || Next->isNot(tok::left_paren) || !Next->MatchingParen)
    return false;
  const FormatToken *RParen = Next->MatchingParen;
  if (Line.Last->is(tok::left_brace))
    return true;
  if (Next->Next == RParen)
    return true;
  if (RParen->Next && RParen->Next->is(TokenType::PointerOrReference))
    return true;
  for (const FormatToken *Tok = Next->Next; Tok && Tok != RParen;
       Tok = Tok->Next) {
    if ((Tok->is(tok::left_paren) || Tok->is(TokenType::TemplateOpener)) &&
        Tok->MatchingParen) {
      Tok = Tok->MatchingParen;
      continue;
    }
    if (Tok->isOneOf(tok::keyword_const, TokenType::PointerOrReference,
                     TokenType::StartOfName, tok::ellipsis) ||
        Tok->isSimpleTypeSpecifier())
      return true;
    if (Tok->isOneOf(tok::left_brace, TokenType::ObjCMethodExpr) ||
        Tok->Tok.isLiteral())
      return false;
  }
  return false;
}

bool TokenAnnotator::mustBreakForReturnType(const AnnotatedLine &Line) const {
  using RTBS = FormatStyle::ReturnTypeBreakingStyle;
  if ((Style.AlwaysBreakAfterReturnType == RTBS::TopLevel ||
       Style.AlwaysBreakAfterReturnType == RTBS::TopLevelDefinitions) &&
      Line.Level > 0)
    return false;
  switch (Style.AlwaysBreakAfterReturnType) {
  case RTBS::None:
    return false;
  case RTBS::All:
  case RTBS::TopLevel:
    return true;
  case RTBS::AllDefinitions:
  case RTBS::TopLevelDefinitions: {
    // Only definitions: a declaration ends with ';'.
    const FormatToken *Last = Line.Last;
    while (Last && Last->is(tok::comment))
      Last = Last->Previous;
    return !(Last && Last->is(tok::semicolon));
  }
  }
  return false;
}

void TokenAnnotator::calculateUnbreakableTailLengths(AnnotatedLine &Line) {
  unsigned UnbreakableTailLength = 0;
  for (FormatToken *Current = Line.Last; Current; Current = Current->Previous) {
    Current->UnbreakableTailLength = UnbreakableTailLength;
    if (Current->CanBreakBefore || Current->is(tok::comment) ||
        Current->isStringLiteral())
      UnbreakableTailLength = 0;
    else
      UnbreakableTailLength +=
          Current->ColumnWidth + Current->SpacesRequiredBefore;
  }
}

static bool breakEndsJSStatement(const AdditionalKeywords &Keywords,
                                 const AnnotatedLine &Line,
                                 const FormatToken &Right);

/// Whether text the line does not hold (a directive that interrupted it)
/// stands between Tok and the next token of its line.
static bool directiveFollows(const FormatToken &Tok) {
  if (!Tok.Next)
    return false;
  unsigned End = Tok.Tok.getLocation().getRawEncoding() +
                 static_cast<unsigned>(Tok.TokenText.size());
  return Tok.Next->WhitespaceRange.getBegin().getRawEncoding() != End;
}

/// Whether every token of the line before Tok is a block comment.
static bool onlyBlockCommentsBefore(const FormatToken &Tok) {
  for (const FormatToken *Before = Tok.Previous; Before;
       Before = Before->Previous)
    if (Before->isNot(TokenType::BlockComment))
      return false;
  return true;
}

void TokenAnnotator::calculateFormattingInformation(AnnotatedLine &Line) {
  // Step 1.
  for (AnnotatedLine *Child : Line.Children)
    calculateFormattingInformation(*Child);

  // Step 2.
  Line.First->TotalLength = Line.First->IsMultiline
                                ? Style.ColumnLimit
                                : Line.FirstStartColumn +
                                      Line.First->ColumnWidth;

  // Step 3.
  bool InFunctionDecl = Line.MightBeFunctionDecl;
  for (FormatToken *Current = Line.First->Next; Current;
       Current = Current->Next) {
    FormatToken *Prev = Current->Previous;

    // Step 3.1.
    if (isFunctionDeclarationName(*Current, Line))
      Current->Type = TokenType::FunctionDeclarationName;

    // Step 3.2: spaces.
    if (Current->is(TokenType::LineComment)) {
      if (Prev->BlockKind == BraceBlockKind::BracedInit && Prev->opensScope())
        Current->SpacesRequiredBefore =
            (Style.Cpp11BracedListStyle && !Style.SpacesInParentheses) ? 0 : 1;
      else
        Current->SpacesRequiredBefore = Style.SpacesBeforeTrailingComments;
      // Blanks after the line's first tokens where they spell a
      // merge-conflict marker would make the next run read the line as one.
      if (startsAsConflictMarker(Line, *Prev))
        Current->SpacesRequiredBefore = 0;
    } else if (Current->SpacesRequiredBefore == 0 &&
               spaceRequiredBefore(Line, *Current)) {
      Current->SpacesRequiredBefore = 1;
    }
    // Whitespace that kept two tokens apart in the input stays.
    if (Current->SpacesRequiredBefore == 0 &&
        Current->WhitespaceRange.getBegin() !=
            Current->WhitespaceRange.getEnd() &&
        wouldJoin(*Prev, *Current))
      Current->SpacesRequiredBefore = 1;
    // Text kept as written goes where its input whitespace puts it; the
    // line's length counts that whitespace, or a line that fits would be
    // taken for one too long in one run and not in the next.
    if (Current->keepsInputSpacing() && Current->LastNewlineOffset == 0)
      Current->SpacesRequiredBefore =
          Current->WhitespaceRange.getEnd().getRawEncoding() -
          Current->WhitespaceRange.getBegin().getRawEncoding();
    // The lexer pairs up touching '<' by which of them touch: '<' and '<<'
    // are written apart from a token after them that starts with '<', so
    // the next run sees touching only the '<<' this run has, pairs them up
    // alike and reads a '<=' or '<<=' after them as the same token.
    if (Current->SpacesRequiredBefore == 0 &&
        Prev->isOneOf(tok::less, tok::less_less) &&
        Current->TokenText.startswith("<"))
      Current->SpacesRequiredBefore = 1;

    // Step 3.3: breaks.
    if (!Current->MustBreakBefore)
      Current->MustBreakBefore = mustBreakBefore(Line, *Current);
    // A trailing comment after an argument that started its own line keeps
    // that argument on its own line. Not one that must start a line itself:
    // the next run finds it there, no longer trailing.
    if (Current->is(TokenType::LineComment) &&
        !Current->HasUnescapedNewline && !Current->MustBreakBefore) {
      for (FormatToken *Parameter = Prev; Parameter;
           Parameter = Parameter->Previous) {
        if (Parameter->isOneOf(tok::comment, tok::right_brace))
          break;
        if (Parameter->Previous && Parameter->Previous->is(tok::comma)) {
          if (Parameter->Previous->isNot(TokenType::CtorInitializerComma) &&
              Parameter->HasUnescapedNewline)
            Parameter->MustBreakBefore = true;
          break;
        }
      }
    }
    // Not in JavaScript where the next run would end the statement at that
    // break (an inserted semicolon) and split the line.
    if (!Current->MustBreakBefore && InFunctionDecl &&
        Current->is(TokenType::FunctionDeclarationName) &&
        !(Style.Language == FormatStyle::LanguageKind::JavaScript &&
          breakEndsJSStatement(Keywords, Line, *Current)))
      Current->MustBreakBefore = mustBreakForReturnType(Line);
    // The first token after the block comments starting a line, on their
    // line in the input, stays there: broken off, the comments would be a
    // line of their own on the next run, and what follows them another.
    bool StaysAfterLeadingComments =
        Prev->is(TokenType::BlockComment) && Current->isNot(tok::comment) &&
        Current->NewlinesBefore == 0 && onlyBlockCommentsBefore(*Current);
    if (StaysAfterLeadingComments)
      Current->MustBreakBefore = false;
    Current->CanBreakBefore =
        Current->MustBreakBefore ||
        (!StaysAfterLeadingComments && canBreakBefore(Line, *Current) &&
         !breakWouldEndMacroLine(Line, *Current, Style));

    // Step 3.4: the width a single child line adds on this line.
    unsigned ChildSize = 0;
    if (Prev->Children.size() == 1) {
      const FormatToken &LastOfChild = *Prev->Children[0]->Last;
      ChildSize = LastOfChild.isTrailingComment()
                      ? Style.ColumnLimit
                      : LastOfChild.TotalLength + 1;
    }

    // Step 3.5.
    if (Current->MustBreakBefore || Prev->Children.size() > 1 ||
        (Prev->Children.size() == 1 &&
         Prev->Children[0]->First->MustBreakBefore) ||
        Current->IsMultiline)
      Current->TotalLength = Prev->TotalLength + Style.ColumnLimit;
    else
      Current->TotalLength = Prev->TotalLength + Current->ColumnWidth +
                             ChildSize + Current->SpacesRequiredBefore;

    // Step 3.6: the initializers are no longer part of the declaration.
    if (Current->is(TokenType::CtorInitializerColon))
      InFunctionDecl = false;

    // Step 3.7: deeper nesting makes a break dearer; in an Objective-C
    // message, breaks before the later selector parts stay cheap.
    Current->SplitPenalty = splitPenalty(Line, *Current, InFunctionDecl);
    if (Style.Language == LK::ObjC && Current->is(TokenType::SelectorName) &&
        Current->ParameterIndex > 0) {
      if (Current->ParameterIndex == 1)
        Current->SplitPenalty += 5 * Current->BindingStrength;
    } else {
      Current->SplitPenalty += 20 * Current->BindingStrength;
    }
  }

  // Once a blank keeps the tokens from spelling a marker, the breaks that
  // spelling forbade are allowed again, as the next run, reading the
  // blank, allows them.
  if (FormatToken *Last = keepConflictMarkerUnspelled(Line)) {
    FormatToken *End = Last->Next ? Last->Next->Next : nullptr;
    for (FormatToken *Tok = Line.First->Next; Tok != End; Tok = Tok->Next)
      Tok->CanBreakBefore =
          Tok->MustBreakBefore || (canBreakBefore(Line, *Tok) &&
                                   !breakWouldEndMacroLine(Line, *Tok, Style));
  }

  // Step 4.
  calculateUnbreakableTailLengths(Line);

  // Step 5: indent levels, and the column layouts of braced lists now that
  // the widths are known.
  unsigned IndentLevel = Line.Level;
  for (FormatToken *Current = Line.First; Current; Current = Current->Next) {
    if (Current->Role)
      Current->Role->precomputeFormattingInfos(Current);
    if (Current->MatchingParen &&
        Current->MatchingParen->opensBlockOrBlockTypeList(Style) &&
        IndentLevel > 0)
      --IndentLevel;
    Current->IndentLevel = IndentLevel;
    if (Current->opensBlockOrBlockTypeList(Style))
      ++IndentLevel;
  }
}

bool TokenAnnotator::mustBreakBefore(const AnnotatedLine &Line,
                                     const FormatToken &Right) {
  const FormatToken &Left = *Right.Previous;

  // Rule 1: an empty line in the input stays. Outside a directive, line
  // breaks that are all escaped make none: the lines they join are one, and
  // a break there may not be written at all. One between a nested block's
  // lines and its '}' does not stay, so it forces no break: the next run
  // would not find it.
  if (Right.NewlinesBefore > 1 && Style.MaxEmptyLinesToKeep > 0 &&
      (Right.HasUnescapedNewline || Line.InPPDirective) &&
      !(Right.is(tok::right_brace) && Right.MatchingParen &&
        Right.MatchingParen->BlockKind == BraceBlockKind::Block &&
        !Right.MatchingParen->Children.empty()))
    return true;

  // Rule 2: by language.
  if (isCppLike(Style) || isProtoLike(Style) || Style.Language == LK::Morvane) {
    // Adjacent string literals that are concatenated.
    if (Left.isStringLiteral() && Right.isStringLiteral())
      return true;
  } else if (Style.Language == LK::Java) {
    if (Right.is(tok::plus) && Left.isStringLiteral() && Right.Next &&
        Right.Next->isStringLiteral())
      return true;
  } else if (Style.Language == LK::JavaScript) {
    if (Right.isStringLiteral() && Left.is(tok::plus) && Left.Previous &&
        Left.Previous->isStringLiteral())
      return true;
    // Top-level object literals put one key per line.
    if (Line.Level == 0 && Left.is(tok::left_brace) &&
        Left.is(TokenType::DictLiteral) && Left.Previous &&
        Left.Previous->is(tok::equal) &&
        (Line.startsWith(tok::identifier) ||
         Line.startsWith(tok::keyword_const) ||
         Line.startsWith(tok::keyword_export)) &&
        !Line.startsWith(Keywords.kw_var) && !Line.startsWith(Keywords.kw_let))
      return true;
    // So do enums, whose braces close on the line: in one left open at the
    // end of the text, a comment after the '{' would stand on a line of
    // its own on the next run.
    if (Line.Level == 0 && Left.is(tok::left_brace) && Left.MatchingParen &&
        (Line.startsWith(tok::keyword_enum) ||
         Line.startsWith(tok::keyword_const, tok::keyword_enum) ||
         Line.startsWith(tok::keyword_export, tok::keyword_enum) ||
         Line.startsWith(tok::keyword_export, tok::keyword_const,
                         tok::keyword_enum)))
      return true;
    // A function body with statements.
    if (Right.is(tok::right_brace) && Left.is(tok::left_brace) &&
        !Left.Children.empty()) {
      using SFS = FormatStyle::ShortFunctionStyle;
      auto Short = Style.AllowShortFunctionsOnASingleLine;
      return Short == SFS::None || Short == SFS::Empty ||
             ((Short == SFS::InlineOnly || Short == SFS::Inline) &&
              Left.NestingLevel == 0 && Line.Level == 0);
    }
  }

  // Rule 3: a trailing comma or comment before a list's closing bracket
  // keeps the list broken.
  if (!(Line.Type == LineType::Import && !Style.JavaScriptWrapImports)) {
    auto IsListOpener = [&](const FormatToken &Tok) {
      return Tok.is(tok::left_brace) ||
             Tok.is(TokenType::ArrayInitializerLSquare) ||
             (Style.Language == LK::JavaScript && Tok.is(tok::left_paren));
    };
    if (IsListOpener(Left) && Left.BlockKind != BraceBlockKind::Block &&
        Left.MatchingParen) {
      const FormatToken *BeforeClosing = Left.MatchingParen->Previous;
      // In protocol buffers and text protos the layout breaks before a
      // closer after an entry's block comment whether or not the input did:
      // such a comment keeps no list broken, or the next run would.
      bool ProtoBlockComment = isProtoLike(Style) && BeforeClosing &&
                               BeforeClosing->is(TokenType::BlockComment) &&
                               !BeforeClosing->IsMultiline;
      // So does the layout after one on a line of its own below a line
      // comment, where the closer may not follow it.
      bool BlockCommentBelowLineComment =
          BeforeClosing && BeforeClosing->is(TokenType::BlockComment) &&
          !BeforeClosing->IsMultiline && BeforeClosing->NewlinesBefore > 0 &&
          BeforeClosing->Previous &&
          BeforeClosing->Previous->is(TokenType::LineComment);
      // A comment after the opener that a directive follows stays there:
      // broken off, the next run finds it a line of its own before the
      // directive, outside the list.
      if (BeforeClosing && !ProtoBlockComment &&
          !BlockCommentBelowLineComment &&
          (BeforeClosing->is(tok::comma) ||
           BeforeClosing->isTrailingComment()) &&
          !(Right.isTrailingComment() && directiveFollows(Right)))
        return true;
    } else if (Right.MatchingParen && IsListOpener(*Right.MatchingParen) &&
               (Left.is(tok::comma) || Left.isTrailingComment())) {
      return true;
    }
  }

  // Rule 4: a comment that starts its own line in the input.
  if (Right.is(tok::comment))
    return Left.BlockKind != BraceBlockKind::BracedInit &&
           Left.isNot(TokenType::CtorInitializerColon) &&
           Right.NewlinesBefore > 0 && Right.HasUnescapedNewline;

  // Rule 5. Outside a directive, a block comment followed only by escaped
  // line breaks shares its line with what follows: a break written there
  // would end the line for the next run's parser.
  if (Left.IsUnterminatedLiteral)
    return true;
  if (Left.isTrailingComment() &&
      (Left.is(TokenType::LineComment) || Right.HasUnescapedNewline ||
       Line.InPPDirective))
    return true;

  // Rule 6: "<<" between two string literals.
  if (Right.is(tok::less_less) && Left.isStringLiteral() && Right.Next &&
      Right.Next->isStringLiteral())
    return true;

  // Rule 7.
  if (Left.ClosesTemplateDeclaration && Left.MatchingParen &&
      Left.MatchingParen->NestingLevel == 0 &&
      Style.AlwaysBreakTemplateDeclarations ==
          FormatStyle::BreakTemplateDeclarationsStyle::Yes)
    return true;

  // Rule 8.
  if (Right.isOneOf(TokenType::CtorInitializerComma,
                    TokenType::CtorInitializerColon) &&
      Style.BreakConstructorInitializers == BCIS::BeforeComma &&
      !Style.ConstructorInitializerAllOnOneLineOrOnePerLine)
    return true;
  if (Right.is(TokenType::InheritanceComma) &&
      Style.BreakInheritanceList == BILS::BeforeComma)
    return true;

  // Rule 9: a raw string keeps the break in front of it.
  if (Right.isStringLiteral() && Right.TokenText.startswith("R\""))
    return Right.IsMultiline && Right.NewlinesBefore > 0;

  // Rule 10: entries of a top-level proto message.
  if (Style.Language == LK::Proto &&
      (Left.is(tok::left_brace) ||
       (Left.is(tok::less) && Left.Previous && Left.Previous->is(tok::equal))) &&
      Right.NestingLevel == 1)
    return true;

  // Rule 11.
  if (Right.is(TokenType::InlineAsmBrace))
    return Right.HasUnescapedNewline;

  // Rule 12: braces that the brace-wrapping settings put on their own line.
  if (isAllmanBrace(Left) || isAllmanBrace(Right))
    return ((Line.startsWith(tok::keyword_enum) ||
             Line.startsWith(tok::keyword_typedef, tok::keyword_enum)) &&
            Style.BraceWrapping.AfterEnum) ||
           (Line.startsWith(tok::keyword_class) &&
            Style.BraceWrapping.AfterClass) ||
           (Line.startsWith(tok::keyword_struct) &&
            Style.BraceWrapping.AfterStruct);

  // Rule 13.
  if (Left.is(TokenType::ObjCBlockLBrace) &&
      Style.AllowShortBlocksOnASingleLine ==
          FormatStyle::ShortBlockStyle::Never)
    return true;

  // Rule 14: lambda bodies.
  if (Left.is(TokenType::LambdaLBrace)) {
    using SLS = FormatStyle::ShortLambdaStyle;
    auto Short = Style.AllowShortLambdasOnASingleLine;
    if (Left.MatchingParen && Left.MatchingParen->Next &&
        Left.MatchingParen->Next->isOneOf(tok::comma, tok::right_paren) &&
        Short == SLS::Inline)
      return false;
    if (Short == SLS::None || Short == SLS::Inline ||
        (Short == SLS::Empty && !Left.Children.empty()))
      return true;
  }

  // Rule 15: C# attributes stand on their own line.
  if (Style.Language == LK::CSharp) {
    if (Left.is(tok::right_bracket) && Left.is(TokenType::AttributeSquare))
      return true;
    if (Left.is(tok::right_bracket) && Right.is(tok::left_bracket) &&
        Right.is(TokenType::AttributeSquare))
      return true;
  }

  // Rule 16: annotations before a declaration.
  if ((Style.Language == LK::Java || Style.Language == LK::JavaScript) &&
      Left.is(TokenType::LeadingJavaAnnotation) &&
      Right.isNot(TokenType::LeadingJavaAnnotation) &&
      Right.isNot(tok::left_paren) &&
      (Line.Last->is(tok::left_brace) || Style.BreakAfterJavaFieldAnnotations))
    return true;

  // Rule 17.
  if (Right.is(TokenType::ProtoExtensionLSquare))
    return true;

  // Rule 18: entries of proto messages and lists.
  if (isProtoLike(Style) && Right.is(TokenType::SelectorName) &&
      Right.isNot(tok::right_bracket) && Right.Next) {
    if (Left.is(tok::at))
      return false;
    // The scope this entry's value opens, if any.
    const FormatToken *LBrace = Right.Next;
    if (LBrace && LBrace->is(tok::colon)) {
      LBrace = LBrace->Next;
      if (LBrace && LBrace->is(tok::at)) {
        LBrace = LBrace->Next;
        if (LBrace)
          LBrace = LBrace->Next;
      }
    }
    if (LBrace &&
        ((LBrace->is(tok::left_brace) &&
          (LBrace->is(TokenType::DictLiteral) ||
           (LBrace->Next && LBrace->Next->is(tok::right_brace)))) ||
         LBrace->is(TokenType::ArrayInitializerLSquare) ||
         LBrace->is(tok::less)) &&
        Left.ParameterCount == 0)
      return true;
    // An entry after a sub-message.
    if (Left.isOneOf(tok::right_brace, tok::greater, tok::right_bracket))
      return true;
  }

  // Rule 19: a block argument followed by further arguments.
  if (isCppLike(Style) && Left.is(tok::left_paren) &&
      Left.BlockParameterCount > 0 &&
      !Right.isOneOf(tok::left_paren, TokenType::LambdaLSquare)) {
    if (Left.BlockParameterCount > 1)
      return true;
    if (Left.Role) {
      if (const FormatToken *Comma = Left.Role->lastComma()) {
        const FormatToken *Next = Comma->getNextNonComment();
        if (Next && !Next->isOneOf(TokenType::LambdaLSquare, tok::left_brace,
                                   tok::caret))
          return true;
      }
    }
  }

  // Rule 20.
  return false;
}

// Whether the parser would end Line's statement at a line break before
// Right, comments aside.
static bool breakEndsJSStatement(const AdditionalKeywords &Keywords,
                                 const AnnotatedLine &Line,
                                 const FormatToken &Right) {
  const FormatToken *Previous = Right.getPreviousNonComment();
  const FormatToken *Next =
      Right.is(tok::comment) ? Right.getNextNonComment() : &Right;
  if (!Previous || !Next ||
      !jsBreakEndsStatement(Keywords, Previous, Next, /*LineHasAt=*/false))
    return false;
  // Rare enough to look for an annotation only now.
  bool HasAt = false;
  for (const FormatToken *Tok = Line.First; Tok && Tok != Next;
       Tok = Tok->Next)
    HasAt = HasAt || Tok->is(tok::at);
  return !HasAt || jsBreakEndsStatement(Keywords, Previous, Next, true);
}

bool TokenAnnotator::canBreakBefore(const AnnotatedLine &Line,
                                    const FormatToken &Right) {
  const FormatToken &Left = *Right.Previous;

  // No line break after tokens that would then read as a conflict marker.
  if (startsAsConflictMarker(Line, Left))
    return false;

  // Nor right after text kept as written that touches the token: the next
  // run finds whitespace there and, keeping the two on one line, a blank.
  if (Left.is(TokenType::ImplicitStringLiteral) &&
      Right.WhitespaceRange.getBegin() == Right.WhitespaceRange.getEnd())
    return false;

  // Rule 1: Java.
  if (Style.Language == LK::Java) {
    if (Left.isOneOf(Keywords.kw_throws, Keywords.kw_extends,
                     Keywords.kw_implements))
      return false;
    if (Right.isOneOf(Keywords.kw_throws, Keywords.kw_extends,
                      Keywords.kw_implements))
      return true;
  }

  // Rule 2: JavaScript.
  if (Style.Language == LK::JavaScript) {
    // A break the next run would read as the end of the statement (an
    // inserted semicolon) would split the line there.
    if (breakEndsJSStatement(Keywords, Line, Right))
      return false;
    // Rule 2.1: a break here would insert a semicolon.
    const FormatToken *NonComment = Right.getPreviousNonComment();
    if (NonComment &&
        (NonComment->isOneOf(tok::keyword_return, tok::keyword_continue,
                             tok::keyword_break, tok::keyword_throw,
                             tok::keyword_static, tok::keyword_public,
                             tok::keyword_private, tok::keyword_protected) ||
         NonComment->isOneOf(Keywords.kw_yield, Keywords.kw_interface,
                             Keywords.kw_type, Keywords.kw_readonly,
                             Keywords.kw_abstract, Keywords.kw_get,
                             Keywords.kw_set, Keywords.kw_async,
                             Keywords.kw_await)))
      return false;
    // Rule 2.2: a break would end the statement before a call or subscript.
    if (Right.NestingLevel == 0 &&
        Right.isOneOf(tok::left_bracket, tok::left_paren) &&
        (Left.getIdentifierInfo() ||
         Left.isOneOf(tok::right_bracket, tok::right_paren)))
      return false;
    // Rule 2.3.
    if (Left.is(TokenType::FatArrow) && Right.is(tok::left_brace))
      return false;
    // Not before a trailing comment: broken off at the end of the line, the
    // next run may find it a line of its own (see rule 8).
    if (Left.is(TokenType::JsTypeColon) && !Right.isTrailingComment())
      return true;
    // Rule 2.4.
    if (Left.is(tok::exclaim) && Right.is(tok::colon))
      return false;
    // Rule 2.5: "is" as a type guard, unless it is a property name.
    if (Right.is(Keywords.kw_is)) {
      const FormatToken *Next = Right.getNextNonComment();
      if (!Next || Next->isNot(tok::colon))
        return false;
    }
    // Rule 2.6.
    if (Left.is(Keywords.kw_in))
      return Style.BreakBeforeBinaryOperators == BOS::None;
    if (Right.is(Keywords.kw_in))
      return Style.BreakBeforeBinaryOperators != BOS::None;
    // Rule 2.7.
    if (Right.isOneOf(Keywords.kw_as, Keywords.kw_extends, Keywords.kw_infer))
      return false;
    if ((Left.is(TokenType::JsNonNullAssertion) || Left.is(Keywords.kw_as)) &&
        !Right.isTrailingComment())
      return true;
    // Rule 2.8.
    if (Left.is(Keywords.kw_declare) &&
        (Right.isOneOf(Keywords.kw_module, tok::keyword_namespace,
                       Keywords.kw_function, tok::keyword_class,
                       tok::keyword_enum) ||
         Right.isOneOf(Keywords.kw_interface, Keywords.kw_type,
                       Keywords.kw_var, Keywords.kw_let, tok::keyword_const)))
      return false;
    // Rule 2.9.
    if (Left.isOneOf(Keywords.kw_module, tok::keyword_namespace) &&
        (Right.is(tok::identifier) || Right.isStringLiteral()))
      return false;
    // Rule 2.10: template strings.
    if (Right.is(TokenType::TemplateString) && Right.closesScope())
      return false;
    if (Left.is(tok::identifier) && Right.is(TokenType::TemplateString))
      return false;
    if (Left.is(TokenType::TemplateString) && Left.opensScope())
      return true;
  }

  // Rule 3.
  if (Left.is(tok::at) || Left.isObjCAtKeyword(tok::objc_at_interface))
    return false;
  // Rule 4. Not before a comment ending the line (see rule 8).
  if (Left.isOneOf(TokenType::JavaAnnotation, TokenType::LeadingJavaAnnotation))
    return Right.isNot(tok::left_paren) && !Right.isTrailingComment() &&
           !(Right.is(tok::comment) && !Right.getNextNonComment());
  // Rule 5. Not before one of a pack ("&&..."): after a break there no
  // blank on the line tells the next run's vote the alignment.
  if (Right.is(TokenType::PointerOrReference))
    return Line.IsMultiVariableDeclStmt ||
           (Style.PointerAlignment == PAS::Right &&
            (!Right.Next ||
             !Right.Next->isOneOf(TokenType::FunctionDeclarationName,
                                  tok::ellipsis)));
  // Rule 6.
  if (Right.isOneOf(TokenType::StartOfName, TokenType::FunctionDeclarationName,
                    tok::keyword_operator))
    return true;
  // Rule 7.
  if (Left.is(TokenType::PointerOrReference))
    return false;
  // Rule 8. Comments that only comments follow to the end of the line count
  // as trailing: broken off after a ';', the next run finds them a line of
  // their own.
  // Without a column limit a block comment alone on a directive's
  // continuation line in the input may start that line again: where the
  // layout breaks after a comment the input breaks before, the next run
  // finds the comment alone on its line.
  // Not after a list's '{' where a directive follows the comment: alone on
  // its line there, the next run finds it a line of its own before that.
  if (Right.isTrailingComment() ||
      (Right.is(tok::comment) && !Right.getNextNonComment()))
    return (Left.BlockKind == BraceBlockKind::BracedInit &&
            !directiveFollows(Right)) ||
           (Left.is(TokenType::CtorInitializerColon) &&
            Style.BreakConstructorInitializers == BCIS::AfterColon) ||
           (Style.ColumnLimit == 0 && Line.InPPDirective &&
            Right.is(TokenType::BlockComment) && Right.NewlinesBefore > 0);
  // Rule 9: conditional expressions.
  if (Left.is(tok::question) && Right.is(tok::colon))
    return false;
  if (Right.isOneOf(tok::question, TokenType::ConditionalExpr))
    return Style.BreakBeforeTernaryOperators;
  if (Left.isOneOf(TokenType::ConditionalExpr, tok::question))
    return !Style.BreakBeforeTernaryOperators;
  // Rule 10.
  if (Left.is(TokenType::InheritanceColon))
    return Style.BreakInheritanceList == BILS::AfterColon;
  if (Right.is(TokenType::InheritanceColon))
    return Style.BreakInheritanceList != BILS::AfterColon;
  // Rule 11.
  if (Right.is(TokenType::ObjCMethodExpr) && Right.isNot(tok::right_bracket) &&
      Left.isNot(TokenType::SelectorName))
    return true;
  // Rule 12.
  if (Right.is(tok::colon) &&
      !Right.isOneOf(TokenType::CtorInitializerColon, TokenType::InlineAsmColon))
    return false;
  // Rule 13: after a dictionary or selector colon.
  if (Left.is(tok::colon) &&
      Left.isOneOf(TokenType::DictLiteral, TokenType::ObjCMethodExpr)) {
    if (!isProtoLike(Style))
      return true;
    if (!Style.AlwaysBreakBeforeMultilineStrings && Right.isStringLiteral())
      return false;
    if (Right.isOneOf(tok::left_brace, tok::less) &&
        Right.is(TokenType::DictLiteral))
      return false;
    if (Right.is(TokenType::ArrayInitializerLSquare))
      return false;
    return true;
  }
  // Rule 14.
  if (Right.is(tok::right_bracket) && Right.MatchingParen &&
      Right.MatchingParen->is(TokenType::ProtoExtensionLSquare))
    return false;
  if (Right.is(TokenType::SelectorName) ||
      (Right.is(tok::identifier) && Right.Next &&
       Right.Next->is(TokenType::ObjCMethodExpr)))
    return Left.isNot(tok::period);
  // Rule 15.
  if ((Left.is(tok::right_paren) && Line.Type == LineType::ObjCProperty) ||
      Left.ClosesTemplateDeclaration ||
      Left.is(TokenType::FunctionAnnotationRParen))
    return true;
  // Rule 16.
  if (Right.isOneOf(TokenType::OverloadedOperator,
                    TokenType::OverloadedOperatorLParen,
                    TokenType::RangeBasedForLoopColon))
    return false;
  if (Left.is(TokenType::RangeBasedForLoopColon))
    return true;
  if (Left.is(TokenType::TemplateCloser) && Right.is(TokenType::TemplateOpener))
    return true;
  // Rule 17.
  if (Left.isOneOf(tok::keyword_operator, TokenType::TemplateCloser,
                   TokenType::UnaryOperator))
    return false;
  // Rule 18: a pure specifier "= 0", and "= {" outside braced-list style.
  if (Left.is(tok::equal) &&
      !Right.isOneOf(tok::keyword_delete, tok::keyword_default) &&
      Line.Type == LineType::VirtualFunctionDecl && Left.NestingLevel == 0)
    return false;
  if (Left.is(tok::equal) && Right.is(tok::left_brace) &&
      !Style.Cpp11BracedListStyle)
    return false;
  // Rule 19.
  if (Left.is(tok::left_paren) && Left.is(TokenType::AttributeParen))
    return false;
  if (Left.is(tok::left_paren) && Left.Previous &&
      Left.Previous->isOneOf(TokenType::CastRParen, TokenType::BinaryOperator))
    return false;
  // Rule 20.
  if (Right.isOneOf(tok::right_paren, TokenType::ImplicitStringLiteral,
                    TokenType::TemplateCloser))
    return false;
  if (Right.is(tok::right_bracket) && Right.MatchingParen &&
      Right.MatchingParen->is(TokenType::LambdaLSquare))
    return false;
  if (Right.is(tok::right_brace))
    return Right.MatchingParen &&
           Right.MatchingParen->BlockKind == BraceBlockKind::Block;
  // Rule 21.
  if (Left.is(TokenType::TrailingAnnotation))
    return !Right.isOneOf(tok::left_brace, tok::semicolon, tok::equal,
                          tok::left_paren, tok::less, tok::colon_colon);
  // Rule 22.
  if (Right.is(tok::keyword___attribute))
    return true;
  // Rule 23.
  if (Right.is(tok::left_bracket) && Right.is(TokenType::AttributeSquare))
    return true;
  if (Left.is(tok::identifier) && Right.isStringLiteral())
    return true;
  if (Right.is(tok::identifier) && Right.Next &&
      Right.Next->is(TokenType::DictLiteral))
    return true;
  // Rule 24.
  if (Left.is(TokenType::CtorInitializerColon))
    return Style.BreakConstructorInitializers == BCIS::AfterColon;
  if (Right.is(TokenType::CtorInitializerColon))
    return Style.BreakConstructorInitializers != BCIS::AfterColon;
  // Rule 25.
  if (Style.BreakConstructorInitializers == BCIS::BeforeComma) {
    if (Left.is(TokenType::CtorInitializerComma))
      return false;
    if (Right.is(TokenType::CtorInitializerComma))
      return true;
  }
  if (Style.BreakInheritanceList == BILS::BeforeComma) {
    if (Left.is(TokenType::InheritanceComma))
      return false;
    if (Right.is(TokenType::InheritanceComma))
      return true;
  }
  // Rule 26.
  if ((Left.is(tok::greater) && Right.is(tok::greater)) ||
      (Left.is(tok::less) && Right.is(tok::less)))
    return false;
  // Rule 27: before a binary operator, when the style breaks there.
  if (Right.is(TokenType::BinaryOperator) &&
      Style.BreakBeforeBinaryOperators != BOS::None &&
      (Style.BreakBeforeBinaryOperators == BOS::All ||
       Right.getPrecedence() != prec::Assignment))
    return true;
  // Rule 28.
  if (Left.is(TokenType::ArrayInitializerLSquare))
    return true;
  if (Right.is(tok::keyword_typename) && Left.isNot(tok::keyword_const))
    return true;
  // Rule 29: after a binary operator, when the style breaks there.
  if ((Left.getPrecedence() > prec::Comma ||
       Left.is(TokenType::BinaryOperator)) &&
      !Left.isOneOf(tok::arrow_star, tok::less_less) &&
      Style.BreakBeforeBinaryOperators != BOS::All &&
      (Style.BreakBeforeBinaryOperators == BOS::None ||
       Left.getPrecedence() == prec::Assignment))
    return true;
  // Rule 30: inside a double-bracket attribute.
  if ((Left.is(TokenType::AttributeSquare) && Right.is(tok::left_bracket)) ||
      (Left.is(tok::right_bracket) && Right.is(TokenType::AttributeSquare)))
    return false;
  // Rule 31.
  return Left.isOneOf(tok::comma, tok::colon_colon, tok::semicolon,
                      tok::left_brace, tok::keyword_class, tok::keyword_struct,
                      tok::comment) ||
         Right.isMemberAccess() ||
         Right.isOneOf(TokenType::TrailingReturnArrow, TokenType::LambdaArrow,
                       tok::less_less, tok::colon, tok::left_bracket,
                       tok::at) ||
         (Left.is(tok::right_paren) &&
          Right.isOneOf(tok::identifier, tok::keyword_const)) ||
         (Left.is(tok::left_paren) && Right.isNot(tok::right_paren)) ||
         (Left.is(TokenType::TemplateOpener) &&
          Right.isNot(TokenType::TemplateCloser));
}

unsigned TokenAnnotator::splitPenalty(const AnnotatedLine &Line,
                                      const FormatToken &Tok,
                                      bool InFunctionDecl) {
  const FormatToken &Left = *Tok.Previous;
  const FormatToken &Right = Tok;

  // Rule 1.
  if (Left.is(tok::semicolon))
    return 0;

  // Rule 2.
  if (Style.Language == LK::Java) {
    if (Right.isOneOf(Keywords.kw_extends, Keywords.kw_throws))
      return 1;
    if (Right.is(Keywords.kw_implements))
      return 2;
    if (Left.is(tok::comma) && Left.NestingLevel == 0)
      return 3;
  } else if (Style.Language == LK::JavaScript) {
    // Rule 3.
    if (Right.is(Keywords.kw_function) && Left.isNot(tok::comma))
      return 100;
    // Rule 4.
    if (Left.is(TokenType::JsTypeColon))
      return 35;
    // Rule 5.
    if ((Left.is(TokenType::TemplateString) &&
         Left.TokenText.endswith("${")) ||
        (Right.is(TokenType::TemplateString) &&
         Right.TokenText.startswith("}")))
      return 100;
    // Rule 6: an empty pair.
    if (Left.opensScope() && Right.closesScope())
      return 200;
  }

  // Rule 7.
  if (Right.is(tok::identifier) && Right.Next &&
      Right.Next->is(TokenType::DictLiteral))
    return 1;
  // Rule 8.
  if (Right.is(tok::left_bracket) && Style.Language == LK::Proto)
    return 1;
  // Rule 9.
  if (Right.is(tok::left_bracket) && Left.is(tok::right_bracket))
    return 200;
  // Rule 10.
  if (Right.is(TokenType::LambdaLSquare) && Left.is(tok::equal))
    return 35;
  // Rule 11: a subscript.
  if (Right.is(tok::left_bracket) &&
      !Right.isOneOf(TokenType::ObjCMethodExpr, TokenType::LambdaLSquare,
                     TokenType::ArrayInitializerLSquare,
                     TokenType::DesignatedInitializerLSquare,
                     TokenType::AttributeSquare))
    return 500;
  // Rule 12.
  if (Left.is(tok::colon_colon) ||
      (Right.is(tok::period) && Style.Language == LK::Proto))
    return 500;
  // Rule 13: before a declared name.
  if (Right.isOneOf(TokenType::StartOfName, TokenType::FunctionDeclarationName,
                    tok::keyword_operator)) {
    if (Line.startsWith(tok::keyword_for) && Right.PartOfMultiVariableDeclStmt)
      return 3;
    if (Left.is(TokenType::StartOfName))
      return 110;
    if (InFunctionDecl && Right.NestingLevel == 0)
      return Style.PenaltyReturnTypeOnItsOwnLine;
    return 200;
  }
  // Rule 14.
  if (Right.is(TokenType::PointerOrReference))
    return 190;
  // Rule 15.
  if (Right.is(TokenType::LambdaArrow))
    return 110;
  // Rule 16.
  if (Left.is(tok::equal) && Right.is(tok::left_brace))
    return 160;
  // Rule 17.
  if (Left.is(TokenType::CastRParen))
    return 100;
  // Rule 18.
  if (Left.isOneOf(tok::keyword_class, tok::keyword_struct))
    return 5000;
  // Rule 19.
  if (Left.is(tok::comment))
    return 1000;
  // Rule 20.
  if (Left.isOneOf(TokenType::RangeBasedForLoopColon,
                   TokenType::InheritanceColon,
                   TokenType::CtorInitializerColon))
    return 2;
  // Rule 21: a member access is cheap to break before when a further call
  // follows it in the chain.
  if (Right.isMemberAccess()) {
    if (Right.NextOperator && Right.NextOperator->Previous &&
        Right.NextOperator->Previous->closesScope())
      return 35;
    return 150;
  }
  // Rule 22.
  if (Right.is(TokenType::TrailingAnnotation) &&
      (!Right.Next || Right.Next->isNot(tok::left_paren))) {
    if (Line.startsWith(TokenType::ObjCMethodSpecifier))
      return 10;
    // A short annotation reads better on the declaration's line.
    return (Left.is(tok::right_paren) ? 100 : 120) +
           (Right.TokenText.size() < 10 ? 50 : 0);
  }
  // Rule 23.
  if (Line.startsWith(tok::keyword_for) && Left.is(tok::equal))
    return 4;
  // Rule 24.
  if (Right.is(TokenType::SelectorName))
    return 0;
  // Rule 25.
  if (Left.is(tok::colon) && Left.is(TokenType::ObjCMethodExpr))
    return Line.MightBeFunctionDecl ? 50 : 500;
  // Rule 26: an Objective-C category.
  if (Line.Type == LineType::ObjCDecl && Left.is(tok::left_paren) &&
      Left.Previous && Left.Previous->isOneOf(tok::identifier, tok::greater))
    return 500;
  // Rule 27.
  if (Left.is(tok::left_paren) && InFunctionDecl &&
      Style.AlignAfterOpenBracket !=
          FormatStyle::BracketAlignmentStyle::DontAlign)
    return 100;
  // Rule 28.
  if (Left.is(tok::left_paren) && Left.Previous &&
      (Left.Previous->is(tok::keyword_for) || Left.Previous->isIf()))
    return 1000;
  // Rule 29.
  if (Left.is(tok::equal) && InFunctionDecl)
    return 110;
  // Rule 30.
  if (Right.is(tok::right_brace))
    return 1;
  // Rule 31.
  if (Left.is(TokenType::TemplateOpener))
    return 100;
  // Rule 32.
  if (Left.opensScope()) {
    if (Style.AlignAfterOpenBracket ==
        FormatStyle::BracketAlignmentStyle::DontAlign)
      return 0;
    if (Left.is(tok::left_brace) && !Style.Cpp11BracedListStyle)
      return 19;
    return Left.ParameterCount > 1 ? Style.PenaltyBreakBeforeFirstCallParameter
                                   : 19;
  }
  // Rule 33.
  if (Left.is(TokenType::JavaAnnotation))
    return 50;
  // Rule 34.
  if (Left.is(TokenType::UnaryOperator))
    return 60;
  // Rule 35: keep a label string with its value.
  if (Left.isOneOf(tok::plus, tok::comma) && Left.Previous &&
      Left.Previous->isLabelString() &&
      (Left.NextOperator || Left.OperatorIndex != 0))
    return 50;
  // Rule 36.
  if (Right.is(tok::plus) && Left.isLabelString() &&
      (Right.NextOperator || Right.OperatorIndex != 0))
    return 25;
  // Rule 37.
  if (Left.is(tok::comma))
    return 1;
  // Rule 38.
  if (Right.is(tok::less_less)) {
    if (Left.isLabelString() &&
        (Right.NextOperator || Right.OperatorIndex != 1))
      return 25;
    if (Left.isNot(tok::right_paren) || Right.OperatorIndex > 0)
      return 2;
    return 1;
  }
  // Rule 39.
  if (Left.ClosesTemplateDeclaration)
    return Style.PenaltyBreakTemplateDeclaration;
  // Rule 40.
  if (Left.is(TokenType::ConditionalExpr))
    return prec::Conditional;
  // Rule 41.
  prec::Level Level = Left.getPrecedence();
  if (Level == prec::Unknown)
    Level = Right.getPrecedence();
  if (Level == prec::Assignment)
    return Style.PenaltyBreakAssignment;
  if (Level != prec::Unknown)
    return Level;
  // Rule 42.
  return 3;
}

} // namespace format
} // namespace quorl
