//===- StyleYAMLTarget.cpp - Fuzzing the style reader ---------------------===//

#include "fuzz/FuzzTargets.h"

#include "format/FormatStyle.h"

namespace quorl {
namespace fuzz {

std::string fuzzStyleYAML(const uint8_t *Data, size_t Size) {
  oxil::StringRef Text(reinterpret_cast<const char *>(Data), Size);
  format::FormatStyle Style =
      format::getOXILStyle(format::FormatStyle::LanguageKind::Cpp);
  if (format::parseConfiguration(Text, &Style))
    return "";

  // A style that reads prints as text that reads back to the same style.
  std::string Printed = format::configurationAsText(Style);
  format::FormatStyle Again =
      format::getOXILStyle(format::FormatStyle::LanguageKind::Cpp);
  if (std::error_code EC = format::parseConfiguration(Printed, &Again))
    return "the printed style does not read back: " + EC.message();
  if (!(format::expandPresets(Again) == format::expandPresets(Style)))
    return "the printed style reads back as another style";
  return "";
}

} // namespace fuzz
} // namespace quorl
