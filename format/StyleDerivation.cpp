//===- StyleDerivation.cpp - Style values read off the text ---------------===//
//
// The votes behind the formatting pass's derived pointer alignment,
// language standard and bin-packing (StyleDerivation.h).
//
//===----------------------------------------------------------------------===//

#include "format/StyleDerivation.h"

#include "format/FormatToken.h"
#include "support/StringExtras.h"

using namespace oxil;

namespace quorl {
namespace format {

namespace {

/// Whether the star or ampersand Tok stands between a type and what it
/// declares, so that the side it is written against is a choice the
/// layout repeats. Against anything else (an operator, a brace, a '#') the
/// spacing rules decide its spaces, and a vote there could turn on the
/// text a run itself wrote.
bool canVoteOnAlignment(const AnnotatedLine &Line, const FormatToken &Tok) {
  const FormatToken *Prev = Tok.Previous, *Next = Tok.Next;
  if (!Prev || !Next)
    return false;
  // One spelled as a word ("and", "bitand") has blanks on both sides under
  // either alignment.
  if (!Tok.TokenText.empty() && oxil::isAlpha(Tok.TokenText[0]))
    return false;
  // Beside an operator, before a star that is no declarator, before one
  // the input parts from it ("* *", "&& &", also by a line break: kept
  // apart as the input has them, or touching under either alignment),
  // before one it would join ("& &="), before "final" or "override" and
  // after a parameter list the spacing rules decide alone.
  if (Prev->is(TokenType::BinaryOperator) ||
      Next->is(TokenType::BinaryOperator) ||
      (Next->isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand) &&
       (Next->isNot(TokenType::PointerOrReference) ||
        Next->WhitespaceRange.getBegin() != Next->WhitespaceRange.getEnd())) ||
      (Tok.TokenText.size() == 1 && Next->TokenText.startswith(Tok.TokenText) &&
       Next->WhitespaceRange.getBegin() != Next->WhitespaceRange.getEnd()) ||
      Next->TokenText == "final" || Next->TokenText == "override" ||
      (Prev->is(tok::right_paren) && Line.MightBeFunctionDecl))
    return false;
  bool TypeBefore = Prev->getIdentifierInfo() ||
                    Prev->isOneOf(tok::greater, tok::right_paren) ||
                    Prev->is(TokenType::TemplateCloser);
  bool DeclaratorAfter =
      Next->getIdentifierInfo() ||
      Next->isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand, tok::left_paren,
                    tok::right_paren, tok::left_bracket, tok::comma,
                    tok::ellipsis) ||
      Next->is(TokenType::TemplateCloser);
  return TypeBefore && DeclaratorAfter;
}

} // namespace

int countVariableAlignments(const AnnotatedLine &Line) {
  auto HasWhitespaceBefore = [](const FormatToken &Tok) {
    return Tok.WhitespaceRange.getBegin() != Tok.WhitespaceRange.getEnd();
  };
  int AlignmentDiff = 0;
  for (const AnnotatedLine *Child : Line.Children)
    AlignmentDiff += countVariableAlignments(*Child);
  // A line declaring several variables writes its stars against the names
  // under either alignment: a vote there would only repeat the layout of
  // the run before.
  if (Line.IsMultiVariableDeclStmt)
    return AlignmentDiff;
  for (const FormatToken *Tok = Line.First; Tok && Tok->Next;
       Tok = Tok->Next) {
    if (!Tok->is(TokenType::PointerOrReference) ||
        !canVoteOnAlignment(Line, *Tok))
      continue;
    bool SpaceBefore = HasWhitespaceBefore(*Tok);
    bool SpaceAfter = HasWhitespaceBefore(*Tok->Next);
    // A line break beside the star is the layout's, on either side: the
    // side on the star's line votes alone.
    bool BreakBefore = Tok->NewlinesBefore > 0;
    bool BreakAfter = Tok->Next->NewlinesBefore > 0;
    if (BreakBefore && BreakAfter)
      continue;
    // Before another star the space after is the same under either
    // alignment: after a break the space after the run of stars, before
    // the name they declare, votes for the line, as the layout writes it
    // there. Without such a name, or before a pack's "...", after which
    // the spaces are the same too, nothing does.
    auto IsStar = [](const FormatToken &T) {
      return T.isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand);
    };
    if (BreakBefore && (IsStar(*Tok->Next) || Tok->Next->is(tok::ellipsis))) {
      const FormatToken *Last = Tok->Next;
      while (Last->Next && IsStar(*Last->Next) &&
             !HasWhitespaceBefore(*Last->Next))
        Last = Last->Next;
      const FormatToken *Name = Last->Next;
      if (Tok->Next->is(tok::ellipsis) || HasWhitespaceBefore(*Tok->Next) ||
          !Name || !Name->getIdentifierInfo() || Name->NewlinesBefore > 0)
        continue;
      SpaceAfter = HasWhitespaceBefore(*Name);
    }
    if (BreakAfter)
      SpaceAfter = !SpaceBefore;
    if (BreakBefore)
      SpaceBefore = !SpaceAfter;
    if (SpaceBefore && !SpaceAfter)
      ++AlignmentDiff;
    if (!SpaceBefore && SpaceAfter)
      --AlignmentDiff;
  }
  return AlignmentDiff;
}

bool hasCpp03IncompatibleFormat(const SmallVectorImpl<AnnotatedLine *> &Lines) {
  for (const AnnotatedLine *Line : Lines) {
    if (hasCpp03IncompatibleFormat(Line->Children))
      return true;
    for (const FormatToken *Tok = Line->First->Next; Tok; Tok = Tok->Next) {
      if (Tok->WhitespaceRange.getBegin() != Tok->WhitespaceRange.getEnd())
        continue;
      if (Tok->is(tok::colon_colon) &&
          Tok->Previous->is(TokenType::TemplateOpener))
        return true;
      if (Tok->is(TokenType::TemplateCloser) &&
          Tok->Previous->is(TokenType::TemplateCloser))
        return true;
    }
  }
  return false;
}

void countPackingVotes(const AnnotatedLine &Line, bool &BinPacked,
                       bool &OnePerLine) {
  if (BinPacked || !Line.First->Next)
    return;
  for (const FormatToken *Tok = Line.First->Next; Tok != Line.Last;
       Tok = Tok->Next) {
    if (Tok->PackingKind == ParameterPackingKind::BinPacked) {
      BinPacked = true;
      return;
    }
    if (Tok->PackingKind == ParameterPackingKind::OnePerLine)
      OnePerLine = true;
  }
}

} // namespace format
} // namespace quorl
