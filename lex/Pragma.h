//===- Pragma.h - Pragma handlers and the table that finds them -*- C++ -*-===//
//
// A pragma reaches the preprocessor (Preprocessor.h) as "#pragma", as the
// _Pragma operator or as Microsoft's __pragma; the preprocessor hands it to
// its PragmaTable, which finds the handler by namespace and name. The
// built-in handlers are registered by PragmaHandlers.cpp; the preprocessor
// side of each (once, poison, push_macro, regions, hdrstop ...) is in
// PPPragmas.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_PRAGMA_H
#define QUORL_LEX_PRAGMA_H

#include "basic/SourceLocation.h"
#include "support/StringMap.h"
#include "support/StringRef.h"

#include <memory>
#include <string>

namespace quorl {

class Preprocessor;
class Token;

/// How a pragma was introduced.
struct PragmaIntroducer {
  enum Kind : unsigned {
    HashPragma = 0,      // a #pragma directive
    PragmaOperator = 1,  // _Pragma("...")
    MicrosoftPragma = 2, // __pragma(...)
  };
  Kind TheKind;
  SourceLocation Loc; // the hash, or the operator
};

class PragmaNamespace;

/// Handles one pragma name; the line's rest is discarded after it unless
/// the handler read it.
class PragmaHandler {
public:
  explicit PragmaHandler(oxil::StringRef Name) : Name(Name.str()) {}
  virtual ~PragmaHandler();

  oxil::StringRef getName() const { return Name; }
  /// NameTok is the pragma's name token (for the unnamed handler, the
  /// first token of the pragma).
  virtual void HandlePragma(Preprocessor &PP, PragmaIntroducer Introducer,
                            Token &NameTok) = 0;
  virtual PragmaNamespace *getIfNamespace() { return nullptr; }

private:
  std::string Name;
};

/// A handler that does nothing: the pragma is known and its line ignored.
class EmptyPragmaHandler : public PragmaHandler {
public:
  explicit EmptyPragmaHandler(oxil::StringRef Name = "")
      : PragmaHandler(Name) {}
  void HandlePragma(Preprocessor &, PragmaIntroducer, Token &) override {}
};

/// A named group of handlers ("GCC", "quorl"); the unnamed handler, if
/// any, takes the names the group does not know.
class PragmaNamespace : public PragmaHandler {
public:
  explicit PragmaNamespace(oxil::StringRef Name) : PragmaHandler(Name) {}

  /// The handler of Name; the unnamed one unless IgnoreNull; else null.
  PragmaHandler *FindHandler(oxil::StringRef Name,
                             bool IgnoreNull = true) const;
  /// Takes ownership; a name may have one handler only.
  void AddPragma(PragmaHandler *Handler);
  /// Gives the handler back to the caller; null when there is none.
  PragmaHandler *RemovePragmaHandler(oxil::StringRef Name);
  bool IsEmpty() const { return Handlers.empty(); }

  /// Reads the name after the namespace and runs its handler.
  void HandlePragma(Preprocessor &PP, PragmaIntroducer Introducer,
                    Token &NameTok) override;
  PragmaNamespace *getIfNamespace() override { return this; }

private:
  oxil::StringMap<std::unique_ptr<PragmaHandler>> Handlers;
};

/// The root of a preprocessor's pragma handlers.
class PragmaTable : public PragmaNamespace {
public:
  PragmaTable() : PragmaNamespace("") {}
  ~PragmaTable() override;

  /// Reads the pragma's namespace and name and handles the line as far as
  /// the handler wants; Tok is a token to read into.
  virtual void Dispatch(Preprocessor &PP, PragmaIntroducer Introducer,
                        Token &Tok);

  /// Adds Handler to the namespace Namespace (made on first use; "" is the
  /// root). Takes ownership.
  void AddPragmaHandler(oxil::StringRef Namespace, PragmaHandler *Handler);
  /// Removes and gives back the handler; an emptied namespace goes too.
  PragmaHandler *RemovePragmaHandler(oxil::StringRef Namespace,
                                     oxil::StringRef Name);
};

/// Registers the pragmas this preprocessor knows in Table.
void registerBuiltinPragmas(PragmaTable &Table, Preprocessor &PP);

} // namespace quorl

#endif
