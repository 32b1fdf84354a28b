// The YAML tokenizer.

#include "support/YAMLScanner.h"

#include "support/MemoryBuffer.h"

#include <algorithm>
#include <new>

using namespace oxil;
using namespace oxil::yaml;

//===-- Character classes -------------------------------------------------===//

std::pair<uint32_t, unsigned> yaml::decodeUTF8(StringRef Range) {
  // Decodes one character and returns its code point and byte length. Empty, truncated or
  // ill-formed input gives {0, 0}, so callers test the length: a NUL byte is a valid {0, 1}.
  const unsigned char *P =
      reinterpret_cast<const unsigned char *>(Range.data());
  size_t Size = Range.size();
  if (Size == 0)
    return {0, 0};
  auto isCont = [](unsigned char B) { return (B & 0xC0) == 0x80; };
  if (P[0] < 0x80)
    return {P[0], 1};
  if ((P[0] & 0xE0) == 0xC0 && Size >= 2 && isCont(P[1])) {
    // Gathers the payload bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A result below 0x80 would
    // be an overlong form of an ASCII character and falls through to failure, as C0 80 does.
    uint32_t CP = (uint32_t(P[0] & 0x1F) << 6) | (P[1] & 0x3F);
    if (CP >= 0x80)
      return {CP, 2};
  }
  if ((P[0] & 0xF0) == 0xE0 && Size >= 3 && isCont(P[1]) && isCont(P[2])) {
    uint32_t CP = (uint32_t(P[0] & 0x0F) << 12) |
                  (uint32_t(P[1] & 0x3F) << 6) | (P[2] & 0x3F);
    // Rejects overlong forms and the surrogate range, which is not valid in UTF-8.
    if (CP >= 0x800 && (CP < 0xD800 || CP > 0xDFFF))
      return {CP, 3};
  }
  if ((P[0] & 0xF8) == 0xF0 && Size >= 4 && isCont(P[1]) && isCont(P[2]) &&
      isCont(P[3])) {
    uint32_t CP = (uint32_t(P[0] & 0x07) << 18) |
                  (uint32_t(P[1] & 0x3F) << 12) |
                  (uint32_t(P[2] & 0x3F) << 6) | (P[3] & 0x3F);
    if (CP >= 0x10000 && CP <= 0x10FFFF)
      return {CP, 4};
  }
  return {0, 0};
}

namespace {

// Covers code points from 0x80 up; printableLength settles ASCII itself. The byte order mark
// U+FEFF is excluded, so one in the middle of the text ends whatever is being scanned.
bool isPrintableCodePoint(uint32_t CP) {
  return CP == 0x85 || (CP >= 0xA0 && CP <= 0xD7FF) ||
         (CP >= 0xE000 && CP <= 0xFFFD && CP != 0xFEFF) ||
         (CP >= 0x10000 && CP <= 0x10FFFF);
}

// Bytes of the printable character at the start of Range, or 0.
unsigned printableLength(StringRef Range) {
  if (Range.empty())
    return 0;
  unsigned char C = static_cast<unsigned char>(Range.front());
  if (C == '\t' || (C >= 0x20 && C <= 0x7E))
    return 1;
  if (C < 0x80)
    return 0;
  std::pair<uint32_t, unsigned> D = decodeUTF8(Range);
  if (D.second == 0 || !isPrintableCodePoint(D.first))
    return 0;
  return D.second;
}

bool isHexDigit(char C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') ||
         (C >= 'A' && C <= 'F');
}

bool isASCIILetterOrDigit(char C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') ||
         (C >= 'A' && C <= 'Z');
}

// Characters that cannot start a plain scalar.
constexpr StringRef IndicatorChars = "-?:,[]{}#&*!|>'\"%@`";

// Characters of a verbatim tag besides letters, digits and %XX escapes.
constexpr StringRef URIChars = "-@#;/?:&=+$,_.!~*'()[]";

} // namespace

// Shares printableLength with skip_nb_char, so both agree on what counts as a printable character.
bool yaml::isPrintableStart(StringRef Range) {
  return printableLength(Range) != 0;
}

//===-- Token queue -------------------------------------------------------===//

bool Scanner::TokenQueue::contains(const TokenNode *N) const {
  for (const TokenNode *I = Head; I; I = I->Next)
    if (I == N)
      return true;
  return false;
}

// Links a new node in front of Pos, or at the tail when Pos is null. Existing nodes do not move,
// so the pointers held in SimpleKeys stay valid across an insertion.
Scanner::TokenNode *Scanner::TokenQueue::insert(TokenNode *Pos, Token T) {
  TokenNode *N = new (Alloc.Allocate<TokenNode>()) TokenNode();
  N->Tok = std::move(T);
  if (!Pos) {
    N->Prev = Tail;
    if (Tail)
      Tail->Next = N;
    else
      Head = N;
    Tail = N;
    return N;
  }
  N->Next = Pos;
  N->Prev = Pos->Prev;
  if (Pos->Prev)
    Pos->Prev->Next = N;
  else
    Head = N;
  Pos->Prev = N;
  return N;
}

// Requires a non-empty queue, since Head is read unchecked.
void Scanner::TokenQueue::pop_front() {
  TokenNode *N = Head;
  Head = N->Next;
  if (Head)
    Head->Prev = nullptr;
  else
    Tail = nullptr;
  // The node's memory belongs to the arena, so only its destructor is run here. The arena is reset
  // once no node is left, because a reset takes the storage of all of them at once.
  N->~TokenNode();
  if (!Head)
    Alloc.Reset();
}

void Scanner::TokenQueue::clear() {
  while (Head) {
    TokenNode *N = Head;
    Head = N->Next;
    N->~TokenNode();
  }
  Tail = nullptr;
  Alloc.Reset();
}

//===-- Scanner -----------------------------------------------------------===//

Scanner::Scanner(StringRef Input, SourceMgr &SM, bool ShowColors,
                 std::error_code *EC)
    : SM(SM), InputBuffer(Input), Current(Input.begin()), End(Input.end()),
      ShowColors(ShowColors), EC(EC) {
  SM.addBuffer(MemoryBuffer::getMemBuffer(Input, "YAML", true), SMLoc());
}

void Scanner::setError(const Twine &Message, StringRef::iterator) {
  // Errors at the end are shown on the last byte of the text.
  if (Current >= End && End != InputBuffer.begin())
    Current = End - 1;
  // EC is optional and is written for each error, while the message is printed for the first one
  // only; Failed then stays set.
  if (EC)
    *EC = std::make_error_code(std::errc::invalid_argument);
  if (!Failed)
    printError(SMLoc::getFromPointer(Current), SourceMgr::DiagKind::Error,
               Message);
  Failed = true;
}

void Scanner::printError(SMLoc Loc, SourceMgr::DiagKind Kind,
                         const Twine &Message,
                         const std::vector<SMRange> &Ranges) {
  SM.PrintMessage(Loc, Kind, Message, Ranges, {}, ShowColors);
}

// Returns the front token, scanning further while that token might still be a simple key. For "a:
// 1" the scalar a is held back until the colon is scanned, because a Key token and perhaps a
// BlockMappingStart must go in front of it. The reference points into the queue and ends with the
// next pop or clear.
Token &Scanner::peekNext() {
  bool NeedMore = false;
  while (true) {
    if (Tokens.empty() || NeedMore) {
      if (!fetchMoreTokens()) {
        // SimpleKeys holds pointers into the queue, so both are emptied together. The
        // default-constructed token that takes their place is what the caller sees after a
        // failure.
        Tokens.clear();
        SimpleKeys.clear();
        Tokens.push_back(Token());
        return Tokens.front()->Tok;
      }
    }
    // Without this a candidate that can no longer become a key would keep the loop fetching.
    removeStaleSimpleKeyCandidates();
    // A token that may still turn into a key waits for what follows.
    if (!isSimpleKeyCandidate(Tokens.front()))
      break;
    NeedMore = true;
  }
  return Tokens.front()->Tok;
}

Token Scanner::getNext() {
  // Copied before pop_front destroys the node that holds it.
  Token Ret = peekNext();
  if (!Tokens.empty())
    Tokens.pop_front();
  return Ret;
}

// End counts as neither blank nor break. A caller for whom the end of the text is as good as a
// blank has to test for it as well, as the check for document markers does.
bool Scanner::isBlankOrBreak(iterator Pos) const {
  if (Pos == End)
    return false;
  return *Pos == ' ' || *Pos == '\t' || *Pos == '\r' || *Pos == '\n';
}

bool Scanner::isBlank(iterator Pos) const {
  return Pos != End && (*Pos == ' ' || *Pos == '\t');
}

// Like the other skip_ helpers that take a position, this returns Pos unchanged when nothing
// matches. Callers compare the two to detect the end of a run, and nothing is consumed until they
// assign Current.
Scanner::iterator Scanner::skip_nb_char(iterator Pos) const {
  return Pos + printableLength(StringRef(Pos, size_t(End - Pos)));
}

Scanner::iterator Scanner::skip_b_break(iterator Pos) const {
  if (Pos == End)
    return Pos;
  // A carriage return with its line feed is one break; taking them separately would count two
  // lines.
  if (*Pos == '\r') {
    if (Pos + 1 != End && Pos[1] == '\n')
      return Pos + 2;
    return Pos + 1;
  }
  if (*Pos == '\n')
    return Pos + 1;
  return Pos;
}

Scanner::iterator Scanner::skip_s_white(iterator Pos) const {
  return isBlank(Pos) ? Pos + 1 : Pos;
}

Scanner::iterator Scanner::skip_ns_char(iterator Pos) const {
  if (isBlank(Pos))
    return Pos;
  return skip_nb_char(Pos);
}

// For single-byte characters within a line only, as bytes and columns advance together. Column
// counts characters, so loops that may meet multi-byte ones set Current themselves and add one
// column each.
void Scanner::skip(unsigned Distance) {
  Current += Distance;
  Column += Distance;
}

// Takes one expected ASCII character. A mismatch or the end of the text returns false without
// reporting an error; a non-ASCII byte on either side is reported.
bool Scanner::consume(uint32_t Expected) {
  if (Expected >= 0x80) {
    setError("Cannot consume non-ascii characters", Current);
    return false;
  }
  if (Current == End)
    return false;
  if (static_cast<unsigned char>(*Current) >= 0x80) {
    setError("Cannot consume non-ascii characters", Current);
    return false;
  }
  if (uint8_t(*Current) != Expected)
    return false;
  ++Current;
  ++Column;
  return true;
}

// Adds to LineBreaks instead of setting it, so a caller can collect a run of empty lines. Unlike
// scanToNextToken it leaves IsSimpleKeyAllowed alone.
bool Scanner::consumeLineBreakIfPresent(unsigned &LineBreaks) {
  iterator Next = skip_b_break(Current);
  if (Next == Current)
    return false;
  Current = Next;
  ++Line;
  Column = 0;
  ++LineBreaks;
  return true;
}

void Scanner::skipComment() {
  if (Current == End || *Current != '#')
    return;
  while (true) {
    iterator Next = skip_nb_char(Current);
    if (Next == Current)
      break;
    Current = Next;
    ++Column;
  }
}

void Scanner::scanToNextToken() {
  while (true) {
    while (isBlank(Current))
      skip(1);
    skipComment();
    iterator Next = skip_b_break(Current);
    if (Next == Current)
      break;
    Current = Next;
    ++Line;
    Column = 0;
    // A new line in block context may begin with a key. Inside brackets line breaks carry no
    // structure, so the flag stays as the last token left it.
    if (!FlowLevel)
      IsSimpleKeyAllowed = true;
  }
}

// Open flow collections and open block levels count against one shared limit.
bool Scanner::checkNestingDepth() {
  if (FlowLevel + Indents.size() <= MaxNestingDepth)
    return true;
  setError("Exceeded maximum nesting depth", Current);
  return false;
}

// Opens a block collection if ToColumn lies deeper than the current indent, saving the old indent
// for unrollIndent. An equal column opens nothing: in "a:" followed by "- b" at column 0, the
// entry comes without a BlockSequenceStart. InsertPoint is null to append, or the Key token the
// start has to precede.
bool Scanner::rollIndent(int ToColumn, Token::TokenKind Kind,
                         TokenNode *InsertPoint) {
  if (FlowLevel)
    return true;
  if (Indent < ToColumn) {
    Indents.push_back(Indent);
    Indent = ToColumn;
    Token T;
    T.Kind = Kind;
    T.Range = StringRef(Current, 0);
    Tokens.insert(InsertPoint, std::move(T));
    return checkNestingDepth();
  }
  return true;
}

// Emits one BlockEnd for each level deeper than ToColumn. With indents 0, 2 and 4 open, a token at
// column 2 closes just the level at 4. Indentation has no meaning in flow context, so nothing is
// closed there.
void Scanner::unrollIndent(int ToColumn) {
  if (FlowLevel)
    return;
  while (Indent > ToColumn) {
    emit(Token::TokenKind::BlockEnd, Current, 1);
    Indent = Indents.pop_back_val();
  }
}

void Scanner::saveSimpleKeyCandidate(TokenNode *Tok, unsigned AtColumn) {
  if (!IsSimpleKeyAllowed)
    return;
  // Records where the token began, not where it ended, since scanValue uses that column as the
  // indent of the mapping.
  SimpleKeys.push_back(SimpleKey{Tok, AtColumn, Line, FlowLevel});
}

// A simple key has to share a line with its colon and begin at most 1024 columns before it. A
// candidate at column 4 survives at column 1028 and is dropped at 1029. The sums are widened so
// that they cannot wrap.
void Scanner::removeStaleSimpleKeyCandidates() {
  SimpleKeys.erase(std::remove_if(SimpleKeys.begin(), SimpleKeys.end(),
                                  [this](const SimpleKey &SK) {
                                    return SK.Line != Line ||
                                           uint64_t(SK.Column) + 1024 <
                                               uint64_t(Column);
                                  }),
                   SimpleKeys.end());
}

// Drops the newest candidate if it belongs to Level. Once a comma or closing bracket follows, as
// after a in "[a, b]", that token can no longer be a key and must not hold up peekNext.
void Scanner::removeSimpleKeyCandidatesOnFlowLevel(unsigned Level) {
  if (!SimpleKeys.empty() && SimpleKeys.back().FlowLevel == Level)
    SimpleKeys.pop_back();
}

bool Scanner::isSimpleKeyCandidate(const TokenNode *Tok) const {
  for (const SimpleKey &SK : SimpleKeys)
    if (SK.Tok == Tok)
      return true;
  return false;
}

Scanner::TokenNode *Scanner::emit(Token::TokenKind Kind, iterator Start,
                                  size_t Length) {
  Token T;
  T.Kind = Kind;
  T.Range = StringRef(Start, Length);
  return Tokens.push_back(std::move(T));
}

// Scans one step and appends its tokens; false means failure. More than one token may result,
// since BlockEnd tokens for closed levels and collection starts come along with the token itself.
bool Scanner::fetchMoreTokens() {
  if (IsStartOfStream)
    return scanStreamStart();

  scanToNextToken();

  if (Current == End)
    return scanStreamEnd();

  removeStaleSimpleKeyCandidates();
  // Has to run before the token is scanned, so that BlockEnd tokens for deeper blocks precede it
  // in the queue.
  unrollIndent(int(Column));

  if (Column == 0 && *Current == '%')
    return scanDirective();

  // The marker must stand alone: "---a" at column 0 is left to the plain scalar rule below.
  if (Column == 0 && End - Current >= 3 &&
      (Current + 3 == End || isBlankOrBreak(Current + 3))) {
    StringRef Three(Current, 3);
    if (Three == "---")
      return scanDocumentIndicator(true);
    if (Three == "...")
      return scanDocumentIndicator(false);
  }

  char C = *Current;
  switch (C) {
  case '[':
    return scanFlowCollectionStart(true);
  case '{':
    return scanFlowCollectionStart(false);
  case ']':
    return scanFlowCollectionEnd(true);
  case '}':
    return scanFlowCollectionEnd(false);
  case ',':
    return scanFlowEntry();
  case '*':
    return scanAliasOrAnchor(true);
  case '&':
    return scanAliasOrAnchor(false);
  case '!':
    return scanTag();
  case '\'':
    return scanFlowScalar(false);
  case '"':
    return scanFlowScalar(true);
  default:
    break;
  }
  if (C == '-' && isBlankOrBreak(Current + 1))
    return scanBlockEntry();
  if (C == '?' && (FlowLevel || isBlankOrBreak(Current + 1)))
    return scanKey();
  if (C == ':' && (FlowLevel || isBlankOrBreak(Current + 1)))
    return scanValue();
  if ((C == '|' || C == '>') && !FlowLevel)
    return scanBlockScalar();

  // Two indicators may still begin a plain scalar: a dash not followed by a blank, as in "-1",
  // and, outside flow context, a double colon followed by more text, as in "::a".
  bool StartsPlain =
      (!isBlankOrBreak(Current) && !IndicatorChars.contains(C)) ||
      (C == '-' && !isBlankOrBreak(Current + 1)) ||
      (!FlowLevel && C == ':' && End - Current > 2 && Current[1] == ':' &&
       !isBlankOrBreak(Current + 2));
  if (StartsPlain)
    return scanPlainScalar();

  setError("Unrecognized character while tokenizing.", Current);
  return false;
}

bool Scanner::scanStreamStart() {
  IsStartOfStream = false;
  StringRef Text(Current, size_t(End - Current));
  // The four-byte mark beginning FF FE is tested before the two-byte one, which is its prefix.
  // Marks with zero bytes need an explicit length, as a C string would stop at the first zero.
  unsigned BOMLength = 0;
  if (Text.startswith("\xEF\xBB\xBF"))
    BOMLength = 3;
  else if (Text.startswith("\xFE\xFF"))
    BOMLength = 2;
  else if (Text.startswith(StringRef("\xFF\xFE\0\0", 4)))
    BOMLength = 4;
  else if (Text.startswith("\xFF\xFE"))
    BOMLength = 2;
  else if (Text.startswith(StringRef("\0\0\xFE\xFF", 4)))
    BOMLength = 4;
  emit(Token::TokenKind::StreamStart, Current, BOMLength);
  // Column stays 0, so a directive or document marker right after the byte order mark is still
  // seen as starting its line.
  Current += BOMLength;
  return true;
}

bool Scanner::scanStreamEnd() {
  if (Column != 0) {
    Column = 0;
    ++Line;
  }
  // Closes the blocks still open, down to the outermost level, so their BlockEnd tokens come
  // before StreamEnd.
  unrollIndent(-1);
  SimpleKeys.clear();
  IsSimpleKeyAllowed = false;
  emit(Token::TokenKind::StreamEnd, Current, 0);
  return true;
}

bool Scanner::scanDirective() {
  // A directive belongs to no block, so open ones are closed and pending key candidates are
  // dropped.
  unrollIndent(-1);
  SimpleKeys.clear();
  IsSimpleKeyAllowed = false;

  iterator Start = Current;
  consume('%');
  iterator NameStart = Current;
  while (true) {
    iterator Next = skip_ns_char(Current);
    if (Next == Current)
      break;
    Current = Next;
  }
  StringRef Name(NameStart, size_t(Current - NameStart));
  while (isBlank(Current))
    ++Current;

  auto skipNonBlanks = [this] {
    while (true) {
      iterator Next = skip_ns_char(Current);
      if (Next == Current)
        break;
      Current = Next;
    }
  };

  if (Name == "YAML") {
    skipNonBlanks();
    emit(Token::TokenKind::VersionDirective, Start, size_t(Current - Start));
    return true;
  }
  if (Name == "TAG") {
    // The handle and the prefix go into the same token as the name: its range runs from the
    // percent sign to the end of the prefix.
    skipNonBlanks();
    while (isBlank(Current))
      ++Current;
    skipNonBlanks();
    emit(Token::TokenKind::TagDirective, Start, size_t(Current - Start));
    return true;
  }
  return false;
}

bool Scanner::scanDocumentIndicator(bool IsStart) {
  unrollIndent(-1);
  SimpleKeys.clear();
  IsSimpleKeyAllowed = false;
  emit(IsStart ? Token::TokenKind::DocumentStart : Token::TokenKind::DocumentEnd, Current, 3);
  skip(3);
  return true;
}

bool Scanner::scanFlowCollectionStart(bool IsSequence) {
  TokenNode *N = emit(
      IsSequence ? Token::TokenKind::FlowSequenceStart : Token::TokenKind::FlowMappingStart,
      Current, 1);
  skip(1);
  // Saved before FlowLevel is raised, so the candidate belongs to the enclosing level. The closing
  // bracket then discards candidates inside the collection but keeps this one, which lets "[a]: b"
  // use the whole sequence as a key. One column is taken off because skip has already passed the
  // bracket.
  saveSimpleKeyCandidate(N, Column - 1);
  IsSimpleKeyAllowed = true;
  ++FlowLevel;
  return checkNestingDepth();
}

bool Scanner::scanFlowCollectionEnd(bool IsSequence) {
  // Must precede the decrement, since the candidates to drop were saved at the inner level.
  removeSimpleKeyCandidatesOnFlowLevel(FlowLevel);
  IsSimpleKeyAllowed = false;
  emit(IsSequence ? Token::TokenKind::FlowSequenceEnd : Token::TokenKind::FlowMappingEnd, Current,
       1);
  skip(1);
  // An unmatched closing bracket still yields its token; the test keeps the unsigned level from
  // wrapping below zero.
  if (FlowLevel)
    --FlowLevel;
  return true;
}

bool Scanner::scanFlowEntry() {
  removeSimpleKeyCandidatesOnFlowLevel(FlowLevel);
  IsSimpleKeyAllowed = true;
  emit(Token::TokenKind::FlowEntry, Current, 1);
  skip(1);
  return true;
}

bool Scanner::scanBlockEntry() {
  // In flow context rollIndent does nothing, so only the BlockEntry token is emitted there.
  if (!rollIndent(int(Column), Token::TokenKind::BlockSequenceStart, nullptr))
    return false;
  removeSimpleKeyCandidatesOnFlowLevel(FlowLevel);
  IsSimpleKeyAllowed = true;
  emit(Token::TokenKind::BlockEntry, Current, 1);
  skip(1);
  return true;
}

bool Scanner::scanKey() {
  if (!FlowLevel && !rollIndent(int(Column), Token::TokenKind::BlockMappingStart, nullptr))
    return false;
  removeSimpleKeyCandidatesOnFlowLevel(FlowLevel);
  // In block context the content after "? " may itself start with a simple key, as in "? a: b".
  IsSimpleKeyAllowed = !FlowLevel;
  emit(Token::TokenKind::Key, Current, 1);
  skip(1);
  return true;
}

// Turns a pending candidate into a key after the fact. For "a: 1" with Indent at -1 the queue
// holds Scalar; Key is inserted before it, then BlockMappingStart before Key, and Value is
// appended. Without a candidate the colon follows an explicit or empty key, and a mapping may open
// at the colon's own column.
bool Scanner::scanValue() {
  if (!SimpleKeys.empty()) {
    SimpleKey SK = SimpleKeys.pop_back_val();
    // Checked before SK.Tok is dereferenced below.
    if (!Tokens.contains(SK.Tok)) {
      Failed = true;
      return false;
    }
    Token KeyTok;
    KeyTok.Kind = Token::TokenKind::Key;
    KeyTok.Range = SK.Tok->Tok.Range;
    TokenNode *KeyNode = Tokens.insert(SK.Tok, std::move(KeyTok));
    if (!rollIndent(int(SK.Column), Token::TokenKind::BlockMappingStart, KeyNode))
      return false;
    // What follows on this line is a value: in "a: b: c" the scalar b is not recorded as a
    // candidate.
    IsSimpleKeyAllowed = false;
  } else {
    if (!FlowLevel &&
        !rollIndent(int(Column), Token::TokenKind::BlockMappingStart, nullptr))
      return false;
    IsSimpleKeyAllowed = !FlowLevel;
  }
  emit(Token::TokenKind::Value, Current, 1);
  skip(1);
  return true;
}

bool Scanner::scanAliasOrAnchor(bool IsAlias) {
  iterator Start = Current;
  unsigned ColStart = Column;
  skip(1);
  while (Current != End) {
    char C = *Current;
    if (C == '[' || C == ']' || C == '{' || C == '}' || C == ',' || C == ':')
      break;
    iterator Next = skip_ns_char(Current);
    if (Next == Current)
      break;
    Current = Next;
    ++Column;
  }
  // A lone "*" or "&" has no name. The token's range includes the indicator.
  if (Start + 1 == Current) {
    setError("Got empty alias or anchor", Start);
    return false;
  }
  TokenNode *N = emit(IsAlias ? Token::TokenKind::Alias : Token::TokenKind::Anchor, Start,
                      size_t(Current - Start));
  // An alias or anchor can open a key, as in "&x a: 1", so the Key token has to go in front of it.
  // The scalar after it is then no candidate of its own.
  saveSimpleKeyCandidate(N, ColStart);
  IsSimpleKeyAllowed = false;
  return true;
}

void Scanner::scan_ns_uri_char() {
  while (Current != End) {
    char C = *Current;
    // Needs two hex digits after the percent sign; otherwise the sign ends the tag text here.
    if (C == '%' && End - Current > 2 && isHexDigit(Current[1]) &&
        isHexDigit(Current[2])) {
      Current += 3;
      Column += 3;
      continue;
    }
    if (C == '%' || !(isASCIILetterOrDigit(C) || URIChars.contains(C)))
      break;
    ++Current;
    ++Column;
  }
}

bool Scanner::scanTag() {
  iterator Start = Current;
  unsigned ColStart = Column;
  skip(1);
  if (Current == End || isBlankOrBreak(Current)) {
    // An empty tag: "!" alone.
  } else if (*Current == '<') {
    skip(1);
    scan_ns_uri_char();
    if (!consume('>'))
      return false;
  } else {
    while (true) {
      iterator Next = skip_ns_char(Current);
      if (Next == Current)
        break;
      Current = Next;
    }
  }
  TokenNode *N = emit(Token::TokenKind::Tag, Start, size_t(Current - Start));
  saveSimpleKeyCandidate(N, ColStart);
  IsSimpleKeyAllowed = false;
  return true;
}

bool Scanner::scanFlowScalar(bool IsDoubleQuoted) {
  iterator Start = Current;
  unsigned ColStart = Column;
  if (IsDoubleQuoted) {
    while (true) {
      // Steps over the opening quote on the first pass and over an escaped quote on later ones.
      ++Current;
      while (Current != End && *Current != '"')
        ++Current;
      if (Current == End)
        break;
      // Odd runs of backslashes before the quote escape it.
      unsigned Backslashes = 0;
      // Stops at the opening quote. In "a\\" the closing quote follows two backslashes, an even
      // run, so it ends the scalar; in "a\"b" the single backslash makes the search go on.
      for (iterator I = Current - 1; I > Start && *I == '\\'; --I)
        ++Backslashes;
      if (Backslashes % 2 == 0)
        break;
    }
    if (Current == End) {
      setError("Expected quote at end of scalar", Current);
      return false;
    }
  } else {
    skip(1);
    while (true) {
      // A doubled quote stands for one quote character and is tested first, or 'it''s' would end
      // after "it".
      if (End - Current >= 2 && Current[0] == '\'' && Current[1] == '\'') {
        skip(2);
        continue;
      }
      if (Current != End && *Current == '\'')
        break;
      if (Current == End) {
        setError("Expected quote at end of scalar", Current);
        return false;
      }
      iterator Next = skip_nb_char(Current);
      if (Next != Current) {
        Current = Next;
        ++Column;
        continue;
      }
      Next = skip_b_break(Current);
      if (Next == Current) {
        // A control character or ill-formed text is no closing quote.
        setError("Expected quote at end of scalar", Current);
        return false;
      }
      Current = Next;
      Column = 0;
      ++Line;
    }
  }
  skip(1);
  TokenNode *N = emit(Token::TokenKind::Scalar, Start, size_t(Current - Start));
  saveSimpleKeyCandidate(N, ColStart);
  IsSimpleKeyAllowed = false;
  return true;
}

// Each pass of the outer loop takes one run of non-blanks and the white space after it. The token
// covers the raw text, inner line breaks included, and may end in blanks: "a : b" yields "a " as
// its first scalar.
bool Scanner::scanPlainScalar() {
  iterator Start = Current;
  unsigned ColStart = Column;
  bool LeadingBlanks = false;
  // Continuation lines must be indented deeper than the enclosing block. With Indent 0 that means
  // column 1 or more, so " c" on the next line extends the scalar and "c" does not.
  int64_t BlockIndent = int64_t(Indent) + 1;

  while (true) {
    // Reached only at the start or after white space, so "a #b" ends before the comment while
    // "a#b" is one scalar.
    if (Current != End && *Current == '#')
      break;

    while (Current != End && !isBlankOrBreak(Current)) {
      char C = *Current;
      // In flow context a colon inside a plain scalar needs a blank, break or comma after it: "{a:
      // b}" ends the scalar at the colon, "{a:b}" is an error.
      if (FlowLevel && C == ':' &&
          !(Current + 1 != End &&
            (isBlankOrBreak(Current + 1) || Current[1] == ','))) {
        setError("Found unexpected ':' while scanning a plain scalar",
                 Current);
        return false;
      }
      if (C == ':' && isBlankOrBreak(Current + 1))
        break;
      if (FlowLevel && StringRef(",:?[]{}").contains(C))
        break;
      iterator Next = skip_nb_char(Current);
      if (Next == Current)
        break;
      Current = Next;
      ++Column;
    }

    if (!isBlankOrBreak(Current))
      break;

    // White space is walked with Tmp and taken into the scalar only if the scalar goes on. When a
    // block scalar's text ends here, Current stays before the break, and scanToNextToken crosses
    // it and allows a simple key again.
    iterator Tmp = Current;
    while (isBlankOrBreak(Tmp)) {
      iterator Next = skip_s_white(Tmp);
      if (Next != Tmp) {
        if (LeadingBlanks && int64_t(Column) < BlockIndent && *Tmp == '\t') {
          setError("Found invalid tab character in indentation", Tmp);
          return false;
        }
        Tmp = Next;
        ++Column;
      } else {
        Tmp = skip_b_break(Tmp);
        LeadingBlanks = true;
        Column = 0;
        ++Line;
      }
    }

    if (!FlowLevel && int64_t(Column) < BlockIndent)
      break;

    Current = Tmp;
  }

  if (Start == Current) {
    setError("Got empty plain scalar", Start);
    return false;
  }
  TokenNode *N = emit(Token::TokenKind::Scalar, Start, size_t(Current - Start));
  saveSimpleKeyCandidate(N, ColStart);
  IsSimpleKeyAllowed = false;
  return true;
}

char Scanner::scanBlockChompingIndicator() {
  if (Current != End && (*Current == '+' || *Current == '-')) {
    char C = *Current;
    skip(1);
    return C;
  }
  return ' ';
}

bool Scanner::scanBlockScalar() {
  iterator Start = Current;
  skip(1);
  char Chomping = scanBlockChompingIndicator();
  unsigned BlockIndent = 0;
  if (Current != End && *Current >= '1' && *Current <= '9') {
    BlockIndent = unsigned(*Current - '0');
    skip(1);
  }
  // The two header indicators may come in either order, as "|-2" or "|2-"; this second try covers
  // the latter.
  if (Chomping == ' ')
    Chomping = scanBlockChompingIndicator();
  while (isBlank(Current))
    skip(1);
  skipComment();

  // A header with no body gives an empty value, and the token's range is the header itself.
  if (Current == End) {
    emit(Token::TokenKind::BlockScalar, Start, size_t(Current - Start));
    return true;
  }
  iterator AfterBreak = skip_b_break(Current);
  if (AfterBreak == Current) {
    setError("Expected a line break after block scalar header", Current);
    return false;
  }
  Current = AfterBreak;
  ++Line;
  Column = 0;
  iterator BodyStart = Current;

  // The body must be indented deeper than this. At the top level the floor is 0, so text at column
  // 0 ends the scalar there too.
  int64_t ExitIndent = std::max(Indent, 0);
  unsigned LineBreaks = 0;
  bool IsDone = false;
  std::string Value;

  // Without an explicit indicator, the first line with text sets the indent. Empty lines before it
  // are counted in LineBreaks and become leading newlines of the value.
  if (!BlockIndent) {
    unsigned MaxAllSpaceLine = 0;
    iterator LongestAllSpaceLine = nullptr;
    while (true) {
      while (Current != End && *Current == ' ')
        skip(1);
      if (skip_nb_char(Current) != Current) {
        if (int64_t(Column) <= ExitIndent) {
          IsDone = true;
          break;
        }
        BlockIndent = Column;
        // A leading line of four spaces before text at column 2 is rejected: its extra spaces
        // would lie beyond the indent and yet come before the text that defines it.
        if (MaxAllSpaceLine > BlockIndent) {
          setError(
              "Leading all-spaces line must be smaller than the block indent",
              LongestAllSpaceLine);
          return false;
        }
        break;
      }
      if (skip_b_break(Current) != Current && Column > MaxAllSpaceLine) {
        MaxAllSpaceLine = Column;
        LongestAllSpaceLine = Current;
      }
      if (Current == End) {
        IsDone = true;
        break;
      }
      // Anything else (a control character) ends the block here.
      if (!consumeLineBreakIfPresent(LineBreaks)) {
        IsDone = true;
        break;
      }
    }
  }

  while (!IsDone) {
    // Strips no more than BlockIndent spaces; further ones are content. With an indent of 2, the
    // lines "  a" and "    b" give "a", a newline and "  b".
    while (Column < BlockIndent && Current != End && *Current == ' ')
      skip(1);
    // Lines without text skip these checks, so an empty line may be shorter than the indent.
    if (skip_nb_char(Current) != Current) {
      if (int64_t(Column) <= ExitIndent)
        break;
      if (Column < BlockIndent) {
        // A comment indented less than the body ends the scalar instead of being an error.
        if (*Current == '#')
          break;
        setError("A text line is less indented than the block scalar",
                 Current);
        return false;
      }
    }
    iterator LineStart = Current;
    while (true) {
      iterator Next = skip_nb_char(Current);
      if (Next == Current)
        break;
      Current = Next;
      ++Column;
    }
    if (Current != LineStart) {
      // Breaks are written only once more text follows, so those at the end are still counted in
      // LineBreaks for the chomping below.
      Value.append(LineBreaks, '\n');
      Value.append(LineStart, Current);
      LineBreaks = 0;
      if (Current == End)
        break;
    }
    if (!consumeLineBreakIfPresent(LineBreaks))
      break;
  }

  // Text that stops without a final line break is treated as if it had one, so "a" at the end of
  // the input still yields "a" and a newline under the default and "+" modes.
  if (Current == End && !LineBreaks)
    LineBreaks = 1;
  // After text with three trailing breaks, "+" keeps all three, the default keeps one and "-"
  // keeps none. An empty body stays empty under the default.
  if (Chomping == '+')
    Value.append(LineBreaks, '\n');
  else if (Chomping == ' ' && !Value.empty())
    Value.append(1, '\n');

  // The line breaks were consumed here and not by scanToNextToken, so the permission for a key on
  // the next line has to be given here.
  if (!FlowLevel)
    IsSimpleKeyAllowed = true;

  TokenNode *N =
      emit(Token::TokenKind::BlockScalar, BodyStart, size_t(Current - BodyStart));
  // The range holds the raw body, so the text with indentation removed and breaks chomped travels
  // in Value.
  N->Tok.Value = std::move(Value);
  return true;
}
