//===- StringRef.cpp - Non-owning views of bytes --------------------------===//

#include "support/StringRef.h"
#include "support/SmallVector.h"
#include "support/StringExtras.h"

#include <bitset>
#include <memory>

using namespace oxil;

// Implements the longer operations on a byte view: comparison without regard to ASCII case, edit
// distance, searching, splitting and integer parsing. Searches return an index counted from the
// start of the view, whatever From is, or npos when nothing matches. Splitting repeats find and
// hands out slices of the same bytes, so the pieces live only as long as the text. The integer
// parsers return true on failure; the signed ones parse a magnitude with the unsigned one, and the
// getAs forms also reject leftover text.
constexpr size_t StringRef::npos;

/// Compares N bytes with both sides folded to lower case.
static int ascii_strncasecmp(const char *LHS, const char *RHS, size_t Length) {
  for (size_t I = 0; I < Length; ++I) {
    // Unsigned bytes make 0x80 to 0xFF sort after ASCII even where char is signed.
    unsigned char LHC = static_cast<unsigned char>(toLower(LHS[I]));
    unsigned char RHC = static_cast<unsigned char>(toLower(RHS[I]));
    if (LHC != RHC)
      return LHC < RHC ? -1 : 1;
  }
  return 0;
}

int StringRef::compare_lower(StringRef RHS) const {
  // The common prefix decides first and length only breaks a tie, so "ab" sorts before "ABC".
  if (int Res = ascii_strncasecmp(Data, RHS.Data, std::min(Length, RHS.Length)))
    return Res;
  if (Length == RHS.Length)
    return 0;
  return Length < RHS.Length ? -1 : 1;
}

bool StringRef::startswith_lower(StringRef Prefix) const {
  return Length >= Prefix.Length &&
         ascii_strncasecmp(Data, Prefix.Data, Prefix.Length) == 0;
}

bool StringRef::endswith_lower(StringRef Suffix) const {
  // The length test must come first: it keeps end() - Suffix.Length inside the view.
  return Length >= Suffix.Length &&
         ascii_strncasecmp(end() - Suffix.Length, Suffix.Data,
                           Suffix.Length) == 0;
}

std::string StringRef::lower() const {
  std::string Result(size(), char());
  for (size_t I = 0, E = size(); I != E; ++I)
    Result[I] = toLower(Data[I]);
  return Result;
}

std::string StringRef::upper() const {
  std::string Result(size(), char());
  for (size_t I = 0, E = size(); I != E; ++I)
    Result[I] = toUpper(Data[I]);
  return Result;
}

// Counts insertions, deletions and, if allowed, replacements: "cat" to "cut" is 1 with
// replacements and 2 without. A MaxEditDistance of 0 means no limit.
unsigned StringRef::edit_distance(StringRef Other, bool AllowReplacements,
                                  unsigned MaxEditDistance) const {
  // One row of the distance matrix: this view's bytes are the rows, Other's
  // the columns. Short rows stay on the stack.
  const size_t M = size();
  const size_t N = Other.size();

  const unsigned SmallBufferSize = 64;
  unsigned SmallBuffer[SmallBufferSize];
  std::unique_ptr<unsigned[]> Allocated;
  unsigned *Row = SmallBuffer;
  if (N + 1 > SmallBufferSize) {
    Row = new unsigned[N + 1];
    // Row stays a plain pointer to either buffer; Allocated frees the heap one on every return.
    Allocated.reset(Row);
  }

  for (unsigned I = 0; I <= N; ++I)
    Row[I] = I;

  for (size_t Y = 1; Y <= M; ++Y) {
    Row[0] = static_cast<unsigned>(Y);
    unsigned BestThisRow = Row[0];
    // Previous is the diagonal cell, row Y-1 and column X-1. The row is updated in place, so that
    // value has to be saved before it is overwritten.
    unsigned Previous = static_cast<unsigned>(Y - 1);
    const char CurItem = Data[Y - 1];
    for (size_t X = 1; X <= N; ++X) {
      unsigned OldRow = Row[X];
      if (AllowReplacements) {
        Row[X] = std::min(Previous + (CurItem == Other.Data[X - 1] ? 0u : 1u),
                          std::min(Row[X - 1], Row[X]) + 1);
      } else {
        if (CurItem == Other.Data[X - 1])
          Row[X] = Previous;
        else
          Row[X] = std::min(Row[X - 1], Row[X]) + 1;
      }
      Previous = OldRow;
      BestThisRow = std::min(BestThisRow, Row[X]);
    }
    // Row minimums never fall from one row to the next, so the final distance must exceed the
    // limit too. The value returned then means "too far", not the exact distance.
    if (MaxEditDistance && BestThisRow > MaxEditDistance)
      return MaxEditDistance + 1;
  }

  return Row[N];
}

size_t StringRef::find(StringRef Str, size_t From) const {
  if (From > Length)
    return npos;

  const char *Start = Data + From;
  size_t Size = Length - From;

  const char *Needle = Str.data();
  size_t N = Str.size();
  // An empty needle matches at From, even when From equals Length.
  if (N == 0)
    return From;
  if (Size < N)
    return npos;
  if (N == 1) {
    const char *Ptr = static_cast<const char *>(
        ::memchr(Start, static_cast<unsigned char>(Needle[0]), Size));
    return Ptr == nullptr ? npos : Ptr - Data;
  }

  // No match can start at or after Stop.
  const char *Stop = Start + (Size - N + 1);

  // Short haystacks and long needles: the plain scan.
  if (Size < 16 || N > 255) {
    // Size is at least N here, so there is always a first position to test.
    do {
      if (std::memcmp(Start, Needle, N) == 0)
        return Start - Data;
      ++Start;
    } while (Start < Stop);
    return npos;
  }

  // Boyer-Moore-Horspool: skip by the distance of the window's last byte
  // from the needle's end.
  uint8_t BadCharSkip[256];
  // A byte that is not in the needle skips its whole length; N is at most 255 here, so it fits in
  // a uint8_t.
  std::memset(BadCharSkip, static_cast<uint8_t>(N), 256);
  // The needle's last byte is left out, as its distance of 0 would stop the scan from advancing.
  // For "abcb" the skips are a 3, b 2, c 1 and 4 for other bytes.
  for (unsigned I = 0; I != N - 1; ++I)
    BadCharSkip[static_cast<uint8_t>(Str[I])] = static_cast<uint8_t>(N - 1 - I);

  do {
    uint8_t Last = static_cast<uint8_t>(Start[N - 1]);
    if (OXIL_UNLIKELY(Last == static_cast<uint8_t>(Needle[N - 1])))
      if (std::memcmp(Start, Needle, N - 1) == 0)
        return Start - Data;
    Start += BadCharSkip[Last];
  } while (Start < Stop);

  return npos;
}

size_t StringRef::find_lower(char C, size_t From) const {
  char L = toLower(C);
  for (size_t I = From; I < Length; ++I)
    if (toLower(Data[I]) == L)
      return I;
  return npos;
}

size_t StringRef::find_lower(StringRef Str, size_t From) const {
  StringRef This = substr(From);
  while (This.size() >= Str.size()) {
    if (This.startswith_lower(Str))
      return From;
    This = This.drop_front();
    ++From;
  }
  return npos;
}

size_t StringRef::rfind(StringRef Str) const {
  size_t N = Str.size();
  if (N > Length)
    return npos;
  for (size_t I = Length - N + 1; I != 0;) {
    --I;
    if (substr(I, N).equals(Str))
      return I;
  }
  return npos;
}

size_t StringRef::count(StringRef Str) const {
  size_t Count = 0;
  size_t N = Str.size();
  if (N == 0 || N > Length)
    return 0;
  for (size_t I = 0, E = Length - N + 1; I < E;) {
    if (substr(I, N).equals(Str)) {
      ++Count;
      // Matches do not overlap: "aa" is counted twice in "aaaa".
      I += N;
    } else {
      ++I;
    }
  }
  return Count;
}

/// The 256-bit set of the bytes of Chars.
static std::bitset<256> byteSet(StringRef Chars) {
  std::bitset<256> Set;
  for (char C : Chars)
    Set.set(static_cast<unsigned char>(C));
  return Set;
}

size_t StringRef::find_first_of(StringRef Chars, size_t From) const {
  // The set is built once, so each byte of the view costs one bit test however long Chars is.
  std::bitset<256> CharBits = byteSet(Chars);
  for (size_t I = std::min(From, Length), E = Length; I != E; ++I)
    if (CharBits.test(static_cast<unsigned char>(Data[I])))
      return I;
  return npos;
}

size_t StringRef::find_first_not_of(char C, size_t From) const {
  for (size_t I = std::min(From, Length), E = Length; I != E; ++I)
    if (Data[I] != C)
      return I;
  return npos;
}

size_t StringRef::find_first_not_of(StringRef Chars, size_t From) const {
  std::bitset<256> CharBits = byteSet(Chars);
  for (size_t I = std::min(From, Length), E = Length; I != E; ++I)
    if (!CharBits.test(static_cast<unsigned char>(Data[I])))
      return I;
  return npos;
}

size_t StringRef::find_last_of(StringRef Chars, size_t From) const {
  std::bitset<256> CharBits = byteSet(Chars);
  // From is exclusive: the scan starts at the byte before it. With From 0 or an empty view the
  // subtraction wraps to the same value as E, so the loop does not run.
  for (size_t I = std::min(From, Length) - 1, E = -1; I != E; --I)
    if (CharBits.test(static_cast<unsigned char>(Data[I])))
      return I;
  return npos;
}

size_t StringRef::find_last_not_of(char C, size_t From) const {
  for (size_t I = std::min(From, Length) - 1, E = -1; I != E; --I)
    if (Data[I] != C)
      return I;
  return npos;
}

size_t StringRef::find_last_not_of(StringRef Chars, size_t From) const {
  std::bitset<256> CharBits = byteSet(Chars);
  for (size_t I = std::min(From, Length) - 1, E = -1; I != E; --I)
    if (!CharBits.test(static_cast<unsigned char>(Data[I])))
      return I;
  return npos;
}

void StringRef::split(SmallVectorImpl<StringRef> &A, StringRef Separator,
                      int MaxSplit, bool KeepEmpty) const {
  StringRef S = *this;

  // A negative limit never reaches 0.
  while (MaxSplit-- != 0) {
    size_t Idx = S.find(Separator);
    if (Idx == npos)
      break;
    // A dropped empty piece still uses up one split: "a,,b,c" with a limit of 2 and KeepEmpty
    // false gives "a" and "b,c".
    if (KeepEmpty || Idx > 0)
      A.push_back(S.slice(0, Idx));
    S = S.slice(Idx + Separator.size(), npos);
  }

  if (KeepEmpty || !S.empty())
    A.push_back(S);
}

void StringRef::split(SmallVectorImpl<StringRef> &A, char Separator,
                      int MaxSplit, bool KeepEmpty) const {
  StringRef S = *this;

  while (MaxSplit-- != 0) {
    size_t Idx = S.find(Separator);
    if (Idx == npos)
      break;
    if (KeepEmpty || Idx > 0)
      A.push_back(S.slice(0, Idx));
    S = S.slice(Idx + 1, npos);
  }

  // What remains is added whole and may still contain separators if the limit ended the loop.
  if (KeepEmpty || !S.empty())
    A.push_back(S);
}

/// Detects the radix from a prefix, dropping the prefix from Str.
static unsigned GetAutoSenseRadix(StringRef &Str) {
  if (Str.empty())
    return 10;

  if (Str.startswith("0x") || Str.startswith("0X")) {
    Str = Str.substr(2);
    return 16;
  }
  if (Str.startswith("0b") || Str.startswith("0B")) {
    Str = Str.substr(2);
    return 2;
  }
  if (Str.startswith("0o")) {
    Str = Str.substr(2);
    return 8;
  }
  // Only the zero is dropped, so "010" reads as 8. A lone "0" stays decimal, leaving a digit to
  // parse.
  if (Str[0] == '0' && Str.size() > 1 && isDigit(Str[1])) {
    Str = Str.substr(1);
    return 8;
  }
  return 10;
}

bool oxil::consumeUnsignedInteger(StringRef &Str, unsigned Radix,
                                  unsigned long long &Result) {
  // Prefixes are recognised only for radix 0; with radix 16, "0x10" yields 0 and stops at the x.
  if (Radix == 0)
    Radix = GetAutoSenseRadix(Str);

  if (Str.empty())
    return true;

  StringRef Str2 = Str;
  Result = 0;
  while (!Str2.empty()) {
    unsigned CharVal;
    if (Str2[0] >= '0' && Str2[0] <= '9')
      CharVal = Str2[0] - '0';
    else if (Str2[0] >= 'a' && Str2[0] <= 'z')
      CharVal = Str2[0] - 'a' + 10;
    else if (Str2[0] >= 'A' && Str2[0] <= 'Z')
      CharVal = Str2[0] - 'A' + 10;
    else
      break;

    // A digit too large for the radix ends the number without failing: "129" in radix 8 gives 10
    // and leaves "9".
    if (CharVal >= Radix)
      break;

    unsigned long long PrevResult = Result;
    Result = Result * Radix + CharVal;

    // Wrapping shows as a quotient below the previous value.
    if (Result / Radix < PrevResult)
      return true;

    Str2 = Str2.substr(1);
  }

  // Nothing was consumed, so there was no number at all.
  if (Str.size() == Str2.size())
    return true;

  Str = Str2;
  return false;
}

bool oxil::consumeSignedInteger(StringRef &Str, unsigned Radix,
                                long long &Result) {
  unsigned long long ULLVal;

  if (Str.empty() || Str.front() != '-') {
    // A magnitude of 2^63 or more turns negative in the cast and is rejected.
    if (consumeUnsignedInteger(Str, Radix, ULLVal) ||
        static_cast<long long>(ULLVal) < 0)
      return true;
    Result = static_cast<long long>(ULLVal);
    return false;
  }

  // Parsing a copy leaves Str with its minus sign when the parse fails.
  StringRef Str2 = Str.drop_front(1);
  if (consumeUnsignedInteger(Str2, Radix, ULLVal) ||
      // The negation must not come out positive: 2^63 itself is allowed.
      static_cast<long long>(-ULLVal) > 0)
    return true;

  Str = Str2;
  Result = static_cast<long long>(-ULLVal);
  return false;
}

bool oxil::getAsUnsignedInteger(StringRef Str, unsigned Radix,
                                unsigned long long &Result) {
  if (consumeUnsignedInteger(Str, Radix, Result))
    return true;
  // Text after the number is a failure too, though Result has been written by then. Str is a
  // by-value copy, so the caller's view does not move.
  return !Str.empty();
}

bool oxil::getAsSignedInteger(StringRef Str, unsigned Radix,
                              long long &Result) {
  if (consumeSignedInteger(Str, Radix, Result))
    return true;
  return !Str.empty();
}
