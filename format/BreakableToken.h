//===- BreakableToken.h - Tokens that can be split over lines ----*- C++ -*-===//
//
// A breakable token is a comment or string literal that the continuation
// indenter (ContinuationIndenter.h) may split over several lines. Only the
// base the indenter holds is declared so far; the kinds come with breaking.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_BREAKABLETOKEN_H
#define QUORL_FORMAT_BREAKABLETOKEN_H

namespace quorl {
namespace format {

class BreakableToken {
public:
  virtual ~BreakableToken() = default;
};

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_BREAKABLETOKEN_H
