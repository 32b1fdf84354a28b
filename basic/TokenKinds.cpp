//===- TokenKinds.cpp - Token kind names ----------------------------------===//

#include "basic/TokenKinds.h"

namespace quorl {
namespace tok {

namespace {

// Builds the kind-to-text lookups by including TokenKinds.def once per use, each time with the
// macro defined that picks out the entries wanted. Token names, directive words and at-keywords
// sit in arrays indexed by enumerator, so their order must match the enums in TokenKinds.h.
// Punctuator and keyword spellings come from switches instead, since other kinds have none and
// fall to the default.
const char *const TokenNames[] = {
#define TOK(X) #X,
#include "basic/TokenKinds.def"
};

// The leading null takes the slot of pp_keyword_none, so the first directive word lands at index
// 1, as in the enum.
const char *const PPKeywordNames[] = {
    nullptr,
#define PPKEYWORD(X) #X,
#include "basic/TokenKinds.def"
};

const char *const ObjCKeywordNames[] = {
#define OBJC_AT_KEYWORD(X) #X,
#include "basic/TokenKinds.def"
};

static_assert(sizeof(TokenNames) / sizeof(TokenNames[0]) == NUM_TOKENS, "");
static_assert(NUM_TOKENS == 380, "the kind numbers are fixed");
// The identifier table keeps a kind in 9 bits.
static_assert(NUM_TOKENS <= 512, "");
// 345 and 346 are adjacent, so no kind lies between the last keyword and the first annotation, the
// lower bound tok::isAnnotation tests.
static_assert(keyword_auto == 76 && keyword___unknown_anytype == 345 &&
                  annotation_unused_346 == 346,
              "");
static_assert(NUM_PP_KEYWORDS == 24 && NUM_OBJC_KEYWORDS == 27, "");

} // namespace

const char *getTokenName(TokenKind Kind) {
  return Kind < NUM_TOKENS ? TokenNames[Kind] : nullptr;
}

const char *getPunctuatorSpelling(TokenKind Kind) {
  switch (Kind) {
#define PUNCTUATOR(X, Y)                                                       \
  case X:                                                                      \
    return Y;
#include "basic/TokenKinds.def"
  default:
    return nullptr;
  }
}

const char *getKeywordSpelling(TokenKind Kind) {
  switch (Kind) {
#define KEYWORD(X, MASK)                                                       \
  case keyword_##X:                                                            \
    return #X;
#define LATE_KEYWORD(X)                                                        \
  case keyword_##X:                                                            \
    return #X;
#include "basic/TokenKinds.def"
  default:
    return nullptr;
  }
}

const char *getPPKeywordSpelling(PPKeywordKind Kind) {
  return Kind < NUM_PP_KEYWORDS ? PPKeywordNames[Kind] : nullptr;
}

const char *getObjCKeywordSpelling(ObjCKeywordKind Kind) {
  return Kind < NUM_OBJC_KEYWORDS ? ObjCKeywordNames[Kind] : nullptr;
}

} // namespace tok
} // namespace quorl
