// Colour guard and kind labels.

#include "support/WithColor.h"

#include "support/CommandLine.h"

using namespace oxil;

namespace {

// Switches a stream to a highlight colour for the life of a guard and prints the coloured kind
// labels. The constructor sets the colour and the destructor undoes it through resetColor. Every
// colour change first asks colorsEnabled, which weighs the guard's own flag, then the process-wide
// option, then the stream. The four label functions share printLabel and differ only in the
// highlight and text they pass.
struct ColorChoice {
  raw_ostream::Colors Color;
  bool Bold;
};

// Indexed by HighlightColor.
constexpr ColorChoice HighlightTable[] = {
    {raw_ostream::YELLOW, false}, {raw_ostream::GREEN, false},
    {raw_ostream::BLUE, false},   {raw_ostream::CYAN, false},
    {raw_ostream::MAGENTA, false}, {raw_ostream::RED, false},
    {raw_ostream::RED, true},     {raw_ostream::MAGENTA, true},
    {raw_ostream::BLACK, true},   {raw_ostream::BLUE, true},
};

constexpr unsigned NumHighlights =
    sizeof(HighlightTable) / sizeof(HighlightTable[0]);

raw_ostream &printLabel(raw_ostream &OS, StringRef Prefix, bool DisableColors,
                        HighlightColor Color, StringRef Label) {
  if (!Prefix.empty())
    OS << Prefix << ": ";
  // The guard is a temporary that dies at the end of this statement, so the colour is reset before
  // the caller writes its message. With the prefix "tool", error writes "tool: " uncoloured and
  // then "error: " in bold red.
  WithColor(OS, Color, DisableColors).get() << Label;
  return OS;
}

} // namespace

cl::OptionCategory oxil::ColorCategory("Color Options");

// Process-wide: follow the stream, or force colours on or off.
static cl::opt<cl::boolOrDefault>
    UseColor("color", cl::cat(ColorCategory),
             cl::desc("Use colors in output (default=autodetect)"),
             cl::init(cl::BoolUnset));

WithColor::WithColor(raw_ostream &OS, HighlightColor Color,
                     bool DisableColors)
    : OS(OS), DisableColors(DisableColors) {
  unsigned Index = static_cast<unsigned>(Color);
  // A value past the end of the table sets no colour, but the destructor still sends a reset when
  // colours are enabled.
  if (Index < NumHighlights && colorsEnabled())
    OS.changeColor(HighlightTable[Index].Color, HighlightTable[Index].Bold,
                   false);
}

WithColor::~WithColor() { resetColor(); }

bool WithColor::colorsEnabled() const {
  // The guard's own flag wins even when the option forces colours on; the option in turn overrides
  // what the stream reports.
  if (DisableColors)
    return false;
  switch (UseColor) {
  case cl::BoolTrue:
    return true;
  case cl::BoolFalse:
    return false;
  case cl::BoolUnset:
    break;
  }
  return OS.has_colors();
}

WithColor &WithColor::changeColor(raw_ostream::Colors Color, bool Bold,
                                  bool BG) {
  if (colorsEnabled())
    OS.changeColor(Color, Bold, BG);
  return *this;
}

WithColor &WithColor::resetColor() {
  if (colorsEnabled())
    OS.resetColor();
  return *this;
}

raw_ostream &WithColor::error(raw_ostream &OS, StringRef Prefix,
                              bool DisableColors) {
  return printLabel(OS, Prefix, DisableColors, HighlightColor::Error,
                    "error: ");
}

raw_ostream &WithColor::warning(raw_ostream &OS, StringRef Prefix,
                                bool DisableColors) {
  return printLabel(OS, Prefix, DisableColors, HighlightColor::Warning,
                    "warning: ");
}

raw_ostream &WithColor::note(raw_ostream &OS, StringRef Prefix,
                             bool DisableColors) {
  return printLabel(OS, Prefix, DisableColors, HighlightColor::Note,
                    "note: ");
}

raw_ostream &WithColor::remark(raw_ostream &OS, StringRef Prefix,
                               bool DisableColors) {
  return printLabel(OS, Prefix, DisableColors, HighlightColor::Remark,
                    "remark: ");
}
