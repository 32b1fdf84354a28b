//===- Error.cpp - Success-or-failure values ------------------------------===//

#include "support/Error.h"
#include "support/ErrorHandling.h"
#include "support/ManagedStatic.h"
#include "support/SmallVector.h"
#include "support/Twine.h"
#include "support/raw_ostream.h"

using namespace oxil;

namespace {

/// The "Error" category: codes for lists, file errors and failures without
/// a standard code.
class ErrorErrorCategoryImpl : public std::error_category {
public:
  const char *name() const noexcept override { return "Error"; }

  std::string message(int Condition) const override {
    switch (static_cast<ErrorErrorCode>(Condition)) {
    case ErrorErrorCode::FileError:
      return "A file error occurred.";
    case ErrorErrorCode::InconvertibleError:
      return "Inconvertible error value. An error has occurred that could "
             "not be converted to a known std::error_code. Please file a "
             "bug.";
    case ErrorErrorCode::MultipleErrors:
    default:
      // Every other value reads like a list, as code 1 does.
      return "Multiple errors";
    }
  }
};

// The one instance behind both functions below. std::error_code compares categories by address, so
// a second instance would make equal codes compare unequal, including the test in
// errorToErrorCode.
ManagedStatic<ErrorErrorCategoryImpl> ErrorErrorCat;

} // namespace

// Only the addresses of these objects matter: classID returns them and isA compares them. Each
// payload class needs its own object; the value 0 is never read.
char ErrorInfoBase::ID = 0;
char ErrorList::ID = 0;
char ECError::ID = 0;
char StringError::ID = 0;

void ErrorInfoBase::anchor() {}
void ECError::anchor() {}

// Renders through the virtual log, so a payload class gets its message by overriding log alone.
std::string ErrorInfoBase::message() const {
  std::string Msg;
  raw_string_ostream OS(Msg);
  log(OS);
  return OS.str();
}

const std::error_category &oxil::ErrorErrorCategory() { return *ErrorErrorCat; }

std::error_code oxil::inconvertibleErrorCode() {
  return std::error_code(static_cast<int>(ErrorErrorCode::InconvertibleError),
                         *ErrorErrorCat);
}

void ErrorList::log(raw_ostream &OS) const {
  OS << "Multiple errors:\n";
  for (const auto &ErrPayload : Payloads) {
    ErrPayload->log(OS);
    OS << "\n";
  }
}

std::error_code ErrorList::convertToErrorCode() const {
  return std::error_code(static_cast<int>(ErrorErrorCode::MultipleErrors),
                         *ErrorErrorCat);
}

std::vector<std::unique_ptr<ErrorInfoBase>>
ErrorList::takeMembers(std::unique_ptr<ErrorInfoBase> List) {
  // The cast below is unchecked, so the caller must have tested for a list, as handleErrors does.
  // The members are moved out before List, owned by this call, deletes the emptied list.
  assert(List->isA<ErrorList>() && "not a list");
  return std::move(static_cast<ErrorList &>(*List).Payloads);
}

Error ErrorList::join(Error E1, Error E2) {
  // When both are success this returns E2, which is success too.
  if (!E1)
    return E2;
  if (!E2)
    return E1;
  if (E1.isA<ErrorList>()) {
    auto &E1List = static_cast<ErrorList &>(*E1.Payload);
    if (E2.isA<ErrorList>()) {
      std::unique_ptr<ErrorInfoBase> E2Payload = E2.takePayload();
      auto &E2List = static_cast<ErrorList &>(*E2Payload);
      // Splices the members one by one to keep lists flat: [a, b] joined with [c, d] becomes [a,
      // b, c, d]. E2Payload then deletes the emptied list.
      for (auto &Payload : E2List.Payloads)
        E1List.Payloads.push_back(std::move(Payload));
    } else {
      E1List.Payloads.push_back(E2.takePayload());
    }
    return E1;
  }
  if (E2.isA<ErrorList>()) {
    auto &E2List = static_cast<ErrorList &>(*E2.Payload);
    // E1 goes to the front, so a joined with [b, c] gives [a, b, c] and the order of joining is
    // kept.
    E2List.Payloads.insert(E2List.Payloads.begin(), E1.takePayload());
    return E2;
  }
  // Plain new, because the constructor is private and std::make_unique could not call it.
  return Error(std::unique_ptr<ErrorList>(
      new ErrorList(E1.takePayload(), E2.takePayload())));
}

std::string oxil::toString(Error E) {
  SmallVector<std::string, 2> Errors;
  // A handler taking ErrorInfoBase accepts all payloads, since isA climbs to the base's identity.
  // A list arrives here member by member; success never calls it, giving an empty string.
  handleAllErrors(std::move(E), [&Errors](const ErrorInfoBase &EI) {
    Errors.push_back(EI.message());
  });
  std::string Joined;
  for (size_t I = 0, N = Errors.size(); I != N; ++I) {
    if (I)
      Joined += "\n";
    Joined += Errors[I];
  }
  return Joined;
}

Error oxil::errorCodeToError(std::error_code EC) {
  if (!EC)
    return Error::success();
  return Error(std::make_unique<ECError>(ECError(EC)));
}

std::error_code oxil::errorToErrorCode(Error Err) {
  std::error_code EC;
  handleAllErrors(std::move(Err), [&](const ErrorInfoBase &EI) {
    // Overwritten for each member, so the fatal check below sees just the last code: a list whose
    // inconvertible member comes first and is followed by an ordinary code returns the latter.
    // Success leaves EC at its default value 0.
    EC = EI.convertToErrorCode();
  });
  if (EC == inconvertibleErrorCode())
    report_fatal_error(EC.message());
  return EC;
}

void ECError::log(raw_ostream &OS) const { OS << EC.message(); }

// S is flattened to a std::string at once because a Twine may refer to temporaries that die at the
// end of the caller's expression, while the payload lives on.
StringError::StringError(const Twine &S, std::error_code EC)
    : Msg(S.str()), EC(EC), PrintMsgOnly(true) {}

void StringError::log(raw_ostream &OS) const {
  if (PrintMsgOnly) {
    OS << Msg;
  } else {
    OS << EC.message();
    if (!Msg.empty())
      OS << (" " + Msg);
  }
}

std::error_code StringError::convertToErrorCode() const { return EC; }

Error oxil::createStringError(std::error_code EC, char const *Msg) {
  // The null test comes first because a string cannot be built from a null pointer.
  return make_error<StringError>(Msg ? Msg : "", EC);
}
