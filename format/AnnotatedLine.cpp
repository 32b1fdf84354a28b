//===- AnnotatedLine.cpp - Building and releasing annotated lines --------===//

#include "format/AnnotatedLine.h"

namespace quorl {
namespace format {

AnnotatedLine::AnnotatedLine(const UnwrappedLine &Line)
    : Level(Line.Level),
      MatchingOpeningBlockLineIndex(Line.MatchingOpeningBlockLineIndex),
      MatchingClosingBlockLineIndex(Line.MatchingClosingBlockLineIndex),
      InPPDirective(Line.InPPDirective),
      MustBeDeclaration(Line.MustBeDeclaration),
      EndsUnbracedBody(Line.EndsUnbracedBody),
      FirstStartColumn(Line.FirstStartColumn) {
  if (Line.Tokens.empty())
    return;
  First = Line.Tokens.front().Tok;
  First->Previous = nullptr;
  First->JoinedToPrevious = false;
  FormatToken *Current = First;
  // The child lines of the first node are not visited, and the first
  // token's own Children stay as they were.
  for (auto I = std::next(Line.Tokens.begin()), E = Line.Tokens.end(); I != E;
       ++I) {
    const UnwrappedLineNode &Node = *I;
    Current->Next = Node.Tok;
    Node.Tok->Previous = Current;
    Current = Node.Tok;
    Current->Children.clear();
    for (const UnwrappedLine &Child : Node.Children) {
      Children.push_back(new AnnotatedLine(Child));
      Current->Children.push_back(Children.back());
    }
  }
  Last = Current;
  Last->Next = nullptr;
  LeadingKind = leadingKind(First);
}

tok::TokenKind AnnotatedLine::leadingKind(const FormatToken *First) {
  if (!First)
    return tok::unknown;
  const FormatToken *Tok = First;
  while (Tok->is(tok::comment) && Tok->Next)
    Tok = Tok->Next;
  return Tok->Tok.getKind();
}

AnnotatedLine::~AnnotatedLine() {
  for (AnnotatedLine *Child : Children)
    delete Child;
  if (!ReleasesTokens)
    return;
  // Every run walks every line here; a token that holds nothing is only
  // read, so its memory is not written back.
  for (FormatToken *Current = First; Current; Current = Current->Next) {
    if (!Current->Children.empty())
      Current->Children.clear();
    if (Current->Role)
      Current->Role.reset();
  }
}

bool AnnotatedLine::startsWithNamespace() const {
  if (!First)
    return false;
  if (startsWith(tok::keyword_namespace))
    return true;
  const FormatToken *Tok = First->is(tok::comment) ? First->getNextNonComment()
                                                   : First;
  if (Tok && Tok->is(TokenType::NamespaceMacro))
    return true;
  return startsWith(tok::keyword_inline, tok::keyword_namespace) ||
         startsWith(tok::keyword_export, tok::keyword_namespace);
}

} // namespace format
} // namespace quorl
