//===- PragmaHandlers.cpp - The pragma table and the built-in handlers ---===//
//
// Namespaces of pragma handlers looked up by name, the root table a
// preprocessor dispatches through, and the handlers this preprocessor
// registers. Each handler only reads its name's arguments; the work is done
// by the preprocessor (PPPragmas.cpp).
//
//===----------------------------------------------------------------------===//

#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "basic/Token.h"
#include "lex/Pragma.h"
#include "lex/Preprocessor.h"

#include <cassert>

using namespace quorl;
using namespace oxil;

PragmaHandler::~PragmaHandler() = default;
PragmaTable::~PragmaTable() = default;

//===----------------------------------------------------------------------===//
// Namespaces and the table
//===----------------------------------------------------------------------===//

PragmaHandler *PragmaNamespace::FindHandler(StringRef Name,
                                            bool IgnoreNull) const {
  auto It = Handlers.find(Name);
  if (It != Handlers.end())
    return It->second.get();
  if (IgnoreNull)
    return nullptr;
  // The unnamed handler is stored under the empty name, so the fallback is a second lookup with an
  // empty key.
  It = Handlers.find(StringRef());
  return It == Handlers.end() ? nullptr : It->second.get();
}

void PragmaNamespace::AddPragma(PragmaHandler *Handler) {
  assert(!Handlers.count(Handler->getName()) &&
         "a pragma name has one handler");
  // The handler's own name is the key, and reset makes the map its owner, so the caller must not
  // delete it afterwards.
  Handlers[Handler->getName()].reset(Handler);
}

PragmaHandler *PragmaNamespace::RemovePragmaHandler(StringRef Name) {
  auto It = Handlers.find(Name);
  if (It == Handlers.end())
    return nullptr;
  // Ownership is released before the entry is erased; otherwise erase would destroy the handler
  // about to be returned.
  PragmaHandler *Handler = It->second.release();
  Handlers.erase(It);
  return Handler;
}

void PragmaNamespace::HandlePragma(Preprocessor &PP,
                                   PragmaIntroducer Introducer,
                                   Token &NameTok) {
  // Pragma names are never macro-expanded.
  PP.LexUnexpandedToken(NameTok);
  IdentifierInfo *II = NameTok.isLiteral() || NameTok.isAnnotation() ||
                               NameTok.is(tok::end_of_directive)
                           ? nullptr
                           : NameTok.getIdentifierInfo();
  PragmaHandler *Handler =
      FindHandler(II ? II->getName() : StringRef(), /*IgnoreNull=*/false);
  if (!Handler) {
    PP.Diag(NameTok, diag::warn_pp_unknown_pragma);
    return;
  }
  Handler->HandlePragma(PP, Introducer, NameTok);
}

void PragmaTable::Dispatch(Preprocessor &PP, PragmaIntroducer Introducer,
                           Token &Tok) {
  HandlePragma(PP, Introducer, Tok);
}

void PragmaTable::AddPragmaHandler(StringRef Namespace,
                                   PragmaHandler *Handler) {
  PragmaNamespace *InsertNS = this;
  if (!Namespace.empty()) {
    // IgnoreNull keeps its default of true here, so an unnamed handler in the root is not mistaken
    // for the namespace.
    if (PragmaHandler *Existing = FindHandler(Namespace)) {
      InsertNS = Existing->getIfNamespace();
      assert(InsertNS && "a namespace name is taken by a pragma");
    } else {
      InsertNS = new PragmaNamespace(Namespace);
      // The root owns the new namespace from here on; InsertNS is only borrowed for the insertion
      // below.
      AddPragma(InsertNS);
    }
  }
  InsertNS->AddPragma(Handler);
}

PragmaHandler *PragmaTable::RemovePragmaHandler(StringRef Namespace,
                                                StringRef Name) {
  // The call is qualified because the two-argument overload in this class hides the inherited one.
  if (Namespace.empty())
    return PragmaNamespace::RemovePragmaHandler(Name);
  PragmaHandler *Existing = FindHandler(Namespace);
  PragmaNamespace *NS = Existing ? Existing->getIfNamespace() : nullptr;
  if (!NS)
    return nullptr;
  PragmaHandler *Handler = NS->RemovePragmaHandler(Name);
  // Handler has already left the namespace, so deleting the emptied namespace does not touch it.
  // The inner call gives up ownership, hence the delete.
  if (NS->IsEmpty())
    delete PragmaNamespace::RemovePragmaHandler(Namespace);
  return Handler;
}

//===----------------------------------------------------------------------===//
// Built-in handlers
//===----------------------------------------------------------------------===//

namespace {

/// A handler that passes the name token to one preprocessor operation.
class ForwardingPragmaHandler : public PragmaHandler {
public:
  using Operation = void (*)(Preprocessor &PP, Token &NameTok);
  // Op must not be null, since HandlePragma calls it unchecked; table rows with a null operation
  // get an EmptyPragmaHandler instead.
  ForwardingPragmaHandler(StringRef Name, Operation Op)
      : PragmaHandler(Name), Op(Op) {}
  void HandlePragma(Preprocessor &PP, PragmaIntroducer,
                    Token &NameTok) override {
    Op(PP, NameTok);
  }

private:
  Operation Op;
};

/// One registration: namespace, name, operation (null: known, ignored).
struct BuiltinPragma {
  const char *Namespace;
  const char *Name;
  ForwardingPragmaHandler::Operation Op;
};

// These small functions give the preprocessor's member functions the plain function-pointer type
// that the table stores.
void once(Preprocessor &PP, Token &Tok) { PP.HandlePragmaOnce(Tok); }
void mark(Preprocessor &PP, Token &Tok) { PP.HandlePragmaMark(Tok); }
void poison(Preprocessor &PP, Token &) { PP.HandlePragmaPoison(); }
void systemHeader(Preprocessor &PP, Token &Tok) {
  PP.HandlePragmaSystemHeader(Tok);
}
void pushMacro(Preprocessor &PP, Token &Tok) { PP.HandlePragmaPushMacro(Tok); }
void popMacro(Preprocessor &PP, Token &Tok) { PP.HandlePragmaPopMacro(Tok); }
void dependency(Preprocessor &PP, Token &Tok) {
  PP.HandlePragmaDependency(Tok);
}
void hdrstop(Preprocessor &PP, Token &Tok) { PP.HandlePragmaHdrstop(Tok); }
void message(Preprocessor &PP, Token &Tok) {
  PP.HandlePragmaMessage(Tok, Preprocessor::PragmaMessageKind::Message);
}
void gccWarning(Preprocessor &PP, Token &Tok) {
  PP.HandlePragmaMessage(Tok, Preprocessor::PragmaMessageKind::Warning);
}
void gccError(Preprocessor &PP, Token &Tok) {
  PP.HandlePragmaMessage(Tok, Preprocessor::PragmaMessageKind::Error);
}
void audited(Preprocessor &PP, Token &Tok) {
  PP.HandlePragmaRegion(Tok, Preprocessor::PragmaRegion::ARCCFCodeAudited);
}
void assumeNonNull(Preprocessor &PP, Token &Tok) {
  PP.HandlePragmaRegion(Tok, Preprocessor::PragmaRegion::AssumeNonNull);
}

// The names a compiler's parser reads (diagnostic, visibility, the STDC
// switches, Microsoft's regions) are known here and their lines ignored.
constexpr BuiltinPragma BuiltinPragmas[] = {
    {"", "once", once},
    {"", "mark", mark},
    {"", "poison", poison},
    {"", "push_macro", pushMacro},
    {"", "pop_macro", popMacro},
    {"", "hdrstop", hdrstop},
    {"", "message", message},
    {"", "region", mark},
    {"", "endregion", mark},
    {"GCC", "poison", poison},
    {"GCC", "system_header", systemHeader},
    {"GCC", "dependency", dependency},
    {"GCC", "warning", gccWarning},
    {"GCC", "error", gccError},
    {"GCC", "diagnostic", nullptr},
    {"GCC", "visibility", nullptr},
    {"quorl", "poison", poison},
    {"quorl", "system_header", systemHeader},
    {"quorl", "arc_cf_code_audited", audited},
    {"quorl", "assume_nonnull", assumeNonNull},
    {"quorl", "diagnostic", nullptr},
    {"STDC", "FP_CONTRACT", nullptr},
    {"STDC", "FENV_ACCESS", nullptr},
    {"STDC", "CX_LIMITED_RANGE", nullptr},
};

} // namespace

void quorl::registerBuiltinPragmas(PragmaTable &Table, Preprocessor &) {
  for (const BuiltinPragma &P : BuiltinPragmas) {
    // The two branches create unrelated handler types, so one is cast to the base class to give
    // the conditional expression a common type.
    PragmaHandler *Handler =
        P.Op ? static_cast<PragmaHandler *>(
                   new ForwardingPragmaHandler(P.Name, P.Op))
             : new EmptyPragmaHandler(P.Name);
    // The first row of a namespace creates it: the first "GCC" row makes the group, and the later
    // ones join it.
    Table.AddPragmaHandler(P.Namespace, Handler);
  }
}
