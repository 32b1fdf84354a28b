//===- FormatVariadic.cpp - Brace-style formatted values ------------------===//

#include "support/FormatVariadic.h"

#include "support/SmallString.h"
#include "support/raw_ostream.h"

using namespace oxil;

// As the first virtual function defined outside the class, this lets common ABIs emit the class's
// virtual table in one object file rather than in each user of the header.
void detail::format_adapter::anchor() {}

void FmtAlign::format(raw_ostream &S, StringRef Options) {
  // A zero width means no padding, so the adapter can print straight to S without the temporary
  // copy; Where and Fill play no part.
  if (Amount == 0) {
    Adapter.format(S, Options);
    return;
  }

  // The width needs the text's length first.
  SmallString<64> Item;
  raw_svector_ostream Stream(Item);
  Adapter.format(Stream, Options);
  // Text as long as the width or longer is written whole, never cut, and the subtraction below
  // cannot wrap around.
  if (Amount <= Item.size()) {
    S << Item;
    return;
  }

  size_t PadAmount = Amount - Item.size();
  switch (Where) {
  case AlignStyle::Left:
    S << Item;
    fill(S, PadAmount);
    break;
  case AlignStyle::Center: {
    // An odd remainder puts the extra fill on the right: 3 bytes in a width of 8 leave 5, split as
    // 2 before and 3 after.
    size_t X = PadAmount / 2;
    fill(S, X);
    S << Item;
    fill(S, PadAmount - X);
    break;
  }
  case AlignStyle::Right:
    fill(S, PadAmount);
    S << Item;
    break;
  }
}

void FmtAlign::fill(raw_ostream &S, size_t Count) {
  for (size_t I = 0; I < Count; ++I)
    S << Fill;
}

// The parse must not look at Adapters: formatv_object passes an empty list here and assigns the
// real one once its own tuple is built.
formatv_object_base::formatv_object_base(
    StringRef Fmt, std::vector<detail::format_adapter *> Adapters)
    : Fmt(Fmt), Adapters(std::move(Adapters)),
      Replacements(parseFormatString(Fmt)) {}

void formatv_object_base::format(raw_ostream &S) const {
  for (const ReplacementItem &R : Replacements) {
    // Malformed replacements such as "{x}" print nothing, unlike an index without an argument,
    // which prints its source text.
    if (R.Type == ReplacementType::Empty)
      continue;
    if (R.Type == ReplacementType::Literal) {
      S << R.Text;
      continue;
    }
    if (R.Index >= Adapters.size()) {
      S << R.Text;
      continue;
    }
    FmtAlign Align(*Adapters[R.Index], R.Where, R.Align, R.Pad);
    Align.format(S, R.Options);
  }
}

std::string formatv_object_base::str() const {
  std::string Result;
  raw_string_ostream Stream(Result);
  format(Stream);
  Stream.flush();
  return Result;
}

static bool isDigit(char C) { return C >= '0' && C <= '9'; }

// Reads a run of decimal digits at the front of S; false when there is none.
static bool consumeNumber(StringRef &S, size_t &Result) {
  size_t I = 0;
  size_t Value = 0;
  while (I < S.size() && isDigit(S[I]))
    Value = Value * 10 + size_t(S[I++] - '0');
  // On failure both S and Result keep their values. On success "12,5" yields 12 and leaves ",5".
  if (I == 0)
    return false;
  Result = Value;
  S = S.substr(I);
  return true;
}

// Where changes only on a match, so the caller can probe two positions and still keep its default.
static bool alignFromChar(char C, AlignStyle &Where) {
  switch (C) {
  case '-':
    Where = AlignStyle::Left;
    return true;
  case '=':
    Where = AlignStyle::Center;
    return true;
  case '+':
    Where = AlignStyle::Right;
    return true;
  default:
    return false;
  }
}

static StringRef trimSpaces(StringRef S) {
  size_t B = 0, E = S.size();
  while (B < E && S[B] == ' ')
    ++B;
  while (E > B && S[E - 1] == ' ')
    --E;
  return S.substr(B, E - B);
}

// Parses the inside of one replacement; an item of kind Empty when it is
// malformed.
static ReplacementItem parseReplacement(StringRef Whole, StringRef Body) {
  StringRef Rest = trimSpaces(Body);
  size_t Index = 0;
  if (!consumeNumber(Rest, Index))
    return ReplacementItem();

  size_t Align = 0;
  AlignStyle Where = AlignStyle::Right;
  char Pad = ' ';
  StringRef Options;

  Rest = trimSpaces(Rest);
  if (!Rest.empty() && Rest[0] == ',') {
    Rest = trimSpaces(Rest.substr(1));
    // The fill form is tried first, so an alignment character can itself be the fill: "--8" is
    // fill '-', left, width 8. In "-8" the second character is no alignment, and the next branch
    // takes the first.
    if (Rest.size() >= 2 && alignFromChar(Rest[1], Where)) {
      Pad = Rest[0];
      Rest = Rest.substr(2);
    } else if (!Rest.empty() && alignFromChar(Rest[0], Where)) {
      Rest = Rest.substr(1);
    }
    // Once a comma is seen the width is mandatory; "{0,}" and "{0,-}" are malformed.
    if (!consumeNumber(Rest, Align))
      return ReplacementItem();
    Rest = trimSpaces(Rest);
  }
  if (!Rest.empty() && Rest[0] == ':') {
    // Options run to the end of the body and may hold colons or commas. Trailing spaces are
    // already trimmed but leading ones stay: "{0: x }" gives " x".
    Options = Rest.substr(1);
    Rest = StringRef();
  }
  if (!trimSpaces(Rest).empty())
    return ReplacementItem();
  return ReplacementItem(Whole, Index, Align, Where, Pad, Options);
}

SmallVector<ReplacementItem, 2>
formatv_object_base::parseFormatString(StringRef Fmt) {
  SmallVector<ReplacementItem, 2> Items;
  size_t I = 0, N = Fmt.size();
  while (I < N) {
    size_t Open = I;
    while (Open < N && Fmt[Open] != '{')
      ++Open;
    if (Open > I)
      Items.push_back(ReplacementItem(Fmt.substr(I, Open - I)));
    if (Open == N)
      break;

    // "{{" stands for one brace.
    if (Open + 1 < N && Fmt[Open + 1] == '{') {
      Items.push_back(ReplacementItem(Fmt.substr(Open, 1)));
      I = Open + 2;
      continue;
    }

    size_t Close = Open + 1;
    // The first '}' ends the replacement, so options cannot contain one. A '}' outside a
    // replacement is plain literal text.
    while (Close < N && Fmt[Close] != '}')
      ++Close;
    if (Close == N) {
      // No closing brace: the rest is literal text.
      Items.push_back(ReplacementItem(Fmt.substr(Open)));
      break;
    }
    // For "ab{0}", Open is 2 and Close is 4: Whole is "{0}" and the body is "0".
    StringRef Whole = Fmt.substr(Open, Close + 1 - Open);
    Items.push_back(
        parseReplacement(Whole, Fmt.substr(Open + 1, Close - Open - 1)));
    I = Close + 1;
  }
  return Items;
}
