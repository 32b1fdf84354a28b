// A short-lived guard that writes in a highlight colour while it lives and
// resets the colour when it goes, and the kind labels ("error: ", ...) that
// diagnostics print in their colours. Streams and their colour escapes are in
// raw_ostream.h; source-buffer diagnostics (SourceMgr.h) are its users. The
// hidden option "color" decides process-wide whether colours follow the
// stream, are forced on, or are forced off.

#ifndef OXIL_SUPPORT_WITHCOLOR_H
#define OXIL_SUPPORT_WITHCOLOR_H

#include "support/StringRef.h"
#include "support/raw_ostream.h"

namespace oxil {

namespace cl {
class OptionCategory;
} // namespace cl

/// The help category of the "color" option.
extern cl::OptionCategory ColorCategory;

/// What a guard highlights; each value selects one colour and weight.
enum class HighlightColor : unsigned {
  Address = 0,   // yellow
  String = 1,    // green
  Tag = 2,       // blue
  Attribute = 3, // cyan
  Enumerator = 4,// magenta
  Macro = 5,     // red
  Error = 6,     // bold red
  Warning = 7,   // bold magenta
  Note = 8,      // bold black
  Remark = 9,    // bold blue
};

class WithColor {
public:
  WithColor(raw_ostream &OS, HighlightColor Color,
            bool DisableColors = false);
  WithColor(const WithColor &) = delete;
  WithColor &operator=(const WithColor &) = delete;
  ~WithColor();

  /// Write "error: " in its colour after an uncoloured "Prefix: " when the
  /// prefix is not empty; the colour is reset before returning.
  static raw_ostream &error(raw_ostream &OS, StringRef Prefix = "",
                            bool DisableColors = false);
  static raw_ostream &warning(raw_ostream &OS, StringRef Prefix = "",
                              bool DisableColors = false);
  static raw_ostream &note(raw_ostream &OS, StringRef Prefix = "",
                           bool DisableColors = false);
  static raw_ostream &remark(raw_ostream &OS, StringRef Prefix = "",
                             bool DisableColors = false);

  /// Whether this guard switches colours: never when disabled, else as the
  /// process-wide colour option says, else as the stream supports.
  bool colorsEnabled() const;

  raw_ostream &get() { return OS; }
  operator raw_ostream &() { return OS; }
  template <typename T> WithColor &operator<<(const T &Value) {
    OS << Value;
    return *this;
  }

  WithColor &changeColor(raw_ostream::Colors Color, bool Bold = false,
                         bool BG = false);
  WithColor &resetColor();

private:
  raw_ostream &OS;
  bool DisableColors;
};

} // namespace oxil

#endif // OXIL_SUPPORT_WITHCOLOR_H
