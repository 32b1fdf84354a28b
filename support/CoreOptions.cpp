// The hidden options of linked-in core-library modules that have no home of
// their own. Nothing in the program reads them; they exist so that command
// lines written for the wider tool family are still accepted.

#include "support/CommandLine.h"
#include "support/ErrorHandling.h"
#include "support/Regex.h"

#include <climits>
#include <memory>
#include <string>

namespace oxil {
namespace cl {

void anchorCoreOptions() {}

namespace {

// The value of a "pass-remarks" option: the last pattern given, compiled.
struct PassRemarksOpt {
  std::shared_ptr<Regex> Pattern;

  void operator=(const std::string &Val) {
    if (Val.empty())
      return;
    Pattern = std::make_shared<Regex>(Val);
    std::string RegexError;
    if (!Pattern->isValid(RegexError))
      report_fatal_error("Invalid regular expression '" + Val +
                             "' in -pass-remarks: " + RegexError,
                         /*GenCrashDiag=*/false);
  }
};

opt<bool> UseDbgAddr("use-dbg-addr",
                     desc("Use oxil.dbg.addr for all local variables"),
                     init(false), HiddenInHelp);

PassRemarksOpt PassRemarksPassedOptLoc;
PassRemarksOpt PassRemarksMissedOptLoc;
PassRemarksOpt PassRemarksAnalysisOptLoc;

opt<PassRemarksOpt, true, parser<std::string>> PassRemarks(
    "pass-remarks", value_desc("pattern"),
    desc("Enable optimization remarks from passes whose name match "
         "the given regular expression"),
    HiddenInHelp, location(PassRemarksPassedOptLoc), ValueNeeded, AnyNumber);

opt<PassRemarksOpt, true, parser<std::string>> PassRemarksMissed(
    "pass-remarks-missed", value_desc("pattern"),
    desc("Enable missed optimization remarks from passes whose name match "
         "the given regular expression"),
    HiddenInHelp, location(PassRemarksMissedOptLoc), ValueNeeded, AnyNumber);

opt<PassRemarksOpt, true, parser<std::string>> PassRemarksAnalysis(
    "pass-remarks-analysis", value_desc("pattern"),
    desc("Enable optimization analysis remarks from passes whose name match "
         "the given regular expression"),
    HiddenInHelp, location(PassRemarksAnalysisOptLoc), ValueNeeded,
    AnyNumber);

opt<int> OptBisectLimit("opt-bisect-limit",
                        desc("Maximum optimization to perform"),
                        init(INT_MAX), AtMostOnce, HiddenInHelp);

opt<boolOrDefault> EnableRemarksSection(
    "remarks-section",
    desc("Emit a section containing remark diagnostics metadata. By default, "
         "this is enabled for the following formats: yaml-strtab, bitstream."),
    init(BoolUnset), HiddenInHelp);

opt<unsigned> NonGlobalValueMaxNameSize(
    "non-global-value-max-name-size", HiddenInHelp, init(1024),
    desc("Maximum size for the name of non-global values."));

} // namespace
} // namespace cl
} // namespace oxil
