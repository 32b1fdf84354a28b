//===- TokenAnnotator.cpp - Annotating lines, comment-line levels ---------===//
//
// The annotator's entry: each line is typed by the annotating parser
// (AnnotatingParser.cpp), then, unless it is invalid, its expressions get
// their fake parentheses (ExpressionParser.cpp). Comment-only lines take
// the level of the code they describe.
//
//===----------------------------------------------------------------------===//

#include "format/TokenAnnotator.h"

#include "format/AnnotatingParser.h"

using namespace quorl;
using namespace quorl::format;

namespace {
// Deeper lines are generated code, left as written.
constexpr unsigned MaxNestingLevel = 50;
} // namespace

void TokenAnnotator::annotate(AnnotatedLine &Line) {
  // 1.
  for (AnnotatedLine *Child : Line.Children)
    annotate(*Child);

  // The expression marks start empty on every token, also on those a line
  // type decided early leaves unpassed: a line is annotated once per
  // parsing run, and the marks must not add up.
  for (FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
    Tok->StartsBinaryExpression = false;
    Tok->EndsBinaryExpression = false;
    if (Tok->HoldsExpressionMarks) {
      Tok->FakeLParens.clear();
      Tok->FakeRParens = 0;
      Tok->OperatorIndex = 0;
      Tok->NextOperator = nullptr;
      Tok->HoldsExpressionMarks = false;
    }
    // Outside a directive escaped line breaks inside a line break nothing:
    // the next run, which finds the line joined, must read it alike.
    if (!Line.InPPDirective && Tok != Line.First && Tok->NewlinesBefore > 0 &&
        !Tok->HasUnescapedNewline)
      Tok->NewlinesBefore = 0;
  }

  // 2.
  AnnotatingParser Parser(Style, Line, Keywords);
  Line.Type = Parser.parseLine();
  // An unterminated block comment is no comment any more.
  Line.LeadingKind = AnnotatedLine::leadingKind(Line.First);

  // 3.
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
    if (Tok->NestingLevel > MaxNestingLevel) {
      Line.Type = LineType::Invalid;
      break;
    }
  }

  // 4.
  if (Line.Type == LineType::Invalid)
    return;
  parseExpressions(Style, Keywords, Line);

  // 5.
  if (Line.startsWith(TokenType::ObjCMethodSpecifier))
    Line.Type = LineType::ObjCMethodDecl;
  else if (Line.startsWith(TokenType::ObjCDecl))
    Line.Type = LineType::ObjCDecl;
  else if (Line.startsWith(TokenType::ObjCProperty))
    Line.Type = LineType::ObjCProperty;

  // 6.
  Line.First->SpacesRequiredBefore = 1;
  Line.First->CanBreakBefore = Line.First->MustBreakBefore;
}

void TokenAnnotator::setCommentLineLevels(
    oxil::SmallVectorImpl<AnnotatedLine *> &Lines) {
  const AnnotatedLine *NextNonCommentLine = nullptr;
  for (auto I = Lines.rbegin(), E = Lines.rend(); I != E; ++I) {
    AnnotatedLine &Line = **I;
    // The walk reads each line of a whole run, long after the run's
    // annotation: the line a few ahead is fetched meanwhile.
    if (E - I > 8)
      __builtin_prefetch(I[8]);
    setCommentLineLevel(Line, NextNonCommentLine);

    // 4.
    setCommentLineLevels(Line.Children);
  }
}

bool TokenAnnotator::isCommentLine(const AnnotatedLine &Line) {
  // Only when every token is a comment is the leading kind one.
  return Line.LeadingKind == tok::comment;
}

void TokenAnnotator::setCommentLineLevel(
    AnnotatedLine &Line, const AnnotatedLine *&NextNonCommentLine) {
  // 1.
  bool CommentLine = isCommentLine(Line);

  // 2. A comment aligned with the code after it belongs to that code;
  // before unindented directives it stays in column 0.
  // Not to a line left as written: that stays at its input column
  // whatever its level, and the comment would leave it.
  // Nor to the end of the input on the last line of text, whose column is
  // only where that line ends.
  if (CommentLine && NextNonCommentLine &&
      NextNonCommentLine->Type != LineType::Invalid &&
      NextNonCommentLine->First->isNot(tok::right_brace) &&
      !(NextNonCommentLine->First->is(tok::end_of_file) &&
        NextNonCommentLine->First->NewlinesBefore == 0) &&
      NextNonCommentLine->First->NewlinesBefore <= 1 &&
      NextNonCommentLine->First->OriginalColumn ==
          Line.First->OriginalColumn) {
    bool BeforeUnindentedDirective =
        Style.IndentPPDirectives !=
            FormatStyle::PPDirectiveIndentStyle::BeforeHash &&
        (NextNonCommentLine->Type == LineType::PreprocessorDirective ||
         NextNonCommentLine->Type == LineType::Import);
    Line.Level = BeforeUnindentedDirective ? 0 : NextNonCommentLine->Level;
    Line.BeforeUnindentedDirective = BeforeUnindentedDirective;
  } else {
    Line.BeforeUnindentedDirective = false;
    // 3. A line starting with '}' is none, which the test above reads
    // only when a comment line asks: most lines are never asked.
    NextNonCommentLine = &Line;
  }
}
