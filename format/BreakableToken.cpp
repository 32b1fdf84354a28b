//===- BreakableToken.cpp - Tokens that can be split over lines -----------===//
//
// The split searches for strings and comments, the reflow tests, and the
// string-literal, block-comment and line-comment-section kinds of breakable
// token.
//
//===----------------------------------------------------------------------===//

#include "format/BreakableToken.h"

#include "format/ContinuationIndenter.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/WhitespaceManager.h"
#include "support/Regex.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace quorl {
namespace format {

using oxil::StringRef;

namespace {

// The newline is left out because line breaks are handled by splitting into lines first. isBlank()
// tests the same five characters and must stay in step with this set.
const char *const Blanks = " \t\v\f\r";

bool isBlank(char C) {
  return C == ' ' || C == '\t' || C == '\v' || C == '\f' || C == '\r';
}

// ASCII only and independent of the locale, so the bytes of a multi-byte character count neither
// as alphanumeric here nor as punctuation in isPunctuation().
bool isAlphanumeric(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
         (C >= '0' && C <= '9');
}

// Printable ASCII other than letters, digits and space.
bool isPunctuation(char C) {
  return C > ' ' && C <= '~' && !isAlphanumeric(C);
}

// A numbered list item would start the line after a cut here.
const oxil::Regex &numberedListAfterCut() {
  // No blank is required after the period, unlike in numberedListItem(), so text such as "3.5"
  // also counts here. At most two digits match: "12." does, "0." and "123." do not.
  static const oxil::Regex Re("^[1-9][0-9]?\\.");
  return Re;
}

// A numbered list item, which is never joined to the line before it.
const oxil::Regex &numberedListItem() {
  // The trailing space keeps a wrapped number such as "3.5 times" from being taken for a list
  // item.
  static const oxil::Regex Re("^[1-9][0-9]?\\. ");
  return Re;
}

// Lines starting with these mean something of their own.
const StringRef SpecialMeaningPrefixes[] = {"@",  "TODO", "FIXME", "XXX",
                                            "-# ", "- ",  "+ ",    "* "};

// Known line-comment prefixes; the longest one a line starts with wins.
const StringRef CStyleLineCommentPrefixes[] = {"///<", "//!<", "///", "//",
                                               "//!"};
const StringRef TextProtoLineCommentPrefixes[] = {"//", "#", "##", "###",
                                                  "####"};

// A written prefix that runs into a letter or digit gains a space.
struct PrefixSpace {
  StringRef Written;
  StringRef Spaced;
};
// Each pair must differ by exactly one trailing space, because
// BreakableLineCommentSection::adaptStartOfLine() inserts one space whenever the two forms differ.
// The "#" of text protos is handled in the section's constructor.
const PrefixSpace PrefixSpaces[] = {{"//", "// "},   {"///", "/// "},
                                    {"//!", "//! "}, {"///<", "///< "},
                                    {"//!<", "//!< "}};

// The known prefix Comment starts with, extended by the spaces after it.
StringRef getLineCommentIndentPrefix(StringRef Comment,
                                     const FormatStyle &Style) {
  bool TextProto = Style.Language == FormatStyle::LanguageKind::TextProto;
  const StringRef *Begin =
      TextProto ? std::begin(TextProtoLineCommentPrefixes)
                : std::begin(CStyleLineCommentPrefixes);
  const StringRef *End = TextProto ? std::end(TextProtoLineCommentPrefixes)
                                   : std::end(CStyleLineCommentPrefixes);
  // Stays empty when no known prefix matches, as happens on the second line of a comment continued
  // by a backslash.
  StringRef Longest;
  for (const StringRef *It = Begin; It != End; ++It) {
    if (!Comment.startswith(*It))
      continue;
    // Only spaces extend the prefix; a tab ends it and stays in the content. For "/// x" the entry
    // "//" yields length 2 and "///" yields 4, so the result is "/// " whatever the order of the
    // table.
    size_t Length = Comment.find_first_not_of(' ', It->size());
    // Nothing but spaces follows the prefix, so the whole comment is prefix and the content
    // becomes empty.
    if (Length == StringRef::npos)
      Length = Comment.size();
    if (Length > Longest.size())
      Longest = Comment.substr(0, Length);
  }
  return Longest;
}

} // namespace

//===----------------------------------------------------------------------===//
// Shared routines
//===----------------------------------------------------------------------===//

bool switchesFormatting(const FormatToken &Tok) {
  // Skips the two characters of the opener, so "/// quorl-format off" is not a switch: a "/" is
  // still in front of the text. Newlines are skipped as well, which lets a block comment carry the
  // switch on a later line.
  StringRef Text = Tok.TokenText.substr(2).ltrim(" \t\n\v\f\r");
  return Text.startswith("quorl-format on") ||
         Text.startswith("quorl-format off");
}

// Decides from the text alone whether a line may be joined to the one before it. Both mayReflow()
// methods call it after stripping prefix or decoration, and add the checks that depend on the
// token.
bool mayReflowContent(StringRef Content) {
  Content = Content.trim(Blanks);
  for (StringRef Prefix : SpecialMeaningPrefixes)
    if (Content.startswith(Prefix))
      return false;
  if (numberedListItem().match(Content))
    return false;
  // The size test also guards the access to Content[1] below. A trailing backslash continues the
  // line, so joining it would change what follows.
  if (Content.size() < 2 || Content.endswith("\\"))
    return false;
  // Two leading punctuation characters suggest a ruler or markup such as "==" or "--", while
  // "(see" may still be joined because its second character is a letter.
  return !(isPunctuation(Content[0]) && isPunctuation(Content[1]));
}

// Finds where to cut a string literal's text so that the first piece fits. The second member of
// the result is always 0, since dropping a byte would change the string's value. With "hello
// world", 2 used columns and a limit of 10, 8 columns remain; the scan stops at the "r", the last
// blank seen is at offset 5, and the result is (6, 0): "hello " and "world".
BreakableToken::Split getStringSplit(StringRef Text, unsigned UsedColumns,
                                     unsigned ColumnLimit, unsigned TabWidth,
                                     encoding::Encoding Encoding) {
  if (Text.empty() || ColumnLimit <= UsedColumns)
    return BreakableToken::noSplit();
  unsigned MaxSplit = ColumnLimit - UsedColumns;
  const size_t None = StringRef::npos;
  size_t SpaceOffset = None, SlashOffset = None, WordStartOffset = None;
  size_t SplitPoint = 0;
  // On each pass Text is the part not yet accepted, SplitPoint its byte offset in the original
  // text, and Chars the columns used including the current character.
  for (unsigned Chars = 0;;) {
    unsigned Advance;
    if (Text[0] == '\\') {
      // An escape sequence is never cut; it counts one column a byte.
      Advance = std::min<unsigned>(encoding::getEscapeSequenceLength(Text),
                                   static_cast<unsigned>(Text.size()));
      Chars += Advance;
    } else {
      // The byte count is capped at what is left, so a multi-byte character cut short at the end
      // of the text is not read past it.
      Advance = std::min<unsigned>(
          encoding::getCodePointNumBytes(Text[0], Encoding),
          static_cast<unsigned>(Text.size()));
      Chars += encoding::columnWidthWithTabs(
          Text.substr(0, Advance), UsedColumns + Chars, TabWidth, Encoding);
    }
    // Stops at the first character that does not fit, or at the last one. Leaving before the last
    // character is recorded means that a cut always leaves something for the next piece.
    if (Chars > MaxSplit || Text.size() <= Advance)
      break;
    if (isBlank(Text[0]))
      SpaceOffset = SplitPoint;
    if (Text[0] == '/')
      SlashOffset = SplitPoint;
    // Requiring a single byte excludes escape sequences and multi-byte characters, so adding 1 to
    // the recorded offset below cannot land inside one of them.
    if (Advance == 1 && !isAlphanumeric(Text[0]))
      WordStartOffset = SplitPoint;
    SplitPoint += Advance;
    Text = Text.substr(Advance);
  }
  // Prefer a cut after a blank, then after a "/", then before a word.
  if (SpaceOffset != None && SpaceOffset > 0)
    return BreakableToken::Split(SpaceOffset + 1, 0);
  // The "/" stays at the end of the first piece, which divides long paths between their
  // components.
  if (SlashOffset != None)
    return BreakableToken::Split(SlashOffset + 1, 0);
  if (WordStartOffset != None)
    return BreakableToken::Split(WordStartOffset + 1, 0);
  // No preferred place was found, so the cut goes right after the last character that fits.
  // SplitPoint only advances by whole characters and whole escape sequences.
  if (SplitPoint > 0)
    return BreakableToken::Split(SplitPoint, 0);
  // Reached when the first character alone is too wide or is also the last one.
  return BreakableToken::noSplit();
}

// Finds the blank run at which a comment line is cut. The result holds the length of the text kept
// before the cut and the number of blank bytes to replace. With "one two three", content starting
// at column 13 and a limit of 20, the scan covers 8 bytes, the last blank is at offset 7, and the
// result is (7, 1): "one two" ends exactly at column 20.
BreakableToken::Split getCommentSplit(StringRef Text,
                                      unsigned ContentStartColumn,
                                      unsigned ColumnLimit, unsigned TabWidth,
                                      encoding::Encoding Encoding,
                                      const FormatStyle &Style,
                                      bool DecorationEndsWithStar) {
  if (ColumnLimit <= ContentStartColumn + 1)
    return BreakableToken::noSplit();
  // One column more than the room available, because the blank at the cut is removed and may
  // therefore sit just past the limit.
  unsigned MaxSplit = ColumnLimit - ContentStartColumn + 1;
  size_t MaxSplitBytes = 0;
  for (unsigned NumChars = 0;
       NumChars < MaxSplit && MaxSplitBytes < Text.size();) {
    // Advances by whole characters, so MaxSplitBytes is a byte offset on a character boundary even
    // where bytes and columns differ.
    unsigned BytesInChar = std::min<unsigned>(
        encoding::getCodePointNumBytes(Text[MaxSplitBytes], Encoding),
        static_cast<unsigned>(Text.size() - MaxSplitBytes));
    NumChars += encoding::columnWidthWithTabs(
        Text.substr(MaxSplitBytes, BytesInChar), ContentStartColumn, TabWidth,
        Encoding);
    MaxSplitBytes += BytesInChar;
  }

  const size_t None = StringRef::npos;
  // Empty text leaves MaxSplitBytes at 0, and subtracting 1 from it would wrap around.
  size_t SpaceOffset =
      MaxSplitBytes == 0 ? None : Text.find_last_of(Blanks, MaxSplitBytes - 1);
  while (SpaceOffset != None) {
    // Do not let the next line start with a numbered list item, nor, in
    // JavaScript, with a doc tag's "{type}".
    bool Avoid =
        numberedListAfterCut().match(Text.substr(SpaceOffset).ltrim(Blanks)) ||
        (Style.Language == FormatStyle::LanguageKind::JavaScript &&
         SpaceOffset + 1 < Text.size() && Text[SpaceOffset + 1] == '{');
    if (!Avoid)
      break;
    // Steps back to the previous blank. In "see step 2. then" the blank at offset 8 is rejected
    // because "2." follows it, and the one at offset 3 is taken instead.
    SpaceOffset =
        SpaceOffset == 0 ? None : Text.find_last_of(Blanks, SpaceOffset - 1);
  }

  // The second test catches a cut with only blanks before it, which would leave an empty line
  // behind.
  if (SpaceOffset == None ||
      Text.find_last_not_of(Blanks, SpaceOffset) == None) {
    // No blank to cut at within the limit: cut at the first one after it.
    size_t FirstNonBlank = Text.find_first_not_of(Blanks);
    if (FirstNonBlank == None)
      return BreakableToken::noSplit();
    // A word too long for the line, such as a URL, is kept whole and the cut comes after it.
    // Starting no earlier than FirstNonBlank skips the leading blanks rejected above.
    SpaceOffset =
        Text.find_first_of(Blanks, std::max(MaxSplitBytes, FirstNonBlank));
  }
  if (SpaceOffset == None || SpaceOffset == 0)
    return BreakableToken::noSplit();
  // The break after the "*" of a doc comment's opening is made elsewhere.
  if (SpaceOffset == 1 && Text[0] == '*')
    return BreakableToken::noSplit();
  // Trimming both sides of the cut makes the whole blank run part of the split, so neither
  // trailing nor leading blanks survive the break.
  StringRef BeforeCut = Text.substr(0, SpaceOffset).rtrim(Blanks);
  StringRef AfterCut = Text.substr(SpaceOffset);
  // After a "*" decoration, a "/" must keep a blank before it, or the next
  // line would close the comment.
  if (!(DecorationEndsWithStar && AfterCut.size() > 1 && AfterCut[1] == '/'))
    AfterCut = AfterCut.ltrim(Blanks);
  return BreakableToken::Split(
      BeforeCut.size(), static_cast<unsigned>(AfterCut.begin() - BeforeCut.end()));
}

//===----------------------------------------------------------------------===//
// BreakableToken
//===----------------------------------------------------------------------===//

BreakableToken::~BreakableToken() = default;

// Measures up to the end of the line. Kinds that have something stuck to their end override this
// to add its width.
unsigned BreakableToken::getRemainingLength(unsigned LineIndex,
                                            unsigned Offset,
                                            unsigned StartColumn) const {
  return getRangeLength(LineIndex, Offset, StringRef::npos, StartColumn);
}

// The definitions from here to updateNextToken() are neutral defaults: no extra indent, no reflow,
// no added breaks and no replacements. A kind of token overrides just the steps it takes part in.
unsigned BreakableToken::getContentIndent(unsigned) const { return 0; }

bool BreakableToken::supportsReflow() const { return false; }

BreakableToken::Split
BreakableToken::getReflowSplit(unsigned, const oxil::Regex &) const {
  return noSplit();
}

void BreakableToken::reflow(unsigned, WhitespaceManager &) const {}

bool BreakableToken::introducesBreakBeforeToken() const { return false; }

void BreakableToken::adaptStartOfLine(unsigned, WhitespaceManager &) const {}

BreakableToken::Split BreakableToken::getSplitAfterLastLine(unsigned) const {
  return noSplit();
}

void BreakableToken::updateNextToken(LineState &) const {}

// The blank run of the split shrinks to a single space: 20 remaining columns with a run of 3
// become 18. Each blank in the run is counted as one column.
unsigned BreakableToken::getLengthAfterCompression(
    unsigned RemainingTokenColumns, Split Split) const {
  return RemainingTokenColumns + 1 - Split.second;
}

//===----------------------------------------------------------------------===//
// BreakableStringLiteral
//===----------------------------------------------------------------------===//

BreakableStringLiteral::BreakableStringLiteral(
    const FormatToken &Tok, unsigned StartColumn, StringRef Prefix,
    StringRef Postfix, unsigned UnbreakableTailLength, bool InPPDirective,
    encoding::Encoding Encoding, const FormatStyle &Style)
    : BreakableToken(Tok, InPPDirective, Encoding, Style),
      StartColumn(StartColumn), Prefix(Prefix), Postfix(Postfix),
      UnbreakableTailLength(UnbreakableTailLength) {
  assert(Tok.TokenText.startswith(Prefix) && Tok.TokenText.endswith(Postfix));
  // Holds the text between the delimiters, so an offset into Line is Prefix.size() less than the
  // offset into the token. For the token u8"abc" the prefix takes 3 characters and the postfix 1,
  // which leaves abc.
  Line = Tok.TokenText.substr(
      Prefix.size(), Tok.TokenText.size() - Prefix.size() - Postfix.size());
}

unsigned BreakableStringLiteral::getRangeLength(unsigned, unsigned,
                                                StringRef::size_type,
                                                unsigned) const {
  // getRemainingLength() is overridden below so that it does not come through here, as the base
  // version would.
  assert(false && "string literals do not reflow");
  return 0;
}

// The closing delimiter and the unbreakable tail must share a line with the end of the text, so
// their columns count towards what remains.
unsigned BreakableStringLiteral::getRemainingLength(unsigned, unsigned Offset,
                                                    unsigned StartColumn) const {
  return UnbreakableTailLength + static_cast<unsigned>(Postfix.size()) +
         encoding::columnWidthWithTabs(Line.substr(Offset), StartColumn,
                                       Style.TabWidth, Encoding);
}

// The same for every piece, because insertBreak() repeats the prefix at StartColumn on each new
// line.
unsigned BreakableStringLiteral::getContentStartColumn(unsigned, bool) const {
  return StartColumn + static_cast<unsigned>(Prefix.size());
}

BreakableToken::Split BreakableStringLiteral::getSplit(
    unsigned, unsigned TailOffset, unsigned ColumnLimit,
    unsigned ContentStartColumn, const oxil::Regex &) const {
  // Reserves room for the postfix that closes the piece: a limit of 80 with a one-character
  // postfix leaves 79. The clamp to 0 avoids unsigned wrap-around and makes getStringSplit()
  // return no split.
  unsigned Limit = ColumnLimit > Postfix.size()
                       ? ColumnLimit - static_cast<unsigned>(Postfix.size())
                       : 0;
  return getStringSplit(Line.substr(TailOffset), ContentStartColumn, Limit,
                        Style.TabWidth, Encoding);
}

void BreakableStringLiteral::insertBreak(unsigned, unsigned TailOffset,
                                         Split Split, unsigned,
                                         WhitespaceManager &Whitespaces) const {
  // Closes the current piece with Postfix and reopens it with Prefix on the next line, so "hello
  // world" becomes "hello " followed by "world". Adjacent literals are concatenated by the
  // language, which keeps the value unchanged.
  Whitespaces.replaceWhitespaceInToken(
      Tok, static_cast<unsigned>(Prefix.size() + TailOffset + Split.first),
      Split.second, Postfix, Prefix, InPPDirective, 1,
      static_cast<int>(StartColumn));
}

//===----------------------------------------------------------------------===//
// BreakableComment
//===----------------------------------------------------------------------===//

const FormatToken &BreakableComment::tokenAt(unsigned LineIndex) const {
  // Lines without an entry of their own belong to Tok. That covers block comments, whose
  // constructor does not fill Tokens, and the lines of a section's first token, whose entries are
  // null.
  if (LineIndex < Tokens.size() && Tokens[LineIndex])
    return *Tokens[LineIndex];
  return Tok;
}

unsigned BreakableComment::offsetInToken(unsigned LineIndex,
                                         StringRef Text) const {
  // Pointer subtraction, so Text must be a view into the text of this line's token, even when it
  // is empty. Content and Lines may be trimmed or cut down but must not be pointed at other
  // storage.
  return static_cast<unsigned>(Text.data() -
                               tokenAt(LineIndex).TokenText.data());
}

BreakableToken::Split BreakableComment::getCommentSplitOf(
    unsigned LineIndex, unsigned TailOffset, unsigned ColumnLimit,
    unsigned ContentStartColumn, const oxil::Regex &CommentPragmas,
    bool DecorationEndsWithStar) const {
  // Comment pragmas are never split.
  if (CommentPragmas.match(Content[LineIndex]))
    return noSplit();
  // The split is relative to TailOffset, not to the start of the line. Callers of insertBreak()
  // and compressWhitespace() have to pass the same TailOffset back with it.
  return getCommentSplit(Content[LineIndex].substr(TailOffset),
                         ContentStartColumn, ColumnLimit, Style.TabWidth,
                         Encoding, Style, DecorationEndsWithStar);
}

BreakableToken::Split
BreakableComment::getSplit(unsigned LineIndex, unsigned TailOffset,
                           unsigned ColumnLimit, unsigned ContentStartColumn,
                           const oxil::Regex &CommentPragmas) const {
  return getCommentSplitOf(LineIndex, TailOffset, ColumnLimit,
                           ContentStartColumn, CommentPragmas,
                           /*DecorationEndsWithStar=*/false);
}

// The alternative to insertBreak() for the same split: the blank run becomes one space and the
// line goes on. getLengthAfterCompression() predicts the resulting width.
void BreakableComment::compressWhitespace(
    unsigned LineIndex, unsigned TailOffset, Split Split,
    WhitespaceManager &Whitespaces) const {
  StringRef Text = Content[LineIndex].substr(TailOffset);
  unsigned Offset =
      offsetInToken(LineIndex, Text) + static_cast<unsigned>(Split.first);
  Whitespaces.replaceWhitespaceInToken(tokenAt(LineIndex), Offset,
                                       Split.second, "", "",
                                       /*InPPDirective=*/false, 0, 1);
}

//===----------------------------------------------------------------------===//
// BreakableBlockComment
//===----------------------------------------------------------------------===//

bool BreakableBlockComment::isContentIndentingJavadocAnnotation(
    StringRef Word) {
  // Compared as whole words, so "@params" does not match "@param".
  static const StringRef Tags[] = {
      "@param",      "@return", "@returns", "@throws", "@type",  "@template",
      "@see",        "@deprecated", "@define", "@exports", "@mods",
      "@private"};
  return std::find(std::begin(Tags), std::end(Tags), Word) != std::end(Tags);
}

BreakableBlockComment::BreakableBlockComment(
    const FormatToken &Token, unsigned StartColumn,
    unsigned OriginalStartColumn, bool FirstInLine, bool InPPDirective,
    encoding::Encoding Encoding, const FormatStyle &Style, bool UseCRLF)
    : BreakableComment(Token, StartColumn, InPPDirective, Encoding, Style),
      UnbreakableTailLength(Token.UnbreakableTailLength) {
  StringRef TokenText = Token.TokenText;
  assert(TokenText.startswith("/*") && TokenText.endswith("*/"));
  // Only the text between the delimiters is split. The first line of a doc comment therefore still
  // begins with the second "*" of its opening, which later code has to account for.
  TokenText.substr(2, TokenText.size() - 4)
      .split(Lines, UseCRLF ? "\r\n" : "\n");

  // 1.-2. Each line's content and the column where it starts.
  int IndentDelta = static_cast<int>(StartColumn) -
                    static_cast<int>(OriginalStartColumn);
  Content.resize(Lines.size());
  ContentColumn.resize(Lines.size());
  Content[0] = Lines[0];
  ContentColumn[0] = static_cast<int>(StartColumn) + 2;
  for (unsigned I = 1; I < Lines.size(); ++I)
    adjustWhitespace(I, IndentDelta);

  // 3. The column of the decoration's "*".
  DecorationColumn = StartColumn + 1;
  // Recognizes the style in which the following lines start with "**" directly below the opening
  // "/".
  if (Lines.size() >= 2 && Content[1].startswith("**") &&
      ContentColumn[1] == static_cast<int>(StartColumn))
    DecorationColumn = StartColumn;

  // 4. The decoration every line carries.
  Decoration = "* ";
  // A one-line comment after code gets no "*" on the lines created by breaking it.
  if (Lines.size() == 1 && !FirstInLine)
    Decoration = "";
  // Shortens the decoration until every line considered starts with it. "* one" and "*two" leave
  // "*"; a line of plain text or an empty line in the middle leaves nothing, which ends the loop.
  for (unsigned I = 1; I < Lines.size() && !Decoration.empty(); ++I) {
    bool Last = I + 1 == Lines.size();
    if (Last && Content[I].empty())
      break;
    // Trailing blanks were trimmed, so a middle line written as "* " is now just "*" and must not
    // shorten the decoration.
    if (!Last && !Content[I].empty() && Decoration.startswith(Content[I]))
      continue;
    // Terminates at the latest with the empty decoration, which every line starts with.
    while (!Content[I].startswith(Decoration))
      Decoration = Decoration.substr(0, Decoration.size() - 1);
  }

  // 5. Strip the decoration and find the indent of broken lines.
  LastLineNeedsDecoration = true;
  IndentAtLineBreak = static_cast<unsigned>(ContentColumn[0]) + 1;
  for (unsigned I = 1; I < Lines.size(); ++I) {
    if (Content[I].empty()) {
      if (I + 1 == Lines.size()) {
        // The "*/" stands alone.
        LastLineNeedsDecoration = false;
        if (!Decoration.empty())
          ContentColumn[I] = static_cast<int>(DecorationColumn);
      } else if (Decoration.empty()) {
        // Column 0 keeps an empty line from being indented and so from gaining trailing blanks.
        ContentColumn[I] = 0;
      }
      continue;
    }
    // A line holding only part of the decoration, such as "*" against "* ", gives up just what it
    // has.
    size_t DecorationSize = Decoration.startswith(Content[I])
                                ? Content[I].size()
                                : Decoration.size();
    if (DecorationSize)
      ContentColumn[I] =
          static_cast<int>(DecorationColumn + DecorationSize);
    Content[I] = Content[I].substr(DecorationSize);
    // Lines with nothing left after stripping have no text whose column could guide the indent.
    // For a comment at column 0 decorated with "* ", text lines sit at column 1 + 2 = 3, and so
    // does the indent.
    if (!Decoration.startswith(Content[I]))
      IndentAtLineBreak = std::min<unsigned>(
          IndentAtLineBreak,
          static_cast<unsigned>(std::max(0, ContentColumn[I])));
  }
  // 6.
  IndentAtLineBreak =
      std::max<unsigned>(IndentAtLineBreak, Decoration.size());

  // 7. Doc comments of Java and JavaScript keep their delimiters on lines
  //    of their own.
  if (Style.Language == FormatStyle::LanguageKind::JavaScript ||
      Style.Language == FormatStyle::LanguageKind::Java) {
    if ((Lines[0] == "*" || Lines[0].startswith("* ")) && Lines.size() > 1)
      DelimitersOnNewline = true;
    else if (Lines[0].startswith("* ") && Lines.size() == 1)
      DelimitersOnNewline =
          static_cast<unsigned>(ContentColumn[0]) +
              encoding::columnWidth(Content[0], Encoding) + 2 >
          Style.ColumnLimit;
  }
}

// Sets the content and column of one line after the first, and finishes the line before it.
// IndentDelta shifts the line along with the comment: moved from column 4 to 2, a line indented by
// 5 ends up at 3. The column can become negative, so getContentStartColumn() clamps it.
void BreakableBlockComment::adjustWhitespace(unsigned LineIndex,
                                             int IndentDelta) {
  // The previous line loses its trailing blanks (and, in a directive, the
  // backslash before the newline).
  StringRef Previous = Content[LineIndex - 1];
  // The backslash goes first, since the blanks in front of it are only at the end once it is gone.
  if (InPPDirective && Previous.endswith("\\"))
    Previous = Previous.drop_back();
  Content[LineIndex - 1] = Previous.rtrim(Blanks);

  size_t StartOfLine = Lines[LineIndex].find_first_not_of(Blanks);
  // A blank line gets empty content that points at the line's end, so offsetInToken() still works
  // on it.
  if (StartOfLine == StringRef::npos)
    StartOfLine = Lines[LineIndex].size();
  Content[LineIndex] = Lines[LineIndex].substr(StartOfLine);
  ContentColumn[LineIndex] =
      static_cast<int>(encoding::columnWidthWithTabs(
          Lines[LineIndex].substr(0, StartOfLine), 0, Style.TabWidth,
          Encoding)) +
      IndentDelta;
}

unsigned BreakableBlockComment::getRangeLength(unsigned LineIndex,
                                               unsigned Offset,
                                               StringRef::size_type Length,
                                               unsigned StartColumn) const {
  // Tabs make the width depend on where the text starts, hence StartColumn.
  unsigned LineLength = encoding::columnWidthWithTabs(
      Content[LineIndex].substr(Offset, Length), StartColumn, Style.TabWidth,
      Encoding);
  if (LineIndex + 1 == Lines.size()) {
    LineLength += 2; // the "*/"
    // Breaking right before "*/" needs no decoration.
    if (Content[LineIndex].substr(Offset).empty())
      LineLength -= std::min<unsigned>(LineLength, Decoration.size());
  }
  return LineLength;
}

unsigned BreakableBlockComment::getRemainingLength(unsigned LineIndex,
                                                   unsigned Offset,
                                                   unsigned StartColumn) const {
  // The tail is added here and not in getRangeLength(), because only a measurement to the end of
  // the line includes what follows the comment.
  return UnbreakableTailLength +
         getRangeLength(LineIndex, Offset, StringRef::npos, StartColumn);
}

unsigned BreakableBlockComment::getContentStartColumn(unsigned LineIndex,
                                                      bool Break) const {
  // Lines created by a break share one indent, while a line that was already there keeps its own
  // column.
  if (Break)
    return IndentAtLineBreak;
  return static_cast<unsigned>(std::max(0, ContentColumn[LineIndex]));
}

unsigned BreakableBlockComment::getContentIndent(unsigned LineIndex) const {
  if (Style.Language != FormatStyle::LanguageKind::JavaScript &&
      Style.Language != FormatStyle::LanguageKind::Java)
    return 0;
  StringRef Text = Content[LineIndex];
  // The first line still holds the "*" of the opening.
  if (LineIndex == 0 && Text.startswith("*"))
    Text = Text.substr(1).ltrim(Blanks);
  // Without a blank the whole text is the word. "@param x the value" gives "@param", so its
  // continuation lines are indented by ContinuationIndentWidth.
  StringRef FirstWord = Text.substr(0, Text.find_first_of(Blanks));
  if (isContentIndentingJavadocAnnotation(FirstWord))
    return Style.ContinuationIndentWidth;
  return 0;
}

BreakableToken::Split BreakableBlockComment::getSplit(
    unsigned LineIndex, unsigned TailOffset, unsigned ColumnLimit,
    unsigned ContentStartColumn, const oxil::Regex &CommentPragmas) const {
  // True only for a bare "*" decoration. With "* " the blank already separates the star from a
  // following "/".
  return getCommentSplitOf(LineIndex, TailOffset, ColumnLimit,
                           ContentStartColumn, CommentPragmas,
                           Decoration.endswith("*"));
}

void BreakableBlockComment::insertBreak(unsigned LineIndex,
                                        unsigned TailOffset, Split Split,
                                        unsigned ContentIndent,
                                        WhitespaceManager &Whitespaces) const {
  StringRef Text = Content[LineIndex].substr(TailOffset);
  StringRef Prefix = Decoration;
  unsigned Indent = IndentAtLineBreak;
  // Breaking right before the "*/": no decoration, and the "*/" lines up
  // with the decoration.
  if (LineIndex + 1 == Lines.size() &&
      Text.size() == Split.first + Split.second) {
    Prefix = "";
    if (Indent >= 2)
      Indent -= 2;
  }
  std::string PrefixWithIndent = Prefix.str();
  PrefixWithIndent.append(ContentIndent, ' ');
  unsigned Offset =
      offsetInToken(LineIndex, Text) + static_cast<unsigned>(Split.first);
  // The prefix's own width is taken off the indent so that the text lands at the intended column.
  // With an indent of 3, "* " and a content indent of 4 this is 7 - 6 = 1 space before the prefix.
  // The constructor keeps IndentAtLineBreak at least as large as the decoration, so the result is
  // not negative.
  Whitespaces.replaceWhitespaceInToken(
      tokenAt(LineIndex), Offset, Split.second, "", PrefixWithIndent,
      InPPDirective, 1,
      static_cast<int>(Indent + ContentIndent) -
          static_cast<int>(PrefixWithIndent.size()));
}

BreakableToken::Split
BreakableBlockComment::getReflowSplit(unsigned LineIndex,
                                      const oxil::Regex &CommentPragmas) const {
  if (!mayReflow(LineIndex, CommentPragmas))
    return noSplit();
  size_t Trimmed = Content[LineIndex].find_first_not_of(Blanks);
  // Under a doc tag only lines indented by the tag's continuation indent
  // belong to it.
  unsigned PreviousContentIndent = getContentIndent(LineIndex - 1);
  // With a continuation indent of 4, a line under "@param" is joined only if exactly 4 blanks
  // follow its decoration.
  if (PreviousContentIndent && Trimmed != StringRef::npos &&
      Trimmed != PreviousContentIndent)
    return noSplit();
  return Split(0, Trimmed != StringRef::npos ? static_cast<unsigned>(Trimmed)
                                             : 0);
}

void BreakableBlockComment::reflow(unsigned LineIndex,
                                   WhitespaceManager &Whitespaces) const {
  StringRef TrimmedContent = Content[LineIndex].ltrim(Blanks);
  StringRef Previous = Content[LineIndex - 1];
  // The replaced range runs from the end of the previous line's content to the first word of this
  // one. It covers trailing blanks, the line break, the indent and the decoration, and
  // ReflowPrefix takes the place of them all.
  unsigned Offset = offsetInToken(LineIndex, Previous) +
                    static_cast<unsigned>(Previous.size());
  unsigned Length = offsetInToken(LineIndex, TrimmedContent) - Offset;
  Whitespaces.replaceWhitespaceInToken(tokenAt(LineIndex), Offset, Length, "",
                                       ReflowPrefix, InPPDirective, 0, 0);
}

bool BreakableBlockComment::introducesBreakBeforeToken() const {
  // The first character of Lines[0] is the second "*" of the opening. The break is needed only if
  // text follows it, the same condition under which adaptStartOfLine() inserts one.
  return DelimitersOnNewline &&
         Lines[0].substr(1).find_first_not_of(Blanks) != StringRef::npos;
}

void BreakableBlockComment::adaptStartOfLine(
    unsigned LineIndex, WhitespaceManager &Whitespaces) const {
  if (LineIndex == 0) {
    // Text right after a doc comment's opening moves to the next line.
    if (DelimitersOnNewline) {
      // Counts the blanks after the "*". For "* Returns x" it is 1, so the split (1, 1) keeps the
      // star with the opening and moves "Returns x" to the next line.
      size_t BreakLength = Lines[0].substr(1).find_first_not_of(Blanks);
      if (BreakLength != StringRef::npos)
        insertBreak(LineIndex, 0,
                    Split(1, static_cast<unsigned>(BreakLength)),
                    /*ContentIndent=*/0, Whitespaces);
    }
    return;
  }
  StringRef Prefix = Decoration;
  if (Content[LineIndex].empty()) {
    if (LineIndex + 1 == Lines.size()) {
      if (!LastLineNeedsDecoration)
        Prefix = "";
    } else if (!Decoration.empty()) {
      // An empty line keeps only the "*", without trailing blanks.
      Prefix = Prefix.substr(0, 1);
    }
  } else if (ContentColumn[LineIndex] == 1) {
    // Column 1 has room for one character of decoration; the full "* " would make the number of
    // spaces computed below negative.
    Prefix = Prefix.substr(0, 1);
  }
  StringRef Previous = Content[LineIndex - 1];
  unsigned Offset = offsetInToken(LineIndex, Previous) +
                    static_cast<unsigned>(Previous.size());
  unsigned Length = offsetInToken(LineIndex, Content[LineIndex]) - Offset;
  // Rewrites everything between the two contents as one newline, the indent and the decoration.
  // Text at column 3 after "* " gets 3 - 2 = 1 space in front.
  Whitespaces.replaceWhitespaceInToken(
      tokenAt(LineIndex), Offset, Length, "", Prefix, InPPDirective, 1,
      ContentColumn[LineIndex] - static_cast<int>(Prefix.size()));
}

BreakableToken::Split
BreakableBlockComment::getSplitAfterLastLine(unsigned TailOffset) const {
  if (DelimitersOnNewline) {
    // The "*/" goes to a line of its own.
    StringRef Line = Content.back().substr(TailOffset);
    StringRef Trimmed = Line.rtrim(Blanks);
    if (!Trimmed.empty())
      return Split(Trimmed.size(),
                   static_cast<unsigned>(Line.size() - Trimmed.size()));
  }
  return noSplit();
}

bool BreakableBlockComment::mayReflow(unsigned LineIndex,
                                      const oxil::Regex &CommentPragmas) const {
  if (LineIndex == 0)
    return false;
  StringRef IndentContent = Content[LineIndex];
  StringRef Line = Lines[LineIndex].ltrim(Blanks);
  if (Line.startswith("*"))
    IndentContent = Line.substr(1);
  return !CommentPragmas.match(IndentContent) &&
         mayReflowContent(Content[LineIndex]) && !Tok.Finalized &&
         !switchesFormatting(tokenAt(LineIndex));
}

//===----------------------------------------------------------------------===//
// BreakableLineCommentSection
//===----------------------------------------------------------------------===//

BreakableLineCommentSection::BreakableLineCommentSection(
    const FormatToken &Token, unsigned StartColumn, bool InPPDirective,
    encoding::Encoding Encoding, const FormatStyle &Style)
    : BreakableComment(Token, StartColumn, InPPDirective, Encoding, Style) {
  bool TextProto = Style.Language == FormatStyle::LanguageKind::TextProto;
  // The section's first token is only reached through Tok, which is const;
  // its lines keep a null entry in Tokens.
  FormatToken *CurrentTok = nullptr;
  const FormatToken *Current = &Token;
  while (Current && Current->is(TokenType::LineComment)) {
    // The split below appends to Lines, so this marks where the current token's lines begin.
    // Lines, Content, both column arrays, both prefix arrays and Tokens are parallel and share one
    // index.
    size_t FirstLine = Lines.size();
    Current->TokenText.split(Lines, "\n");
    size_t Count = Lines.size();
    Content.resize(Count);
    ContentColumn.resize(Count);
    OriginalContentColumn.resize(Count);
    Tokens.resize(Count);
    Prefix.resize(Count);
    OriginalPrefix.resize(Count);
    for (size_t I = FirstLine; I < Count; ++I) {
      Lines[I] = Lines[I].ltrim(Blanks);
      StringRef Written = getLineCommentIndentPrefix(Lines[I], Style);
      OriginalPrefix[I] = Written;
      Prefix[I] = Written;
      // Only text that runs straight into the prefix gains a space: "//foo" becomes "// foo",
      // while a ruler such as "//====" is left alone.
      if (Lines[I].size() > Written.size() &&
          isAlphanumeric(Lines[I][Written.size()])) {
        if (TextProto && Written == "#")
          Prefix[I] = "# ";
        for (const PrefixSpace &P : PrefixSpaces)
          if (Written == P.Written)
            Prefix[I] = P.Spaced;
      }
      Tokens[I] = CurrentTok;
      Content[I] = Lines[I].substr(Written.size()).rtrim(Blanks);
      // Two columns are kept: where the content starts with the prefix as written, and where it
      // starts with the corrected one. At column 4, "//foo" gives 6 and 7.
      OriginalContentColumn[I] = static_cast<int>(
          StartColumn + encoding::columnWidthWithTabs(
                            Written, StartColumn, Style.TabWidth, Encoding));
      ContentColumn[I] = static_cast<int>(
          StartColumn + encoding::columnWidthWithTabs(
                            Prefix[I], StartColumn, Style.TabWidth, Encoding));
    }
    if (!Current->Next || !Current->Next->ContinuesLineCommentSection)
      break;
    // Moving to a later token provides the mutable pointer that replaceWhitespace() is given.
    // LastLineTok is set only here, so a section of a single token does not assign it.
    CurrentTok = Current->Next;
    Current = CurrentTok;
    if (Current->is(TokenType::LineComment))
      LastLineTok = Current;
  }
}

unsigned BreakableLineCommentSection::getRangeLength(
    unsigned LineIndex, unsigned Offset, StringRef::size_type Length,
    unsigned StartColumn) const {
  // No tail is added, since nothing can follow a line comment on its line.
  return encoding::columnWidthWithTabs(
      Content[LineIndex].substr(Offset, Length), StartColumn, Style.TabWidth,
      Encoding);
}

unsigned
BreakableLineCommentSection::getContentStartColumn(unsigned LineIndex,
                                                   bool Break) const {
  return static_cast<unsigned>(Break ? OriginalContentColumn[LineIndex]
                                     : ContentColumn[LineIndex]);
}

void BreakableLineCommentSection::insertBreak(
    unsigned LineIndex, unsigned TailOffset, Split Split, unsigned,
    WhitespaceManager &Whitespaces) const {
  StringRef Text = Content[LineIndex].substr(TailOffset);
  unsigned Offset =
      offsetInToken(LineIndex, Text) + static_cast<unsigned>(Split.first);
  // The new line repeats the prefix in its corrected form. Subtracting the written prefix's size
  // from the original content column gives back the section's column: for "//foo" at column 4, 6 -
  // 2 = 4.
  Whitespaces.replaceWhitespaceInToken(
      tokenAt(LineIndex), Offset, Split.second, "", Prefix[LineIndex],
      InPPDirective, 1,
      OriginalContentColumn[LineIndex] -
          static_cast<int>(OriginalPrefix[LineIndex].size()));
}

BreakableToken::Split BreakableLineCommentSection::getReflowSplit(
    unsigned LineIndex, const oxil::Regex &CommentPragmas) const {
  if (!mayReflow(LineIndex, CommentPragmas))
    return noSplit();
  size_t Trimmed = Content[LineIndex].find_first_not_of(Blanks);
  // The prefix has already taken the spaces after it, so the blanks counted here begin with some
  // other blank, such as a tab.
  return Split(0, Trimmed != StringRef::npos ? static_cast<unsigned>(Trimmed)
                                             : 0);
}

void BreakableLineCommentSection::reflow(unsigned LineIndex,
                                         WhitespaceManager &Whitespaces) const {
  // Entries start as null for the first token and change with each later one, so an entry that
  // differs from its predecessor is not null and can be dereferenced.
  if (Tokens[LineIndex] != Tokens[LineIndex - 1]) {
    // The line starts another comment token: it joins the previous line.
    Whitespaces.replaceWhitespace(*Tokens[LineIndex], 0, 0, StartColumn,
                                  /*InPPDirective=*/false);
  } else {
    // A comment continued by a backslash: the line break goes.
    StringRef Previous = Lines[LineIndex - 1];
    unsigned Offset = offsetInToken(LineIndex, Previous) +
                      static_cast<unsigned>(Previous.size());
    unsigned Length = offsetInToken(LineIndex, Lines[LineIndex]) - Offset;
    Whitespaces.replaceWhitespaceInToken(tokenAt(LineIndex), Offset, Length,
                                         "", "", /*InPPDirective=*/false, 0,
                                         0);
  }
  // The line's indent and prefix become the reflow prefix.
  unsigned Offset = offsetInToken(LineIndex, Lines[LineIndex]);
  // Covers just the written prefix, starting where the whitespace removed above ends, so the two
  // replacements do not overlap.
  unsigned Length = static_cast<unsigned>(Content[LineIndex].data() -
                                          Lines[LineIndex].data());
  Whitespaces.replaceWhitespaceInToken(tokenAt(LineIndex), Offset, Length, "",
                                       ReflowPrefix, /*InPPDirective=*/false,
                                       0, 0);
}

void BreakableLineCommentSection::adaptStartOfLine(
    unsigned LineIndex, WhitespaceManager &Whitespaces) const {
  // A later token of the section starts its own line at the section's
  // column. The replacement is made even when nothing moves, because the
  // trailing-comment alignment only moves tokens that have one.
  if (LineIndex > 0 && Tokens[LineIndex] != Tokens[LineIndex - 1]) {
    // The pointer difference equals the size of the written prefix, so the two cancel out and the
    // corrected prefix's size is taken off the content column. For "//foo" at column 4 this is 7 -
    // 2 + 2 - 3 = 4.
    int LineColumn =
        ContentColumn[LineIndex] -
        static_cast<int>(Content[LineIndex].data() - Lines[LineIndex].data()) +
        static_cast<int>(OriginalPrefix[LineIndex].size()) -
        static_cast<int>(Prefix[LineIndex].size());
    unsigned Column = static_cast<unsigned>(std::max(0, LineColumn));
    Whitespaces.replaceWhitespace(*Tokens[LineIndex], 1, Column, Column,
                                  /*InPPDirective=*/false);
  }
  // The two forms differ by one trailing space, so a single space is inserted right behind the
  // written prefix and nothing is removed. This applies to the first line too.
  if (OriginalPrefix[LineIndex] != Prefix[LineIndex])
    Whitespaces.replaceWhitespaceInToken(
        tokenAt(LineIndex),
        offsetInToken(LineIndex, Lines[LineIndex]) +
            static_cast<unsigned>(OriginalPrefix[LineIndex].size()),
        0, "", "", /*InPPDirective=*/false, 0, 1);
}

void BreakableLineCommentSection::updateNextToken(LineState &State) const {
  // The section has consumed the tokens of its later lines as well, so formatting must resume
  // after the last of them. With a single token the state stays as it is.
  if (LastLineTok)
    State.NextToken = LastLineTok->Next;
}

bool BreakableLineCommentSection::mayReflow(
    unsigned LineIndex, const oxil::Regex &CommentPragmas) const {
  if (LineIndex == 0)
    return false;
  StringRef IndentContent = Content[LineIndex];
  if (Lines[LineIndex].startswith("//"))
    IndentContent = Lines[LineIndex].substr(2);
  // The prefixes are compared with their spaces, so a line indented more deeply than the previous
  // one, or switching from "//" to "///", is not joined to it. Both the section's first token and
  // the line's own token must still be open to change.
  return !CommentPragmas.match(IndentContent) &&
         mayReflowContent(Content[LineIndex]) && !Tok.Finalized &&
         !tokenAt(LineIndex).Finalized &&
         !switchesFormatting(tokenAt(LineIndex)) &&
         OriginalPrefix[LineIndex] == OriginalPrefix[LineIndex - 1];
}

} // namespace format
} // namespace quorl
