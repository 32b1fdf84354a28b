// YAML documents and their nodes.

#include "support/YAMLParser.h"

#include "support/ErrorHandling.h"

#include <cstring>

using namespace oxil;
using namespace oxil::yaml;

namespace {

// The prefix that the core schema gives the "!!" handle.
constexpr StringRef CoreSchemaPrefix = "tag:yaml.org,2002:";

// Appends the UTF-8 form of a code point; surrogates pass, values above
// U+10FFFF append nothing.
void encodeUTF8(uint32_t CP, SmallVectorImpl<char> &Out) {
  // The lead byte carries the length mark and the top bits, and each later byte carries six bits
  // under 0x80. U+0085 becomes C2 85, and U+20AC becomes E2 82 AC.
  if (CP < 0x80) {
    Out.push_back(char(CP));
  } else if (CP < 0x800) {
    Out.push_back(char(0xC0 | (CP >> 6)));
    Out.push_back(char(0x80 | (CP & 0x3F)));
  } else if (CP < 0x10000) {
    Out.push_back(char(0xE0 | (CP >> 12)));
    Out.push_back(char(0x80 | ((CP >> 6) & 0x3F)));
    Out.push_back(char(0x80 | (CP & 0x3F)));
  } else if (CP <= 0x10FFFF) {
    Out.push_back(char(0xF0 | (CP >> 18)));
    Out.push_back(char(0x80 | ((CP >> 12) & 0x3F)));
    Out.push_back(char(0x80 | ((CP >> 6) & 0x3F)));
    Out.push_back(char(0x80 | (CP & 0x3F)));
  }
}

// Adds to the end without clearing, so unescapeDoubleQuoted can build its result run by run.
void appendText(SmallVectorImpl<char> &Out, StringRef Text) {
  Out.append(Text.begin(), Text.end());
}

} // namespace

//===-- Stream ------------------------------------------------------------===//

Stream::Stream(StringRef Input, SourceMgr &SM, bool ShowColors,
               std::error_code *EC)
    : TheScanner(new Scanner(Input, SM, ShowColors, EC)) {}

Stream::~Stream() = default;

bool Stream::failed() const { return TheScanner->failed(); }

// A null node has no range to point at, so its message is printed with an empty location instead
// of a highlighted span.
void Stream::printError(Node *N, const Twine &Msg,
                        SourceMgr::DiagKind Kind) {
  if (!N) {
    TheScanner->printError(SMLoc(), Kind, Msg);
    return;
  }
  SMRange Range = N->getSourceRange();
  TheScanner->printError(Range.Start, Kind, Msg, {Range});
}

// Starts the single pass over the stream. The scanner hands out its tokens once and cannot rewind,
// so a second call is a fatal error.
document_iterator Stream::begin() {
  if (BeganIteration)
    report_fatal_error("Can only iterate over the stream once");
  BeganIteration = true;
  // Skip the StreamStart token.
  TheScanner->getNext();
  // The Document constructor reads directives and the start marker but parses no node. Nodes reach
  // their document through CurrentDoc, which is not set until this reset has finished.
  CurrentDoc.reset(new Document(*this));
  return document_iterator(CurrentDoc);
}

document_iterator Stream::end() { return document_iterator(); }

// Each document is skipped twice, here and again in operator++. The second call finds the root
// already walked and reports whether another document follows.
void Stream::skip() {
  for (document_iterator I = begin(), E = end(); I != E; ++I)
    I->skip();
}

// Skips what is left of the current document, then either empties the shared slot, which ends the
// loop, or puts the next document in it. The old document is destroyed by the reset, so nodes
// taken from it must not be used after this step.
document_iterator document_iterator::operator++() {
  if (!(*Doc)->skip()) {
    Doc->reset(nullptr);
  } else {
    // The stream reference is fetched first because it is reached through the document that the
    // reset destroys.
    Stream &S = (*Doc)->stream;
    Doc->reset(new Document(S));
  }
  return *this;
}

//===-- Node --------------------------------------------------------------===//

void Node::anchor() {}
void NullNode::anchor() {}
void ScalarNode::anchor() {}
void BlockScalarNode::anchor() {}
void KeyValueNode::anchor() {}
void MappingNode::anchor() {}
void SequenceNode::anchor() {}
void AliasNode::anchor() {}

// The range starts empty at the next unread token. For collections whose opening token
// parseBlockNode has already taken, that is the first token inside. The scalar constructors
// replace the range with the span of their own text.
Node::Node(unsigned Type, std::unique_ptr<Document> &D, StringRef A,
           StringRef T)
    : Doc(D), TypeID(Type), Anchor(A), Tag(T) {
  SMLoc Start = SMLoc::getFromPointer(peekNext().Range.begin());
  SourceRange = SMRange(Start, Start);
}

// Expands the handle of an explicit tag through the document's tag map. With no tag, or a bare
// "!", the answer comes from the node's type instead, so an untagged mapping gets the core schema
// prefix plus "map" and an alias gets an empty string.
std::string Node::getVerbatimTag() const {
  StringRef Raw = getRawTag();
  if (!Raw.empty() && Raw != "!") {
    const std::map<StringRef, StringRef> &TagMap = Doc->getTagMap();
    std::string Ret;
    size_t LastBang = Raw.find_last_of('!');
    // The last '!' is also the first, so this is the primary handle. With the default map, "!foo"
    // stays "!foo", but a %TAG directive for "!" replaces that leading part.
    if (LastBang == 0) {
      auto It = TagMap.find("!");
      if (It != TagMap.end())
        Ret = std::string(It->second);
      Ret += std::string(Raw.substr(1));
      return Ret;
    }
    if (Raw.startswith("!!")) {
      auto It = TagMap.find("!!");
      if (It != TagMap.end())
        Ret = std::string(It->second);
      Ret += std::string(Raw.substr(2));
      return Ret;
    }
    // A named handle runs through its closing '!': "!e!foo" splits into the handle "!e!" and the
    // suffix "foo".
    StringRef Handle = Raw.substr(0, LastBang + 1);
    auto It = TagMap.find(Handle);
    if (It != TagMap.end()) {
      Ret = std::string(It->second);
    } else {
      // This token exists to carry a position, since Document::setError reads just the start of
      // its range. After the error the suffix alone is returned.
      Token T;
      T.Kind = Token::TokenKind::Tag;
      T.Range = Handle;
      setError(Twine("Unknown tag handle ") + Handle, T);
    }
    Ret += std::string(Raw.substr(LastBang + 1));
    return Ret;
  }

  switch (getType()) {
  case NK_Null:
    return std::string(CoreSchemaPrefix) + "null";
  case NK_Scalar:
  case NK_BlockScalar:
    return std::string(CoreSchemaPrefix) + "str";
  case NK_Mapping:
    return std::string(CoreSchemaPrefix) + "map";
  case NK_Sequence:
    return std::string(CoreSchemaPrefix) + "seq";
  default:
    return "";
  }
}

// These helpers forward through Doc, which refers to the stream's CurrentDoc slot and not to a
// fixed document. A node therefore works only while its own document is the current one.
Token &Node::peekNext() { return Doc->peekNext(); }
Token Node::getNext() { return Doc->getNext(); }
Node *Node::parseBlockNode() { return Doc->parseBlockNode(); }
BumpPtrAllocator &Node::getAllocator() { return Doc->NodeAllocator; }
void Node::setError(const Twine &Msg, Token &Tok) const {
  Doc->setError(Msg, Tok);
}
bool Node::failed() const { return Doc->failed(); }

//===-- Scalars -----------------------------------------------------------===//

ScalarNode::ScalarNode(std::unique_ptr<Document> &D, StringRef Anchor,
                       StringRef Tag, StringRef Val)
    : Node(NK_Scalar, D, Anchor, Tag), Value(Val) {
  // The scalar's token has been consumed by now, so the range set by the base constructor lies
  // past it and is rebuilt from the text itself.
  SMLoc Start = SMLoc::getFromPointer(Val.begin());
  SMLoc End = SMLoc::getFromPointer(Val.end());
  SourceRange = SMRange(Start, End);
}

// Value is the raw source text, quotes included. The result points into that source when nothing
// has to change and into Storage otherwise, so callers must use the returned reference and keep
// Storage alive as long as they hold it.
StringRef ScalarNode::getValue(SmallVectorImpl<char> &Storage) const {
  if (Value[0] == '"') {
    StringRef Unquoted = Value.substr(1, Value.size() - 2);
    if (Unquoted.find_first_of("\\\r\n") == StringRef::npos)
      return Unquoted;
    return unescapeDoubleQuoted(Unquoted, Storage);
  }
  if (Value[0] == '\'') {
    StringRef Unquoted = Value.substr(1, Value.size() - 2);
    if (Unquoted.find('\'') == StringRef::npos)
      return Unquoted;
    // Dropping the second quote of each pair can only shorten the text, so the unquoted size is
    // enough to reserve: 'it''s' has a five-character body and yields the four characters it's.
    Storage.clear();
    Storage.reserve(Unquoted.size());
    for (size_t I = 0; I < Unquoted.size(); ++I) {
      Storage.push_back(Unquoted[I]);
      // "''" stands for one quote.
      if (Unquoted[I] == '\'' && I + 1 < Unquoted.size() &&
          Unquoted[I + 1] == '\'')
        ++I;
    }
    return StringRef(Storage.data(), Storage.size());
  }
  // A plain scalar's token may carry trailing spaces, which are not part of its value.
  return Value.rtrim(' ');
}

// Copies the text up to the next backslash or line break, handles that one item, and repeats on
// the remainder. A bad escape sets the stream's error and returns an empty string, so an empty
// result alone does not tell an error from an empty scalar; failed() does.
StringRef
ScalarNode::unescapeDoubleQuoted(StringRef UnquotedValue,
                                 SmallVectorImpl<char> &Storage) const {
  Storage.clear();
  Storage.reserve(UnquotedValue.size());
  size_t I;
  while ((I = UnquotedValue.find_first_of("\\\r\n")) != StringRef::npos) {
    appendText(Storage, UnquotedValue.substr(0, I));
    UnquotedValue = UnquotedValue.substr(I);

    char C = UnquotedValue[0];
    if (C == '\r' || C == '\n') {
      // A "\r\n" pair gives a single '\n': the extra step below drops the first character of the
      // pair and the common one drops the second.
      Storage.push_back('\n');
      if (UnquotedValue.size() > 1 &&
          (UnquotedValue[1] == '\r' || UnquotedValue[1] == '\n'))
        UnquotedValue = UnquotedValue.substr(1);
      UnquotedValue = UnquotedValue.substr(1);
      continue;
    }

    // A backslash.
    if (UnquotedValue.size() == 1) {
      Token T;
      T.Range = UnquotedValue;
      setError("Unrecognized escape code", T);
      return "";
    }
    // From here the remainder begins at the character after the backslash. Each case leaves
    // exactly one character unconsumed, and the substr after the switch removes it.
    UnquotedValue = UnquotedValue.substr(1);
    char E = UnquotedValue[0];
    // Reads a fixed number of hex digits after the letter. For \x41 the remainder is "x41": "41"
    // gives 0x41, so 'A' is stored, two characters are dropped here, and the final '1' goes at the
    // end of the loop. Digits that do not parse as hex become U+FFFD.
    auto hexEscape = [&](unsigned Digits) {
      if (UnquotedValue.size() < Digits + 1)
        return;
      unsigned CP;
      if (UnquotedValue.substr(1, Digits).getAsInteger(16, CP))
        CP = 0xFFFD;
      encodeUTF8(CP, Storage);
      UnquotedValue = UnquotedValue.substr(Digits);
    };
    switch (E) {
    case '0':
      Storage.push_back(0x00);
      break;
    case 'a':
      Storage.push_back(0x07);
      break;
    case 'b':
      Storage.push_back(0x08);
      break;
    case 't':
    case '\t':
      Storage.push_back(0x09);
      break;
    case 'n':
      Storage.push_back(0x0A);
      break;
    case 'v':
      Storage.push_back(0x0B);
      break;
    case 'f':
      Storage.push_back(0x0C);
      break;
    case 'r':
      Storage.push_back(0x0D);
      break;
    case 'e':
      Storage.push_back(0x1B);
      break;
    case ' ':
      Storage.push_back(0x20);
      break;
    case '"':
      Storage.push_back(0x22);
      break;
    case '/':
      Storage.push_back(0x2F);
      break;
    case '\\':
      Storage.push_back(0x5C);
      break;
    case 'N':
      // This escape and the next three name code points above 0x7F, so they must pass through
      // encodeUTF8 instead of being pushed as one byte. U+00A0, for instance, is stored as C2 A0.
      encodeUTF8(0x85, Storage);
      break;
    case '_':
      encodeUTF8(0xA0, Storage);
      break;
    case 'L':
      encodeUTF8(0x2028, Storage);
      break;
    case 'P':
      encodeUTF8(0x2029, Storage);
      break;
    case 'x':
      hexEscape(2);
      break;
    case 'u':
      hexEscape(4);
      break;
    case 'U':
      hexEscape(8);
      break;
    case '\r':
    case '\n':
      // An escaped line break is removed with the break that completes it.
      if (UnquotedValue.size() > 1 &&
          (UnquotedValue[1] == '\r' || UnquotedValue[1] == '\n'))
        UnquotedValue = UnquotedValue.substr(1);
      break;
    default: {
      Token T;
      T.Range = UnquotedValue.substr(0, 1);
      setError("Unrecognized escape code", T);
      return "";
    }
    }
    UnquotedValue = UnquotedValue.substr(1);
  }
  appendText(Storage, UnquotedValue);
  return StringRef(Storage.data(), Storage.size());
}

BlockScalarNode::BlockScalarNode(std::unique_ptr<Document> &D,
                                 StringRef Anchor, StringRef Tag,
                                 StringRef Val, StringRef RawVal)
    : Node(NK_BlockScalar, D, Anchor, Tag) {
  SMLoc Start = SMLoc::getFromPointer(RawVal.begin());
  SMLoc End = SMLoc::getFromPointer(RawVal.end());
  SourceRange = SMRange(Start, End);
  // The text is copied into the document's allocator because the token it comes from is a local of
  // parseBlockNode and is gone once the node is returned. The extra byte holds a terminator that
  // the value's length does not count.
  char *Copy = getAllocator().Allocate<char>(Val.size() + 1);
  if (!Val.empty())
    std::memcpy(Copy, Val.data(), Val.size());
  Copy[Val.size()] = '\0';
  Value = StringRef(Copy, Val.size());
}

//===-- Pairs and collections ---------------------------------------------===//

Node *KeyValueNode::getKey() {
  if (KeyParsed)
    return Key;
  // Set before parsing, so a failed parse is remembered too and later calls return the same result
  // without reading more tokens.
  KeyParsed = true;
  {
    Token &T = peekNext();
    // The pair has no key at all, as in ": v". The token stays unread so that getValue can still
    // find the Value token.
    if (T.Kind == Token::TokenKind::BlockEnd || T.Kind == Token::TokenKind::Value ||
        T.Kind == Token::TokenKind::ErrorToken)
      return Key = new (getAllocator()) NullNode(Doc);
    if (T.Kind == Token::TokenKind::Key)
      getNext();
  }
  Token &T = peekNext();
  // An explicit "?" with nothing after it also means a null key, which shows only once the Key
  // token has been taken.
  if (T.Kind == Token::TokenKind::BlockEnd || T.Kind == Token::TokenKind::Value)
    return Key = new (getAllocator()) NullNode(Doc);
  return Key = parseBlockNode();
}

// Tokens arrive in source order, so the key is parsed and skipped to its end before the value is
// looked for. Callers may ask for the value first, but a collection used as a key can no longer be
// walked afterwards. Every failure in this method itself yields a null node.
Node *KeyValueNode::getValue() {
  if (ValueParsed)
    return Value;
  ValueParsed = true;

  if (Node *K = getKey()) {
    K->skip();
  } else {
    Token T = peekNext();
    setError("Null key in Key Value.", T);
    return Value = new (getAllocator()) NullNode(Doc);
  }

  if (failed())
    return Value = new (getAllocator()) NullNode(Doc);

  {
    Token &T = peekNext();
    // No Value token follows, so the key stands alone, like a in "{a, b: 1}". The token belongs to
    // the enclosing mapping and is left for it.
    if (T.Kind == Token::TokenKind::BlockEnd || T.Kind == Token::TokenKind::FlowMappingEnd ||
        T.Kind == Token::TokenKind::Key || T.Kind == Token::TokenKind::FlowEntry ||
        T.Kind == Token::TokenKind::ErrorToken)
      return Value = new (getAllocator()) NullNode(Doc);
    if (T.Kind != Token::TokenKind::Value) {
      setError("Unexpected token in Key Value.", T);
      return Value = new (getAllocator()) NullNode(Doc);
    }
    getNext();
  }

  Token &T = peekNext();
  // A ':' with nothing after it, like "a:" before another key or the end of the block. In flow
  // collections the empty value is instead recognised by parseBlockNode.
  if (T.Kind == Token::TokenKind::BlockEnd || T.Kind == Token::TokenKind::Key)
    return Value = new (getAllocator()) NullNode(Doc);
  return Value = parseBlockNode();
}

void KeyValueNode::skip() {
  Node *K = getKey();
  if (!K)
    return;
  K->skip();
  if (Node *V = getValue())
    V->skip();
}

MappingNode::MappingNode(std::unique_ptr<Document> &D, StringRef Anchor,
                         StringRef Tag, MappingType MT)
    : Node(NK_Mapping, D, Anchor, Tag), Type(MT) {}

// Entries are parsed as the iterator moves, so there is one pass. A later call does not restart:
// it gives an iterator at the current entry, or the end when there is none.
MappingNode::iterator MappingNode::begin() {
  if (!IsAtBeginning)
    return CurrentEntry ? iterator(this) : iterator();
  IsAtBeginning = false;
  iterator Ret(this);
  ++Ret;
  return Ret;
}

// Reads an untouched mapping through its closing token. Once iteration has begun this does
// nothing, so a loop over the entries has to run to its end before the parent node can continue at
// the right token.
void MappingNode::skip() {
  if (!IsAtBeginning)
    return;
  for (iterator I = begin(), E = end(); I != E; ++I)
    I->skip();
}

void MappingNode::increment() {
  auto endMapping = [this] {
    IsAtEnd = true;
    CurrentEntry = nullptr;
  };
  if (failed()) {
    endMapping();
    return;
  }
  // The current pair may be unread or half read. Skipping it brings the scanner to the first token
  // after it, which is what the checks below expect.
  if (CurrentEntry) {
    CurrentEntry->skip();
    // An inline mapping holds one pair and has no closing token, so it ends here without reading
    // further. "[a: 1, b: 2]" is a sequence of two such mappings.
    if (Type == MT_Inline) {
      endMapping();
      return;
    }
  }
  while (true) {
    Token T = peekNext();
    // The token is only peeked at, because KeyValueNode takes the Key token itself to detect null
    // keys. A bare Scalar starts a pair too, one with no value.
    if (T.Kind == Token::TokenKind::Key || T.Kind == Token::TokenKind::Scalar) {
      CurrentEntry = new (getAllocator()) KeyValueNode(Doc);
      return;
    }
    if (Type == MT_Block) {
      if (T.Kind == Token::TokenKind::BlockEnd)
        getNext();
      else if (T.Kind != Token::TokenKind::ErrorToken)
        setError("Unexpected token. Expected Key or Block End", T);
      endMapping();
      return;
    }
    // Commas are skipped without being counted, so "{a: 1, , b: 2}" gives two pairs.
    if (T.Kind == Token::TokenKind::FlowEntry) {
      getNext();
      continue;
    }
    if (T.Kind == Token::TokenKind::FlowMappingEnd)
      getNext();
    else if (T.Kind != Token::TokenKind::ErrorToken)
      setError("Unexpected token. Expected Key, Flow Entry, or Flow "
               "Mapping End.",
               T);
    endMapping();
    return;
  }
}

SequenceNode::SequenceNode(std::unique_ptr<Document> &D, StringRef Anchor,
                           StringRef Tag, SequenceType ST)
    : Node(NK_Sequence, D, Anchor, Tag), SeqType(ST) {}

// Works once, like MappingNode::begin: the first call advances to the first entry and later calls
// resume at the current one.
SequenceNode::iterator SequenceNode::begin() {
  if (!IsAtBeginning)
    return CurrentEntry ? iterator(this) : iterator();
  IsAtBeginning = false;
  iterator Ret(this);
  ++Ret;
  return Ret;
}

void SequenceNode::skip() {
  if (!IsAtBeginning)
    return;
  for (iterator I = begin(), E = end(); I != E; ++I)
    I->skip();
}

void SequenceNode::increment() {
  auto endSequence = [this] {
    IsAtEnd = true;
    CurrentEntry = nullptr;
  };
  if (failed()) {
    endSequence();
    return;
  }
  // Nested entries are parsed lazily, so the previous one must be drained before the next token
  // can be read as part of this sequence.
  if (CurrentEntry)
    CurrentEntry->skip();

  while (true) {
    Token T = peekNext();
    if (SeqType == ST_Block || SeqType == ST_Indentless) {
      if (T.Kind == Token::TokenKind::BlockEntry) {
        getNext();
        CurrentEntry = parseBlockNode();
        if (!CurrentEntry)
          endSequence();
        return;
      }
      // An indentless sequence has no end token of its own. A BlockEnd seen there closes the
      // enclosing block and must stay unread for it.
      if (SeqType == ST_Block) {
        if (T.Kind == Token::TokenKind::BlockEnd)
          getNext();
        else if (T.Kind != Token::TokenKind::ErrorToken)
          setError("Unexpected token. Expected Block Entry or Block End.",
                   T);
      }
      endSequence();
      return;
    }

    // A flow sequence.
    if (T.Kind == Token::TokenKind::FlowEntry) {
      getNext();
      // Remembers that a separator was seen. The flag is cleared after each parsed entry, so in
      // ["a" "b"] the second scalar arrives without it and is an error, while repeated commas are
      // passed over.
      WasPreviousTokenFlowEntry = true;
      if (failed()) {
        endSequence();
        return;
      }
      continue;
    }
    if (T.Kind == Token::TokenKind::FlowSequenceEnd) {
      getNext();
      endSequence();
      return;
    }
    if (T.Kind == Token::TokenKind::ErrorToken) {
      endSequence();
      return;
    }
    // The document ended inside the brackets. This is tested before the comma check so that the
    // message names the missing bracket.
    if (T.Kind == Token::TokenKind::StreamEnd || T.Kind == Token::TokenKind::DocumentEnd ||
        T.Kind == Token::TokenKind::DocumentStart) {
      setError("Could not find closing ]!", T);
      endSequence();
      return;
    }
    if (!WasPreviousTokenFlowEntry) {
      setError("Expected , between entries!", T);
      endSequence();
      return;
    }
    CurrentEntry = parseBlockNode();
    if (!CurrentEntry)
      endSequence();
    WasPreviousTokenFlowEntry = false;
    return;
  }
}

//===-- Document ----------------------------------------------------------===//

Document::Document(Stream &S) : stream(S) {
  // The two default handles go in first, so a %TAG directive for the same handle overwrites them.
  TagMap["!"] = "!";
  TagMap["!!"] = CoreSchemaPrefix;
  // After any directive the "---" marker is required; without directives it is optional and the
  // check below takes it if present.
  if (parseDirectives())
    expectToken(Token::TokenKind::DocumentStart);
  Token &T = peekNext();
  if (T.Kind == Token::TokenKind::DocumentStart)
    getNext();
}

// Parsed on first use and cached, null included, so a failed root is not parsed again. Entries of
// a root collection are read after Root is set, which parseBlockNode relies on.
Node *Document::getRoot() {
  if (!RootParsed) {
    RootParsed = true;
    Root = parseBlockNode();
  }
  return Root;
}

// Reads to the end of this document and returns true when another may follow. Errors, a missing
// root and the end of the stream all return false. Consecutive "..." markers are consumed, and the
// token that starts the next document is left in place.
bool Document::skip() {
  if (failed())
    return false;
  Node *R = getRoot();
  if (!R)
    return false;
  R->skip();
  while (true) {
    if (failed())
      return false;
    Token &T = peekNext();
    if (T.Kind == Token::TokenKind::StreamEnd)
      return false;
    if (T.Kind != Token::TokenKind::DocumentEnd)
      return true;
    getNext();
  }
}

Token &Document::peekNext() { return stream.TheScanner->peekNext(); }

Token Document::getNext() { return stream.TheScanner->getNext(); }

void Document::setError(const Twine &Message, Token &Location) const {
  stream.TheScanner->setError(Message, Location.Range.begin());
}

bool Document::failed() const { return stream.TheScanner->failed(); }

// Gathers an optional anchor and tag in either order, then creates the node that the next token
// calls for. Collections come back unread and pull their entries on demand. Null means an error; a
// missing node is a NullNode.
Node *Document::parseBlockNode() {
  Token T = peekNext();
  Token AnchorInfo;
  Token TagInfo;
  bool HaveAnchor = false, HaveTag = false;
  std::unique_ptr<Document> &Slot = stream.CurrentDoc;

  while (true) {
    if (T.Kind == Token::TokenKind::Alias) {
      getNext();
      // The substr drops the leading '*', as the anchor case below drops '&', so alias and anchor
      // names can be compared directly.
      return new (NodeAllocator) AliasNode(Slot, T.Range.substr(1));
    }
    if (T.Kind == Token::TokenKind::Anchor) {
      if (HaveAnchor) {
        setError("Already encountered an anchor for this node!", T);
        return nullptr;
      }
      AnchorInfo = getNext();
      HaveAnchor = true;
      T = peekNext();
      continue;
    }
    if (T.Kind == Token::TokenKind::Tag) {
      if (HaveTag) {
        setError("Already encountered a tag for this node!", T);
        return nullptr;
      }
      TagInfo = getNext();
      HaveTag = true;
      T = peekNext();
      continue;
    }
    break;
  }

  StringRef AnchorName =
      HaveAnchor ? AnchorInfo.Range.substr(1) : StringRef();
  StringRef TagText = HaveTag ? TagInfo.Range : StringRef();

  switch (T.Kind) {
  case Token::TokenKind::BlockEntry:
    // The BlockEntry is left unread, since SequenceNode::increment expects one before every entry,
    // the first included.
    return new (NodeAllocator) SequenceNode(Slot, AnchorName, TagText,
                                            SequenceNode::ST_Indentless);
  case Token::TokenKind::BlockSequenceStart:
    getNext();
    return new (NodeAllocator)
        SequenceNode(Slot, AnchorName, TagText, SequenceNode::ST_Block);
  case Token::TokenKind::BlockMappingStart:
    getNext();
    return new (NodeAllocator)
        MappingNode(Slot, AnchorName, TagText, MappingNode::MT_Block);
  case Token::TokenKind::FlowSequenceStart:
    getNext();
    return new (NodeAllocator)
        SequenceNode(Slot, AnchorName, TagText, SequenceNode::ST_Flow);
  case Token::TokenKind::FlowMappingStart:
    getNext();
    return new (NodeAllocator)
        MappingNode(Slot, AnchorName, TagText, MappingNode::MT_Flow);
  case Token::TokenKind::Scalar:
    getNext();
    return new (NodeAllocator)
        ScalarNode(Slot, AnchorName, TagText, T.Range);
  case Token::TokenKind::BlockScalar: {
    getNext();
    return new (NodeAllocator)
        BlockScalarNode(Slot, AnchorName, TagText, T.Value, T.Range);
  }
  case Token::TokenKind::Key:
    // A Key with no mapping start before it is a single pair, and the token is left for
    // KeyValueNode to take.
    return new (NodeAllocator)
        MappingNode(Slot, AnchorName, TagText, MappingNode::MT_Inline);
  case Token::TokenKind::FlowEntry:
  case Token::TokenKind::FlowSequenceEnd:
  case Token::TokenKind::FlowMappingEnd:
    // Inside a root collection these tokens mean an omitted node, such as the value in "{a: , b:
    // 1}", and stay unread for the collection. While the root itself is being parsed Root is still
    // null, so a stray "]" is an error.
    if (Root && (Root->getType() == Node::NK_Mapping ||
                 Root->getType() == Node::NK_Sequence))
      return new (NodeAllocator) NullNode(Slot);
    setError("Unexpected token", T);
    return nullptr;
  // The scanner has already reported this, so no second message is added.
  case Token::TokenKind::ErrorToken:
    return nullptr;
  default:
    // Nothing here begins a node, as in an empty document, so the token stays for the caller.
    return new (NodeAllocator) NullNode(Slot);
  }
}

// Reads all leading directives and tells the constructor whether there were any. A version
// directive is consumed without looking at its contents.
bool Document::parseDirectives() {
  bool IsDirective = false;
  while (true) {
    Token &T = peekNext();
    if (T.Kind == Token::TokenKind::TagDirective) {
      parseTAGDirective();
      IsDirective = true;
    } else if (T.Kind == Token::TokenKind::VersionDirective) {
      getNext();
      IsDirective = true;
    } else {
      return IsDirective;
    }
  }
}

// For "%TAG !e! tag:x:" this maps "!e!" to "tag:x:", after which getVerbatimTag turns "!e!foo"
// into "tag:x:foo". Both strings are slices of the input, so the input must outlive the map.
void Document::parseTAGDirective() {
  Token Tag = getNext();
  StringRef T = Tag.Range;
  // "%TAG handle prefix".
  T = T.substr(T.find_first_of(" \t")).ltrim(" \t");
  size_t HandleEnd = T.find_first_of(" \t");
  StringRef Handle = T.substr(0, HandleEnd);
  StringRef Prefix = T.substr(HandleEnd).ltrim(" \t");
  TagMap[Handle] = Prefix;
}

// The token is consumed even when it is the wrong kind, and the error is placed at its start.
bool Document::expectToken(Token::TokenKind TK) {
  Token T = getNext();
  if (T.Kind != TK) {
    setError("Unexpected token", T);
    return false;
  }
  return true;
}
