// YAML documents and their nodes, parsed lazily from the token queue of
// YAMLScanner.h: a collection reads its entries only while it is iterated,
// and values are unescaped on demand. Nodes live in their document's arena.
// The traits-driven reader over this model is in YAMLInput.h.

#ifndef OXIL_SUPPORT_YAMLPARSER_H
#define OXIL_SUPPORT_YAMLPARSER_H

#include "support/Allocator.h"
#include "support/SmallVector.h"
#include "support/SourceMgr.h"
#include "support/StringRef.h"
#include "support/Twine.h"
#include "support/YAMLScanner.h"

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace oxil {
namespace yaml {

class Document;
class document_iterator;
class Node;

/// The document stream over one text; owns the scanner and the current
/// document.
class Stream {
public:
  Stream(StringRef Input, SourceMgr &SM, bool ShowColors = true,
         std::error_code *EC = nullptr);
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
  ~Stream();

  /// The first document; a stream is iterated once only.
  document_iterator begin();
  document_iterator end();
  /// Skips every remaining document.
  void skip();
  bool failed() const;

  /// Prints Msg at N's range (no position without a node); sets no error.
  void printError(Node *N, const Twine &Msg,
                  SourceMgr::DiagKind Kind = SourceMgr::DiagKind::Error);

private:
  friend class Document;

  std::unique_ptr<Scanner> TheScanner;
  std::unique_ptr<Document> CurrentDoc;
  bool BeganIteration = false;
};

/// The base of all nodes. Nodes are never destroyed one by one: they go
/// with their document's arena.
class Node {
  virtual void anchor();

public:
  enum NodeKind : unsigned {
    NK_Null = 0,
    NK_Scalar = 1,
    NK_BlockScalar = 2,
    NK_KeyValue = 3,
    NK_Mapping = 4,
    NK_Sequence = 5,
    NK_Alias = 6,
  };

  Node(unsigned Type, std::unique_ptr<Document> &Doc, StringRef Anchor,
       StringRef Tag);

  /// Consumes whatever of this node's tokens is still unread.
  virtual void skip() {}

  unsigned getType() const { return TypeID; }
  /// The anchor name without "&", empty if none.
  StringRef getAnchor() const { return Anchor; }
  /// The tag as written, "!" included, empty if none.
  StringRef getRawTag() const { return Tag; }
  /// The tag with its handle resolved, or the default tag of the kind.
  std::string getVerbatimTag() const;
  SMRange getSourceRange() const { return SourceRange; }
  void setSourceRange(SMRange SR) { SourceRange = SR; }

  bool failed() const;

  // Allocation from the document's arena; there is no delete.
  void *operator new(size_t Size, BumpPtrAllocator &Alloc,
                     size_t Alignment = 16) noexcept {
    return Alloc.Allocate(Size, Alignment);
  }
  void operator delete(void *, BumpPtrAllocator &, size_t) noexcept {}
  void operator delete(void *) noexcept = delete;

protected:
  ~Node() = default;

  Token &peekNext();
  Token getNext();
  Node *parseBlockNode();
  BumpPtrAllocator &getAllocator();
  void setError(const Twine &Message, Token &Location) const;

  std::unique_ptr<Document> &Doc;
  SMRange SourceRange;

private:
  unsigned TypeID;
  StringRef Anchor;
  StringRef Tag;
};

/// An empty value.
class NullNode final : public Node {
  void anchor() override;

public:
  explicit NullNode(std::unique_ptr<Document> &D)
      : Node(NK_Null, D, StringRef(), StringRef()) {}

  static bool classof(const Node *N) { return N->getType() == NK_Null; }
};

/// A plain, single- or double-quoted scalar, unescaped on demand.
class ScalarNode final : public Node {
  void anchor() override;

public:
  ScalarNode(std::unique_ptr<Document> &D, StringRef Anchor, StringRef Tag,
             StringRef Val);

  /// The token text, quotes included.
  StringRef getRawValue() const { return Value; }

  /// The value: a view into the input or into Storage.
  StringRef getValue(SmallVectorImpl<char> &Storage) const;

  static bool classof(const Node *N) { return N->getType() == NK_Scalar; }

private:
  StringRef unescapeDoubleQuoted(StringRef UnquotedValue,
                                 SmallVectorImpl<char> &Storage) const;

  StringRef Value;
};

/// A literal or folded block scalar with its processed content.
class BlockScalarNode final : public Node {
  void anchor() override;

public:
  BlockScalarNode(std::unique_ptr<Document> &D, StringRef Anchor,
                  StringRef Tag, StringRef Value, StringRef RawVal);

  StringRef getValue() const { return Value; }

  static bool classof(const Node *N) {
    return N->getType() == NK_BlockScalar;
  }

private:
  StringRef Value;
};

/// One pair of a mapping; key and value are parsed when first asked for.
class KeyValueNode final : public Node {
  void anchor() override;

public:
  explicit KeyValueNode(std::unique_ptr<Document> &D)
      : Node(NK_KeyValue, D, StringRef(), StringRef()) {}

  /// The key, or none after an error.
  Node *getKey();
  /// The value, or none after an error; skips the key first.
  Node *getValue();

  void skip() override;

  static bool classof(const Node *N) { return N->getType() == NK_KeyValue; }

private:
  Node *Key = nullptr;
  Node *Value = nullptr;
  bool KeyParsed = false;
  bool ValueParsed = false;
};

/// Iteration over a collection's entries; the collection parses one entry
/// per step and can be walked once.
template <class BaseT, class ValueT> class basic_collection_iterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = ValueT;
  using difference_type = std::ptrdiff_t;
  using pointer = value_type *;
  using reference = value_type &;

  basic_collection_iterator() = default;
  explicit basic_collection_iterator(BaseT *B) : Base(B) {}

  ValueT *operator->() const { return Base->CurrentEntry; }
  ValueT &operator*() const { return *Base->CurrentEntry; }
  operator ValueT *() const { return Base->CurrentEntry; }

  bool operator==(const basic_collection_iterator &Other) const {
    if (Base && Other.Base)
      return Base->CurrentEntry == Other.Base->CurrentEntry;
    return !Base && !Other.Base;
  }
  bool operator!=(const basic_collection_iterator &Other) const {
    return !(*this == Other);
  }

  basic_collection_iterator &operator++() {
    Base->increment();
    if (!Base->CurrentEntry)
      Base = nullptr;
    return *this;
  }

private:
  BaseT *Base = nullptr;
};

/// A block, flow or inline mapping.
class MappingNode final : public Node {
  void anchor() override;

public:
  enum MappingType { MT_Block = 0, MT_Flow = 1, MT_Inline = 2 };

  MappingNode(std::unique_ptr<Document> &D, StringRef Anchor, StringRef Tag,
              MappingType MT);

  using iterator = basic_collection_iterator<MappingNode, KeyValueNode>;
  friend iterator;

  iterator begin();
  iterator end() { return iterator(); }

  void skip() override;

  static bool classof(const Node *N) { return N->getType() == NK_Mapping; }

private:
  void increment();

  MappingType Type;
  bool IsAtBeginning = true;
  bool IsAtEnd = false;
  KeyValueNode *CurrentEntry = nullptr;
};

/// A block, flow or indentless sequence.
class SequenceNode final : public Node {
  void anchor() override;

public:
  enum SequenceType { ST_Block = 0, ST_Flow = 1, ST_Indentless = 2 };

  SequenceNode(std::unique_ptr<Document> &D, StringRef Anchor, StringRef Tag,
               SequenceType ST);

  using iterator = basic_collection_iterator<SequenceNode, Node>;
  friend iterator;

  iterator begin();
  iterator end() { return iterator(); }

  void skip() override;

  static bool classof(const Node *N) { return N->getType() == NK_Sequence; }

private:
  void increment();

  SequenceType SeqType;
  bool IsAtBeginning = true;
  bool IsAtEnd = false;
  bool WasPreviousTokenFlowEntry = true;
  Node *CurrentEntry = nullptr;
};

/// A reference to an anchored node; never resolved.
class AliasNode final : public Node {
  void anchor() override;

public:
  AliasNode(std::unique_ptr<Document> &D, StringRef Val)
      : Node(NK_Alias, D, StringRef(), StringRef()), Name(Val) {}

  StringRef getName() const { return Name; }

  static bool classof(const Node *N) { return N->getType() == NK_Alias; }

private:
  StringRef Name;
};

/// One document of a stream: its directives, tag handles and root node.
class Document {
public:
  explicit Document(Stream &ParentStream);

  /// The root node, parsed on first use; none after an error.
  Node *getRoot();

  /// Skips what is left of this document; whether another one follows.
  bool skip();

  const std::map<StringRef, StringRef> &getTagMap() const { return TagMap; }

private:
  friend class Node;
  friend class document_iterator;

  Token &peekNext();
  Token getNext();
  void setError(const Twine &Message, Token &Location) const;
  bool failed() const;
  Node *parseBlockNode();
  bool parseDirectives();
  void parseTAGDirective();
  bool expectToken(Token::TokenKind TK);

  Stream &stream;
  BumpPtrAllocator NodeAllocator;
  Node *Root = nullptr;
  bool RootParsed = false;
  std::map<StringRef, StringRef> TagMap;
};

/// Refers to the stream's current-document slot.
class document_iterator {
public:
  document_iterator() = default;
  explicit document_iterator(std::unique_ptr<Document> &D) : Doc(&D) {}

  bool operator==(const document_iterator &Other) const {
    if (isAtEnd() || Other.isAtEnd())
      return isAtEnd() && Other.isAtEnd();
    return Doc == Other.Doc;
  }
  bool operator!=(const document_iterator &Other) const {
    return !(*this == Other);
  }

  document_iterator operator++();

  Document &operator*() { return **Doc; }
  std::unique_ptr<Document> &operator->() { return *Doc; }

private:
  bool isAtEnd() const { return !Doc || !*Doc; }

  std::unique_ptr<Document> *Doc = nullptr;
};

} // namespace yaml
} // namespace oxil

#endif // OXIL_SUPPORT_YAMLPARSER_H
