//===- AnnotatingParser.h - The parser that types one line -------*- C++ -*-===//
//
// Internal to the token annotator (TokenAnnotator.h). The annotating parser
// walks one AnnotatedLine left to right with a stack of bracket contexts:
// its line-level decisions, bracket parsers and per-token rules are in
// AnnotatingParser.cpp, the role of each token as it is passed in
// TokenRoles.cpp. The expression parser that records fake parentheses
// afterwards is ExpressionParser.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_ANNOTATINGPARSER_H
#define QUORL_FORMAT_ANNOTATINGPARSER_H

#include "format/AnnotatedLine.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "support/SmallPtrSet.h"
#include "support/SmallVector.h"

namespace quorl {
namespace format {

/// C++ and Objective-C.
inline bool isCppLike(const FormatStyle &Style) {
  return Style.Language == FormatStyle::LanguageKind::Cpp ||
         Style.Language == FormatStyle::LanguageKind::ObjC;
}

/// Records the fake parentheses and operator chains of an annotated line
/// that is not invalid.
void parseExpressions(const FormatStyle &Style,
                      const AdditionalKeywords &Keywords, AnnotatedLine &Line);

class AnnotatingParser {
public:
  /// Open bracket contexts beyond which a bracket parser fails as at an
  /// unmatched closer, so that pathological nesting cannot exhaust the
  /// stack; far above the 50 levels after which a line is left alone.
  static constexpr unsigned MaxContexts = 1000;
  /// Nested token consumption (conditionals, operator names) beyond which
  /// the whole line is given up.
  static constexpr unsigned MaxConsumeDepth = 2000;

  AnnotatingParser(const FormatStyle &Style, AnnotatedLine &Line,
                   const AdditionalKeywords &Keywords);

  LineType parseLine();

private:
  /// One open bracket (or the line's base context).
  struct Context {
    Context(tok::TokenKind ContextKind, unsigned BindingStrength,
            bool IsExpression)
        : ContextKind(ContextKind), BindingStrength(BindingStrength),
          IsExpression(IsExpression) {}

    tok::TokenKind ContextKind;
    unsigned BindingStrength;
    bool IsExpression;
    unsigned LongestObjCSelectorName = 0;
    bool ColonIsForRangeExpr = false;
    bool ColonIsDictLiteral = false;
    bool ColonIsObjCMethodExpr = false;
    FormatToken *FirstObjCSelectorName = nullptr;
    FormatToken *FirstStartOfName = nullptr;
    bool CanBeExpression = true; // false after new until a comma
    bool InTemplateArgument = false;
    bool InCtorInitializer = false;
    bool InInheritanceList = false;
    bool CaretFound = false; // a unary '^': an Objective-C block
    bool IsForEachMacro = false;
    bool InCpp11AttributeSpecifier = false;
    bool InCSharpAttributeSpecifier = false;
  };

  /// Pushes a bracket context for its lifetime.
  struct ScopedContextCreator {
    ScopedContextCreator(AnnotatingParser &P, tok::TokenKind Kind,
                         unsigned Increase)
        : P(P) {
      P.Contexts.push_back(Context(Kind,
                                   P.Contexts.back().BindingStrength + Increase,
                                   P.Contexts.back().IsExpression));
    }
    ~ScopedContextCreator() { P.Contexts.pop_back(); }
    AnnotatingParser &P;
  };

  // Line level and brackets (AnnotatingParser.cpp).
  LineType parsePreprocessorDirective();
  bool consumeToken();
  bool consumeColon(FormatToken *Tok);
  bool consumeOperatorName();
  bool parseParens(bool LookForDecls = false);
  bool parseSquare();
  bool parseBrace();
  bool parseAngle();
  void parseConditional();
  bool parseTemplateDeclaration();
  void parseIncludeDirective();
  void parseHasInclude();
  void updateParameterCount(FormatToken *Left, FormatToken *Current);
  bool isCSharpAttributeSpecifier(const FormatToken &Left) const;
  bool isCppStructuredBinding(const FormatToken &Left) const;
  bool isClosureImportStatement(const FormatToken &Tok) const;
  bool isJsTypeAlias() const;
  /// The bracket parser may open one more context.
  bool mayOpenContext() const { return Contexts.size() < MaxContexts; }

  // Passing a token (TokenRoles.cpp).
  void next();
  void resetTokenMetadata(FormatToken *Token);
  bool isCpp11AttributeSpecifier(const FormatToken &Tok) const;
  void updateContext(FormatToken &Current);
  void determineTokenType(FormatToken &Current);
  bool isStartOfName(const FormatToken &Tok) const;
  bool isDeductionGuideArrow(const FormatToken &Current) const;
  TokenType determineStarAmpUsage(const FormatToken &Tok, bool IsExpression,
                                  bool InTemplateArgument) const;
  bool rParenEndsCast(const FormatToken &Tok) const;

  bool is(FormatStyle::LanguageKind Language) const {
    return Style.Language == Language;
  }
  bool isProtoLike() const {
    return is(FormatStyle::LanguageKind::Proto) ||
           is(FormatStyle::LanguageKind::TextProto);
  }

  oxil::SmallVector<Context, 8> Contexts;
  const FormatStyle &Style;
  AnnotatedLine &Line;
  FormatToken *CurrentToken;
  bool AutoFound = false;
  const AdditionalKeywords &Keywords;
  oxil::SmallPtrSet<FormatToken *, 16> NonTemplateLess;
  unsigned ConsumeDepth = 0;
  bool TooDeep = false;
};

} // namespace format
} // namespace quorl

#endif
