//===- ObjCHeaderGuess.cpp - Telling Objective-C headers from C++ ---------===//
//
// A header named ".h" (or with no extension) may hold either language; only
// its code tells. The guesser is a token analyzer (TokenAnalyzer.h) that
// looks through the annotated lines for Objective-C syntax, Foundation
// names and the roles the annotator gives only to Objective-C constructs.
//
//===----------------------------------------------------------------------===//

#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/TokenAnnotator.h"

#include <algorithm>
#include <iterator>

using namespace quorl;
using namespace quorl::format;

namespace {

// Sorted bytewise for binary search.
constexpr const char *FoundationIdentifiers[] = {
    "CGFloat",
    "CGPoint",
    "CGPointMake",
    "CGPointZero",
    "CGRect",
    "CGRectEdge",
    "CGRectInfinite",
    "CGRectMake",
    "CGRectNull",
    "CGRectZero",
    "CGSize",
    "CGSizeMake",
    "CGVector",
    "CGVectorMake",
    "NSAffineTransform",
    "NSArray",
    "NSAttributedString",
    "NSBlockOperation",
    "NSBundle",
    "NSCache",
    "NSCalendar",
    "NSCharacterSet",
    "NSCountedSet",
    "NSData",
    "NSDataDetector",
    "NSDecimal",
    "NSDecimalNumber",
    "NSDictionary",
    "NSEdgeInsets",
    "NSHashTable",
    "NSIndexPath",
    "NSIndexSet",
    "NSInteger",
    "NSInvocationOperation",
    "NSLocale",
    "NSMapTable",
    "NSMutableArray",
    "NSMutableAttributedString",
    "NSMutableCharacterSet",
    "NSMutableData",
    "NSMutableDictionary",
    "NSMutableIndexSet",
    "NSMutableOrderedSet",
    "NSMutableSet",
    "NSMutableString",
    "NSNumber",
    "NSNumberFormatter",
    "NSObject",
    "NSOperation",
    "NSOperationQueue",
    "NSOperationQueuePriority",
    "NSOrderedSet",
    "NSPoint",
    "NSPointerArray",
    "NSQualityOfService",
    "NSRange",
    "NSRect",
    "NSRegularExpression",
    "NSSet",
    "NSSize",
    "NSString",
    "NSTimeZone",
    "NSUInteger",
    "NSURL",
    "NSURLComponents",
    "NSURLQueryItem",
    "NSUUID",
    "NSValue",
    "UIImage",
    "UIView",
};
// Adding or removing a name means changing this count as well, or the build stops.
static_assert(std::size(FoundationIdentifiers) == 70,
              "one entry per Foundation identifier");

// Works like strcmp but can run at compile time. The loop stops at the first differing byte or at
// the end of A. For "CGPoint" and "CGPointMake" it stops with 0 against 'M', so a prefix sorts
// before the longer name.
constexpr bool bytewiseLess(const char *A, const char *B) {
  while (*A && *A == *B)
    ++A, ++B;
  // The casts make bytes above 127 sort after ASCII whether or not plain char is signed.
  return static_cast<unsigned char>(*A) < static_cast<unsigned char>(*B);
}
constexpr bool isSortedBytewise() {
  // Each name is compared with the one before it, hence the start at 1. The comparison is strict,
  // so a duplicate fails the check just as a misplaced name does.
  for (size_t I = 1; I < std::size(FoundationIdentifiers); ++I)
    if (!bytewiseLess(FoundationIdentifiers[I - 1], FoundationIdentifiers[I]))
      return false;
  return true;
}
static_assert(isSortedBytewise(), "binary search needs the bytewise order");

// The whole text must match, case included: "NSString" is found, "NSStringRef" is not.
bool isFoundationIdentifier(oxil::StringRef Text) {
  return std::binary_search(
      std::begin(FoundationIdentifiers), std::end(FoundationIdentifiers), Text,
      [](oxil::StringRef A, oxil::StringRef B) { return A.compare(B) < 0; });
}

bool isObjCToken(const FormatToken &Tok, const AdditionalKeywords &Keywords) {
  // The test sits on the token after the "@", so that one can tell a keyword such as @interface
  // from the literals @1, @[ and @{. The first token has no Previous, hence the null check.
  if (Tok.Previous && Tok.Previous->is(tok::at) &&
      (Tok.Tok.getObjCKeywordID() != tok::objc_at_not_keyword ||
       Tok.isOneOf(tok::numeric_constant, tok::left_bracket,
                   tok::left_brace)))
    return true;
  // A single use of a listed name settles the question. The kind check keeps out comments and
  // string literals that merely contain one.
  if (Tok.isOneOf(tok::identifier, tok::raw_identifier) &&
      isFoundationIdentifier(Tok.TokenText))
    return true;
  // Two kinds of test share this list: the kw_ entries match the token's identifier, the TokenType
  // entries the role it was given before this walk.
  return Tok.isOneOf(TokenType::ObjCStringLiteral, Keywords.kw_NS_CLOSED_ENUM,
                     Keywords.kw_NS_ENUM, Keywords.kw_NS_OPTIONS,
                     TokenType::ObjCBlockLBrace, TokenType::ObjCBlockLParen,
                     TokenType::ObjCDecl, TokenType::ObjCForIn,
                     TokenType::ObjCMethodExpr, TokenType::ObjCMethodSpecifier,
                     TokenType::ObjCProperty);
}

// Depth first: a line's child lines after each of its tokens.
bool linesHoldObjC(const oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
                   const AdditionalKeywords &Keywords) {
  for (const AnnotatedLine *Line : Lines) {
    for (const FormatToken *Tok = Line->First; Tok; Tok = Tok->Next) {
      if (isObjCToken(*Tok, Keywords))
        return true;
      // Next stays within one line, so code nested under a token is reached only through Children.
      // An empty list returns false at once, which ends the recursion.
      if (linesHoldObjC(Tok->Children, Keywords))
        return true;
    }
  }
  return false;
}

/// Reads the code of a header and says whether it is Objective-C.
class ObjCHeaderStyleGuesser : public TokenAnalyzer {
public:
  ObjCHeaderStyleGuesser(const Environment &Env, const FormatStyle &Style)
      : TokenAnalyzer(Env, Style) {}

  bool isObjC() const { return IsObjC; }

private:
  // Each parsing run overwrites the result: the last run decides.
  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) override {
    (void)Annotator;
    IsObjC = linesHoldObjC(AnnotatedLines, Tokens.getKeywords());
    // The run proposes no edits; its only result is the flag.
    return {tooling::Replacements(), 0};
  }

  // Without a completed analysis the answer stays false, meaning not Objective-C.
  bool IsObjC = false;
};

} // namespace

bool quorl::format::isObjCHeaderCode(oxil::StringRef FileName,
                                     oxil::StringRef Code) {
  // Declared before the guesser, which is built on it, and so destroyed after it.
  Environment Env(Code, FileName, {});
  ObjCHeaderStyleGuesser Guesser(Env,
                                 getOXILStyle(FormatStyle::LanguageKind::Cpp));
  // Has to come before isObjC(), since analyze() sets the flag during this call. The returned
  // value is not needed.
  Guesser.process();
  return Guesser.isObjC();
}
