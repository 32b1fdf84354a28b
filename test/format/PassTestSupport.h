//===- PassTestSupport.h - Running sorting and fixing passes in tests -*- C++ -*-===//
//
// Helpers for the tests of the passes that run beside the layout engine:
// one pass alone over a text (its own replacements, without layout), and
// sortIncludes over a text, both applied to give the new text.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_FORMAT_PASSTESTSUPPORT_H
#define QUORL_TEST_FORMAT_PASSTESTSUPPORT_H

#include "format/Format.h"
#include "format/FormatStyle.h"
#include "format/TokenAnalyzer.h"
#include "support/Error.h"
#include "support/StringRef.h"
#include "tooling/ApplyReplacements.h"

#include <string>
#include <vector>

namespace passtest {

/// Ranges that cover the whole of Code.
inline std::vector<quorl::tooling::Range> wholeText(oxil::StringRef Code) {
  return {quorl::tooling::Range(0, static_cast<unsigned>(Code.size()))};
}

/// Code with Replaces applied; "<replacements do not apply>" otherwise.
inline std::string applied(oxil::StringRef Code,
                           const quorl::tooling::Replacements &Replaces) {
  oxil::Expected<std::string> Result =
      quorl::tooling::applyAllReplacements(Code, Replaces);
  if (!Result) {
    oxil::consumeError(Result.takeError());
    return "<replacements do not apply>";
  }
  return *Result;
}

/// Code after the pass Pass alone has run over Ranges.
template <typename Pass>
std::string runPass(oxil::StringRef Code,
                    const quorl::format::FormatStyle &Style,
                    const std::vector<quorl::tooling::Range> &Ranges,
                    oxil::StringRef FileName = "pass.cc") {
  quorl::format::Environment Env(Code, FileName, Ranges);
  return applied(Code, Pass(Env, Style).process().first);
}

template <typename Pass>
std::string runPass(oxil::StringRef Code,
                    const quorl::format::FormatStyle &Style) {
  return runPass<Pass>(Code, Style, wholeText(Code));
}

/// Code with its include blocks (or imports) sorted over Ranges.
inline std::string sorted(oxil::StringRef Code,
                          const quorl::format::FormatStyle &Style,
                          oxil::StringRef FileName,
                          const std::vector<quorl::tooling::Range> &Ranges,
                          unsigned *Cursor = nullptr) {
  return applied(Code, quorl::format::sortIncludes(Style, Code, Ranges,
                                                   FileName, Cursor));
}

inline std::string sorted(oxil::StringRef Code,
                          const quorl::format::FormatStyle &Style,
                          oxil::StringRef FileName) {
  return sorted(Code, Style, FileName, wholeText(Code));
}

} // namespace passtest

#endif // QUORL_TEST_FORMAT_PASSTESTSUPPORT_H
