// A string stream for tests that claims colour support as asked and writes
// each colour change as a visible marker: "<N>" with "b" for bold and "g"
// for background, and "</>" for a reset.

#ifndef QUORL_TEST_TESTSUPPORT_COLORSTREAM_H
#define QUORL_TEST_TESTSUPPORT_COLORSTREAM_H

#include "support/raw_ostream.h"

#include <string>

namespace testsupport {

class ColorStream : public oxil::raw_ostream {
public:
  ColorStream(std::string &Out, bool HasColors)
      : raw_ostream(/*unbuffered=*/true), Out(Out), HasColors(HasColors) {}

  raw_ostream &changeColor(Colors Color, bool Bold, bool BG) override {
    Out += "<" + std::to_string(int(Color)) + (Bold ? "b" : "") +
           (BG ? "g" : "") + ">";
    return *this;
  }
  raw_ostream &resetColor() override {
    Out += "</>";
    return *this;
  }
  bool has_colors() const override { return HasColors; }

private:
  void write_impl(const char *Ptr, size_t Size) override {
    Out.append(Ptr, Size);
  }
  uint64_t current_pos() const override { return Out.size(); }

  std::string &Out;
  bool HasColors;
};

} // namespace testsupport

#endif // QUORL_TEST_TESTSUPPORT_COLORSTREAM_H
