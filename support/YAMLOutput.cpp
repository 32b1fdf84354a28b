// The writing side of the YAML mapper.

#include "support/YAMLOutput.h"

#include "support/ConvertUTF.h"
#include "support/ErrorHandling.h"
#include "support/LineIterator.h"
#include "support/MemoryBuffer.h"
#include "support/Unicode.h"
#include "support/YAMLScanner.h"

#include <cstring>

using namespace oxil;
using namespace oxil::yaml;

namespace {

// Writes YAML as the mapper walks a value, without building a tree first. StateStack holds one
// state for each open collection and tells whether its first item is still to come; indentation,
// dashes and commas follow from it. Line breaks are put off: a finished item leaves "\n" in
// Padding, and newLineCheck turns it into a real break and indentation only when more text comes.
// begin and end calls must therefore pair up, with each postflight call following its item. Column
// counts what was written on the line, for wrapping flow collections.
constexpr char HexDigits[] = "0123456789ABCDEF";

// Takes four bits at a time from the top and pads with zeros: 0x3A9 with 4 digits gives "03A9".
void appendHex(std::string &Out, uint32_t Value, unsigned Digits) {
  for (unsigned I = Digits; I-- > 0;)
    Out += HexDigits[(Value >> (4 * I)) & 0xF];
}

// The shortest of \x, \u and \U that holds the code point.
void appendHexEscape(std::string &Out, uint32_t CP) {
  if (CP <= 0xFF) {
    Out += "\\x";
    appendHex(Out, CP, 2);
  } else if (CP <= 0xFFFF) {
    Out += "\\u";
    appendHex(Out, CP, 4);
  } else {
    Out += "\\U";
    appendHex(Out, CP, 8);
  }
}

// Bytes of the maximal ill-formed subpart at the start of Text, as the
// lenient converter measures it (at least 1).
size_t illFormedSubpartLength(StringRef Text) {
  const UTF8 *Start = reinterpret_cast<const UTF8 *>(Text.data());
  const UTF8 *Source = Start;
  // Room for a single code point makes the converter stop after its first replacement, so the
  // distance Source moved is the length of that one bad piece. The minimum of 1 keeps the loop in
  // escape moving forward.
  UTF32 Target[1];
  UTF32 *TargetStart = Target;
  ConvertUTF8toUTF32(&Source, Start + Text.size(), &TargetStart, Target + 1,
                     lenientConversion);
  return Source > Start ? size_t(Source - Start) : 1;
}

} // namespace

std::string yaml::escape(StringRef Input, bool EscapePrintable) {
  std::string EscapedInput;
  EscapedInput.reserve(Input.size());
  for (size_t I = 0, E = Input.size(); I != E;) {
    unsigned char C = static_cast<unsigned char>(Input[I]);
    if (C < 0x80) {
      switch (C) {
      case 0x00: EscapedInput += "\\0"; break;
      case 0x07: EscapedInput += "\\a"; break;
      case 0x08: EscapedInput += "\\b"; break;
      case 0x09: EscapedInput += "\\t"; break;
      case 0x0A: EscapedInput += "\\n"; break;
      case 0x0B: EscapedInput += "\\v"; break;
      case 0x0C: EscapedInput += "\\f"; break;
      case 0x0D: EscapedInput += "\\r"; break;
      case 0x1B: EscapedInput += "\\e"; break;
      case '"': EscapedInput += "\\\""; break;
      case '\\': EscapedInput += "\\\\"; break;
      default:
        if (C < 0x20) {
          EscapedInput += "\\x";
          appendHex(EscapedInput, C, 2);
        } else {
          EscapedInput += char(C);
        }
        break;
      }
      ++I;
      continue;
    }

    StringRef Rest = Input.substr(I);
    std::pair<uint32_t, unsigned> D = decodeUTF8(Rest);
    if (D.second == 0) {
      // One replacement per ill-formed subpart; the text after it is kept.
      EscapedInput += "\xEF\xBF\xBD";
      I += illFormedSubpartLength(Rest);
      continue;
    }
    uint32_t CP = D.first;
    // These four have short escapes of their own and are tested before the printable check, so
    // they are escaped whatever EscapePrintable says.
    if (CP == 0x85)
      EscapedInput += "\\N";
    else if (CP == 0xA0)
      EscapedInput += "\\_";
    else if (CP == 0x2028)
      EscapedInput += "\\L";
    else if (CP == 0x2029)
      EscapedInput += "\\P";
    else if (!EscapePrintable && sys::unicode::isPrintable(int(CP)))
      EscapedInput += std::string(Rest.substr(0, D.second));
    else
      appendHexEscape(EscapedInput, CP);
    I += D.second;
  }
  return EscapedInput;
}

Output::Output(raw_ostream &Out, void *Ctxt, int WrapColumn)
    : IO(Ctxt), Out(Out), WrapColumn(WrapColumn) {}

Output::~Output() = default;

bool Output::outputting() const { return true; }

void Output::output(StringRef S) {
  // A "\n" passed through here counts as a column like any other character, so the wrapping code
  // sets Column itself after writing one.
  Column += int(S.size());
  Out << S;
}

void Output::outputUpToEndOfLine(StringRef S) {
  // Inside a flow collection the next item continues on the same line, so no break is left pending
  // there.
  output(S);
  if (StateStack.empty() || (!inFlowSeqAnyElement(StateStack.back()) &&
                             !inFlowMapAnyKey(StateStack.back())))
    Padding = "\n";
}

void Output::outputNewLine() {
  Out << "\n";
  Column = 0;
}

void Output::newLineCheck() {
  // Padding that is not a line break is the gap between a key and its value; it is written once
  // and cleared.
  if (Padding != "\n") {
    output(Padding);
    Padding = StringRef();
    return;
  }
  outputNewLine();
  Padding = StringRef();

  if (StateStack.empty())
    return;

  // Traced for a top-level sequence of mappings with keys a and b: at "a" the stack is sequence,
  // MapFirst, so Indent goes from 1 to 0 and the line starts "- a:". At "b" the state is MapOther,
  // so Indent stays 1 without a dash, and "b" lands under "a".
  unsigned Indent = unsigned(StateStack.size()) - 1;
  bool OutputDash = false;

  if (inSeqAnyElement(StateStack.back())) {
    OutputDash = true;
  } else if (StateStack.size() > 1 &&
             (StateStack.back() == MapFirst ||
              inFlowSeqAnyElement(StateStack.back()) ||
              StateStack.back() == FlowMapFirst) &&
             inSeqAnyElement(StateStack[StateStack.size() - 2])) {
    // The collection's first line shares the line of its "- ".
    --Indent;
    OutputDash = true;
  }

  for (unsigned I = 0; I < Indent; ++I)
    output("  ");
  if (OutputDash)
    output("- ");
}

void Output::paddedKey(StringRef Key) {
  output(Key);
  output(":");
  // A key shorter than Spaces skips as many blanks as it has characters, so the values of such
  // keys line up. A longer key gets a single blank. The gap waits in Padding because a block
  // collection as value replaces it with a line break.
  const char *Spaces = "                ";
  if (Key.size() < strlen(Spaces))
    Padding = StringRef(Spaces + Key.size());
  else
    Padding = " ";
}

void Output::flowKey(StringRef Key) {
  if (StateStack.back() == FlowMapOther)
    output(", ");
  // The separator is already out, so a wrapped line ends in a comma. The new line is indented to
  // the opening brace plus two, which puts the key under the first one after "{ ". A WrapColumn of
  // 0 turns wrapping off.
  if (WrapColumn && Column > WrapColumn) {
    output("\n");
    for (int I = 0; I < ColumnAtMapFlowStart; ++I)
      output(" ");
    Column = ColumnAtMapFlowStart;
    output("  ");
  }
  output(Key);
  output(": ");
}

void Output::beginDocuments() { outputUpToEndOfLine("---"); }

bool Output::preflightDocument(unsigned Index) {
  // The first document's "---" comes from beginDocuments; later ones write their own, on a new
  // line.
  if (Index > 0)
    outputUpToEndOfLine("\n---");
  return true;
}

void Output::postflightDocument() {}

void Output::endDocuments() { output("\n...\n"); }

unsigned Output::beginSequence() {
  StateStack.push_back(SeqFirst);
  // Kept for endSequence, which needs the old gap if no element follows. One field is enough
  // despite nesting, since it is read only when nothing was written inside the collection.
  PaddingBeforeContainer = Padding;
  Padding = "\n";
  return 0;
}

bool Output::preflightElement(unsigned, void *&) { return true; }

void Output::postflightElement(void *) {
  if (StateStack.back() == SeqFirst)
    StateStack.back() = SeqOther;
  else if (StateStack.back() == FlowSeqFirst)
    StateStack.back() = FlowSeqOther;
}

void Output::endSequence() {
  // An empty sequence is written as "[]".
  if (StateStack.back() == SeqFirst) {
    // With the saved padding back, "[]" goes where a scalar would, such as on the line of its key.
    // The state is popped only afterwards, as newLineCheck still needs it to place a dash.
    Padding = PaddingBeforeContainer;
    newLineCheck();
    output("[]");
    Padding = "\n";
  }
  StateStack.pop_back();
}

bool Output::canElideEmptySequence() {
  // An empty list as the first key of a mapping inside a block sequence must
  // be written, or the entry would vanish.
  if (StateStack.size() < 2)
    return true;
  if (StateStack.back() != MapFirst)
    return true;
  return !inSeqAnyElement(StateStack[StateStack.size() - 2]);
}

unsigned Output::beginFlowSequence() {
  // Pushed before newLineCheck, so that a flow sequence inside a block sequence gets its "- " on
  // the same line. ColumnAtFlowStart is taken after that, at the position of the bracket.
  StateStack.push_back(FlowSeqFirst);
  newLineCheck();
  ColumnAtFlowStart = Column;
  output("[ ");
  NeedFlowSequenceComma = false;
  return 0;
}

bool Output::preflightFlowElement(unsigned, void *&) {
  if (NeedFlowSequenceComma)
    output(", ");
  // Wraps as flowKey does: the element moves to two columns past the opening bracket.
  if (WrapColumn && Column > WrapColumn) {
    output("\n");
    for (int I = 0; I < ColumnAtFlowStart; ++I)
      output(" ");
    Column = ColumnAtFlowStart;
    output("  ");
  }
  return true;
}

void Output::postflightFlowElement(void *) { NeedFlowSequenceComma = true; }

void Output::endFlowSequence() {
  // Popped first, so that the enclosing collection decides whether a line break follows the
  // bracket.
  StateStack.pop_back();
  outputUpToEndOfLine(" ]");
}

bool Output::mapTag(StringRef Tag, bool Use) {
  if (!Use)
    return Use;
  bool SequenceElement = StateStack.size() > 1 &&
                         (inSeqAnyElement(StateStack[StateStack.size() - 2]) ||
                          inFlowSeqAnyElement(
                              StateStack[StateStack.size() - 2]));
  // beginMapping has already pushed its state, so the entry below the top tells whether the
  // mapping is a sequence element. If it is, the tag must bring out the pending break and the "- "
  // itself; otherwise it follows the key on the same line.
  if (SequenceElement && StateStack.back() == MapFirst)
    newLineCheck();
  else
    output(" ");
  output(Tag);
  // With the state moved to MapOther, the first key goes on its own line below the tag, indented
  // and without a second dash.
  if (SequenceElement) {
    // The tag took the first key's place.
    if (StateStack.back() == MapFirst)
      StateStack.back() = MapOther;
    Padding = "\n";
  }
  return Use;
}

void Output::beginMapping() {
  StateStack.push_back(MapFirst);
  PaddingBeforeContainer = Padding;
  Padding = "\n";
}

void Output::endMapping() {
  // An empty mapping is written as "{}".
  if (StateStack.back() == MapFirst) {
    Padding = PaddingBeforeContainer;
    newLineCheck();
    output("{}");
    Padding = "\n";
  }
  StateStack.pop_back();
}

bool Output::preflightKey(const char *Key, bool Required, bool SameAsDefault,
                          bool &UseDefault, void *&) {
  UseDefault = false;
  // A key is left out only when it is optional, equals its default and WriteDefaultValues is off.
  // The result is then false and nothing has been written, so the pending padding stays as it was.
  if (Required || !SameAsDefault || WriteDefaultValues) {
    if (inFlowMapAnyKey(StateStack.back())) {
      flowKey(Key);
    } else {
      newLineCheck();
      paddedKey(Key);
    }
    return true;
  }
  return false;
}

void Output::postflightKey(void *) {
  if (StateStack.back() == MapFirst)
    StateStack.back() = MapOther;
  else if (StateStack.back() == FlowMapFirst)
    StateStack.back() = FlowMapOther;
}

// Listing keys only makes sense when reading; calling it on the writer ends the program.
std::vector<StringRef> Output::keys() { report_fatal_error("invalid call"); }

void Output::beginFlowMapping() {
  StateStack.push_back(FlowMapFirst);
  newLineCheck();
  ColumnAtMapFlowStart = Column;
  output("{ ");
}

void Output::endFlowMapping() {
  StateStack.pop_back();
  outputUpToEndOfLine(" }");
}

void Output::beginEnumScalar() { EnumerationMatchFound = false; }

bool Output::matchEnumScalar(const char *Name, bool Match) {
  // Only the first matching name is written, so a value listed under two names appears once. The
  // result is always false because a true result would tell the mapper to store a value.
  if (Match && !EnumerationMatchFound) {
    newLineCheck();
    outputUpToEndOfLine(Name);
    EnumerationMatchFound = true;
  }
  return false;
}

bool Output::matchEnumFallback() {
  // True when no name was written, which leaves the writing of the value to the mapper's fallback.
  if (EnumerationMatchFound)
    return false;
  EnumerationMatchFound = true;
  return true;
}

void Output::endEnumScalar() {}

bool Output::beginBitSetScalar(bool &DoClear) {
  newLineCheck();
  output("[ ");
  NeedBitValueComma = false;
  // The value is being read here, so the mapper must not clear it.
  DoClear = false;
  return true;
}

bool Output::bitSetMatch(const char *Name, bool Match) {
  if (Match) {
    if (NeedBitValueComma)
      output(", ");
    output(Name);
    NeedBitValueComma = true;
  }
  return false;
}

void Output::endBitSetScalar() { outputUpToEndOfLine(" ]"); }

void Output::scalarString(StringRef &Text, QuotingType Quoting) {
  newLineCheck();
  if (Text.empty()) {
    outputUpToEndOfLine("''");
    return;
  }
  if (Quoting == QuotingType::None) {
    outputUpToEndOfLine(Text);
    return;
  }
  if (Quoting == QuotingType::Double) {
    output("\"");
    output(escape(Text, false));
    outputUpToEndOfLine("\"");
    return;
  }
  output("'");
  // Each "'" is written twice.
  size_t Start = 0;
  // For "it's" the quote is found at index 2: "it'" is written, then one more "'", and Start
  // becomes 3. The rest "s" follows the loop, giving 'it''s'.
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] != '\'')
      continue;
    output(Text.slice(Start, I + 1));
    output("'");
    Start = I + 1;
  }
  output(Text.substr(Start));
  outputUpToEndOfLine("'");
}

void Output::blockScalarString(StringRef &Text) {
  if (!StateStack.empty())
    newLineCheck();
  output(" |");
  outputNewLine();

  // The text is indented one level deeper than the keys of the collection around it: in a
  // top-level mapping the keys have no indentation and the text gets two blanks. Text that is the
  // whole document gets two as well.
  unsigned Indent = StateStack.empty() ? 1 : unsigned(StateStack.size());

  std::unique_ptr<MemoryBuffer> Buffer =
      MemoryBuffer::getMemBuffer(Text, "", false);
  for (line_iterator Lines(*Buffer, false); !Lines.is_at_end(); ++Lines) {
    for (unsigned I = 0; I < Indent; ++I)
      output("  ");
    output(*Lines);
    outputNewLine();
  }
}

void Output::scalarTag(std::string &Tag) {
  if (Tag.empty())
    return;
  // This uses up the pending break or gap, so the scalar written next finds Padding empty and
  // stays on the line of its tag.
  newLineCheck();
  output(Tag);
  output(" ");
}

NodeKind Output::getNodeKind() { report_fatal_error("invalid call"); }

void Output::setError(const Twine &) {}
