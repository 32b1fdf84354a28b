// The mapper's shared parts: quoting rules and built-in scalar traits.

#include "support/YAMLTraits.h"

#include <limits>

using namespace oxil;
using namespace oxil::yaml;

// Classifies plain text and converts the built-in scalar types for the YAML mapper. needsQuotes
// asks isNull, isBool and isNumeric whether a string would read as another type, then looks at its
// bytes to pick a quoting style. The ScalarTraits functions are driven by yamlize: output prints a
// value as text, and input parses text into Val, returning an empty StringRef on success or a
// message that yamlize hands to setError. The boolean and integer inputs leave Val untouched when
// they return a message.
IO::IO(void *Context) : Ctxt(Context) {}

IO::~IO() = default;

bool yaml::isNull(StringRef S) {
  return S == "null" || S == "Null" || S == "NULL" || S == "~";
}

bool yaml::isBool(StringRef S) {
  return S == "true" || S == "True" || S == "TRUE" || S == "false" ||
         S == "False" || S == "FALSE";
}

namespace {

bool isDigit(char C) { return C >= '0' && C <= '9'; }

bool allOf(StringRef S, StringRef Chars) {
  return S.find_first_not_of(Chars) == StringRef::npos;
}

} // namespace

bool yaml::isNumeric(StringRef S) {
  if (S.empty() || S == "+" || S == "-")
    return false;
  if (S == ".nan" || S == ".NaN" || S == ".NAN")
    return true;

  // A sign may precede infinity and decimal numbers but not a nan, so "-.inf" is numeric and
  // "-.nan" is not.
  StringRef Tail = (S.front() == '-' || S.front() == '+') ? S.drop_front() : S;
  if (Tail == ".inf" || Tail == ".Inf" || Tail == ".INF")
    return true;

  // Octal and hexadecimal forms take no sign.
  if (S.startswith("0o"))
    return S.size() > 2 && allOf(S.drop_front(2), "01234567");
  if (S.startswith("0x"))
    return S.size() > 2 &&
           allOf(S.drop_front(2), "0123456789abcdefABCDEF");

  S = Tail;
  // A leading dot needs a digit after it: ".5" goes on, ".x" is refused. The lone "." is tested
  // first so that S[1] is not read past the end.
  if (S == "." || (S.startswith(".") && !isDigit(S[1])))
    return false;
  // skipDigits accepts zero digits, so without this test "e5" would pass as an exponent with no
  // number before it.
  if (S.startswith("e") || S.startswith("E"))
    return false;

  auto skipDigits = [](StringRef T) {
    size_t I = 0;
    while (I < T.size() && isDigit(T[I]))
      ++I;
    return T.drop_front(I);
  };

  // For "-1.5e+3" the sign is already gone; the steps below strip "1", ".5" and "e+", and the "3"
  // left is all digits, so it is numeric. "1." is accepted too, but "1e" has nothing after its
  // exponent mark and is not.
  S = skipDigits(S);
  if (S.empty())
    return true;
  if (S.front() == '.') {
    S = skipDigits(S.drop_front());
    if (S.empty())
      return true;
  }
  if (S.front() != 'e' && S.front() != 'E')
    return false;
  S = S.drop_front();
  if (!S.empty() && (S.front() == '+' || S.front() == '-'))
    S = S.drop_front();
  return !S.empty() && allOf(S, "0123456789");
}

QuotingType yaml::needsQuotes(StringRef S) {
  if (S.empty())
    return QuotingType::Single;

  auto isSpace = [](char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\v' || C == '\f' ||
           C == '\r';
  };
  // Texts that would read as something else need at least single quotes;
  // those that also hold bytes a single-quoted scalar cannot carry still get
  // double quotes from the scan below.
  QuotingType MaxQuoting = QuotingType::None;
  // S is not empty here, so front and back are valid. The listed characters matter only in first
  // place: "-a" is quoted, while "a-b" stays plain.
  if (isSpace(S.front()) || isSpace(S.back()) || isNull(S) || isBool(S) ||
      isNumeric(S) || StringRef("-?:\\,[]{}#&*!|>'\"%@`").contains(S.front()))
    MaxQuoting = QuotingType::Single;

  // The scan can only raise the level: "a/b" goes from None to Single at the slash.
  for (unsigned char C : S) {
    if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
        (C >= '0' && C <= '9'))
      continue;
    switch (C) {
    case '_':
    case '-':
    case '^':
    case '.':
    case ',':
    case ' ':
    case '\t':
      continue;
    case '\n':
    case '\r':
      MaxQuoting = QuotingType::Single;
      continue;
    default:
      break;
    }
    // Control bytes, DEL and anything non-ASCII need escapes.
    if (C < 0x20 || C >= 0x7F)
      return QuotingType::Double;
    MaxQuoting = QuotingType::Single;
  }
  return MaxQuoting;
}

void ScalarTraits<bool>::output(const bool &Val, void *, raw_ostream &Out) {
  Out << (Val ? "true" : "false");
}

// Accepts only the two spellings that output writes, so "True" is refused here although isBool
// recognises it.
StringRef ScalarTraits<bool>::input(StringRef Scalar, void *, bool &Val) {
  if (Scalar == "true") {
    Val = true;
    return StringRef();
  }
  if (Scalar == "false") {
    Val = false;
    return StringRef();
  }
  return "invalid boolean";
}

void ScalarTraits<uint32_t>::output(const uint32_t &Val, void *,
                                    raw_ostream &Out) {
  Out << Val;
}

StringRef ScalarTraits<uint32_t>::input(StringRef Scalar, void *,
                                        uint32_t &Val) {
  unsigned long long N;
  if (getAsUnsignedInteger(Scalar, 0, N))
    return "invalid number";
  // N is wider than the target, so 4294967296 parses and is refused here instead of being cut to
  // 0.
  if (N > std::numeric_limits<uint32_t>::max())
    return "out of range number";
  Val = uint32_t(N);
  return StringRef();
}

void ScalarTraits<int32_t>::output(const int32_t &Val, void *,
                                   raw_ostream &Out) {
  Out << Val;
}

StringRef ScalarTraits<int32_t>::input(StringRef Scalar, void *,
                                       int32_t &Val) {
  long long N;
  if (getAsSignedInteger(Scalar, 0, N))
    return "invalid number";
  // Both ends need a test: 2147483648 and -2147483649 each fit in N but not in Val.
  if (N > std::numeric_limits<int32_t>::max() ||
      N < std::numeric_limits<int32_t>::min())
    return "out of range number";
  Val = int32_t(N);
  return StringRef();
}

void ScalarTraits<StringRef>::output(const StringRef &Val, void *,
                                     raw_ostream &Out) {
  Out << Val;
}

StringRef ScalarTraits<StringRef>::input(StringRef Scalar, void *,
                                         StringRef &Val) {
  // A StringRef does not own its characters, so Val is usable only while the text behind Scalar
  // lives; the std::string version below holds its own.
  Val = Scalar;
  return StringRef();
}

void ScalarTraits<std::string>::output(const std::string &Val, void *,
                                       raw_ostream &Out) {
  Out << Val;
}

StringRef ScalarTraits<std::string>::input(StringRef Scalar, void *,
                                           std::string &Val) {
  Val = std::string(Scalar);
  return StringRef();
}
