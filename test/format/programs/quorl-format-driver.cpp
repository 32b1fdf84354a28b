//===- quorl-format-driver.cpp - Formatting files end to end --------------===//
//
// A small driver over the formatting library for end-to-end checks and
// benchmarks, until the command-line tool exists.
//
//   quorl-format-driver [-style=STYLE] [-assume-filename=NAME] [-check]
//                       [-o=FILE] [-stats] [FILE...]
//
// Formats each file (standard input without files) as a whole and prints
// the result. -check prints, per file, whether formatting the result again
// changes nothing, whether its tokens equal the input's and whether every
// line was formatted (else the first that was not), instead of the text;
// -o writes the formatted text of the (single) file there. -stats
// reports, on standard error, the wall time of the whole run and of the
// stages of formatting over all its passes (lexing, parsing, annotating,
// layout with the other passes' work on their lines), the search nodes and
// the peak resident memory. STYLE is a predefined style name, inline YAML
// ("{...}"), or "file" (the default) to look for a configuration file.
//
//===----------------------------------------------------------------------===//

#include "test/format/FormatTestSupport.h"

#include "format/TokenAnalyzer.h"
#include "format/UnwrappedLineFormatter.h"
#include "support/MemoryBuffer.h"
#include "support/raw_ostream.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace oxil;
using namespace quorl;
using namespace quorl::format;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point Start) {
  return std::chrono::duration<double>(Clock::now() - Start).count();
}

/// The time of formatting, and of its stages as the passes count them.
struct StageTimes {
  double Whole = 0;
  FormatStageTimes Stages;

  void add(const FormatStageTimes &Before, const FormatStageTimes &After) {
    Stages.Lex += After.Lex - Before.Lex;
    Stages.Parse += After.Parse - Before.Parse;
    Stages.Annotate += After.Annotate - Before.Annotate;
    Stages.Analyze += After.Analyze - Before.Analyze;
  }
};

bool readInput(StringRef Path, std::string &Out) {
  ErrorOr<std::unique_ptr<MemoryBuffer>> Buffer =
      Path == "-" ? MemoryBuffer::getSTDIN() : MemoryBuffer::getFile(Path);
  if (!Buffer) {
    errs() << "error: cannot read " << Path << ": "
           << Buffer.getError().message() << "\n";
    return false;
  }
  Out = (*Buffer)->getBuffer().str();
  return true;
}

} // namespace

int main(int argc, char **argv) {
  std::string StyleName = "file";
  std::string AssumeFileName;
  std::string OutputPath;
  bool Check = false;
  bool Stats = false;
  std::vector<std::string> Files;
  for (int I = 1; I < argc; ++I) {
    StringRef Arg = argv[I];
    if (Arg.consume_front("-style="))
      StyleName = Arg.str();
    else if (Arg.consume_front("-assume-filename="))
      AssumeFileName = Arg.str();
    else if (Arg.consume_front("-o="))
      OutputPath = Arg.str();
    else if (Arg == "-check")
      Check = true;
    else if (Arg == "-stats")
      Stats = true;
    else if (Arg.startswith("-") && Arg != "-") {
      errs() << "error: unknown option " << Arg << "\n";
      return 2;
    } else
      Files.push_back(Arg.str());
  }
  if (Files.empty())
    Files.push_back("-");

  auto Start = Clock::now();
  StageTimes Times;
  bool Failed = false;
  for (const std::string &File : Files) {
    std::string Code;
    if (!readInput(File, Code)) {
      Failed = true;
      continue;
    }
    std::string FileName =
        !AssumeFileName.empty() ? AssumeFileName
                                : (File == "-" ? std::string("<stdin>") : File);
    Expected<FormatStyle> Style = getStyle(StyleName, FileName, "OXIL", Code);
    if (!Style) {
      errs() << "error: " << toString(Style.takeError()) << "\n";
      Failed = true;
      continue;
    }

    auto FormatStart = Clock::now();
    FormatStageTimes StagesBefore = getFormatStageTimes();
    FormattingAttemptStatus Status;
    std::string Formatted =
        formattest::formatWhole(Code, *Style, FileName, &Status);
    Times.Whole += secondsSince(FormatStart);
    Times.add(StagesBefore, getFormatStageTimes());

    if (!OutputPath.empty()) {
      std::error_code EC;
      raw_fd_ostream Out(OutputPath, EC);
      if (EC) {
        errs() << "error: cannot write " << OutputPath << "\n";
        return 1;
      }
      Out << Formatted;
    }
    if (Check) {
      std::string Again = formattest::formatWhole(Formatted, *Style, FileName);
      bool Idempotent = Again == Formatted;
      // Cut strings and reflowed comments keep their words; end comments,
      // sorted using-declarations and quotes change tokens on purpose
      // before the layout.
      bool Rejoined = Style->BreakStringLiterals || Style->ReflowComments;
      bool TokensKept =
          formattest::significantTokens(
              formattest::withPassesBeforeLayout(Code, *Style, FileName),
              *Style, Rejoined) ==
          formattest::significantTokens(Formatted, *Style, Rejoined);
      outs() << File << "\tidempotent=" << (Idempotent ? 1 : 0)
             << "\ttokens=" << (TokensKept ? 1 : 0)
             << "\tcomplete=" << (Status.Complete ? 1 : 0);
      if (!Status.Complete)
        outs() << "\tline=" << Status.Line;
      outs() << "\n";
    } else if (OutputPath.empty()) {
      outs() << Formatted;
    }
  }

  if (Stats) {
    struct rusage Usage;
    getrusage(RUSAGE_SELF, &Usage);
    // The work of the passes before the layout on their lines counts
    // with the layout.
    char Text[512];
    snprintf(Text, sizeof(Text),
             "wall %.4f s (formatting %.4f s)\n"
             "lex %.4f s\nparse %.4f s\nannotate %.4f s\nlayout %.4f s\n"
             "search-nodes %llu\npeak-rss-kib %ld\n",
             secondsSince(Start), Times.Whole, Times.Stages.Lex,
             Times.Stages.Parse, Times.Stages.Annotate, Times.Stages.Analyze,
             getSearchNodeCount(),
             static_cast<long>(Usage.ru_maxrss));
    errs() << Text;
  }
  return Failed ? 1 : 0;
}
