//===- QuorlFormat.cpp - The quorl-format command-line tool ---------------===//
//
// The program's entry: its options, the version text, and the road of one
// file from reading through include sorting and reformatting to one of the
// four outputs (text on standard output, in-place edit, XML replacements,
// dry-run warnings). The formatting library it drives is format/Format.h.
//
//===----------------------------------------------------------------------===//

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "format/Format.h"
#include "format/FormatStyle.h"
#include "rewrite/Rewriter.h"
#include "support/CommandLine.h"
#include "support/InitOXIL.h"
#include "support/MemoryBuffer.h"
#include "support/SourceMgr.h"
#include "support/StringExtras.h"
#include "support/VirtualFileSystem.h"
#include "support/raw_ostream.h"
#include "tooling/ApplyReplacements.h"
#include "tooling/Replacements.h"

#include <csignal>
#include <string>
#include <vector>

// Names are brought in one by one: the tool's own `format` must not meet
// another function of that name.
namespace cl = oxil::cl;
namespace vfs = oxil::vfs;
using oxil::consumeError;
using oxil::errs;
using oxil::ErrorOr;
using oxil::Expected;
using oxil::getAsUnsignedInteger;
using oxil::IntrusiveRefCntPtr;
using oxil::MemoryBuffer;
using oxil::outs;
using oxil::raw_ostream;
using oxil::SMDiagnostic;
using oxil::SMLoc;
using oxil::SourceMgr;
using oxil::StringRef;
using oxil::toString;
using quorl::DiagnosticIDs;
using quorl::DiagnosticOptions;
using quorl::DiagnosticsEngine;
using quorl::FileEntryRef;
using quorl::FileID;
using quorl::FileManager;
using quorl::FileSystemOptions;
using quorl::LangOptions;
using quorl::Rewriter;
using quorl::SourceLocation;
using quorl::SourceManager;
using quorl::format::FormatStyle;
using quorl::tooling::Replacements;
namespace SrcMgr = quorl::SrcMgr;
namespace tooling = quorl::tooling;

// Options, created in this order; help listings sort them by name.

static cl::opt<bool> Help("h", cl::desc("Alias for -help"), cl::HiddenInHelp);

// Every option but "h" is in this category, so main can hide the rest.
static cl::OptionCategory QuorlFormatCategory("Quorl-format options");

// Paired with Lengths by position: the first -offset goes with the first -length, and so on.
// fillRanges checks the counts and bounds.
static cl::list<unsigned>
    Offsets("offset",
            cl::desc("Format a range starting at this byte offset.\n"
                     "Multiple ranges can be formatted by specifying\n"
                     "several -offset and -length pairs.\n"
                     "Can only be used with one input file."),
            cl::cat(QuorlFormatCategory));
static cl::list<unsigned>
    Lengths("length",
            cl::desc("Format a range of this length (in bytes).\n"
                     "Multiple ranges can be formatted by specifying\n"
                     "several -offset and -length pairs.\n"
                     "When only a single -offset is specified without\n"
                     "-length, quorl-format will format up to the end\n"
                     "of the file.\n"
                     "Can only be used with one input file."),
            cl::cat(QuorlFormatCategory));
// Kept as raw text here; fillRanges parses each value and reports a malformed one, so a bad range
// appears as a failure of the file and not of option parsing.
static cl::list<std::string>
    LineRanges("lines",
               cl::desc("<start line>:<end line> - format a range of\n"
                        "lines (both 1-based).\n"
                        "Multiple ranges can be formatted by specifying\n"
                        "several -lines arguments.\n"
                        "Can't be used with -offset and -length.\n"
                        "Can only be used with one input file."),
               cl::cat(QuorlFormatCategory));
static cl::opt<std::string>
    Style("style", cl::desc(quorl::format::StyleOptionHelpDescription),
          cl::init(quorl::format::DefaultFormatStyle), cl::cat(QuorlFormatCategory));
static cl::opt<std::string>
    FallbackStyle("fallback-style",
                  cl::desc("The name of the predefined style used as a\n"
                           "fallback in case quorl-format is invoked with\n"
                           "-style=file, but can not find the .quorl-format\n"
                           "file to use.\n"
                           "Use -fallback-style=none to skip formatting."),
                  cl::init(quorl::format::DefaultFallbackStyle),
                  cl::cat(QuorlFormatCategory));
// Read only for standard input, or when -dump-config is given no file. A file named on the command
// line keeps its own name.
static cl::opt<std::string> AssumeFileName(
    "assume-filename",
    cl::desc("Override filename used to determine the language.\n"
             "When reading from stdin, quorl-format assumes this\n"
             "filename to determine the language."),
    cl::init("<stdin>"), cl::cat(QuorlFormatCategory));
// Has no effect together with -output-replacements-xml or -dry-run: format() returns from both
// before it reaches the in-place write.
static cl::opt<bool> Inplace("i",
                             cl::desc("Inplace edit <file>s, if specified."),
                             cl::cat(QuorlFormatCategory));
static cl::opt<bool> OutputXML("output-replacements-xml",
                               cl::desc("Output replacements as XML."),
                               cl::cat(QuorlFormatCategory));
static cl::opt<bool>
    DumpConfig("dump-config",
               cl::desc("Dump configuration options to stdout and exit.\n"
                        "Can be used with -style option."),
               cl::cat(QuorlFormatCategory));
// Zero is also a valid position, so format() asks whether the option occurred, not whether its
// value is nonzero, before it reports a cursor.
static cl::opt<unsigned>
    Cursor("cursor",
           cl::desc("The position of the cursor when invoking\n"
                    "quorl-format from an editor integration"),
           cl::init(0), cl::cat(QuorlFormatCategory));
// An explicit false has to override the style as well, so format() looks at the number of
// occurrences before it uses the value.
static cl::opt<bool> SortIncludes(
    "sort-includes",
    cl::desc("If set, overrides the include sorting behavior determined by "
             "the SortIncludes style flag"),
    cl::cat(QuorlFormatCategory));
static cl::opt<bool>
    Verbose("verbose", cl::desc("If set, shows the list of processed files"),
            cl::cat(QuorlFormatCategory));
// Checked ahead of the other output modes in format(), so neither files nor XML are written when
// it is set.
static cl::opt<bool>
    DryRun("dry-run",
           cl::desc("If set, do not actually make the formatting changes"),
           cl::cat(QuorlFormatCategory));
static cl::alias DryRunShort("n", cl::desc("Alias for --dry-run"),
                             cl::cat(QuorlFormatCategory),
                             cl::aliasopt(DryRun), cl::VisibleInHelp);
static cl::opt<bool>
    WarnFormat("Wquorl-format-violations",
               cl::desc("Warnings about individual formatting changes needed. "
                        "Used only with --dry-run or -n"),
               cl::init(true), cl::cat(QuorlFormatCategory), cl::HiddenInHelp);
// A separate flag, not the negation of the one above: warnings appear only while that one is true
// and this one is false, so this one wins whatever their order on the command line.
static cl::opt<bool>
    NoWarnFormat("Wno-quorl-format-violations",
                 cl::desc("Do not warn about individual formatting changes "
                          "needed. Used only with --dry-run or -n"),
                 cl::init(false), cl::cat(QuorlFormatCategory),
                 cl::HiddenInHelp);
// Counts printed diagnostics, whether they are warnings or errors. It limits only the output and
// does not alter the exit status.
static cl::opt<unsigned> ErrorLimit(
    "ferror-limit",
    cl::desc("Set the maximum number of quorl-format errors to emit before "
             "stopping (0 = no limit). Used only with --dry-run or -n"),
    cl::init(0), cl::cat(QuorlFormatCategory));
// Also decides the result of a dry run: needed changes make the run fail only when this is set.
static cl::opt<bool>
    WarningsAsErrors("Werror",
                     cl::desc("If set, changes formatting warnings to errors"),
                     cl::cat(QuorlFormatCategory));
static cl::opt<bool> ShowColors(
    "fcolor-diagnostics",
    cl::desc("If set, and on a color-capable terminal controls whether or "
             "not to print diagnostics in color"),
    cl::init(true), cl::cat(QuorlFormatCategory), cl::HiddenInHelp);
// Wins over -fcolor-diagnostics in the same way: color needs that flag true and this one false.
static cl::opt<bool> NoShowColors(
    "fno-color-diagnostics",
    cl::desc("If set, and on a color-capable terminal controls whether or "
             "not to print diagnostics in color"),
    cl::init(false), cl::cat(QuorlFormatCategory), cl::HiddenInHelp);
// May be empty, which means standard input, as does the name "-".
static cl::list<std::string> FileNames(cl::PositionalFormat,
                                       cl::desc("[<file> ...]"),
                                       cl::cat(QuorlFormatCategory));

// Version text. The build fills in no revision or repository, so the
// repository part is empty.

static const char QuorlRevision[] = "";
static const char OXILRevision[] = "";

// A version-control keyword of the form "$URL: path $", left unexpanded by
// this build.
static std::string repositoryPathFromKeyword(StringRef Keyword) {
  // A working copy, since the consume calls below cut the view down as they match. "$URL: a/b $"
  // yields "a/b"; a keyword without both the prefix and the suffix yields an empty path.
  StringRef URL = Keyword;
  if (!URL.consume_front("$URL: ") || !URL.consume_back(" $"))
    return "";
  return URL.str();
}

static std::string getQuorlRepositoryPath() {
  return repositoryPathFromKeyword("$URL$");
}

static std::string getOXILRepositoryPath() {
  return repositoryPathFromKeyword("$URL$");
}

// Builds up to two groups in parentheses, each with an optional path before its revision. With
// revisions "r1" and "r2" and no paths the result is "(r1) (r2)".
static std::string getQuorlFullRepositoryVersion() {
  std::string Text;
  std::string Path = getQuorlRepositoryPath();
  std::string Revision = QuorlRevision;
  if (!Path.empty() || !Revision.empty()) {
    Text += "(" + Path;
    // The space is a separator, so it is added only when both parts are there.
    if (!Path.empty() && !Revision.empty())
      Text += " ";
    Text += Revision + ")";
  }
  std::string SupportRevision = OXILRevision;
  // The support library gets its own group only when its revision differs, so a shared revision is
  // not printed twice.
  if (!SupportRevision.empty() && SupportRevision != Revision) {
    std::string SupportPath = getOXILRepositoryPath();
    Text += " (";
    if (!SupportPath.empty())
      Text += SupportPath + " ";
    Text += SupportRevision + ")";
  }
  return Text;
}

static std::string getQuorlToolFullVersion(StringRef ToolName) {
  return ToolName.str() + " version 10.0.1 " + getQuorlFullRepositoryVersion();
}

// Handed to the option parser in main, which calls it when the version is asked for.
static void PrintVersion(raw_ostream &OS) {
  OS << getQuorlToolFullVersion("quorl-format") << '\n';
}

// One file's road.

namespace {

// The objects that give a text source locations: an in-memory file system,
// a file manager over it, diagnostics nobody listens to, and a source
// manager.
struct SourceSetup {
  // The order of these members matters: they are constructed from top to bottom, Files takes
  // InMemoryFS, and Sources takes Diagnostics and Files. Destruction runs the other way, so
  // Sources goes before the objects it was built from.
  IntrusiveRefCntPtr<vfs::InMemoryFileSystem> InMemoryFS{
      new vfs::InMemoryFileSystem};
  FileManager Files{FileSystemOptions(), InMemoryFS};
  DiagnosticsEngine Diagnostics{
      IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
      IntrusiveRefCntPtr<DiagnosticOptions>(new DiagnosticOptions)};
  SourceManager Sources{Diagnostics, Files};
};

} // namespace

// Registers Source under FileName; an invalid id when the name cannot be
// stored and found again (".", or a name ending in "/").
static FileID createInMemoryFile(StringRef FileName, MemoryBuffer *Source,
                                 SourceManager &Sources, FileManager &Files,
                                 vfs::InMemoryFileSystem *MemFS) {
  // The file system is given a reference to the buffer's bytes, so the buffer has to outlive the
  // setup. Both callers own or receive it before they create theirs.
  if (!MemFS->addFileNoOwn(FileName, 0, Source->getMemBufferRef()))
    return FileID();
  Expected<FileEntryRef> File = Files.getFileRef(FileName);
  if (!File) {
    // The reason is dropped because callers learn of the failure from the invalid id and choose
    // their own message.
    consumeError(File.takeError());
    return FileID();
  }
  const SrcMgr::ContentCache *Cache =
      Sources.getOrCreateContentCache(&File->getFileEntry(), false);
  return Sources.createFileID(Cache, FileName, SourceLocation(),
                              SrcMgr::C_User);
}

// Parses "start:end"; false when a part is not an unsigned 32-bit number.
static bool parseLineRange(StringRef Input, unsigned &FromLine,
                           unsigned &ToLine) {
  // Without a colon the second part is empty, so "7" is refused instead of being read as a single
  // line.
  std::pair<StringRef, StringRef> Parts = Input.split(':');
  unsigned long long From, To;
  if (getAsUnsignedInteger(Parts.first, 0, From) ||
      getAsUnsignedInteger(Parts.second, 0, To) || From > 0xFFFFFFFFull ||
      To > 0xFFFFFFFFull)
    return false;
  // The outputs are written only once both parts have passed, so a failed call leaves them
  // untouched.
  FromLine = unsigned(From);
  ToLine = unsigned(To);
  return true;
}

// The byte ranges the options ask for; true (after printing why) when they
// make no sense for this text.
static bool fillRanges(MemoryBuffer *Code, std::vector<tooling::Range> &Ranges) {
  SourceSetup Setup;
  // The name is a placeholder: this setup exists only to turn lines into offsets and to give the
  // size of the text.
  FileID ID = createInMemoryFile("<irrelevant>", Code, Setup.Sources,
                                 Setup.Files, Setup.InMemoryFS.get());
  if (!ID.isValid())
    return true;

  if (!LineRanges.empty()) {
    // The two ways of naming ranges are never combined, so this is settled before a value is
    // parsed.
    if (!Offsets.empty() || !Lengths.empty()) {
      errs() << "error: cannot use -lines with -offset/-length\n";
      return true;
    }
    for (const std::string &Value : LineRanges) {
      unsigned FromLine, ToLine;
      if (!parseLineRange(Value, FromLine, ToLine)) {
        errs() << "error: invalid <start line>:<end line> pair\n";
        return true;
      }
      if (FromLine > ToLine) {
        errs() << "error: start line should be less than end line\n";
        return true;
      }
      // Lines count from 1; line 0 has no position.
      if (FromLine == 0)
        return true;
      // Column 1 here and the largest column below take the range from the start of the first line
      // to the end of the last.
      SourceLocation Start = Setup.Sources.translateLineCol(ID, FromLine, 1);
      SourceLocation End =
          Setup.Sources.translateLineCol(ID, ToLine, 0xFFFFFFFFu);
      if (Start.isInvalid() || End.isInvalid())
        return true;
      unsigned Offset = Setup.Sources.getFileOffset(Start);
      // Both offsets count from the start of the file, so their difference is the length in bytes.
      unsigned Length = Setup.Sources.getFileOffset(End) - Offset;
      Ranges.push_back(tooling::Range(Offset, Length));
    }
    return false;
  }

  // With no offset the whole text is formatted.
  std::vector<unsigned> RangeOffsets(Offsets.begin(), Offsets.end());
  // A lone -length therefore counts from the start of the text.
  if (RangeOffsets.empty())
    RangeOffsets.push_back(0);
  // Counts must agree, except that a single offset may go without a length and then runs to the
  // end: offset 10 in a text of 100 bytes gets length 90. Two offsets with one length are refused.
  if (RangeOffsets.size() != Lengths.size() &&
      !(RangeOffsets.size() == 1 && Lengths.empty())) {
    errs() << "error: number of -offset and -length arguments must match.\n";
    return true;
  }
  unsigned Size = Setup.Sources.getFileIDSize(ID);
  for (size_t I = 0; I < RangeOffsets.size(); ++I) {
    unsigned Offset = RangeOffsets[I];
    // Also keeps the subtraction below from wrapping. The default offset 0 passes because format()
    // returns early on empty text.
    if (Offset >= Size) {
      errs() << "error: offset " << Offset << " is outside the file\n";
      return true;
    }
    unsigned Length = Size - Offset;
    if (I < Lengths.size()) {
      // Added in 64 bits, since 10 + 4294967290 would wrap to 4 in 32 bits and pass as a valid
      // end. An end equal to Size is accepted.
      uint64_t End = uint64_t(Offset) + Lengths[I];
      if (End > Size) {
        errs() << "error: invalid length " << Lengths[I]
               << ", offset + length (" << End << ") is outside the file.\n";
        return true;
      }
      Length = Lengths[I];
    }
    Ranges.push_back(tooling::Range(Offset, Length));
  }
  return false;
}

// Replacement texts in XML: line breaks as character references, "<" and
// "&" as entities; everything else as it is.
static void outputReplacementXML(StringRef Text) {
  // Writes the stretches between special characters unchanged and moves From past each character
  // it has replaced. "a<b" goes out as "a", "&lt;" and "b".
  size_t From = 0, Index;
  while ((Index = Text.find_first_of("\n\r<&", From)) != StringRef::npos) {
    outs() << Text.substr(From, Index - From);
    switch (Text[Index]) {
    case '\n':
      outs() << "&#10;";
      break;
    case '\r':
      // An XML parser turns a raw carriage return into a line feed, so only a character reference
      // brings it through intact.
      outs() << "&#13;";
      break;
    case '<':
      outs() << "&lt;";
      break;
    case '&':
      outs() << "&amp;";
      break;
    }
    From = Index + 1;
  }
  // The rest after the last special character, or the whole text if there was none.
  outs() << Text.substr(From);
}

// Offsets and lengths are printed as the set holds them, so they refer to the text the set applies
// to; format() passes the merged set, which applies to the unchanged input.
static void outputReplacementsXML(const Replacements &Replaces) {
  for (const tooling::Replacement &R : Replaces) {
    outs() << "<replacement offset='" << R.getOffset() << "' length='"
           << R.getLength() << "'>";
    outputReplacementXML(R.getReplacementText());
    outs() << "</replacement>\n";
  }
}

// One diagnostic per replacement at its place in the input; true when the
// run counts as failed.
static bool emitReplacementWarnings(const Replacements &Replaces,
                                    StringRef AssumedFileName,
                                    StringRef Code) {
  // Text that needs no change passes, even with -Werror.
  if (Replaces.empty())
    return false;
  if (WarnFormat && !NoWarnFormat) {
    SourceMgr Mgr;
    // The buffer is made over Code itself, not a copy, because the locations below are pointers
    // into Code and Mgr has to find them inside its buffer.
    Mgr.addBuffer(MemoryBuffer::getMemBuffer(Code, AssumedFileName, false),
                  SMLoc());
    SourceMgr::DiagKind Kind = WarningsAsErrors ? SourceMgr::DiagKind::Error
                                                : SourceMgr::DiagKind::Warning;
    unsigned Emitted = 0;
    for (const tooling::Replacement &R : Replaces) {
      // Code must be the text as it was read: the merged offsets count from its start, not from
      // the start of the sorted text.
      SMDiagnostic Diag = Mgr.GetMessage(
          SMLoc::getFromPointer(Code.data() + R.getOffset()), Kind,
          "code should be quorl-formatted [-Wquorl-format-violations]");
      Diag.print(nullptr, errs(), ShowColors && !NoShowColors, true);
      // With limit 0 the first operand is false and nothing is counted. With limit 2 the loop ends
      // right after the second diagnostic.
      if (ErrorLimit && ++Emitted >= ErrorLimit)
        break;
    }
  }
  // Reached with at least one replacement in the set, and independent of whether diagnostics were
  // switched off or cut short by the limit.
  return WarningsAsErrors;
}

// Formats one file ("-": standard input); true on failure.
static bool format(StringRef FileName) {
  // Standard input has no file to write back to. With XML output -i is ignored, so that
  // combination is let through.
  if (!OutputXML && Inplace && FileName == "-") {
    errs() << "error: cannot use -i when reading from stdin.\n";
    return true;
  }

  // In-place editing reads the file as a stream, so the text is never a
  // mapping of the file being replaced.
  ErrorOr<std::unique_ptr<MemoryBuffer>> CodeOrErr =
      (Inplace && !OutputXML) ? MemoryBuffer::getFileAsStream(FileName)
                              : MemoryBuffer::getFileOrSTDIN(FileName);
  if (std::error_code EC = CodeOrErr.getError()) {
    errs() << EC.message() << "\n";
    return true;
  }
  std::unique_ptr<MemoryBuffer> Code = std::move(CodeOrErr.get());
  // Empty input succeeds at once with nothing written, in the XML and cursor modes too. The code
  // below can count on at least one byte.
  if (Code->getBufferSize() == 0)
    return false;

  StringRef BufStr = Code->getBuffer();
  // A non-null result is the name of the mark that was found, which goes into the message.
  if (const char *InvalidBOM = SrcMgr::ContentCache::getInvalidBOM(BufStr)) {
    errs() << "error: encoding with unsupported byte order mark \""
           << InvalidBOM << "\" detected";
    if (FileName != "-")
      errs() << " in file '" << FileName << "'";
    errs() << ".\n";
    return true;
  }

  std::vector<tooling::Range> Ranges;
  if (fillRanges(Code.get(), Ranges))
    return true;

  // This name selects the style and is passed to the sorting and formatting calls, so piped text
  // is treated as if it came from the assumed file.
  StringRef AssumedFileName = (FileName == "-") ? StringRef(AssumeFileName)
                                                : FileName;
  if (AssumedFileName.empty()) {
    errs() << "error: empty filenames are not allowed\n";
    return true;
  }

  Expected<FormatStyle> FormatStyleOrErr =
      quorl::format::getStyle(Style, AssumedFileName, FallbackStyle, Code->getBuffer(),
                       vfs::getRealFileSystem().get());
  if (!FormatStyleOrErr) {
    errs() << toString(FormatStyleOrErr.takeError()) << "\n";
    return true;
  }
  // A reference, so the override below changes the very style that both sorting and reformatting
  // receive.
  FormatStyle &FileStyle = *FormatStyleOrErr;

  if (SortIncludes.getNumOccurrences() != 0)
    FileStyle.SortIncludes = SortIncludes;

  // A copy, because sortIncludes moves the position through the pointer. The option keeps its
  // value, so each further file starts from the position the user gave.
  unsigned CursorPosition = Cursor;
  Replacements Replaces = quorl::format::sortIncludes(
      FileStyle, Code->getBuffer(), Ranges, AssumedFileName, &CursorPosition);
  // The sorted text has to exist as a string, since reformat works on it and not on the input.
  Expected<std::string> ChangedCode =
      tooling::applyAllReplacements(Code->getBuffer(), Replaces);
  if (!ChangedCode) {
    errs() << toString(ChangedCode.takeError()) << "\n";
    return true;
  }
  // Ranges of the sorted text, where formatting happens.
  std::vector<tooling::Range> Ranges2 =
      tooling::calculateRangesAfterReplacements(Replaces, Ranges);

  quorl::format::FormattingAttemptStatus Status;
  // These offsets refer to the sorted text. The set stays separate after the merge because
  // CursorPosition is already a place in that text and must be shifted by these changes alone.
  Replacements FormatChanges = quorl::format::reformat(
      FileStyle, *ChangedCode, Ranges2, AssumedFileName, &Status);
  // Joins both steps into one set against the input, which the warnings, the XML and the rewriter
  // need: each of them works from the original text.
  Replaces = Replaces.merge(FormatChanges);

  if (DryRun)
    return emitReplacementWarnings(Replaces, AssumedFileName,
                                   Code->getBuffer());

  if (OutputXML) {
    outs() << "<?xml version='1.0'?>\n<replacements "
              "xml:space='preserve' incomplete_format='"
           << (Status.Complete ? "false" : "true") << "'";
    if (!Status.Complete)
      outs() << " line='" << Status.Line << "'";
    outs() << ">\n";
    // Asked by occurrence, so a cursor at position 0 is reported too.
    if (Cursor.getNumOccurrences() != 0)
      outs() << "<cursor>"
             << FormatChanges.getShiftedCodePosition(CursorPosition)
             << "</cursor>\n";
    outputReplacementsXML(Replaces);
    outs() << "</replacements>\n";
    return false;
  }

  SourceSetup Setup;
  // Registered under the assumed name, which for a named file is its own path, so the in-place
  // write below goes back to that file.
  FileID ID = createInMemoryFile(AssumedFileName, Code.get(), Setup.Sources,
                                 Setup.Files, Setup.InMemoryFS.get());
  if (!ID.isValid()) {
    errs() << "error: invalid file name for standard input: "
           << AssumedFileName << "\n";
    return true;
  }
  LangOptions LangOpts;
  // Edits gather in the rewriter's buffers; nothing reaches the disk before the in-place write
  // below.
  Rewriter Rewrite(Setup.Sources, LangOpts);
  tooling::applyAllReplacements(Replaces, Rewrite);
  // The call returns true on failure, as this function does, so its result is passed on directly.
  if (Inplace)
    return Rewrite.overwriteChangedFiles();

  // The cursor record comes before the text and ends with a line break, so an editor can read it
  // as the first line and take the rest as the code.
  if (Cursor.getNumOccurrences() != 0) {
    outs() << "{ \"Cursor\": "
           << FormatChanges.getShiftedCodePosition(CursorPosition)
           << ", \"IncompleteFormat\": "
           << (Status.Complete ? "false" : "true");
    if (!Status.Complete)
      outs() << ", \"Line\": " << Status.Line;
    outs() << " }\n";
  }
  // Without -i the whole text goes out, not just the changed parts.
  Rewrite.getEditBuffer(ID).write(outs());
  return false;
}

int main(int argc, const char **argv) {
  // A named object, so it lives until main returns and not just for this statement.
  oxil::InitOXIL Guard(argc, argv);
  // A write past the file-size limit fails like any other write (reported,
  // that file counted as failed, the others still written) instead of
  // ending the process with a temporary file left behind.
  ::signal(SIGXFSZ, SIG_IGN);

  // These settings have to come before parsing, because the parser answers help and version
  // requests itself.
  cl::HideUnrelatedOptions(QuorlFormatCategory);
  cl::SetVersionPrinter(PrintVersion);
  cl::ParseCommandLineOptions(
      argc, argv,
      "A tool to format C/C++/Java/JavaScript/Objective-C/Protobuf/C# code.\n\n"
      "If no arguments are specified, it formats the code from standard input\n"
      "and writes the result to the standard output.\n"
      "If <file>s are given, it reformats the files. If -i is specified\n"
      "together with <file>s, the files are edited in-place. Otherwise, the\n"
      "result is written to the standard output.\n");

  // "-h" is an ordinary flag here, so it has to be acted on after parsing.
  if (Help) {
    cl::PrintHelpMessage();
    return 0;
  }

  if (DumpConfig) {
    StringRef FileName;
    // Declared outside the branch so that the buffer is still alive when getStyle reads the text
    // below.
    std::unique_ptr<MemoryBuffer> Code;
    if (FileNames.empty()) {
      // The style of the assumed name; no code is read.
      FileName = AssumeFileName;
    } else {
      // Only the first file counts.
      FileName = FileNames[0];
      ErrorOr<std::unique_ptr<MemoryBuffer>> CodeOrErr =
          MemoryBuffer::getFileOrSTDIN(FileName);
      if (std::error_code EC = CodeOrErr.getError()) {
        errs() << EC.message() << "\n";
        return 1;
      }
      Code = std::move(CodeOrErr.get());
      // The text came from standard input, so the style is looked up under the assumed name, as in
      // format().
      if (FileName == "-")
        FileName = AssumeFileName;
    }
    // From here on FormatStyle names this variable and hides the type within the block. The
    // arguments match the call in format(), so the dump shows the style chosen there, before any
    // -sort-includes override.
    Expected<FormatStyle> FormatStyle =
        quorl::format::getStyle(Style, FileName, FallbackStyle,
                         Code ? Code->getBuffer() : "",
                         vfs::getRealFileSystem().get());
    if (!FormatStyle) {
      errs() << toString(FormatStyle.takeError()) << "\n";
      return 1;
    }
    outs() << quorl::format::configurationAsText(*FormatStyle) << "\n";
    return 0;
  }

  // format() returns true on failure, which becomes exit status 1.
  if (FileNames.empty())
    return format("-") ? 1 : 0;

  // format() reads the same range options for each file, so one set of offsets or lines would be
  // applied to several unrelated texts.
  if (FileNames.size() > 1 &&
      (!Offsets.empty() || !Lengths.empty() || !LineRanges.empty())) {
    errs() << "error: -offset, -length and -lines can only be used for "
              "single file.\n";
    return 1;
  }

  bool Error = false;
  for (const std::string &FileName : FileNames) {
    if (Verbose)
      errs() << "Formatting " << FileName << "\n";
    // The call stands on the right of |=, which does not short-circuit, so a failed file does not
    // keep the later ones from being formatted. One failure is enough for exit status 1.
    Error |= format(FileName);
  }
  return Error ? 1 : 0;
}
