// The reading side of the YAML mapper: parses a text with the document
// stream of YAMLParser.h, turns each document into a small tree of its own,
// and answers the mapper's questions from it, printing every problem at its
// position. The mapper itself is YAMLTraits.h; the writer is YAMLOutput.h.

#ifndef OXIL_SUPPORT_YAMLINPUT_H
#define OXIL_SUPPORT_YAMLINPUT_H

#include "support/Allocator.h"
#include "support/SmallVector.h"
#include "support/SourceMgr.h"
#include "support/StringMap.h"
#include "support/StringRef.h"
#include "support/YAMLParser.h"
#include "support/YAMLTraits.h"

#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace oxil {
namespace yaml {

class Input : public IO {
public:
  /// Reads Text; messages go to DiagHandler when one is given, else to
  /// standard error.
  Input(StringRef Text, void *Ctxt = nullptr,
        SourceMgr::DiagHandlerTy DiagHandler = nullptr,
        void *DiagHandlerCtxt = nullptr);
  ~Input() override;

  /// Invalid argument once any problem was reported.
  std::error_code error() { return EC; }

  /// Makes the next non-empty document current; false when there is none
  /// or its root cannot be parsed.
  bool setCurrentDocument();
  /// Moves to the next document; false at the end.
  bool nextDocument();

  bool outputting() const override;
  unsigned beginSequence() override;
  bool preflightElement(unsigned Index, void *&SaveInfo) override;
  void postflightElement(void *SaveInfo) override;
  void endSequence() override;
  bool canElideEmptySequence() override;
  unsigned beginFlowSequence() override;
  bool preflightFlowElement(unsigned Index, void *&SaveInfo) override;
  void postflightFlowElement(void *SaveInfo) override;
  void endFlowSequence() override;
  bool mapTag(StringRef Tag, bool Default) override;
  void beginMapping() override;
  void endMapping() override;
  bool preflightKey(const char *Key, bool Required, bool SameAsDefault,
                    bool &UseDefault, void *&SaveInfo) override;
  void postflightKey(void *SaveInfo) override;
  std::vector<StringRef> keys() override;
  void beginFlowMapping() override;
  void endFlowMapping() override;
  void beginEnumScalar() override;
  bool matchEnumScalar(const char *Name, bool Match) override;
  bool matchEnumFallback() override;
  void endEnumScalar() override;
  bool beginBitSetScalar(bool &DoClear) override;
  bool bitSetMatch(const char *Name, bool Match) override;
  void endBitSetScalar() override;
  void scalarString(StringRef &Text, QuotingType Quoting) override;
  void blockScalarString(StringRef &Text) override;
  void scalarTag(std::string &Tag) override;
  NodeKind getNodeKind() override;
  void setError(const Twine &Message) override;

private:
  /// A node of the reader's own tree; it keeps the parser node for
  /// positions.
  class HNode {
    virtual void anchor();

  public:
    explicit HNode(Node *N) : TheNode(N) {}
    virtual ~HNode() = default;

    Node *TheNode;
  };

  class EmptyHNode : public HNode {
    void anchor() override;

  public:
    explicit EmptyHNode(Node *N) : HNode(N) {}
  };

  class ScalarHNode : public HNode {
    void anchor() override;

  public:
    ScalarHNode(Node *N, StringRef V) : HNode(N), Value(V) {}

    StringRef Value;
  };

  class MapHNode : public HNode {
    void anchor() override;

  public:
    explicit MapHNode(Node *N) : HNode(N) {}

    StringMap<std::unique_ptr<HNode>> Mapping;
    /// The keys asked for since the mapping was last begun.
    SmallVector<std::string, 6> ValidKeys;
  };

  class SequenceHNode : public HNode {
    void anchor() override;

  public:
    explicit SequenceHNode(Node *N) : HNode(N) {}

    std::vector<std::unique_ptr<HNode>> Entries;
  };

  std::unique_ptr<HNode> createHNodes(Node *N);
  void setError(HNode *HN, const Twine &Message);
  void setError(Node *N, const Twine &Message);

  SourceMgr SrcMgr;
  std::unique_ptr<Stream> Strm;
  std::unique_ptr<HNode> TopNode;
  std::error_code EC;
  BumpPtrAllocator StringAllocator;
  document_iterator DocIterator;
  std::vector<bool> BitValuesUsed;
  HNode *CurrentNode = nullptr;
  bool ScalarMatchFound = false;
};

/// Reads every document into successive elements of a document list,
/// stopping at the first document with an error.
template <typename T>
std::enable_if_t<detail::HasDocumentListTraits<T>::value, Input &>
operator>>(Input &In, T &DocList) {
  size_t I = 0;
  while (In.setCurrentDocument()) {
    yamlize(In, DocumentListTraits<T>::element(In, DocList, I));
    if (In.error())
      return In;
    In.nextDocument();
    ++I;
  }
  return In;
}

/// Reads the first non-empty document into one value.
template <typename T>
std::enable_if_t<!detail::HasDocumentListTraits<T>::value, Input &>
operator>>(Input &In, T &Val) {
  if (In.setCurrentDocument())
    yamlize(In, Val);
  return In;
}

} // namespace yaml
} // namespace oxil

#endif // OXIL_SUPPORT_YAMLINPUT_H
