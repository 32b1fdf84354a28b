//===- Token.cpp - The raw token record -----------------------------------===//

#include "basic/Token.h"

#include "basic/IdentifierTable.h"

using namespace quorl;

tok::ObjCKeywordKind Token::getObjCKeywordID() const {
  // Raw identifiers carry their text, not an identifier entry.
  if (isAnnotation() || is(tok::raw_identifier))
    return tok::objc_at_not_keyword;
  IdentifierInfo *II = getIdentifierInfo();
  return II ? II->getObjCKeywordID() : tok::objc_at_not_keyword;
}

bool Token::isObjCAtKeyword(tok::ObjCKeywordKind ObjCKey) const {
  if (isAnnotation() || is(tok::raw_identifier))
    return false;
  if (IdentifierInfo *II = getIdentifierInfo())
    return II->getObjCKeywordID() == ObjCKey;
  return false;
}
