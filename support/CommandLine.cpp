// The option registry, the value parsers, the command-line parser with its
// response files and tokenizers, the help and version printers, and the
// option library's own options.

#include "support/CommandLine.h"

#include "support/Allocator.h"
#include "support/ConvertUTF.h"
#include "support/Error.h"
#include "support/ErrorHandling.h"
#include "support/FileSystem.h"
#include "support/Host.h"
#include "support/MemoryBuffer.h"
#include "support/Path.h"
#include "support/Process.h"
#include "support/SmallString.h"
#include "support/StringSaver.h"
#include "support/Triple.h"
#include "support/VirtualFileSystem.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#ifndef OXIL_PROJECT_URL
// A build may define OXIL_PROJECT_URL itself, and this default is then left out.
// VersionPrinter::print puts the value in the first line of the version text.
#define OXIL_PROJECT_URL "https://quorl-format.org/"
#endif

namespace oxil {
namespace cl {

// Defined in CoreOptions.cpp; referenced so that the hidden options of the
// core modules are linked into every program that parses a command line.
void anchorCoreOptions();

// The vtables live here.
void Option::anchor() {}
void GenericOptionValue::anchor() {}
void basic_parser_impl::anchor() {}
void parser<bool>::anchor() {}
void parser<boolOrDefault>::anchor() {}
void parser<int>::anchor() {}
void parser<unsigned>::anchor() {}
void parser<unsigned long long>::anchor() {}
void parser<std::string>::anchor() {}

namespace {

const char *const ArgPrefix = "-";
const char *const ArgPrefixLong = "--";
const char *const ArgHelpPrefix = " - ";

// Names of one character take one dash, longer names two.
StringRef argPrefix(StringRef ArgName) {
  return ArgName.size() <= 1 ? ArgPrefix : ArgPrefixLong;
}

// Width of "  -NAME - " (indent, prefix, name and help separator).
size_t argPlusPrefixesSize(StringRef ArgName) {
  // The parts are the name, two columns of indent, one or two dashes and three columns for " - ".
  // For "h" that gives 1 + 2 + 1 + 3 = 7, for "help" 4 + 2 + 2 + 3 = 11. The width methods build
  // on this number and printHelpStr takes it off the column where help starts, so it has to match
  // what the print methods write.
  size_t Len = ArgName.size();
  return Len + 2 + (Len == 1 ? 1 : 2) + 3;
}

// The registry of options, categories and sub-commands.
class CommandLineParser {
public:
  // Set from argv[0] when parsing begins, so it is still empty in messages about options that
  // register before that, during static initialisation.
  std::string ProgramName;
  // A view, not a copy: the text given to ParseCommandLineOptions has to stay alive for as long as
  // printHelp may be called, or until reset.
  StringRef ProgramOverview;
  // FallbackOption options wait here until parsing chooses a sub-command.
  SmallVector<Option *, 4> DefaultOptions;
  SmallPtrSet<OptionCategory *, 16> RegisteredOptionCategories;
  SmallPtrSet<SubCommand *, 4> RegisteredSubCommands;
  // Null until a command line is parsed and again after reset; getActiveSubCommand turns null into
  // TopLevelSubCommand.
  SubCommand *ActiveSubCommand = nullptr;

  // Both built-in sub-commands are registered before options can be added, since addOption and
  // updateArgStr reach the sub-commands through RegisteredSubCommands. One missing from that set
  // would not receive the options meant for all.
  CommandLineParser() {
    registerSubCommand(&*TopLevelSubCommand);
    registerSubCommand(&*AllSubCommands);
  }

  void reportDuplicate(StringRef Name) {
    errs() << ProgramName << ": CommandLine Error: Option '" << Name
           << "' registered more than once!\n";
  }

  // Enters an option that has no name of its own under Name, which lets one option answer to
  // several arguments. An option with an ArgStr is left alone because addOption enters it. Two
  // options claiming one Name in the same map end the program. A call for AllSubCommands copies
  // the entry into each other registered sub-command through one level of recursion.
  void addLiteralOption(Option &Opt, SubCommand *SC, StringRef Name) {
    if (Opt.hasArgStr())
      return;
    if (!SC->OptionsMap.insert(std::make_pair(Name, &Opt)).second) {
      reportDuplicate(Name);
      report_fatal_error("inconsistency in registered CommandLine options");
    }
    if (SC == &*AllSubCommands)
      for (SubCommand *Sub : RegisteredSubCommands)
        if (SC != Sub)
          addLiteralOption(Opt, Sub, Name);
  }

  // Puts the option into the tables of one sub-command: the name map when it has a name, and at
  // most one of the positional, sink and consume-after slots. A named positional can therefore be
  // found both by name and by place. ParseCommandLineOptions serves PositionalOpts in list order,
  // which makes registration order part of the command-line syntax.
  void addOption(Option *O, SubCommand *SC) {
    bool HadErrors = false;
    if (O->hasArgStr()) {
      // A fallback option steps aside for an option of the same name.
      if (O->isFallbackOption() &&
          SC->OptionsMap.find(O->ArgStr) != SC->OptionsMap.end())
        return;
      if (!SC->OptionsMap.insert(std::make_pair(O->ArgStr, O)).second) {
        reportDuplicate(O->ArgStr);
        HadErrors = true;
      }
    }

    if (O->getFormattingFlag() == PositionalFormat) {
      SC->PositionalOpts.push_back(O);
    } else if (O->getMiscFlags() & SinkUnknown) {
      SC->SinkOpts.push_back(O);
    } else if (O->getNumOccurrencesFlag() == ConsumeAfter) {
      if (SC->ConsumeAfterOpt) {
        O->error("Cannot specify more than one option with cl::ConsumeAfter!");
        HadErrors = true;
      }
      SC->ConsumeAfterOpt = O;
    }

    // Failing here (during static initialisation) keeps a program with two
    // options of one name from ever running.
    if (HadErrors)
      report_fatal_error("inconsistency in registered CommandLine options");

    // The option stays in the AllSubCommands map as well as being copied outwards, because
    // registerSubCommand reads that map to fill sub-commands that register later. A fallback
    // option is tested against each map separately, so it can step aside in one sub-command and be
    // entered in another.
    if (SC == &*AllSubCommands)
      for (SubCommand *Sub : RegisteredSubCommands)
        if (SC != Sub)
          addOption(O, Sub);
  }

  // Sends the option to its sub-commands, where an empty Subs means TopLevelSubCommand. A fallback
  // option is put off at first, because whether its name is taken can be told only after the
  // others have registered; ParseCommandLineOptions calls again with ProcessDefaultOption set.
  void addOption(Option *O, bool ProcessDefaultOption = false) {
    if (!ProcessDefaultOption && O->isFallbackOption()) {
      DefaultOptions.push_back(O);
      return;
    }
    if (O->Subs.empty()) {
      addOption(O, &*TopLevelSubCommand);
    } else {
      for (SubCommand *SC : O->Subs)
        addOption(O, SC);
    }
  }

  // The old entry is erased by the name still held in O->ArgStr. Option::setArgStr therefore has
  // to call this before it changes ArgStr, or the old name would stay in the map and keep leading
  // to the option.
  void updateArgStr(Option *O, StringRef NewName, SubCommand *SC) {
    StringMap<Option *> &OptionsMap = SC->OptionsMap;
    if (!OptionsMap.insert(std::make_pair(NewName, O)).second) {
      reportDuplicate(NewName);
      report_fatal_error("inconsistency in registered CommandLine options");
    }
    OptionsMap.erase(O->ArgStr);
  }

  void updateArgStr(Option *O, StringRef NewName) {
    if (O->Subs.empty()) {
      updateArgStr(O, NewName, &*TopLevelSubCommand);
    } else if (O->isInAllSubCommands()) {
      // RegisteredSubCommands includes AllSubCommands itself, so the entry that later sub-commands
      // are filled from is renamed along with the copies.
      for (SubCommand *SC : RegisteredSubCommands)
        updateArgStr(O, NewName, SC);
    } else {
      for (SubCommand *SC : O->Subs)
        updateArgStr(O, NewName, SC);
    }
  }

  void registerCategory(OptionCategory *Cat) {
    RegisteredOptionCategories.insert(Cat);
  }

  void registerSubCommand(SubCommand *Sub) {
    RegisteredSubCommands.insert(Sub);
    // Going on for AllSubCommands would insert its own entries into the map being walked, and a
    // named option would be reported as a duplicate of itself.
    if (Sub == &*AllSubCommands)
      return;
    // Options already in every sub-command join the new one.
    for (auto &E : AllSubCommands->OptionsMap) {
      Option *O = E.second;
      // An unnamed option can stand in the map under several literal names, so each such entry is
      // copied under its own key. A named one goes through addOption, which also fills the
      // positional, sink and consume-after slots of the new sub-command.
      if (O->isPositional() || O->isSink() || O->isConsumeAfter() ||
          O->hasArgStr())
        addOption(O, Sub);
      else
        addLiteralOption(*O, Sub, E.first());
    }
  }

  SubCommand *getActiveSubCommand() {
    return ActiveSubCommand ? ActiveSubCommand : &*TopLevelSubCommand;
  }

  // Forgets what the last parse recorded about the program. Registered options, categories and
  // sub-commands stay; option values and occurrence counts are not touched here, they are the
  // business of Option::reset.
  void reset() {
    ProgramName.clear();
    ProgramOverview = StringRef();
    ActiveSubCommand = nullptr;
  }

  bool ParseCommandLineOptions(int argc, const char *const *argv,
                               StringRef Overview, raw_ostream *Errs,
                               bool LongOptionsUseDoubleDash);
};

// Built on first use rather than at a fixed point of static initialisation. Options defined in
// other source files register while their own static objects are constructed, and the order
// between source files is not specified by the language.
ManagedStatic<CommandLineParser> GlobalParser;

} // namespace

ManagedStatic<SubCommand> TopLevelSubCommand;
ManagedStatic<SubCommand> AllSubCommands;

void OptionCategory::registerCategory() {
  GlobalParser->registerCategory(this);
}

void SubCommand::registerSubCommand() {
  GlobalParser->registerSubCommand(this);
}

// True for the sub-command chosen by the last parse. Before parsing, and when the first argument
// names no sub-command, that is TopLevelSubCommand.
SubCommand::operator bool() const {
  return GlobalParser->getActiveSubCommand() == this;
}

// The option record.

bool Option::isInAllSubCommands() const {
  return Subs.count(&*AllSubCommands) != 0;
}

// From here on the name is in the registry, and FullyInitialized tells setArgStr to move the map
// entry when the option is renamed. Before that, setArgStr just stores the name.
void Option::addArgument() {
  GlobalParser->addOption(this);
  FullyInitialized = true;
}

void Option::setArgStr(StringRef S) {
  if (FullyInitialized)
    GlobalParser->updateArgStr(this, S);
  ArgStr = S;
  // A groupable option lets HandlePrefixedOrGroupedOption read -ab as -a -b, and LookupLongOption
  // exempts it from the double-dash rule.
  if (ArgStr.size() == 1)
    setMiscFlag(Groupable);
}

// Slot 0 is read without a size test, so Categories must hold at least one entry. Adding X to
// {GeneralCategory} gives {X}, adding Y then gives {X, Y}, and adding X again changes nothing.
void Option::addCategory(OptionCategory &C) {
  // The first category given replaces the default one.
  if (&C != &GeneralCategory && Categories[0] == &GeneralCategory)
    Categories[0] = &C;
  else if (std::find(Categories.begin(), Categories.end(), &C) ==
           Categories.end())
    Categories.push_back(&C);
}

void Option::reset() {
  NumOccurrences = 0;
  setDefault();
}

// The result is always true, which the parsing methods use for failure, so that callers can write
// "return error(...)". A null ArgName means the option's own name. An empty but non-null one, as
// passed for sink options, stays empty and makes the help text the label.
bool Option::error(const Twine &Message, StringRef ArgName, raw_ostream &Errs) {
  if (!ArgName.data())
    ArgName = ArgStr;
  if (ArgName.empty())
    Errs << HelpStr; // Be nice for positional arguments.
  else
    Errs << GlobalParser->ProgramName << ": for the " << argPrefix(ArgName)
         << ArgName;
  Errs << " option: " << Message << "\n";
  return true;
}

// Counts the occurrence, checks it against the upper limit and hands the value to
// handleOccurrence; true means failure. MultiArg marks the second and later values of one
// multi-valued occurrence, which must not be counted: three values behind one flag raise
// NumOccurrences by 1, so AtMostOnce still holds.
bool Option::addOccurrence(unsigned Pos, StringRef ArgName, StringRef Value,
                           bool MultiArg) {
  if (!MultiArg)
    NumOccurrences++;

  switch (getNumOccurrencesFlag()) {
  case AtMostOnce:
    if (NumOccurrences > 1)
      return error("may only occur zero or one times!", ArgName);
    break;
  case ExactlyOnce:
    if (NumOccurrences > 1)
      return error("must occur exactly one time!", ArgName);
    break;
  case AnyNumber:
  case AtLeastOnce:
  case ConsumeAfter:
    break;
  }

  return handleOccurrence(Pos, ArgName, Value);
}

// Indent is the column where help text begins; FirstLineIndentedBy is the width of the entry with
// its " - " included. With Indent 20 and the 11 of "help", 8 columns are already on the line, 9
// spaces and the separator follow, and the text starts at column 20, as do the later lines. An
// entry wider than Indent gets no padding, which keeps the unsigned subtraction from wrapping.
void Option::printHelpStr(StringRef HelpStr, size_t Indent,
                          size_t FirstLineIndentedBy) {
  std::pair<StringRef, StringRef> Split = HelpStr.split('\n');
  size_t FirstIndent =
      Indent > FirstLineIndentedBy ? Indent - FirstLineIndentedBy : 0;
  outs().indent(static_cast<unsigned>(FirstIndent))
      << ArgHelpPrefix << Split.first << "\n";
  while (!Split.second.empty()) {
    Split = Split.second.split('\n');
    outs().indent(static_cast<unsigned>(Indent)) << Split.first << "\n";
  }
}

void alias::done() {
  if (!hasArgStr())
    error("cl::alias must have argument name specified!");
  if (!AliasFor)
    error("cl::alias must have an cl::aliasopt(option) specified!");
  if (!Subs.empty())
    error("cl::alias must not have cl::sub(), aliased option's cl::sub() will "
          "be used!");
  // An alias of nothing is never registered: no argument can reach it.
  if (!AliasFor)
    return;
  // Taking over sub-commands and categories makes the alias reachable and listed where its target
  // is. They are copied once, so the target has to be set up completely before the alias, as HOp
  // is before HOpA.
  Subs = AliasFor->Subs;
  Categories = AliasFor->Categories;
  addArgument();
}

size_t alias::getOptionWidth() const { return argPlusPrefixesSize(ArgStr); }

void alias::printOptionInfo(size_t GlobalWidth) const {
  outs() << "  " << argPrefix(ArgStr) << ArgStr;
  printHelpStr(HelpStr, GlobalWidth, argPlusPrefixesSize(ArgStr));
}

// Value parsers.

namespace {
// The value description of the option, else the parser's value name.
StringRef getValueStr(const Option &O, StringRef DefaultMsg) {
  if (O.ValueStr.empty())
    return DefaultMsg;
  return O.ValueStr;
}
} // namespace

size_t basic_parser_impl::getOptionWidth(const Option &O) const {
  size_t Len = argPlusPrefixesSize(O.ArgStr);
  StringRef ValName = getValueName();
  if (!ValName.empty()) {
    // The 3 columns are "=<" and ">", the 6 are " <" and ">...", as printOptionInfo writes them.
    // An option "o" with the value text "file" is 7 + 4 + 3 = 14 wide. Changing one of the two
    // methods alone would push its help text out of the common column.
    size_t FormattingLen = 3;
    if (O.getMiscFlags() & PositionalEatsOptions)
      FormattingLen = 6;
    Len += getValueStr(O, ValName).size() + FormattingLen;
  }
  return Len;
}

void basic_parser_impl::printOptionInfo(const Option &O,
                                        size_t GlobalWidth) const {
  outs() << "  " << argPrefix(O.ArgStr) << O.ArgStr;
  StringRef ValName = getValueName();
  if (!ValName.empty()) {
    if (O.getMiscFlags() & PositionalEatsOptions)
      outs() << " <" << getValueStr(O, ValName) << ">...";
    else
      outs() << "=<" << getValueStr(O, ValName) << '>';
  }
  Option::printHelpStr(O.HelpStr, GlobalWidth, getOptionWidth(O));
}

void basic_parser_impl::printOptionName(const Option &O,
                                        size_t GlobalWidth) const {
  outs() << "  " << argPrefix(O.ArgStr) << O.ArgStr;
  if (GlobalWidth > O.ArgStr.size())
    outs().indent(static_cast<unsigned>(GlobalWidth - O.ArgStr.size()));
}

void basic_parser_impl::printOptionNoValue(const Option &O,
                                           size_t GlobalWidth) const {
  printOptionName(O, GlobalWidth);
  outs() << "= *cannot print option value*\n";
}

namespace {
// The tail of a difference line: padding to 8 columns and the default.
template <class DT, class Print>
void printDiffTail(size_t ValueLen, const OptionValue<DT> &Default,
                   Print PrintDefault) {
  // A value of 3 characters gets 5 spaces, one of 8 or more gets none. The test also keeps the
  // unsigned subtraction from wrapping for long values.
  const size_t MaxOptWidth = 8;
  if (ValueLen < MaxOptWidth)
    outs().indent(static_cast<unsigned>(MaxOptWidth - ValueLen));
  outs() << " (default: ";
  if (Default.hasValue())
    PrintDefault(Default.getValue());
  else
    outs() << "*no default*";
  outs() << ")\n";
}

template <class DT>
void printNumberDiff(const basic_parser_impl &, const Option &O, DT V,
                     const OptionValue<DT> &Default) {
  // std::to_string has no overload for bool, so a bool is promoted to int and true prints as 1.
  std::string Str = std::to_string(V);
  outs() << "= " << Str;
  printDiffTail(Str.size(), Default,
                [](DT D) { outs() << std::to_string(D); });
  (void)O;
}

// Spellings are compared exactly: "True" is accepted, while "tRUE" and "yes" are in neither list
// and give -1 below.
const char *const BoolSpellingsTrue[] = {"true", "TRUE", "True", "1"};
const char *const BoolSpellingsFalse[] = {"false", "FALSE", "False", "0"};

// 1 for true, 0 for false, -1 for anything else. An absent or empty value
// means true.
int parseBoolSpelling(StringRef Arg) {
  // This case makes bare flags work. For --help, ProvideOption passes on an absent value, the
  // parser turns it into true, and assigning that to the printer object prints the listing.
  if (Arg.empty())
    return 1;
  for (const char *S : BoolSpellingsTrue)
    if (Arg == S)
      return 1;
  for (const char *S : BoolSpellingsFalse)
    if (Arg == S)
      return 0;
  return -1;
}
} // namespace

#define OXIL_PRINT_DIFF(TYPE)                                                  \
  void parser<TYPE>::printOptionDiff(const Option &O, TYPE V, OptVal Default,  \
                                     size_t GlobalWidth) const {               \
    printOptionName(O, GlobalWidth);                                           \
    printNumberDiff<TYPE>(*this, O, V, Default);                               \
  }

OXIL_PRINT_DIFF(bool)
OXIL_PRINT_DIFF(boolOrDefault)
OXIL_PRINT_DIFF(int)
OXIL_PRINT_DIFF(unsigned)
OXIL_PRINT_DIFF(unsigned long long)
#undef OXIL_PRINT_DIFF

void parser<std::string>::printOptionDiff(const Option &O, StringRef V,
                                          const OptVal &Default,
                                          size_t GlobalWidth) const {
  printOptionName(O, GlobalWidth);
  outs() << "= " << V;
  printDiffTail(V.size(), Default,
                [](const std::string &D) { outs() << D; });
}

bool parser<bool>::parse(Option &O, StringRef, StringRef Arg, bool &Value) {
  int B = parseBoolSpelling(Arg);
  if (B < 0)
    return O.error("'" + Arg +
                   "' is invalid value for boolean argument! Try 0 or 1");
  // Reached only for a recognised spelling, so a rejected argument leaves the caller's variable as
  // it was.
  Value = B == 1;
  return false;
}

bool parser<boolOrDefault>::parse(Option &O, StringRef, StringRef Arg,
                                  boolOrDefault &Value) {
  int B = parseBoolSpelling(Arg);
  if (B < 0)
    return O.error("'" + Arg +
                   "' is invalid value for boolean argument! Try 0 or 1");
  Value = B == 1 ? BoolTrue : BoolFalse;
  return false;
}

bool parser<int>::parse(Option &O, StringRef, StringRef Arg, int &Value) {
  if (Arg.getAsInteger(0, Value))
    return O.error("'" + Arg + "' value invalid for integer argument!");
  return false;
}

bool parser<unsigned>::parse(Option &O, StringRef, StringRef Arg,
                             unsigned &Value) {
  if (Arg.getAsInteger(0, Value))
    return O.error("'" + Arg + "' value invalid for uint argument!");
  return false;
}

bool parser<unsigned long long>::parse(Option &O, StringRef, StringRef Arg,
                                       unsigned long long &Value) {
  if (Arg.getAsInteger(0, Value))
    return O.error("'" + Arg + "' value invalid for ullong argument!");
  return false;
}

// Registry queries.

void HideUnrelatedOptions(OptionCategory &Category, SubCommand &Sub) {
  for (auto &I : Sub.OptionsMap) {
    for (OptionCategory *Cat : I.second->Categories) {
      // GenericCategory is spared so that options such as help and version stay listed.
      // NeverInHelp is stronger than HiddenInHelp: sortOpts drops such an option before it looks
      // at ShowHidden, so the hidden listing does not show it either.
      if (Cat != &Category && Cat != &GenericCategory)
        I.second->setHiddenFlag(NeverInHelp);
    }
  }
}

StringMap<Option *> &getRegisteredOptions(SubCommand &Sub) {
  GlobalParser->getActiveSubCommand(); // makes sure the registry exists
  return Sub.OptionsMap;
}

SmallPtrSetImpl<SubCommand *> &getRegisteredSubcommands() {
  return GlobalParser->RegisteredSubCommands;
}

void ResetAllOptionOccurrences() {
  for (auto &OM : TopLevelSubCommand->OptionsMap)
    OM.second->reset();
  for (Option *O : TopLevelSubCommand->PositionalOpts)
    O->reset();
  for (Option *O : TopLevelSubCommand->SinkOpts)
    O->reset();
  if (TopLevelSubCommand->ConsumeAfterOpt)
    TopLevelSubCommand->ConsumeAfterOpt->reset();
}

void ResetCommandLineParser() { GlobalParser->reset(); }

// Response files and tokenizers.

namespace {
bool isWhitespace(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

bool isWhitespaceOrNull(char C) { return isWhitespace(C) || C == '\0'; }

bool isQuote(char C) { return C == '\"' || C == '\''; }

// The tokenizers reuse their buffer for the next word, so the text is copied into the saver. The
// pointer put into NewArgv stays valid for as long as the storage behind the saver.
void saveToken(StringSaver &Saver, SmallVectorImpl<const char *> &NewArgv,
               StringRef Token) {
  NewArgv.push_back(Saver.save(Token).data());
}
} // namespace

void TokenizeGNUCommandLine(StringRef Src, StringSaver &Saver,
                            SmallVectorImpl<const char *> &NewArgv,
                            bool MarkEOLs) {
  SmallString<128> Token;
  for (size_t I = 0, E = Src.size(); I != E; ++I) {
    // Between words, skip whitespace; each line end may be marked.
    if (Token.empty()) {
      while (I != E && isWhitespace(Src[I])) {
        if (MarkEOLs && Src[I] == '\n')
          NewArgv.push_back(nullptr);
        ++I;
      }
      if (I == E)
        break;
    }

    // A backslash that is the last character of Src has nothing to escape; it fails the next test
    // and is added as an ordinary character.
    char C = Src[I];

    // A backslash takes the next character literally.
    if (I + 1 < E && C == '\\') {
      ++I;
      Token.push_back(Src[I]);
      continue;
    }

    // A quoted part runs to the next same quote; inside it a backslash
    // escapes whatever follows.
    if (isQuote(C)) {
      ++I;
      while (I != E && Src[I] != C) {
        if (Src[I] == '\\' && I + 1 != E)
          ++I;
        Token.push_back(Src[I]);
        ++I;
      }
      if (I == E)
        break;
      continue;
    }

    if (isWhitespace(C)) {
      if (!Token.empty())
        saveToken(Saver, NewArgv, Token.str());
      // The line end that closes a word is marked as well.
      if (MarkEOLs && C == '\n')
        NewArgv.push_back(nullptr);
      Token.clear();
      continue;
    }

    Token.push_back(C);
  }

  if (!Token.empty())
    saveToken(Saver, NewArgv, Token.str());
  if (MarkEOLs)
    NewArgv.push_back(nullptr);
}

/// The Windows backslash rule, from the first backslash at I; returns the
/// index of the last character consumed.
static size_t parseBackslash(StringRef Src, size_t I, SmallString<128> &Token) {
  // Backslashes are special only in front of a double quote. Two and a quote give one backslash
  // and leave the quote to the caller; three and a quote give one backslash and a literal quote;
  // in C:\dir the single one is kept. The last index used is returned, not the next one, because
  // the caller's loop adds one itself.
  size_t E = Src.size();
  size_t BackslashCount = 0;
  do {
    ++I;
    ++BackslashCount;
  } while (I != E && Src[I] == '\\');

  bool FollowedByDoubleQuote = (I != E && Src[I] == '"');
  if (FollowedByDoubleQuote) {
    Token.append(BackslashCount / 2, '\\');
    if (BackslashCount % 2 == 0)
      return I - 1; // the quote is left to open or close quoting
    Token.push_back('"');
    return I;
  }
  Token.append(BackslashCount, '\\');
  return I - 1;
}

void TokenizeWindowsCommandLine(StringRef Src, StringSaver &Saver,
                                SmallVectorImpl<const char *> &NewArgv,
                                bool MarkEOLs) {
  SmallString<128> Token;
  // The quoted and unquoted states fill the same Token, so a"b c"d becomes the one word "ab cd". A
  // closing quote leads to Unquoted rather than BetweenWords, since the word goes on until
  // whitespace or a null character.
  enum { BetweenWords, Unquoted, Quoted } State = BetweenWords;
  for (size_t I = 0, E = Src.size(); I != E; ++I) {
    char C = Src[I];
    switch (State) {
    case BetweenWords:
      if (isWhitespaceOrNull(C)) {
        if (MarkEOLs && C == '\n')
          NewArgv.push_back(nullptr);
      } else if (C == '"') {
        State = Quoted;
      } else if (C == '\\') {
        I = parseBackslash(Src, I, Token);
        State = Unquoted;
      } else {
        Token.push_back(C);
        State = Unquoted;
      }
      break;
    case Unquoted:
      if (isWhitespaceOrNull(C)) {
        saveToken(Saver, NewArgv, Token.str());
        Token.clear();
        State = BetweenWords;
        if (MarkEOLs && C == '\n')
          NewArgv.push_back(nullptr);
      } else if (C == '"') {
        State = Quoted;
      } else if (C == '\\') {
        I = parseBackslash(Src, I, Token);
      } else {
        Token.push_back(C);
      }
      break;
    case Quoted:
      if (C == '"') {
        // Two quotes in a row inside a quoted part stand for one literal quote, and quoting goes
        // on. The second one is skipped, otherwise the next round would take it as the closing
        // quote.
        if (I + 1 < E && Src[I + 1] == '"') {
          Token.push_back('"');
          ++I;
        } else {
          State = Unquoted;
        }
      } else if (C == '\\') {
        I = parseBackslash(Src, I, Token);
      } else {
        Token.push_back(C);
      }
      break;
    }
  }
  if (!Token.empty())
    saveToken(Saver, NewArgv, Token.str());
  if (MarkEOLs)
    NewArgv.push_back(nullptr);
}

Error ExpandResponseFile(StringRef FName, StringSaver &Saver,
                         TokenizerCallback Tokenizer,
                         SmallVectorImpl<const char *> &NewArgv, bool MarkEOLs,
                         bool RelativeNames, vfs::FileSystem &FS) {
  // Reads and tokenizes one file without following the @ names in it; ExpandResponseFiles does
  // that when it comes back to the new words. A failed read or conversion returns before the
  // tokenizer runs, so NewArgv is then unchanged.
  ErrorOr<std::unique_ptr<MemoryBuffer>> MemBufOrErr =
      FS.getBufferForFile(FName, /*FileSize=*/-1,
                          /*RequiresNullTerminator=*/true,
                          /*IsVolatile=*/false);
  if (!MemBufOrErr)
    return errorCodeToError(MemBufOrErr.getError());
  MemoryBuffer &MemBuf = *MemBufOrErr.get();
  StringRef Str(MemBuf.getBufferStart(), MemBuf.getBufferSize());

  // UTF-16 text is converted; a UTF-8 byte-order mark is dropped.
  std::string UTF8Buf;
  if (hasUTF16ByteOrderMark(Str)) {
    if (!convertUTF16ToUTF8String(Str, UTF8Buf))
      return createStringError(std::errc::illegal_byte_sequence,
                               "Could not convert UTF16 to UTF8");
    // Str now points into UTF8Buf, which is declared outside this branch so that it lives until
    // the tokenizer is done with the text.
    Str = StringRef(UTF8Buf);
  } else if (Str.size() > 2 && Str[0] == '\xef' && Str[1] == '\xbb' &&
             Str[2] == '\xbf') {
    Str = Str.substr(3);
  }

  Tokenizer(Str, Saver, NewArgv, MarkEOLs);

  // Response files named inside this one are found beside it.
  if (RelativeNames) {
    // With RelativeNames, @sub/b.rsp read from dir/a.rsp becomes @dir/sub/b.rsp. The loop covers
    // the whole of NewArgv, including words that were there before the call, so
    // ExpandResponseFiles passes a fresh list for each file. Null entries are line-end marks and
    // are stepped over.
    for (const char *&Arg : NewArgv) {
      if (!Arg || Arg[0] != '@')
        continue;
      StringRef FileName(Arg + 1);
      if (!sys::path::is_relative(FileName))
        continue;
      SmallString<128> ResponseFile(sys::path::parent_path(FName));
      sys::path::append(ResponseFile, FileName);
      Arg = Saver.save((Twine("@") + ResponseFile.str()).str()).data();
    }
  }
  return Error::success();
}

bool ExpandResponseFiles(StringSaver &Saver, TokenizerCallback Tokenizer,
                         SmallVectorImpl<const char *> &Argv, bool MarkEOLs,
                         bool RelativeNames, vfs::FileSystem &FS,
                         const std::string *CurrentDir) {
  // Replaces an @file word by the words of the file and then looks at the same index again, which
  // expands nested files in place. A word that cannot be expanded stays as it is, makes the result
  // false and is stepped over; the rest of the list is still handled.
  bool AllExpanded = true;
  struct ResponseFileRecord {
    std::string File;
    size_t End; // index in Argv past the words that came from File
  };

  // The first record stands for the command line itself; a file's record is
  // popped once its words have been passed, so only the files being
  // expanded are on the stack.
  SmallVector<ResponseFileRecord, 3> FileStack;
  FileStack.push_back({"", Argv.size()});

  for (size_t I = 0; I != Argv.size();) {
    while (I == FileStack.back().End)
      FileStack.pop_back();

    const char *Arg = Argv[I];
    if (!Arg || Arg[0] != '@') {
      ++I;
      continue;
    }

    SmallString<128> ResponseFile;
    StringRef FName(Arg + 1);
    // A relative name is resolved against CurrentDir when one is given, else against the working
    // directory of the process. The full name also goes into the file's record, so names inside
    // the file that are joined to its directory start from the same place.
    if (sys::path::is_relative(FName)) {
      SmallString<128> CurrDir;
      if (CurrentDir) {
        CurrDir = *CurrentDir;
      } else if (std::error_code EC = sys::fs::current_path(CurrDir)) {
        AllExpanded = false;
        ++I;
        continue;
      }
      ResponseFile = CurrDir;
      sys::path::append(ResponseFile, FName);
      FName = ResponseFile.str();
    }

    // A file already being expanded stays as it is.
    auto IsEquivalent = [&](const ResponseFileRecord &RFile) {
      // Files are compared by their file-system status and not by name, which recognises one file
      // reached through two spellings. If either status cannot be read, the two count as
      // different.
      ErrorOr<vfs::Status> LHS = FS.status(FName);
      if (!LHS)
        return false;
      ErrorOr<vfs::Status> RHS = FS.status(RFile.File);
      if (!RHS)
        return false;
      return LHS->equivalent(*RHS);
    };
    // The record of the command line has no file name, so the search starts behind it. A file that
    // names itself, directly or through others, is still on the stack and stops here. Naming one
    // file twice side by side expands it twice, because its first record has been popped by then.
    if (std::any_of(FileStack.begin() + 1, FileStack.end(), IsEquivalent)) {
      AllExpanded = false;
      ++I;
      continue;
    }

    SmallVector<const char *, 0> ExpandedArgv;
    if (Error Err = ExpandResponseFile(FName, Saver, Tokenizer, ExpandedArgv,
                                       MarkEOLs, RelativeNames, FS)) {
      consumeError(std::move(Err));
      AllExpanded = false;
      ++I;
      continue;
    }

    // One @ word goes and ExpandedArgv.size() words come, so the enclosing ends move by the
    // difference. With Argv = {p, @f, x} the first End is 3; if f holds a b c, it becomes 3 + 3 -
    // 1 = 5 and the new record ends at 1 + 3 = 4. An empty file moves the enclosing ends back by
    // one, and its own record covers no words.
    for (ResponseFileRecord &Record : FileStack)
      Record.End = Record.End + ExpandedArgv.size() - 1;
    FileStack.push_back({FName.str(), I + ExpandedArgv.size()});
    Argv.erase(Argv.begin() + I);
    Argv.insert(Argv.begin() + I, ExpandedArgv.begin(), ExpandedArgv.end());
  }
  return AllExpanded;
}

bool ExpandResponseFiles(StringSaver &Saver, TokenizerCallback Tokenizer,
                         SmallVectorImpl<const char *> &Argv, bool MarkEOLs,
                         bool RelativeNames) {
  return ExpandResponseFiles(Saver, Tokenizer, Argv, MarkEOLs, RelativeNames,
                             *vfs::getRealFileSystem());
}

// Command-line parsing.

namespace {

// Absent values have no characters at all; a name followed by "=" and
// nothing has a present, empty value.
bool isPresent(StringRef Value) { return Value.data() != nullptr; }

// These two kinds of positional have a value held back for them when the positional values are
// handed out.
bool RequiresValue(const Option *O) {
  return O->getNumOccurrencesFlag() == ExactlyOnce ||
         O->getNumOccurrencesFlag() == AtLeastOnce;
}

bool EatsUnboundedNumberOfValues(const Option *O) {
  return O->getNumOccurrencesFlag() == AnyNumber ||
         O->getNumOccurrencesFlag() == AtLeastOnce;
}

bool isGrouping(const Option *O) { return O->getMiscFlags() & Groupable; }

bool isPrefixedOrGrouping(const Option *O) {
  return isGrouping(O) || O->getFormattingFlag() == PrefixFormat ||
         O->getFormattingFlag() == PrefixOnlyFormat;
}

// Finds an option by its exact name or by the part before the first "=". On a match "o=x" leaves
// "o" in Arg and "x" in Value, and "o=" leaves a Value that is empty but present. Without a match
// both stay as they were, so a search for prefix options can still see the full text.
Option *LookupOption(SubCommand &Sub, StringRef &Arg, StringRef &Value) {
  if (Arg.empty())
    return nullptr;

  size_t EqualPos = Arg.find('=');
  if (EqualPos == StringRef::npos) {
    auto I = Sub.OptionsMap.find(Arg);
    return I != Sub.OptionsMap.end() ? I->second : nullptr;
  }

  auto I = Sub.OptionsMap.find(Arg.substr(0, EqualPos));
  if (I == Sub.OptionsMap.end())
    return nullptr;
  Option *O = I->second;
  // For a PrefixOnlyFormat option the "=" belongs to the value. Refusing it here leaves such an
  // argument to HandlePrefixedOrGroupedOption, where -D=x gives the value "=x".
  if (O->getFormattingFlag() == PrefixOnlyFormat)
    return nullptr;
  Value = Arg.substr(EqualPos + 1);
  Arg = Arg.substr(0, EqualPos);
  return O;
}

Option *LookupLongOption(SubCommand &Sub, StringRef &Arg, StringRef &Value,
                         bool LongOptionsUseDoubleDash, bool HaveDoubleDash) {
  Option *Opt = LookupOption(Sub, Arg, Value);
  // Under the double-dash rule a single dash is refused for an option that is not groupable, so
  // that -name can be read as a group of letters instead.
  if (Opt && LongOptionsUseDoubleDash && !HaveDoubleDash && !isGrouping(Opt))
    return nullptr;
  return Opt;
}

// The option of the longest prefix of Name that satisfies Pred.
Option *getOptionPred(StringRef Name, size_t &Length,
                      bool (*Pred)(const Option *),
                      const StringMap<Option *> &OptionsMap) {
  // Shortens Name by one character at a time until the map has an option that satisfies Pred. For
  // "Lpath" and a prefix option "L" it tries Lpath, Lpat and so on down to L, and sets Length to
  // 1. A name that is found but fails Pred counts as not found, so a shorter one still gets its
  // turn. Length is not written when nothing fits.
  auto OMI = OptionsMap.find(Name);
  if (OMI != OptionsMap.end() && !Pred(OMI->second))
    OMI = OptionsMap.end();

  while (OMI == OptionsMap.end() && Name.size() > 1) {
    Name = Name.substr(0, Name.size() - 1);
    OMI = OptionsMap.find(Name);
    if (OMI != OptionsMap.end() && !Pred(OMI->second))
      OMI = OptionsMap.end();
  }

  if (OMI != OptionsMap.end() && Pred(OMI->second)) {
    Length = Name.size();
    return OMI->second;
  }
  return nullptr;
}

// The nearest option name, for "Did you mean" hints.
Option *LookupNearestOption(StringRef Arg,
                            const StringMap<Option *> &OptionsMap,
                            std::string &NearestString) {
  if (Arg.empty())
    return nullptr;

  std::pair<StringRef, StringRef> SplitArg = Arg.split('=');
  StringRef &LHS = SplitArg.first;
  StringRef &RHS = SplitArg.second;

  Option *Best = nullptr;
  unsigned BestDistance = 0;
  for (const auto &E : OptionsMap) {
    Option *O = E.second;
    SmallVector<StringRef, 16> OptionNames;
    O->getExtraOptionNames(OptionNames);
    if (O->hasArgStr())
      OptionNames.push_back(O->ArgStr);

    // For an option that can take a value just the text before "=" is compared, so "outptu=x" is
    // near "output" and the hint reads "output=x". For a ValueDisallowed option the whole argument
    // counts, and the hint leaves the value out.
    bool PermitValue = O->getValueExpectedFlag() != ValueDisallowed;
    StringRef Flag = PermitValue ? LHS : Arg;
    for (StringRef Name : OptionNames) {
      unsigned Distance = Name.edit_distance(Flag, /*AllowReplacements=*/true,
                                             /*MaxEditDistance=*/BestDistance);
      // The first candidate is taken through !Best, since no distance is below the starting 0.
      // After that a name has to be strictly nearer, so of equally near ones the first in map
      // order stays.
      if (!Best || Distance < BestDistance) {
        Best = O;
        BestDistance = Distance;
        if (RHS.empty() || !PermitValue)
          NearestString = Name.str();
        else
          NearestString = (Twine(Name) + "=" + RHS).str();
      }
    }
  }
  return Best;
}

bool CommaSeparateAndAddOccurrence(Option *Handler, unsigned Pos,
                                   StringRef ArgName, StringRef Value,
                                   bool MultiArg = false) {
  // With SplitAtCommas, "a,b,c" makes three addOccurrence calls, and with MultiArg false each of
  // them counts as an occurrence. The piece after the last comma leaves the loop and goes through
  // the final call, so "a," ends with an empty value. The first failure stops the rest.
  if (Handler->getMiscFlags() & SplitAtCommas) {
    StringRef Val(Value);
    size_t CommaPos = Val.find(',');
    while (CommaPos != StringRef::npos) {
      if (Handler->addOccurrence(Pos, ArgName, Val.substr(0, CommaPos),
                                 MultiArg))
        return true;
      Val = Val.substr(CommaPos + 1);
      CommaPos = Val.find(',');
    }
    Value = Val;
  }
  return Handler->addOccurrence(Pos, ArgName, Value, MultiArg);
}

bool ProvideOption(Option *Handler, StringRef ArgName, StringRef Value,
                   int argc, const char *const *argv, int &i) {
  // Settles where the value comes from and passes it on. i is a reference: each argument taken as
  // a value advances it, so the loop in ParseCommandLineOptions does not read that argument again.
  // Callers with no further arguments to offer pass argc 0 and a null argv; the test i + 1 >= argc
  // then holds before argv would be read.
  unsigned NumAdditionalVals = Handler->getNumAdditionalVals();

  switch (Handler->getValueExpectedFlag()) {
  case ValueNeeded:
    if (!isPresent(Value)) {
      // The next argument is the value, even one that begins with "-".
      if (i + 1 >= argc || Handler->getFormattingFlag() == PrefixOnlyFormat)
        return Handler->error("requires a value!");
      Value = StringRef(argv[++i]);
    }
    break;
  case ValueDisallowed:
    if (NumAdditionalVals > 0)
      return Handler->error("multi-valued option specified"
                            " with ValueDisallowed modifier!");
    if (isPresent(Value))
      return Handler->error("does not allow a value! '" + Twine(Value) +
                            "' specified.");
    break;
  case ValueAllowed:
    break;
  }

  if (NumAdditionalVals == 0)
    return CommaSeparateAndAddOccurrence(Handler, i, ArgName, Value);

  // Take an option with 3 values and ValueNeeded: the first value has been fetched above and is
  // delivered with MultiArg false, then the loop reads the other 2 with MultiArg true, so the
  // whole counts as one occurrence. If no value is there yet, the loop reads all 3 and the first
  // of them is the counted one.
  bool MultiArg = false;
  if (isPresent(Value)) {
    if (CommaSeparateAndAddOccurrence(Handler, i, ArgName, Value, MultiArg))
      return true;
    --NumAdditionalVals;
    MultiArg = true;
  }
  while (NumAdditionalVals > 0) {
    if (i + 1 >= argc)
      return Handler->error("not enough values!");
    Value = StringRef(argv[++i]);
    if (CommaSeparateAndAddOccurrence(Handler, i, ArgName, Value, MultiArg))
      return true;
    MultiArg = true;
    --NumAdditionalVals;
  }
  return false;
}

bool ProvidePositionalOption(Option *Handler, StringRef Arg, int i) {
  // The value is already in Arg and the index serves just as its position. ProvideOption gets a
  // copy, so the caller's index cannot move.
  int Dummy = i;
  return ProvideOption(Handler, Handler->ArgStr, Arg, 0, nullptr, Dummy);
}

// An argument that may be a prefix option with its value, or a group of
// one-letter options behind one dash.
Option *HandlePrefixedOrGroupedOption(StringRef &Arg, StringRef &Value,
                                      bool &ErrorParsing,
                                      const StringMap<Option *> &OptionsMap) {
  // One character leaves nothing to split, and the plain lookup has already dealt with it.
  if (Arg.size() == 1)
    return nullptr;

  size_t Length = 0;
  Option *PGOpt = getOptionPred(Arg, Length, isPrefixedOrGrouping, OptionsMap);
  if (!PGOpt)
    return nullptr;

  // With groupable a, b and c, -abc=5 goes like this: "a" is split off and given without a value,
  // the rest "bc=5" is searched again, b goes the same way, and at c the rest is "=5", so c is
  // returned with the value "5". The last option is left to the caller, where one that needs a
  // value, as in -ab x, can still take the next argument.
  do {
    StringRef MaybeValue =
        (Length < Arg.size()) ? Arg.substr(Length) : StringRef();
    Arg = Arg.substr(0, Length);

    // When nothing follows the name, the option is returned with an absent value. For a prefix
    // option the rest is the value: -Ldir gives "dir". A leading "=" is kept for PrefixOnlyFormat
    // and dropped by the next test for the other kinds.
    if (!isPresent(MaybeValue) ||
        PGOpt->getFormattingFlag() == PrefixOnlyFormat ||
        (PGOpt->getFormattingFlag() == PrefixFormat && MaybeValue[0] != '=')) {
      Value = MaybeValue;
      return PGOpt;
    }

    if (MaybeValue[0] == '=') {
      Value = MaybeValue.substr(1);
      return PGOpt;
    }

    // A groupable option followed by more letters.
    if (PGOpt->getValueExpectedFlag() == ValueNeeded) {
      ErrorParsing |= PGOpt->error("may not occur within a group!");
      return nullptr;
    }

    // An option in front of others in a group cannot reach the following argument, hence argc 0.
    // It takes effect at once, even if a later letter turns out to be unknown and the result is
    // null.
    int Dummy = 0;
    ErrorParsing |= ProvideOption(PGOpt, Arg, StringRef(), 0, nullptr, Dummy);

    Arg = MaybeValue;
    PGOpt = getOptionPred(Arg, Length, isGrouping, OptionsMap);
  } while (PGOpt);

  return nullptr;
}

// The dash prefix of a suggestion, by the length of its whole text.
StringRef suggestionPrefix(StringRef Text) {
  return Text.size() <= 1 ? ArgPrefix : ArgPrefixLong;
}

// Drops one dash, then a second one when present.
StringRef stripDashes(const char *Arg, bool &HaveDoubleDash) {
  StringRef Name(Arg + 1);
  HaveDoubleDash = false;
  if (!Name.empty() && Name[0] == '-') {
    HaveDoubleDash = true;
    Name = Name.substr(1);
  }
  return Name;
}

} // namespace

bool CommandLineParser::ParseCommandLineOptions(int argc,
                                                const char *const *argv,
                                                StringRef Overview,
                                                raw_ostream *Errs,
                                                bool LongOptionsUseDoubleDash) {
  // Read before Errs gets its default below. A caller that passes a stream gets false back on
  // errors; one that passes none has the process ended with status 1.
  bool IgnoreErrors = Errs;
  if (!Errs)
    Errs = &errs();
  bool ErrorParsing = false;

  // Expand response files.
  SmallVector<const char *, 20> newArgv(argv, argv + argc);
  BumpPtrAllocator A;
  StringSaver Saver(A);
  // The quoting rules follow the system the process runs on. The result is not used: a word that
  // could not be expanded stays in the list and is parsed like other arguments.
  ExpandResponseFiles(Saver,
                      Triple(sys::getProcessTriple()).getOS() == Triple::Windows
                          ? cl::TokenizeWindowsCommandLine
                          : cl::TokenizeGNUCommandLine,
                      newArgv);
  argv = &newArgv[0];
  argc = static_cast<int>(newArgv.size());

  ProgramName = sys::path::filename(StringRef(argv[0])).str();
  ProgramOverview = Overview;

  // A first argument that names a sub-command chooses it.
  int FirstArg = 1;
  SubCommand *ChosenSubCommand = &*TopLevelSubCommand;
  // Just the argument at index 1 is looked at, so an option in front of the name leaves
  // TopLevelSubCommand chosen. Moving FirstArg on keeps a matched name from being read as a
  // positional value. A word that matches no sub-command is parsed as an ordinary argument.
  if (argc >= 2 && argv[FirstArg][0] != '-') {
    StringRef Name(argv[FirstArg]);
    for (SubCommand *S : RegisteredSubCommands) {
      if (S == &*AllSubCommands || S->getName().empty())
        continue;
      if (S->getName() == Name) {
        ChosenSubCommand = S;
        ++FirstArg;
        break;
      }
    }
  }
  ActiveSubCommand = ChosenSubCommand;

  // Options registered up to now are in the maps, so a program's own "h" is found and the fallback
  // alias HOpA steps aside. On a second parse a fallback option finds its own entry and returns
  // before it could be reported as a duplicate.
  for (Option *O : DefaultOptions)
    addOption(O, /*ProcessDefaultOption=*/true);

  auto &ConsumeAfterOpt = ChosenSubCommand->ConsumeAfterOpt;
  auto &PositionalOpts = ChosenSubCommand->PositionalOpts;
  auto &SinkOpts = ChosenSubCommand->SinkOpts;
  auto &OptionsMap = ChosenSubCommand->OptionsMap;

  // Check the positional options before looking at the arguments.
  unsigned NumPositionalRequired = 0;
  bool HasUnlimitedPositionals = false;
  if (!PositionalOpts.empty()) {
    // A positional that takes an unbounded number of values leaves nothing for an optional one
    // behind it, so that order is reported. A required one behind it is accepted because values
    // are held back for it, and a named one because it can be selected by its name.
    bool UnboundedFound = false;
    for (Option *Opt : PositionalOpts) {
      if (RequiresValue(Opt)) {
        ++NumPositionalRequired;
      } else if (ConsumeAfterOpt) {
        if (PositionalOpts.size() > 1) {
          if (!IgnoreErrors)
            Opt->error("error - this positional option will never be matched, "
                       "because it does not Require a value, and a "
                       "cl::ConsumeAfter option is active!");
          ErrorParsing = true;
        }
      } else if (UnboundedFound && !Opt->hasArgStr()) {
        if (!IgnoreErrors)
          Opt->error("error - option can never match, because "
                     "another positional argument will match an "
                     "unbounded number of values, and this option"
                     " does not require a value!");
        *Errs << ProgramName << ": CommandLine Error: Option '" << Opt->ArgStr
              << "' is all messed up!\n";
        ErrorParsing = true;
      }
      UnboundedFound |= EatsUnboundedNumberOfValues(Opt);
    }
    // A consume-after option takes the surplus, so it lifts the upper limit tested after the loop
    // as well.
    HasUnlimitedPositionals = UnboundedFound || ConsumeAfterOpt;
  }

  // Positional values are collected with their argument index and handed out after the loop,
  // because how many an unbounded option may take depends on how many there are in total.
  SmallVector<std::pair<StringRef, unsigned>, 4> PositionalVals;
  // Set when a positional option is called by name. From then on plain arguments go straight to it
  // instead of into PositionalVals, until another positional is named.
  Option *ActivePositionalArg = nullptr;
  bool DashDashFound = false;

  for (int i = FirstArg; i < argc; ++i) {
    Option *Handler = nullptr;
    std::string NearestHandlerString;
    StringRef Value;
    StringRef ArgName = "";
    bool HaveDoubleDash = false;

    // A lone "-" is an argument and not an option, and so is an empty string. After "--" this
    // branch takes every word, with or without dashes.
    if (argv[i][0] != '-' || argv[i][1] == 0 || DashDashFound) {
      // A positional argument.
      if (ActivePositionalArg) {
        ErrorParsing |= ProvidePositionalOption(ActivePositionalArg, argv[i], i);
        continue;
      }
      if (!PositionalOpts.empty()) {
        PositionalVals.push_back(std::make_pair(StringRef(argv[i]), i));
        // Once the required positionals are there, everything else belongs
        // to the consume-after option.
        if (PositionalVals.size() >= NumPositionalRequired && ConsumeAfterOpt) {
          // The rest is stored without being parsed. With one required positional, the words prog
          // -x y are stored as three values and -x is not looked up as an option.
          for (++i; i < argc; ++i)
            PositionalVals.push_back(std::make_pair(StringRef(argv[i]), i));
          break;
        }
        continue;
      }
    } else if (argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] == 0 &&
               !DashDashFound) {
      DashDashFound = true;
      continue;
    } else if (ActivePositionalArg &&
               (ActivePositionalArg->getMiscFlags() & PositionalEatsOptions)) {
      // An option after a positional that eats options ends it only when it
      // is another positional option called by name.
      ArgName = stripDashes(argv[i], HaveDoubleDash);
      Handler = LookupLongOption(*ChosenSubCommand, ArgName, Value,
                                 LongOptionsUseDoubleDash, HaveDoubleDash);
      if (!Handler || Handler->getFormattingFlag() != PositionalFormat) {
        ErrorParsing |= ProvidePositionalOption(ActivePositionalArg, argv[i], i);
        continue;
      }
    } else {
      ArgName = stripDashes(argv[i], HaveDoubleDash);
      Handler = LookupLongOption(*ChosenSubCommand, ArgName, Value,
                                 LongOptionsUseDoubleDash, HaveDoubleDash);
      // The split forms are tried after the full name, so an option called "ab" wins over the
      // group -a -b. Under the double-dash rule --ab is a long name and is not split.
      if (!Handler && !(LongOptionsUseDoubleDash && HaveDoubleDash))
        Handler = HandlePrefixedOrGroupedOption(ArgName, Value, ErrorParsing,
                                                OptionsMap);
      if (!Handler && SinkOpts.empty())
        LookupNearestOption(ArgName, OptionsMap, NearestHandlerString);
    }

    if (!Handler) {
      if (!SinkOpts.empty()) {
        // A sink receives the argument as it was typed, dashes included, and the empty name makes
        // its error messages begin with the help text.
        for (Option *SinkOpt : SinkOpts)
          ErrorParsing |= SinkOpt->addOccurrence(i, "", StringRef(argv[i]));
      } else {
        *Errs << ProgramName << ": Unknown command line argument '" << argv[i]
              << "'.  Try: '" << argv[0] << " --help'\n";
        if (!NearestHandlerString.empty())
          *Errs << ProgramName << ": Did you mean '"
                << suggestionPrefix(NearestHandlerString)
                << NearestHandlerString << "'?\n";
        ErrorParsing = true;
      }
      continue;
    }

    if (Handler->getFormattingFlag() == PositionalFormat) {
      if ((Handler->getMiscFlags() & PositionalEatsOptions) && !Value.empty()) {
        Handler->error("This argument does not take a value.\n"
                       "\tInstead, it consumes any positional arguments until "
                       "the next recognized option.",
                       StringRef(), *Errs);
        ErrorParsing = true;
      }
      ActivePositionalArg = Handler;
    } else {
      ErrorParsing |= ProvideOption(Handler, ArgName, Value, argc, argv, i);
    }
  }

  // Hand out the positional values.
  if (NumPositionalRequired > PositionalVals.size()) {
    *Errs << ProgramName
          << ": Not enough positional command line arguments specified!\n"
          << "Must specify at least " << NumPositionalRequired
          << " positional argument" << (NumPositionalRequired > 1 ? "s" : "")
          << ": See: " << argv[0] << " --help\n";
    ErrorParsing = true;
  } else if (!HasUnlimitedPositionals &&
             PositionalVals.size() > PositionalOpts.size()) {
    *Errs << ProgramName << ": Too many positional arguments specified!\n"
          << "Can specify at most " << PositionalOpts.size()
          << " positional arguments: See: " << argv[0] << " --help\n";
    ErrorParsing = true;
  } else if (!ConsumeAfterOpt) {
    // Required positionals take one value each; the others share the rest
    // in order, leaving enough for the required ones after them.
    unsigned ValNo = 0;
    // Take an any-number option A in front of an exactly-once option B, and the values x y z. One
    // value is held back, so A takes values while more than 1 is left, which gives it x and y, and
    // B gets z. The count was checked above, so a required option finds its value and NumVals -
    // ValNo does not wrap.
    size_t NumVals = PositionalVals.size();
    for (Option *Opt : PositionalOpts) {
      if (RequiresValue(Opt)) {
        ErrorParsing |= ProvidePositionalOption(
            Opt, PositionalVals[ValNo].first, PositionalVals[ValNo].second);
        ValNo++;
        --NumPositionalRequired;
      }

      bool Done = Opt->getNumOccurrencesFlag() == ExactlyOnce;
      // ExactlyOnce starts as done because it was served above. AtMostOnce becomes done before its
      // single value is passed. AtLeastOnce goes on with whatever is not held back.
      while (NumVals - ValNo > NumPositionalRequired && !Done) {
        if (Opt->getNumOccurrencesFlag() == AtMostOnce)
          Done = true;
        ErrorParsing |= ProvidePositionalOption(
            Opt, PositionalVals[ValNo].first, PositionalVals[ValNo].second);
        ValNo++;
      }
    }
  } else {
    // Every required positional takes its value in order; what is left
    // goes to the consume-after option.
    unsigned ValNo = 0;
    for (Option *Opt : PositionalOpts) {
      if (RequiresValue(Opt)) {
        ErrorParsing |= ProvidePositionalOption(
            Opt, PositionalVals[ValNo].first, PositionalVals[ValNo].second);
        ValNo++;
      }
    }
    // A single optional positional gets the first value and the consume-after option those behind
    // it. Without this step it would get none, since the loop above serves required ones.
    if (PositionalOpts.size() == 1 && ValNo == 0 && !PositionalVals.empty()) {
      ErrorParsing |= ProvidePositionalOption(
          PositionalOpts[0], PositionalVals[ValNo].first,
          PositionalVals[ValNo].second);
      ValNo++;
    }
    for (; ValNo != PositionalVals.size(); ++ValNo)
      ErrorParsing |= ProvidePositionalOption(ConsumeAfterOpt,
                                              PositionalVals[ValNo].first,
                                              PositionalVals[ValNo].second);
  }

  // Options that must be given.
  for (const auto &Opt : OptionsMap) {
    // addOccurrence has checked the upper limits; whether an option is missing can be told only
    // now that all arguments are read. The walk covers options in the name map, while unnamed
    // positionals are covered by the count check above.
    switch (Opt.second->getNumOccurrencesFlag()) {
    case ExactlyOnce:
    case AtLeastOnce:
      if (Opt.second->getNumOccurrences() == 0) {
        Opt.second->error("must be specified at least once!");
        ErrorParsing = true;
      }
      break;
    default:
      break;
    }
  }

  if (ErrorParsing) {
    if (!IgnoreErrors) {
      outs().flush();
      errs().flush();
      std::exit(1);
    }
    return false;
  }
  return true;
}

bool ParseCommandLineOptions(int argc, const char *const *argv,
                             StringRef Overview, raw_ostream *Errs,
                             const char *EnvVar,
                             bool LongOptionsUseDoubleDash) {
  anchorCoreOptions();

  SmallVector<const char *, 20> NewArgv;
  BumpPtrAllocator A;
  StringSaver Saver(A);
  // argv[0] is read without a test, so argc has to be at least 1.
  NewArgv.push_back(argv[0]);

  // The words of the environment variable come before the arguments.
  if (EnvVar) {
    // A variable holding "-v x" with the arguments a b gives the list argv[0], -v, x, a, b. An
    // unset variable adds nothing. @file words in the variable are expanded too, since the parser
    // expands the joined list.
    if (Optional<std::string> EnvValue = sys::Process::GetEnv(EnvVar))
      TokenizeGNUCommandLine(*EnvValue, Saver, NewArgv);
  }

  for (int I = 1; I < argc; ++I)
    NewArgv.push_back(argv[I]);
  int NewArgc = static_cast<int>(NewArgv.size());

  return GlobalParser->ParseCommandLineOptions(
      NewArgc, &NewArgv[0], Overview, Errs, LongOptionsUseDoubleDash);
}

// Help and version printing.

namespace {

using StrOptionPairVector = SmallVector<std::pair<const char *, Option *>, 128>;
using StrSubCommandPairVector =
    SmallVector<std::pair<const char *, SubCommand *>, 128>;

// The listable options of a map, each once, sorted by name.
void sortOpts(StringMap<Option *> &OptMap, StrOptionPairVector &Opts,
              bool ShowHidden) {
  // An option entered under several names would otherwise be listed once for each. It keeps the
  // first name the map yields, and that name decides its place in the sorted list.
  SmallPtrSet<Option *, 32> OptionSet;
  for (auto &I : OptMap) {
    if (I.second->getOptionHiddenFlag() == NeverInHelp)
      continue;
    if (I.second->getOptionHiddenFlag() == HiddenInHelp && !ShowHidden)
      continue;
    if (!OptionSet.insert(I.second).second)
      continue;
    // The pair points at the map's own key, so Opts is usable while the entries stay in the map.
    // The strcmp below relies on the keys ending in a null character.
    Opts.push_back(
        std::pair<const char *, Option *>(I.getKey().data(), I.second));
  }
  if (Opts.size() >= 2)
    std::sort(Opts.begin(), Opts.end(),
              [](const std::pair<const char *, Option *> &L,
                 const std::pair<const char *, Option *> &R) {
                return std::strcmp(L.first, R.first) < 0;
              });
}

void sortSubCommands(const SmallPtrSetImpl<SubCommand *> &SubMap,
                     StrSubCommandPairVector &Subs) {
  for (SubCommand *S : SubMap) {
    // ParseCommandLineOptions cannot select a sub-command without a name, so it is not offered
    // here.
    if (S->getName().empty())
      continue;
    Subs.push_back(std::make_pair(S->getName().data(), S));
  }
  std::sort(Subs.begin(), Subs.end(),
            [](const std::pair<const char *, SubCommand *> &L,
               const std::pair<const char *, SubCommand *> &R) {
              return StringRef(L.first) < StringRef(R.first);
            });
}

class HelpPrinter {
protected:
  const bool ShowHidden;

  void printSubCommands(StrSubCommandPairVector &Subs, size_t MaxSubLen) {
    for (const auto &S : Subs) {
      outs() << "  " << S.first;
      if (!S.second->getDescription().empty()) {
        // MaxSubLen is the longest name in this same list, so the difference does not wrap.
        outs().indent(static_cast<unsigned>(MaxSubLen - std::strlen(S.first)));
        outs() << " - " << S.second->getDescription();
      }
      outs() << "\n";
    }
  }

public:
  explicit HelpPrinter(bool ShowHidden) : ShowHidden(ShowHidden) {}
  virtual ~HelpPrinter() = default;

  // The step in which the flat and the grouped listing differ. printHelp does the rest and calls
  // this last, with the width of the widest entry in Opts.
  virtual void printOptions(StrOptionPairVector &Opts, size_t MaxArgLen) {
    for (const auto &Opt : Opts)
      Opt.second->printOptionInfo(MaxArgLen);
  }

  /// Giving the option prints the listing and ends the process.
  void operator=(bool Value) {
    if (!Value)
      return;
    printHelp();
    outs().flush();
    std::exit(0);
  }

  void printHelp();
};

class CategorizedHelpPrinter : public HelpPrinter {
public:
  // The class's own assignment operators hide the inherited one, and the using declaration below
  // brings it back. Without it "CategorizedPrinter = true" would not compile, because this
  // constructor is explicit and true cannot become a printer.
  explicit CategorizedHelpPrinter(bool ShowHidden) : HelpPrinter(ShowHidden) {}

  using HelpPrinter::operator=;

  void printOptions(StrOptionPairVector &Opts, size_t MaxArgLen) override {
    std::vector<OptionCategory *> SortedCategories;
    for (OptionCategory *Category : GlobalParser->RegisteredOptionCategories)
      SortedCategories.push_back(Category);
    std::sort(SortedCategories.begin(), SortedCategories.end(),
              [](const OptionCategory *A, const OptionCategory *B) {
                return A->getName() < B->getName();
              });

    // An option in two categories is listed under both. This map is ordered by address, so the
    // order of the output is taken from SortedCategories; within a category the options keep the
    // name order of Opts.
    std::map<OptionCategory *, std::vector<Option *>> CategorizedOptions;
    for (const auto &Opt : Opts)
      for (OptionCategory *Cat : Opt.second->Categories)
        CategorizedOptions[Cat].push_back(Opt.second);

    for (OptionCategory *Category : SortedCategories) {
      const std::vector<Option *> &CategoryOptions =
          CategorizedOptions[Category];
      bool IsEmptyCategory = CategoryOptions.empty();
      // A category counts as empty when none of its options got into Opts, which includes those
      // filtered out as hidden. It is left out of the normal listing and mentioned in the hidden
      // one.
      if (!ShowHidden && IsEmptyCategory)
        continue;

      outs() << "\n";
      outs() << Category->getName() << ":\n";
      if (!Category->getDescription().empty())
        outs() << Category->getDescription() << "\n\n";
      else
        outs() << "\n";

      if (IsEmptyCategory) {
        outs() << "  This option category has no options.\n";
        continue;
      }
      for (const Option *Opt : CategoryOptions)
        Opt->printOptionInfo(MaxArgLen);
    }
  }
};

void HelpPrinter::printHelp() {
  // Help describes the active sub-command, so the same option prints other text behind a
  // sub-command name. Help options act in the middle of parsing; ParseCommandLineOptions therefore
  // sets ProgramName, ProgramOverview and ActiveSubCommand before it looks at the options.
  SubCommand *Sub = GlobalParser->getActiveSubCommand();
  StringMap<Option *> &OptionsMap = Sub->OptionsMap;
  auto &PositionalOpts = Sub->PositionalOpts;
  Option *ConsumeAfterOpt = Sub->ConsumeAfterOpt;

  StrOptionPairVector Opts;
  sortOpts(OptionsMap, Opts, ShowHidden);

  StrSubCommandPairVector Subs;
  sortSubCommands(GlobalParser->RegisteredSubCommands, Subs);

  if (!GlobalParser->ProgramOverview.empty())
    outs() << "OVERVIEW: " << GlobalParser->ProgramOverview << "\n";

  if (Sub == &*TopLevelSubCommand) {
    outs() << "USAGE: " << GlobalParser->ProgramName;
    if (Subs.size() > 2)
      outs() << " [subcommand]";
    outs() << " [options]";
  } else {
    if (!Sub->getDescription().empty())
      outs() << "SUBCOMMAND '" << Sub->getName()
             << "': " << Sub->getDescription() << "\n\n";
    outs() << "USAGE: " << GlobalParser->ProgramName << " " << Sub->getName()
           << " [options]";
  }

  for (Option *Opt : PositionalOpts) {
    if (Opt->hasArgStr())
      outs() << " --" << Opt->ArgStr;
    outs() << " " << Opt->HelpStr;
  }

  if (ConsumeAfterOpt)
    outs() << " " << ConsumeAfterOpt->HelpStr;

  if (Sub == &*TopLevelSubCommand && !Subs.empty()) {
    size_t MaxSubLen = 0;
    for (const auto &S : Subs)
      MaxSubLen = std::max(MaxSubLen, std::strlen(S.first));
    outs() << "\n\n";
    outs() << "SUBCOMMANDS:\n\n";
    printSubCommands(Subs, MaxSubLen);
    outs() << "\n";
    outs() << "  Type \"" << GlobalParser->ProgramName
           << " <subcommand> --help\" to get more help on a specific "
              "subcommand";
  }

  outs() << "\n\n";

  // Taken over the filtered list, so a long option that is hidden does not widen the column of the
  // normal listing.
  size_t MaxArgLen = 0;
  for (const auto &Opt : Opts)
    MaxArgLen = std::max(MaxArgLen, Opt.second->getOptionWidth());

  outs() << "OPTIONS:\n";
  printOptions(Opts, MaxArgLen);
}

// The help options of "help" and "help-hidden": by category when there is
// more than one category.
class HelpPrinterWrapper {
  HelpPrinter &UncategorizedPrinter;
  CategorizedHelpPrinter &CategorizedPrinter;

public:
  explicit HelpPrinterWrapper(HelpPrinter &UncategorizedPrinter,
                              CategorizedHelpPrinter &CategorizedPrinter)
      : UncategorizedPrinter(UncategorizedPrinter),
        CategorizedPrinter(CategorizedPrinter) {}

  void operator=(bool Value);
};

class VersionPrinter {
public:
  void print() {
    raw_ostream &OS = outs();
    OS << "OXIL (" << OXIL_PROJECT_URL << "):\n  ";
    OS << "OXIL"
       << " version "
       << "10.0.1";
    OS << "\n  ";
    OS << "Optimized build";
    OS << ".\n";
    OS << "  Default target: " << sys::getDefaultTargetTriple() << '\n';
    std::string CPU = std::string(sys::getHostCPUName());
    if (CPU == "generic")
      CPU = "(unknown)";
    OS << "  Host CPU: " << CPU << '\n';
  }

  void operator=(bool OptionWasSpecified);
};

} // namespace

// The option library's own categories, printers and options, in the order
// in which they are built.
OptionCategory GeneralCategory("General options");

namespace {
// The flag says whether HiddenInHelp options are listed. Static objects of one source file are
// built from top to bottom, so the printers stand before the wrappers that refer to them, and both
// stand before the options that store into them.
HelpPrinter UncategorizedNormalPrinter(false);
HelpPrinter UncategorizedHiddenPrinter(true);
CategorizedHelpPrinter CategorizedNormalPrinter(false);
CategorizedHelpPrinter CategorizedHiddenPrinter(true);
HelpPrinterWrapper WrappedNormalPrinter(UncategorizedNormalPrinter,
                                        CategorizedNormalPrinter);
HelpPrinterWrapper WrappedHiddenPrinter(UncategorizedHiddenPrinter,
                                        CategorizedHiddenPrinter);
} // namespace

OptionCategory GenericCategory("Generic Options");

namespace {
// This option stores straight into the flat printer, whatever the number of categories, while
// "help" goes through a wrapper that chooses.
opt<HelpPrinter, true, parser<bool>> HLOp(
    "help-list",
    desc("Display list of available options (--help-list-hidden for more)"),
    location(UncategorizedNormalPrinter), HiddenInHelp, ValueDisallowed,
    cat(GenericCategory), sub(*AllSubCommands));

opt<HelpPrinter, true, parser<bool>>
    HLHOp("help-list-hidden", desc("Display list of all available options"),
          location(UncategorizedHiddenPrinter), HiddenInHelp, ValueDisallowed,
          cat(GenericCategory), sub(*AllSubCommands));

opt<HelpPrinterWrapper, true, parser<bool>>
    HOp("help", desc("Display available options (--help-hidden for more)"),
        location(WrappedNormalPrinter), ValueDisallowed, cat(GenericCategory),
        sub(*AllSubCommands));

// FallbackOption leaves the letter free: a program that defines its own -h keeps it, and others
// get this alias.
alias HOpA("h", desc("Alias for --help"), aliasopt(HOp), FallbackOption);

opt<HelpPrinterWrapper, true, parser<bool>>
    HHOp("help-hidden", desc("Display all available options"),
         location(WrappedHiddenPrinter), HiddenInHelp, ValueDisallowed,
         cat(GenericCategory), sub(*AllSubCommands));

opt<bool> PrintOptions(
    "print-options",
    desc("Print non-default options after command line parsing"),
    HiddenInHelp, init(false), cat(GenericCategory), sub(*AllSubCommands));

opt<bool> PrintAllOptions(
    "print-all-options",
    desc("Print all option values after command line parsing"), HiddenInHelp,
    init(false), cat(GenericCategory), sub(*AllSubCommands));

VersionPrinterTy OverrideVersionPrinter = nullptr;

VersionPrinter VersionPrinterInstance;

// No sub is given, so this option is registered in TopLevelSubCommand alone, unlike the help
// options above.
opt<VersionPrinter, true, parser<bool>>
    VersOp("version", desc("Display the version of this program"),
           location(VersionPrinterInstance), ValueDisallowed,
           cat(GenericCategory));
} // namespace

void HelpPrinterWrapper::operator=(bool Value) {
  if (!Value)
    return;
  // Both assignments below end in HelpPrinter::operator=, which prints and then exits the process,
  // so nothing behind them runs. The hidden flag has to change first, as printHelp gathers the
  // visible options at the time of the call.
  if (GlobalParser->RegisteredOptionCategories.size() > 1) {
    // The by-category listing offers the flat one.
    HLOp.setHiddenFlag(VisibleInHelp);
    CategorizedPrinter = true;
  } else {
    UncategorizedPrinter = true;
  }
}

void VersionPrinter::operator=(bool OptionWasSpecified) {
  if (!OptionWasSpecified)
    return;
  // A printer set by the program replaces the built-in text and is not added to it. In both cases
  // the process then ends with status 0.
  if (OverrideVersionPrinter) {
    OverrideVersionPrinter(outs());
  } else {
    print();
  }
  outs().flush();
  std::exit(0);
}

void PrintHelpMessage(bool Hidden, bool Categorized) {
  // printHelp is called directly and not by assigning true, so control returns to the caller
  // instead of ending the process. Grouping is decided by the argument here; the number of
  // registered categories plays no part.
  if (!Hidden && !Categorized)
    UncategorizedNormalPrinter.printHelp();
  else if (!Hidden && Categorized)
    CategorizedNormalPrinter.printHelp();
  else if (Hidden && !Categorized)
    UncategorizedHiddenPrinter.printHelp();
  else
    CategorizedHiddenPrinter.printHelp();
}

void SetVersionPrinter(VersionPrinterTy Func) {
  // An empty function brings back the built-in text, since VersionPrinter tests for one before
  // calling it.
  OverrideVersionPrinter = std::move(Func);
}

} // namespace cl
} // namespace oxil
