//===- StringRef.h - Non-owning views of bytes ------------------*- C++ -*-===//
//
// StringRef is how text is passed everywhere: a pointer and a length that
// view bytes owned by someone else, never NUL-terminated by promise. The
// free helpers on views (tokens, splitting, case mapping) are in
// StringExtras.h; the chained matcher is in StringSwitch.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_STRINGREF_H
#define OXIL_SUPPORT_STRINGREF_H

#include "support/Compiler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace oxil {

template <typename T> class SmallVectorImpl;
class StringRef;

/// Integer parsers. Each returns true on failure (no digits, overflow, and
/// for the getAs forms any byte left over). Radix 0 detects the radix from
/// a prefix: "0x"/"0X" 16, "0b"/"0B" 2, "0o" 8, "0" and a digit 8, else 10.
bool getAsUnsignedInteger(StringRef Str, unsigned Radix,
                          unsigned long long &Result);
bool getAsSignedInteger(StringRef Str, unsigned Radix, long long &Result);
/// Parses the longest run of digits at the front of Str and advances Str
/// past them on success.
bool consumeUnsignedInteger(StringRef &Str, unsigned Radix,
                            unsigned long long &Result);
bool consumeSignedInteger(StringRef &Str, unsigned Radix, long long &Result);

/// A view of a run of bytes; bytes compare as unsigned values.
class StringRef {
public:
  /// The not-found position; every slicing operation reads it as "to the end".
  static constexpr size_t npos = ~size_t(0);

  using iterator = const char *;
  using const_iterator = const char *;
  using size_type = size_t;

private:
  const char *Data = nullptr;
  size_t Length = 0;

  /// memcmp of N bytes, 0 when N is 0 (memcmp's pointers may then be null).
  static int compareMemory(const char *Lhs, const char *Rhs, size_t Length) {
    if (Length == 0)
      return 0;
    return ::memcmp(Lhs, Rhs, Length);
  }

public:
  StringRef() = default;
  StringRef(std::nullptr_t) = delete;

  /// A view of a NUL-terminated text; a null pointer gives the empty view.
  constexpr StringRef(const char *Str)
      : Data(Str), Length(Str ? std::char_traits<char>::length(Str) : 0) {}

  constexpr StringRef(const char *data, size_t length)
      : Data(data), Length(length) {}

  StringRef(const std::string &Str) : Data(Str.data()), Length(Str.length()) {}

  iterator begin() const { return Data; }
  iterator end() const { return Data + Length; }

  const unsigned char *bytes_begin() const {
    return reinterpret_cast<const unsigned char *>(begin());
  }
  const unsigned char *bytes_end() const {
    return reinterpret_cast<const unsigned char *>(end());
  }

  const char *data() const { return Data; }
  OXIL_NODISCARD constexpr bool empty() const { return Length == 0; }
  constexpr size_t size() const { return Length; }

  char front() const { return Data[0]; }
  char back() const { return Data[Length - 1]; }

  /// Copies the bytes into Allocator (a bump allocator) and views the copy;
  /// the empty view allocates nothing.
  template <typename Allocator> StringRef copy(Allocator &A) const {
    if (empty())
      return StringRef();
    char *S = A.template Allocate<char>(Length);
    std::copy(begin(), end(), S);
    return StringRef(S, Length);
  }

  bool equals(StringRef RHS) const {
    return Length == RHS.Length && compareMemory(Data, RHS.Data, RHS.Length) == 0;
  }

  /// Equal after folding ASCII letters to lower case.
  bool equals_lower(StringRef RHS) const {
    return Length == RHS.Length && compare_lower(RHS) == 0;
  }

  /// -1, 0 or +1 by the first differing byte, then by length.
  int compare(StringRef RHS) const {
    if (int Res = compareMemory(Data, RHS.Data, std::min(Length, RHS.Length)))
      return Res < 0 ? -1 : 1;
    if (Length == RHS.Length)
      return 0;
    return Length < RHS.Length ? -1 : 1;
  }

  /// compare with ASCII letters folded to lower case on both sides.
  int compare_lower(StringRef RHS) const;

  /// The number of single-byte edits (insert, delete and, when allowed,
  /// replace) that turn this view into Other. With MaxEditDistance not 0,
  /// stops early with MaxEditDistance + 1 once the bound is passed.
  unsigned edit_distance(StringRef Other, bool AllowReplacements = true,
                         unsigned MaxEditDistance = 0) const;

  /// A new standard string with the bytes.
  std::string str() const {
    if (!Data)
      return std::string();
    return std::string(Data, Length);
  }

  explicit operator std::string() const { return str(); }

  /// Copies with ASCII letters mapped to lower (upper) case.
  std::string lower() const;
  std::string upper() const;

  char operator[](size_t Index) const { return Data[Index]; }

  bool startswith(StringRef Prefix) const {
    return Length >= Prefix.Length &&
           compareMemory(Data, Prefix.Data, Prefix.Length) == 0;
  }
  bool startswith_lower(StringRef Prefix) const;

  bool endswith(StringRef Suffix) const {
    return Length >= Suffix.Length &&
           compareMemory(end() - Suffix.Length, Suffix.Data, Suffix.Length) == 0;
  }
  bool endswith_lower(StringRef Suffix) const;

  /// The first C at or after From.
  size_t find(char C, size_t From = 0) const {
    if (From >= Length)
      return npos;
    const void *P = ::memchr(Data + From, static_cast<unsigned char>(C),
                             Length - From);
    return P ? static_cast<const char *>(P) - Data : npos;
  }

  /// The first occurrence of Str at or after From.
  size_t find(StringRef Str, size_t From = 0) const;

  /// The first C at or after From, ASCII letters folded.
  size_t find_lower(char C, size_t From = 0) const;
  size_t find_lower(StringRef Str, size_t From = 0) const;

  /// The last C strictly before min(From, size()).
  size_t rfind(char C, size_t From = npos) const {
    From = std::min(From, Length);
    size_t i = From;
    while (i != 0) {
      --i;
      if (Data[i] == C)
        return i;
    }
    return npos;
  }

  /// The last occurrence of Str that ends at or before size().
  size_t rfind(StringRef Str) const;

  size_t find_first_of(char C, size_t From = 0) const { return find(C, From); }
  /// The first byte at or after From that is one of Chars.
  size_t find_first_of(StringRef Chars, size_t From = 0) const;
  size_t find_first_not_of(char C, size_t From = 0) const;
  size_t find_first_not_of(StringRef Chars, size_t From = 0) const;
  size_t find_last_of(char C, size_t From = npos) const { return rfind(C, From); }
  size_t find_last_of(StringRef Chars, size_t From = npos) const;
  size_t find_last_not_of(char C, size_t From = npos) const;
  size_t find_last_not_of(StringRef Chars, size_t From = npos) const;

  bool contains(StringRef Other) const { return find(Other) != npos; }
  bool contains(char C) const { return find_first_of(C) != npos; }

  /// The number of occurrences of C.
  size_t count(char C) const {
    size_t Count = 0;
    for (size_t i = 0; i != Length; ++i)
      if (Data[i] == C)
        ++Count;
    return Count;
  }
  /// The number of non-overlapping occurrences of Str.
  size_t count(StringRef Str) const;

  /// Parses the whole view as an integer of type T; true on failure, also
  /// when the value does not fit T.
  template <typename T>
  typename std::enable_if<std::numeric_limits<T>::is_signed, bool>::type
  getAsInteger(unsigned Radix, T &Result) const {
    long long LLVal;
    if (getAsSignedInteger(*this, Radix, LLVal) ||
        static_cast<T>(LLVal) != LLVal)
      return true;
    Result = static_cast<T>(LLVal);
    return false;
  }

  template <typename T>
  typename std::enable_if<!std::numeric_limits<T>::is_signed, bool>::type
  getAsInteger(unsigned Radix, T &Result) const {
    unsigned long long ULLVal;
    if (getAsUnsignedInteger(*this, Radix, ULLVal) ||
        static_cast<unsigned long long>(static_cast<T>(ULLVal)) != ULLVal)
      return true;
    Result = static_cast<T>(ULLVal);
    return false;
  }

  /// Parses an integer at the front and drops it from the view; true on
  /// failure, also when the value does not fit T (the view is then kept).
  template <typename T>
  typename std::enable_if<std::numeric_limits<T>::is_signed, bool>::type
  consumeInteger(unsigned Radix, T &Result) {
    long long LLVal;
    StringRef Rest = *this;
    if (consumeSignedInteger(Rest, Radix, LLVal) ||
        static_cast<long long>(static_cast<T>(LLVal)) != LLVal)
      return true;
    *this = Rest;
    Result = static_cast<T>(LLVal);
    return false;
  }

  template <typename T>
  typename std::enable_if<!std::numeric_limits<T>::is_signed, bool>::type
  consumeInteger(unsigned Radix, T &Result) {
    unsigned long long ULLVal;
    StringRef Rest = *this;
    if (consumeUnsignedInteger(Rest, Radix, ULLVal) ||
        static_cast<unsigned long long>(static_cast<T>(ULLVal)) != ULLVal)
      return true;
    *this = Rest;
    Result = static_cast<T>(ULLVal);
    return false;
  }

  /// The N bytes from Start, clamped to the view.
  StringRef substr(size_t Start, size_t N = npos) const {
    Start = std::min(Start, Length);
    return StringRef(Data + Start, std::min(N, Length - Start));
  }

  StringRef take_front(size_t N = 1) const {
    if (N >= size())
      return *this;
    return drop_back(size() - N);
  }
  StringRef take_back(size_t N = 1) const {
    if (N >= size())
      return *this;
    return drop_front(size() - N);
  }
  StringRef drop_front(size_t N = 1) const { return substr(N); }
  StringRef drop_back(size_t N = 1) const {
    return substr(0, size() - std::min(N, size()));
  }

  /// Drops Prefix from the front when present; true when it was.
  bool consume_front(StringRef Prefix) {
    if (!startswith(Prefix))
      return false;
    *this = drop_front(Prefix.size());
    return true;
  }
  /// Drops Suffix from the back when present; true when it was.
  bool consume_back(StringRef Suffix) {
    if (!endswith(Suffix))
      return false;
    *this = drop_back(Suffix.size());
    return true;
  }

  /// The bytes [Start, End), both clamped, End at least Start.
  StringRef slice(size_t Start, size_t End) const {
    Start = std::min(Start, Length);
    End = std::min(std::max(Start, End), Length);
    return StringRef(Data + Start, End - Start);
  }

  /// Splits at the first Separator; without one, the whole view and an
  /// empty view.
  std::pair<StringRef, StringRef> split(char Separator) const {
    return split(StringRef(&Separator, 1));
  }
  std::pair<StringRef, StringRef> split(StringRef Separator) const {
    size_t Idx = find(Separator);
    if (Idx == npos)
      return std::make_pair(*this, StringRef());
    return std::make_pair(slice(0, Idx), slice(Idx + Separator.size(), npos));
  }

  /// Splits at the last Separator; without one, the whole view and an
  /// empty view.
  std::pair<StringRef, StringRef> rsplit(char Separator) const {
    return rsplit(StringRef(&Separator, 1));
  }
  std::pair<StringRef, StringRef> rsplit(StringRef Separator) const {
    size_t Idx = rfind(Separator);
    if (Idx == npos)
      return std::make_pair(*this, StringRef());
    return std::make_pair(slice(0, Idx), slice(Idx + Separator.size(), npos));
  }

  /// Appends the parts between separators to A, splitting at most MaxSplit
  /// times (never when negative); empty parts are kept when KeepEmpty.
  void split(SmallVectorImpl<StringRef> &A, StringRef Separator,
             int MaxSplit = -1, bool KeepEmpty = true) const;
  void split(SmallVectorImpl<StringRef> &A, char Separator, int MaxSplit = -1,
             bool KeepEmpty = true) const;

  /// Drops leading bytes that are in Chars (or equal to Char).
  StringRef ltrim(char Char) const {
    return drop_front(std::min(Length, find_first_not_of(Char)));
  }
  StringRef ltrim(StringRef Chars = " \t\n\v\f\r") const {
    return drop_front(std::min(Length, find_first_not_of(Chars)));
  }
  /// Drops trailing bytes that are in Chars (or equal to Char).
  StringRef rtrim(char Char) const {
    return drop_back(Length - std::min(Length, find_last_not_of(Char) + 1));
  }
  StringRef rtrim(StringRef Chars = " \t\n\v\f\r") const {
    return drop_back(Length - std::min(Length, find_last_not_of(Chars) + 1));
  }
  StringRef trim(char Char) const { return ltrim(Char).rtrim(Char); }
  StringRef trim(StringRef Chars = " \t\n\v\f\r") const {
    return ltrim(Chars).rtrim(Chars);
  }
};

/// A view of a string literal, usable in constant expressions.
class StringLiteral : public StringRef {
public:
  template <size_t N>
  constexpr StringLiteral(const char (&Str)[N]) : StringRef(Str, N - 1) {}
};

inline bool operator==(StringRef LHS, StringRef RHS) { return LHS.equals(RHS); }
inline bool operator!=(StringRef LHS, StringRef RHS) { return !(LHS == RHS); }
inline bool operator<(StringRef LHS, StringRef RHS) {
  return LHS.compare(RHS) == -1;
}
inline bool operator<=(StringRef LHS, StringRef RHS) {
  return LHS.compare(RHS) != 1;
}
inline bool operator>(StringRef LHS, StringRef RHS) {
  return LHS.compare(RHS) == 1;
}
inline bool operator>=(StringRef LHS, StringRef RHS) {
  return LHS.compare(RHS) != -1;
}

/// Appends the bytes of RHS to Buffer.
inline std::string &operator+=(std::string &Buffer, StringRef RHS) {
  return Buffer.append(RHS.data(), RHS.size());
}

} // namespace oxil

#endif // OXIL_SUPPORT_STRINGREF_H
