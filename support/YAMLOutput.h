// The writing side of the YAML mapper: block mappings with aligned values,
// block sequences, flow collections wrapped at a column, scalars quoted as
// they need, and document markers, written straight to a stream. The mapper
// is YAMLTraits.h; the reader is YAMLInput.h.

#ifndef OXIL_SUPPORT_YAMLOUTPUT_H
#define OXIL_SUPPORT_YAMLOUTPUT_H

#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "support/YAMLTraits.h"
#include "support/raw_ostream.h"

#include <string>
#include <vector>

namespace oxil {
namespace yaml {

/// The text of a double-quoted scalar body: escapes for the characters that
/// need them, and for every printable one too when EscapePrintable is set.
/// Each ill-formed UTF-8 subpart becomes one U+FFFD.
std::string escape(StringRef Input, bool EscapePrintable = true);

class Output : public IO {
public:
  /// WrapColumn 0 never wraps flow collections.
  Output(raw_ostream &Out, void *Ctxt = nullptr, int WrapColumn = 70);
  ~Output() override;

  void beginDocuments();
  bool preflightDocument(unsigned Index);
  void postflightDocument();
  void endDocuments();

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
  bool mapTag(StringRef Tag, bool Use) override;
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
  enum InState {
    SeqFirst = 0,
    SeqOther = 1,
    FlowSeqFirst = 2,
    FlowSeqOther = 3,
    MapFirst = 4,
    MapOther = 5,
    FlowMapFirst = 6,
    FlowMapOther = 7,
  };

  static bool inSeqAnyElement(InState S) {
    return S == SeqFirst || S == SeqOther;
  }
  static bool inFlowSeqAnyElement(InState S) {
    return S == FlowSeqFirst || S == FlowSeqOther;
  }
  static bool inFlowMapAnyKey(InState S) {
    return S == FlowMapFirst || S == FlowMapOther;
  }

  void output(StringRef S);
  void outputUpToEndOfLine(StringRef S);
  void newLineCheck();
  void outputNewLine();
  void paddedKey(StringRef Key);
  void flowKey(StringRef Key);

  raw_ostream &Out;
  int WrapColumn;
  SmallVector<InState, 8> StateStack;
  int Column = 0;
  int ColumnAtFlowStart = 0;
  int ColumnAtMapFlowStart = 0;
  bool NeedBitValueComma = false;
  bool NeedFlowSequenceComma = false;
  bool EnumerationMatchFound = false;
  bool WriteDefaultValues = false;
  StringRef Padding;
  StringRef PaddingBeforeContainer;
};

/// Writes one value as a single document.
template <typename T>
std::enable_if_t<!detail::HasDocumentListTraits<T>::value, Output &>
operator<<(Output &Out, T &Val) {
  Out.beginDocuments();
  if (Out.preflightDocument(0)) {
    yamlize(Out, Val);
    Out.postflightDocument();
  }
  Out.endDocuments();
  return Out;
}

/// Writes each element of a document list as a document of its own.
template <typename T>
std::enable_if_t<detail::HasDocumentListTraits<T>::value, Output &>
operator<<(Output &Out, T &DocList) {
  Out.beginDocuments();
  size_t Count = DocumentListTraits<T>::size(Out, DocList);
  for (size_t I = 0; I < Count; ++I) {
    if (Out.preflightDocument(unsigned(I))) {
      yamlize(Out, DocumentListTraits<T>::element(Out, DocList, I));
      Out.postflightDocument();
    }
  }
  Out.endDocuments();
  return Out;
}

} // namespace yaml
} // namespace oxil

#endif // OXIL_SUPPORT_YAMLOUTPUT_H
