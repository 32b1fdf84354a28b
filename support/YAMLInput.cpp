// The reading side of the YAML mapper.

#include "support/YAMLInput.h"

#include "support/SmallString.h"
#include "support/StringSaver.h"

using namespace oxil;
using namespace oxil::yaml;

// Reads YAML by turning one parser document at a time into a tree of HNodes and answering the
// mapper's calls from it. setCurrentDocument builds the tree and points CurrentNode at its root. A
// preflight call that returns true saves CurrentNode and steps down to a child, and the matching
// postflight call steps back up. Problems in a node go through setError, which prints them and
// sets EC. Nothing here clears EC again, and several calls return early once it is set.
void Input::HNode::anchor() {}
// Each anchor is its class's first virtual function defined outside the class body, so under the
// common Itanium C++ ABI the vtable is emitted in this object file alone.
void Input::EmptyHNode::anchor() {}
void Input::ScalarHNode::anchor() {}
void Input::MapHNode::anchor() {}
void Input::SequenceHNode::anchor() {}

Input::Input(StringRef Text, void *Ctxt, SourceMgr::DiagHandlerTy DiagHandler,
             void *DiagHandlerCtxt)
    : IO(Ctxt), EC(0, std::system_category()) {
  // The stream is given the address of EC itself, so the EC checks below also see what the parser
  // records there.
  Strm.reset(new Stream(Text, SrcMgr, /*ShowColors=*/false, &EC));
  if (DiagHandler)
    SrcMgr.setDiagnosticHandler(DiagHandler, DiagHandlerCtxt);
  // The handler is installed before this call, so that messages from fetching the first document
  // already reach it.
  DocIterator = Strm->begin();
}

Input::~Input() = default;

bool Input::outputting() const { return false; }

bool Input::setCurrentDocument() {
  // The loop moves past empty documents only. The document it makes current stays under
  // DocIterator, so nextDocument must be called before the next one can be read.
  while (DocIterator != Strm->end()) {
    Node *N = DocIterator->getRoot();
    if (!N) {
      EC = std::make_error_code(std::errc::invalid_argument);
      return false;
    }
    // Empty documents are skipped.
    if (N->getType() == Node::NK_Null) {
      ++DocIterator;
      continue;
    }
    // The assignment frees the previous document's tree, so CurrentNode has to be repointed right
    // after it. Building may have failed and left a null or partial tree; the result is still
    // true, and the caller has to look at error().
    TopNode = createHNodes(N);
    CurrentNode = TopNode.get();
    return true;
  }
  return false;
}

bool Input::nextDocument() { return ++DocIterator != Strm->end(); }

std::unique_ptr<Input::HNode> Input::createHNodes(Node *N) {
  SmallString<128> StringStorage;
  switch (N->getType()) {
  case Node::NK_Scalar: {
    StringRef Value = static_cast<ScalarNode *>(N)->getValue(StringStorage);
    // The value lies in the local buffer when the parser had to build it, and that buffer dies on
    // return. Such text is copied into StringAllocator, which lives as long as the reader.
    if (Value.data() == StringStorage.data())
      Value = StringSaver(StringAllocator).save(Value);
    return std::make_unique<ScalarHNode>(N, Value);
  }
  case Node::NK_BlockScalar: {
    StringRef Value = static_cast<BlockScalarNode *>(N)->getValue();
    return std::make_unique<ScalarHNode>(
        N, StringSaver(StringAllocator).save(Value));
  }
  case Node::NK_Sequence: {
    auto SQHNode = std::make_unique<SequenceHNode>(N);
    for (Node &Entry : *static_cast<SequenceNode *>(N)) {
      std::unique_ptr<HNode> Tree = createHNodes(&Entry);
      // EC may have been set deep inside the entry. The loop stops there and the entries read so
      // far are returned, which callers further up also notice through EC.
      if (EC)
        break;
      SQHNode->Entries.push_back(std::move(Tree));
    }
    return SQHNode;
  }
  case Node::NK_Mapping: {
    auto MapHN = std::make_unique<MapHNode>(N);
    for (KeyValueNode &KV : *static_cast<MappingNode *>(N)) {
      Node *KeyNode = KV.getKey();
      Node *ValueNode = KV.getValue();
      bool KeyIsScalar = KeyNode && KeyNode->getType() == Node::NK_Scalar;
      if (!KeyIsScalar || !ValueNode) {
        if (!KeyIsScalar)
          setError(KeyNode, "Map key must be a scalar");
        if (!ValueNode)
          setError(KeyNode, "Map value must not be empty");
        break;
      }
      // One buffer serves all keys of this mapping, so it is emptied for each key, and a key built
      // in it is copied out before the next one overwrites it.
      StringStorage.clear();
      StringRef KeyText =
          static_cast<ScalarNode *>(KeyNode)->getValue(StringStorage);
      if (KeyText.data() == StringStorage.data())
        KeyText = StringSaver(StringAllocator).save(KeyText);
      std::unique_ptr<HNode> ValueTree = createHNodes(ValueNode);
      if (EC)
        break;
      // A repeated key replaces the earlier value.
      MapHN->Mapping[KeyText] = std::move(ValueTree);
    }
    return MapHN;
  }
  case Node::NK_Null:
    return std::make_unique<EmptyHNode>(N);
  default:
    setError(N, "unknown node kind");
    return nullptr;
  }
}

void Input::setError(HNode *HN, const Twine &Message) {
  setError(HN ? HN->TheNode : nullptr, Message);
}

void Input::setError(Node *N, const Twine &Message) {
  Strm->printError(N, Message);
  EC = std::make_error_code(std::errc::invalid_argument);
}

void Input::setError(const Twine &Message) { setError(CurrentNode, Message); }

//===-- Sequences ---------------------------------------------------------===//

unsigned Input::beginSequence() {
  if (!CurrentNode)
    return 0;
  // The count is the bound for the Index passed to preflightElement, which does not check it.
  if (auto *SQ = dynamic_cast<SequenceHNode *>(CurrentNode))
    return unsigned(SQ->Entries.size());
  if (dynamic_cast<EmptyHNode *>(CurrentNode))
    return 0;
  // "null" and "~" stand for an empty list too.
  if (auto *SN = dynamic_cast<ScalarHNode *>(CurrentNode))
    if (isNull(SN->Value))
      return 0;
  setError(CurrentNode, "not a sequence");
  return 0;
}

bool Input::preflightElement(unsigned Index, void *&SaveInfo) {
  if (EC)
    return false;
  if (auto *SQ = dynamic_cast<SequenceHNode *>(CurrentNode)) {
    // SaveInfo carries the parent to postflightElement. It is left untouched when the result is
    // false, so postflight may only follow a preflight that returned true.
    SaveInfo = CurrentNode;
    CurrentNode = SQ->Entries[Index].get();
    return true;
  }
  return false;
}

void Input::postflightElement(void *SaveInfo) {
  CurrentNode = static_cast<HNode *>(SaveInfo);
}

void Input::endSequence() {}

bool Input::canElideEmptySequence() { return false; }

unsigned Input::beginFlowSequence() { return beginSequence(); }

bool Input::preflightFlowElement(unsigned Index, void *&SaveInfo) {
  return preflightElement(Index, SaveInfo);
}

void Input::postflightFlowElement(void *SaveInfo) {
  postflightElement(SaveInfo);
}

void Input::endFlowSequence() {}

//===-- Mappings ----------------------------------------------------------===//

bool Input::mapTag(StringRef Tag, bool Default) {
  if (!CurrentNode)
    return false;
  std::string FoundTag = CurrentNode->TheNode->getVerbatimTag();
  // A node without a tag takes the caller's default; a tag that is present must match exactly.
  if (FoundTag.empty())
    return Default;
  return Tag == FoundTag;
}

void Input::beginMapping() {
  if (EC)
    return;
  // The list of asked keys belongs to the node, so mapping a nested value between two keys does
  // not disturb it.
  if (auto *MN = dynamic_cast<MapHNode *>(CurrentNode))
    MN->ValidKeys.clear();
}

void Input::endMapping() {
  if (EC)
    return;
  auto *MN = dynamic_cast<MapHNode *>(CurrentNode);
  if (!MN)
    return;
  // Runs after the mapper has asked for its keys: one that is in the text but was never asked for
  // is an error. Only the first such key found is reported.
  for (const auto &Entry : MN->Mapping) {
    StringRef Key = Entry.getKey();
    bool Asked = false;
    for (const std::string &Valid : MN->ValidKeys)
      if (Key == Valid) {
        Asked = true;
        break;
      }
    if (!Asked) {
      setError(Entry.second.get(), Twine("unknown key '") + Key + "'");
      break;
    }
  }
}

bool Input::preflightKey(const char *Key, bool Required, bool,
                         bool &UseDefault, void *&SaveInfo) {
  UseDefault = false;
  if (EC)
    return false;

  // No document was made current.
  if (!CurrentNode) {
    if (Required)
      EC = std::make_error_code(std::errc::invalid_argument);
    return false;
  }

  // Asking an empty node for an optional key returns false without an error and leaves UseDefault
  // false. A required key, or a node of another kind, is reported.
  auto *MN = dynamic_cast<MapHNode *>(CurrentNode);
  if (!MN) {
    // An empty value stands for an empty mapping.
    if (Required || !dynamic_cast<EmptyHNode *>(CurrentNode))
      setError(CurrentNode, "not a mapping");
    return false;
  }
  // The key is recorded before the lookup, whether or not it is present, because endMapping
  // accepts only recorded keys. The lookup with [] leaves a null entry for an absent key, which is
  // why the pointer is tested next.
  MN->ValidKeys.push_back(Key);
  HNode *Value = MN->Mapping[Key].get();
  if (!Value) {
    if (Required)
      setError(CurrentNode, Twine("missing required key '") + Key + "'");
    else
      UseDefault = true;
    return false;
  }
  SaveInfo = CurrentNode;
  CurrentNode = Value;
  return true;
}

void Input::postflightKey(void *SaveInfo) {
  CurrentNode = static_cast<HNode *>(SaveInfo);
}

std::vector<StringRef> Input::keys() {
  std::vector<StringRef> Ret;
  auto *MN = dynamic_cast<MapHNode *>(CurrentNode);
  if (!MN) {
    setError(CurrentNode, "not a mapping");
    return Ret;
  }
  for (const auto &Entry : MN->Mapping)
    Ret.push_back(Entry.getKey());
  return Ret;
}

void Input::beginFlowMapping() { beginMapping(); }

void Input::endFlowMapping() { endMapping(); }

//===-- Scalars -----------------------------------------------------------===//

void Input::beginEnumScalar() { ScalarMatchFound = false; }

bool Input::matchEnumScalar(const char *Name, bool) {
  // Once one name has matched, the remaining names of the enumeration are refused, so the first
  // match decides the value.
  if (ScalarMatchFound)
    return false;
  if (auto *SN = dynamic_cast<ScalarHNode *>(CurrentNode)) {
    if (SN->Value == Name) {
      ScalarMatchFound = true;
      return true;
    }
  }
  return false;
}

bool Input::matchEnumFallback() {
  if (ScalarMatchFound)
    return false;
  // Taking the fallback counts as a match, which keeps endEnumScalar from reporting the scalar as
  // unknown.
  ScalarMatchFound = true;
  return true;
}

void Input::endEnumScalar() {
  if (!ScalarMatchFound)
    setError(CurrentNode, "unknown enumerated scalar");
}

bool Input::beginBitSetScalar(bool &DoClear) {
  BitValuesUsed.clear();
  // One flag per entry, all false. bitSetMatch sets the flag of an entry whose name it recognises,
  // and endBitSetScalar reports the first entry left without one.
  if (auto *SQ = dynamic_cast<SequenceHNode *>(CurrentNode))
    BitValuesUsed.insert(BitValuesUsed.begin(), SQ->Entries.size(), false);
  else
    setError(CurrentNode, "expected sequence of bit values");
  // The value is to be built up from the names found, so the mapper is told to start from a
  // cleared one.
  DoClear = true;
  return true;
}

bool Input::bitSetMatch(const char *Name, bool) {
  if (EC)
    return false;
  if (auto *SQ = dynamic_cast<SequenceHNode *>(CurrentNode)) {
    unsigned Index = 0;
    for (const std::unique_ptr<HNode> &N : SQ->Entries) {
      if (auto *SN = dynamic_cast<ScalarHNode *>(N.get())) {
        // The search ends at the first equal entry. For [a, a], one call for "a" marks entry 0
        // only, and entry 1 remains unmarked.
        if (SN->Value == Name) {
          BitValuesUsed[Index] = true;
          return true;
        }
      } else {
        setError(CurrentNode, "unexpected scalar in sequence of bit values");
      }
      ++Index;
    }
  } else {
    setError(CurrentNode, "expected sequence of bit values");
  }
  return false;
}

void Input::endBitSetScalar() {
  if (EC)
    return;
  if (auto *SQ = dynamic_cast<SequenceHNode *>(CurrentNode)) {
    for (unsigned I = 0; I < SQ->Entries.size(); ++I) {
      if (!BitValuesUsed[I]) {
        setError(SQ->Entries[I].get(), "unknown bit value");
        return;
      }
    }
  }
}

void Input::scalarString(StringRef &Text, QuotingType) {
  // Text refers to the node's characters and owns nothing; it must not be used after the storage
  // behind them is gone.
  if (auto *SN = dynamic_cast<ScalarHNode *>(CurrentNode))
    Text = SN->Value;
  else
    setError(CurrentNode, "unexpected scalar");
}

void Input::blockScalarString(StringRef &Text) { scalarString(Text, {}); }

void Input::scalarTag(std::string &Tag) {
  if (CurrentNode)
    Tag = CurrentNode->TheNode->getVerbatimTag();
}

// Whatever is neither a scalar nor a mapping counts as a sequence, including an empty node.
NodeKind Input::getNodeKind() {
  if (dynamic_cast<ScalarHNode *>(CurrentNode))
    return NodeKind::Scalar;
  if (dynamic_cast<MapHNode *>(CurrentNode))
    return NodeKind::Map;
  return NodeKind::Sequence;
}
