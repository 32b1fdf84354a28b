// The YAML tokenizer: turns a text into a queue of tokens, with block
// indentation made explicit and simple keys marked after the fact. The
// document parser over it is in YAMLParser.h; its messages go through
// SourceMgr.h. Tokens point into the text, which must outlive the scanner.

#ifndef OXIL_SUPPORT_YAMLSCANNER_H
#define OXIL_SUPPORT_YAMLSCANNER_H

#include "support/Allocator.h"
#include "support/SmallVector.h"
#include "support/SourceMgr.h"
#include "support/StringRef.h"
#include "support/Twine.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace oxil {
namespace yaml {

/// One queue entry: its kind, the text it covers, and for block scalars the
/// processed content.
struct Token {
  enum class TokenKind : uint32_t {
    ErrorToken = 0,          // stands in the queue after a failed scan step
    StreamStart = 1,         // covers the byte-order mark, if any
    StreamEnd = 2,
    VersionDirective = 3,
    TagDirective = 4,
    DocumentStart = 5,
    DocumentEnd = 6,
    BlockEntry = 7,
    BlockEnd = 8,            // one byte where indentation fell back
    BlockSequenceStart = 9,  // empty, inserted
    BlockMappingStart = 10,  // empty, inserted
    FlowEntry = 11,
    FlowSequenceStart = 12,
    FlowSequenceEnd = 13,
    FlowMappingStart = 14,
    FlowMappingEnd = 15,
    Key = 16,                // "?", or the first token of a simple key
    Value = 17,
    Scalar = 18,             // plain text, or quoted text with its quotes
    BlockScalar = 19,        // the body; Value holds the processed text
    Alias = 20,
    Anchor = 21,
    Tag = 22,
  } Kind = TokenKind::ErrorToken;

  StringRef Range;
  std::string Value;
};

/// Decodes one UTF-8 sequence at the start of Range: the code point and its
/// length, or length 0 for an ill-formed or cut-off sequence.
std::pair<uint32_t, unsigned> decodeUTF8(StringRef Range);

/// Whether Range starts with a printable character in the YAML sense.
bool isPrintableStart(StringRef Range);

/// The deepest nesting of collections the scanner accepts; deeper input is
/// refused so that the recursive readers above stay within the stack.
constexpr unsigned MaxNestingDepth = 512;

class Scanner {
  struct TokenNode {
    Token Tok;
    TokenNode *Prev = nullptr;
    TokenNode *Next = nullptr;
  };

  /// A doubly linked queue whose nodes come from a bump allocator.
  class TokenQueue {
  public:
    TokenQueue() = default;
    TokenQueue(const TokenQueue &) = delete;
    TokenQueue &operator=(const TokenQueue &) = delete;
    ~TokenQueue() { clear(); }

    bool empty() const { return Head == nullptr; }
    TokenNode *front() const { return Head; }
    TokenNode *back() const { return Tail; }
    bool contains(const TokenNode *N) const;
    /// Inserts before Pos; a null Pos appends.
    TokenNode *insert(TokenNode *Pos, Token T);
    TokenNode *push_back(Token T) { return insert(nullptr, std::move(T)); }
    void pop_front();
    /// Drops every token and releases their storage at once.
    void clear();

  private:
    BumpPtrAllocator Alloc;
    TokenNode *Head = nullptr;
    TokenNode *Tail = nullptr;
  };

  /// A token that may still become a key when a ":" follows it.
  struct SimpleKey {
    TokenNode *Tok;
    unsigned Column;
    unsigned Line;
    unsigned FlowLevel;
  };

public:
  Scanner(StringRef Input, SourceMgr &SM, bool ShowColors = true,
          std::error_code *EC = nullptr);
  Scanner(const Scanner &) = delete;
  Scanner &operator=(const Scanner &) = delete;

  /// The front token, scanning as far as needed to know whether it is a key.
  Token &peekNext();
  /// Removes and gives the front token.
  Token getNext();

  bool failed() const { return Failed; }

  /// Reports an error at the scanner's current position (the position
  /// argument is not used); only the first error of a stream is printed.
  void setError(const Twine &Message, StringRef::iterator Position);

  void printError(SMLoc Loc, SourceMgr::DiagKind Kind, const Twine &Message,
                  const std::vector<SMRange> &Ranges = {});

private:
  using iterator = StringRef::iterator;

  bool isBlankOrBreak(iterator Pos) const;
  bool isBlank(iterator Pos) const;
  /// Each skip_ routine gives the position after one such character, or
  /// Pos itself when there is none.
  iterator skip_nb_char(iterator Pos) const;
  iterator skip_b_break(iterator Pos) const;
  iterator skip_s_white(iterator Pos) const;
  iterator skip_ns_char(iterator Pos) const;

  void skip(unsigned Distance);
  bool consume(uint32_t Expected);
  bool consumeLineBreakIfPresent(unsigned &LineBreaks);
  void skipComment();
  void scanToNextToken();

  bool rollIndent(int ToColumn, Token::TokenKind Kind, TokenNode *InsertPoint);
  void unrollIndent(int ToColumn);
  bool checkNestingDepth();

  void saveSimpleKeyCandidate(TokenNode *Tok, unsigned AtColumn);
  void removeStaleSimpleKeyCandidates();
  void removeSimpleKeyCandidatesOnFlowLevel(unsigned Level);
  bool isSimpleKeyCandidate(const TokenNode *Tok) const;

  bool fetchMoreTokens();
  bool scanStreamStart();
  bool scanStreamEnd();
  bool scanDirective();
  bool scanDocumentIndicator(bool IsStart);
  bool scanFlowCollectionStart(bool IsSequence);
  bool scanFlowCollectionEnd(bool IsSequence);
  bool scanFlowEntry();
  bool scanBlockEntry();
  bool scanKey();
  bool scanValue();
  bool scanAliasOrAnchor(bool IsAlias);
  bool scanTag();
  bool scanFlowScalar(bool IsDoubleQuoted);
  bool scanPlainScalar();
  bool scanBlockScalar();
  void scan_ns_uri_char();
  char scanBlockChompingIndicator();

  TokenNode *emit(Token::TokenKind Kind, iterator Start, size_t Length);

  SourceMgr &SM;
  StringRef InputBuffer;
  iterator Current;
  iterator End;
  int Indent = -1;
  unsigned Column = 0;
  unsigned Line = 0;
  unsigned FlowLevel = 0;
  bool IsStartOfStream = true;
  bool IsSimpleKeyAllowed = true;
  bool Failed = false;
  bool ShowColors;
  TokenQueue Tokens;
  SmallVector<int, 4> Indents;
  SmallVector<SimpleKey, 4> SimpleKeys;
  std::error_code *EC;
};

} // namespace yaml
} // namespace oxil

#endif // OXIL_SUPPORT_YAMLSCANNER_H
