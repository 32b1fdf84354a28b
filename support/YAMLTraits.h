// The YAML mapper: a type describes itself once against the abstract IO, in
// terms of keys, enumeration and bit-set cases, sequences and scalars, and
// the same description drives reading (YAMLInput.h) and writing
// (YAMLOutput.h). The scalar quoting rules are here as well.

#ifndef OXIL_SUPPORT_YAMLTRAITS_H
#define OXIL_SUPPORT_YAMLTRAITS_H

#include "support/StringRef.h"
#include "support/Twine.h"
#include "support/raw_ostream.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace oxil {
namespace yaml {

/// The kind of node a reader stands on.
enum class NodeKind : uint8_t { Scalar = 0, Map = 1, Sequence = 2 };

/// The quoting a scalar needs to read back as the same text.
enum class QuotingType { None = 0, Single = 1, Double = 2 };

// Traits a program type specialises; the empty primary templates mark a
// type that has none of that kind.

/// Scalars: `static void output(const T &, void *Ctxt, raw_ostream &)`,
/// `static StringRef input(StringRef, void *Ctxt, T &)` (an error message or
/// empty) and `static QuotingType mustQuote(StringRef)`.
template <class T, class Enable = void> struct ScalarTraits {};

/// Literal block scalars: `output(const T &, void *, raw_ostream &)` and
/// `input(StringRef, void *, T &)`.
template <class T, class Enable = void> struct BlockScalarTraits {};

/// Enumerations: `static void enumeration(IO &, T &)` calling enumCase.
template <class T, class Enable = void> struct ScalarEnumerationTraits {};

/// Bit sets: `static void bitset(IO &, T &)` calling bitSetCase.
template <class T, class Enable = void> struct ScalarBitSetTraits {};

/// Records: `static void mapping(IO &, T &)` calling mapOptional and
/// mapRequired; an optional `static const bool flow = true` writes braces.
template <class T, class Enable = void> struct MappingTraits {};

/// Sequences: `static size_t size(IO &, T &)` and
/// `static Elem &element(IO &, T &, size_t)`, which grows the sequence when
/// reading; an optional `static const bool flow = true` writes brackets.
template <class T, class Enable = void> struct SequenceTraits {};

/// A list of documents, read one document per element.
template <class T, class Enable = void> struct DocumentListTraits {};

namespace detail {

template <class T, class = void> struct HasScalarTraits : std::false_type {};
template <class T>
struct HasScalarTraits<T, std::void_t<decltype(&ScalarTraits<T>::input)>>
    : std::true_type {};

template <class T, class = void>
struct HasBlockScalarTraits : std::false_type {};
template <class T>
struct HasBlockScalarTraits<
    T, std::void_t<decltype(&BlockScalarTraits<T>::input)>> : std::true_type {
};

template <class T, class = void>
struct HasEnumerationTraits : std::false_type {};
template <class T>
struct HasEnumerationTraits<
    T, std::void_t<decltype(&ScalarEnumerationTraits<T>::enumeration)>>
    : std::true_type {};

template <class T, class = void> struct HasBitSetTraits : std::false_type {};
template <class T>
struct HasBitSetTraits<T,
                       std::void_t<decltype(&ScalarBitSetTraits<T>::bitset)>>
    : std::true_type {};

template <class T, class = void> struct HasMappingTraits : std::false_type {};
template <class T>
struct HasMappingTraits<T, std::void_t<decltype(&MappingTraits<T>::mapping)>>
    : std::true_type {};

template <class T, class = void>
struct HasSequenceTraits : std::false_type {};
template <class T>
struct HasSequenceTraits<T, std::void_t<decltype(&SequenceTraits<T>::size)>>
    : std::true_type {};

template <class T, class = void>
struct HasDocumentListTraits : std::false_type {};
template <class T>
struct HasDocumentListTraits<
    T, std::void_t<decltype(&DocumentListTraits<T>::size)>> : std::true_type {
};

template <class Traits, class = void> struct IsFlow : std::false_type {};
template <class Traits>
struct IsFlow<Traits, std::void_t<decltype(Traits::flow)>>
    : std::integral_constant<bool, Traits::flow> {};

template <class T> struct AlwaysFalse : std::false_type {};

} // namespace detail

/// The abstract mapper that Input and Output implement.
class IO {
public:
  explicit IO(void *Ctxt = nullptr);
  IO(const IO &) = delete;
  IO &operator=(const IO &) = delete;
  virtual ~IO();

  virtual bool outputting() const = 0;

  virtual unsigned beginSequence() = 0;
  virtual bool preflightElement(unsigned Index, void *&SaveInfo) = 0;
  virtual void postflightElement(void *SaveInfo) = 0;
  virtual void endSequence() = 0;
  virtual bool canElideEmptySequence() = 0;

  virtual unsigned beginFlowSequence() = 0;
  virtual bool preflightFlowElement(unsigned Index, void *&SaveInfo) = 0;
  virtual void postflightFlowElement(void *SaveInfo) = 0;
  virtual void endFlowSequence() = 0;

  virtual bool mapTag(StringRef Tag, bool Default = false) = 0;
  virtual void beginMapping() = 0;
  virtual void endMapping() = 0;
  virtual bool preflightKey(const char *Key, bool Required,
                            bool SameAsDefault, bool &UseDefault,
                            void *&SaveInfo) = 0;
  virtual void postflightKey(void *SaveInfo) = 0;
  virtual std::vector<StringRef> keys() = 0;

  virtual void beginFlowMapping() = 0;
  virtual void endFlowMapping() = 0;

  virtual void beginEnumScalar() = 0;
  virtual bool matchEnumScalar(const char *Name, bool Match) = 0;
  virtual bool matchEnumFallback() = 0;
  virtual void endEnumScalar() = 0;

  virtual bool beginBitSetScalar(bool &DoClear) = 0;
  virtual bool bitSetMatch(const char *Name, bool Match) = 0;
  virtual void endBitSetScalar() = 0;

  virtual void scalarString(StringRef &Text, QuotingType Quoting) = 0;
  virtual void blockScalarString(StringRef &Text) = 0;
  virtual void scalarTag(std::string &Tag) = 0;

  virtual NodeKind getNodeKind() = 0;

  virtual void setError(const Twine &Message) = 0;

  void *getContext() const { return Ctxt; }
  void setContext(void *Context) { Ctxt = Context; }

  /// One (name, constant) case of an enumeration.
  template <typename T>
  void enumCase(T &Val, const char *Name, const T ConstVal) {
    if (matchEnumScalar(Name, outputting() && Val == ConstVal))
      Val = ConstVal;
  }

  /// The case that applies when no other did.
  template <typename T> void enumFallback(T &Val);

  /// One named bit of a bit set.
  template <typename T>
  void bitSetCase(T &Val, const char *Name, const T ConstVal) {
    if (bitSetMatch(Name, outputting() && (Val & ConstVal) == ConstVal))
      Val = static_cast<T>(Val | ConstVal);
  }

  template <typename T> void mapRequired(const char *Key, T &Val) {
    processKey(Key, Val, true);
  }

  template <typename T> void mapOptional(const char *Key, T &Val) {
    if constexpr (detail::HasSequenceTraits<T>::value) {
      // An empty optional list may be left out entirely.
      if (canElideEmptySequence() && SequenceTraits<T>::size(*this, Val) == 0)
        return;
    }
    processKey(Key, Val, false);
  }

  template <typename T, typename DefaultT>
  void mapOptional(const char *Key, T &Val, const DefaultT &Default) {
    void *SaveInfo;
    bool UseDefault = false;
    bool SameAsDefault = outputting() && Val == Default;
    if (preflightKey(Key, false, SameAsDefault, UseDefault, SaveInfo)) {
      yamlize(*this, Val);
      postflightKey(SaveInfo);
    } else if (UseDefault) {
      Val = Default;
    }
  }

private:
  template <typename T> void processKey(const char *Key, T &Val, bool Req) {
    void *SaveInfo;
    bool UseDefault;
    if (preflightKey(Key, Req, false, UseDefault, SaveInfo)) {
      yamlize(*this, Val);
      postflightKey(SaveInfo);
    }
  }

  void *Ctxt;
};

/// Whether a text reads as null: "null", "Null", "NULL" or "~".
bool isNull(StringRef S);
/// Whether a text reads as a boolean in any of its spellings.
bool isBool(StringRef S);
/// Whether a text reads as a number (decimal, octal, hex, inf or nan).
bool isNumeric(StringRef S);
/// The quoting a text needs so that it reads back as the same string.
QuotingType needsQuotes(StringRef S);

/// Walks one value through the mapper with the traits of its type.
template <typename T> void yamlize(IO &io, T &Val) {
  if constexpr (detail::HasEnumerationTraits<T>::value) {
    io.beginEnumScalar();
    ScalarEnumerationTraits<T>::enumeration(io, Val);
    io.endEnumScalar();
  } else if constexpr (detail::HasBitSetTraits<T>::value) {
    bool DoClear;
    if (io.beginBitSetScalar(DoClear)) {
      if (DoClear)
        Val = T();
      ScalarBitSetTraits<T>::bitset(io, Val);
      io.endBitSetScalar();
    }
  } else if constexpr (detail::HasScalarTraits<T>::value) {
    if (io.outputting()) {
      std::string Storage;
      raw_string_ostream Buffer(Storage);
      ScalarTraits<T>::output(Val, io.getContext(), Buffer);
      StringRef Text = Buffer.str();
      io.scalarString(Text, ScalarTraits<T>::mustQuote(Text));
    } else {
      StringRef Text;
      io.scalarString(Text, ScalarTraits<T>::mustQuote(Text));
      StringRef Result = ScalarTraits<T>::input(Text, io.getContext(), Val);
      if (!Result.empty())
        io.setError(Twine(Result));
    }
  } else if constexpr (detail::HasBlockScalarTraits<T>::value) {
    if (io.outputting()) {
      std::string Storage;
      raw_string_ostream Buffer(Storage);
      BlockScalarTraits<T>::output(Val, io.getContext(), Buffer);
      StringRef Text = Buffer.str();
      io.blockScalarString(Text);
    } else {
      StringRef Text;
      io.blockScalarString(Text);
      StringRef Result =
          BlockScalarTraits<T>::input(Text, io.getContext(), Val);
      if (!Result.empty())
        io.setError(Twine(Result));
    }
  } else if constexpr (detail::HasMappingTraits<T>::value) {
    if constexpr (detail::IsFlow<MappingTraits<T>>::value) {
      io.beginFlowMapping();
      MappingTraits<T>::mapping(io, Val);
      io.endFlowMapping();
    } else {
      io.beginMapping();
      MappingTraits<T>::mapping(io, Val);
      io.endMapping();
    }
  } else if constexpr (detail::HasSequenceTraits<T>::value) {
    using Traits = SequenceTraits<T>;
    constexpr bool Flow = detail::IsFlow<Traits>::value;
    // A list read replaces the one held: it holds exactly the entries read,
    // each starting from a default element, and an empty or null value
    // empties it.
    if (!io.outputting())
      Val = T();
    unsigned InCount = Flow ? io.beginFlowSequence() : io.beginSequence();
    unsigned Count =
        io.outputting() ? unsigned(Traits::size(io, Val)) : InCount;
    for (unsigned I = 0; I < Count; ++I) {
      void *SaveInfo;
      if (Flow ? io.preflightFlowElement(I, SaveInfo)
               : io.preflightElement(I, SaveInfo)) {
        yamlize(io, Traits::element(io, Val, I));
        if (Flow)
          io.postflightFlowElement(SaveInfo);
        else
          io.postflightElement(SaveInfo);
      }
    }
    if (Flow)
      io.endFlowSequence();
    else
      io.endSequence();
  } else {
    static_assert(detail::AlwaysFalse<T>::value,
                  "the type has no YAML traits");
  }
}

template <typename T> void IO::enumFallback(T &Val) {
  if (matchEnumFallback())
    yamlize(*this, Val);
}

// Scalar traits of the built-in types.

template <> struct ScalarTraits<bool> {
  static void output(const bool &, void *, raw_ostream &);
  static StringRef input(StringRef, void *, bool &);
  static QuotingType mustQuote(StringRef) { return QuotingType::None; }
};

template <> struct ScalarTraits<uint32_t> {
  static void output(const uint32_t &, void *, raw_ostream &);
  static StringRef input(StringRef, void *, uint32_t &);
  static QuotingType mustQuote(StringRef) { return QuotingType::None; }
};

template <> struct ScalarTraits<int32_t> {
  static void output(const int32_t &, void *, raw_ostream &);
  static StringRef input(StringRef, void *, int32_t &);
  static QuotingType mustQuote(StringRef) { return QuotingType::None; }
};

template <> struct ScalarTraits<StringRef> {
  static void output(const StringRef &, void *, raw_ostream &);
  static StringRef input(StringRef, void *, StringRef &);
  static QuotingType mustQuote(StringRef S) { return needsQuotes(S); }
};

template <> struct ScalarTraits<std::string> {
  static void output(const std::string &, void *, raw_ostream &);
  static StringRef input(StringRef, void *, std::string &);
  static QuotingType mustQuote(StringRef S) { return needsQuotes(S); }
};

/// Vectors are block sequences whose elements grow in place when read.
template <typename T> struct SequenceTraits<std::vector<T>> {
  static size_t size(IO &, std::vector<T> &Seq) { return Seq.size(); }
  static T &element(IO &, std::vector<T> &Seq, size_t Index) {
    if (Index >= Seq.size())
      Seq.resize(Index + 1);
    return Seq[Index];
  }
};

} // namespace yaml
} // namespace oxil

#endif // OXIL_SUPPORT_YAMLTRAITS_H
