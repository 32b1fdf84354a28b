// A small program with a representative set of command-line options, run by
// CommandLineProgramTest.cpp: it parses its arguments and prints the value of
// every option it declares, so tests see exactly what parsing did.
//
// OPTIONS_DEMO_MODE picks extra set-ups before parsing:
//   hide      hide every option outside "Demo options" and the generic ones
//   required  add an option that must be given exactly once
//   consume   add a required positional and a consume-after list
//   errs      parse with an error stream given (standard output)
//   version   install a version printer of the program's own
//   env       take extra words from OPTIONS_DEMO_ARGS

#include "support/CommandLine.h"
#include "support/raw_ostream.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace oxil;

namespace {

cl::OptionCategory DemoCat("Demo options");
cl::OptionCategory ExtraCat("Extra demo options",
                            "Options that show the rest of the library.");

// One-letter switches: groupable behind one dash.
cl::opt<bool> A("a", cl::desc("Switch a"), cl::cat(DemoCat));
cl::opt<bool> B("b", cl::desc("Switch b"), cl::cat(DemoCat));
cl::opt<bool> C("c", cl::desc("Switch c"), cl::cat(DemoCat));
cl::opt<unsigned> J("j", cl::desc("Jobs (needs a value)"), cl::cat(DemoCat));

cl::opt<bool> Verbose("verbose", cl::desc("Print more"), cl::init(false),
                      cl::cat(DemoCat));
cl::alias VerboseAlias("V", cl::desc("Alias for --verbose"),
                       cl::aliasopt(Verbose));

cl::opt<int> Count("count", cl::desc("A signed number"), cl::cat(DemoCat));
cl::opt<unsigned> Limit("limit", cl::desc("An unsigned number\n"
                                          "with a second help line"),
                        cl::init(10), cl::cat(DemoCat));
cl::opt<unsigned long long> Seed("seed", cl::desc("A 64-bit number"),
                                 cl::cat(DemoCat));
cl::opt<std::string> Name("name", cl::desc("A text"), cl::init("none"),
                          cl::value_desc("who"), cl::cat(DemoCat));
cl::opt<cl::boolOrDefault> Mode("mode", cl::desc("Three states"),
                                cl::cat(ExtraCat));

cl::list<std::string> Include("I", cl::desc("Directories (prefix)"),
                              cl::PrefixFormat, cl::cat(ExtraCat));
cl::list<std::string> Define("D", cl::desc("Definitions (prefix only)"),
                             cl::PrefixOnlyFormat, cl::cat(ExtraCat));
cl::list<unsigned> Offsets("offsets", cl::desc("Numbers, comma-separated"),
                           cl::SplitAtCommas, cl::cat(ExtraCat));
cl::opt<bool> Both("both", cl::desc("In two categories"), cl::cat(DemoCat),
                   cl::cat(ExtraCat));

cl::opt<std::string> Secret("secret", cl::desc("A hidden text"),
                            cl::HiddenInHelp, cl::cat(DemoCat));
cl::opt<bool> Ghost("ghost", cl::desc("Never listed"), cl::NeverInHelp,
                    cl::cat(DemoCat));
cl::opt<bool> Plain("plain", cl::desc("Left in the general category"));

cl::list<std::string> Files(cl::PositionalFormat, cl::desc("<files>"),
                            cl::cat(DemoCat));

bool modeIs(const char *Mode) {
  const char *Env = std::getenv("OPTIONS_DEMO_MODE");
  return Env && std::strstr(Env, Mode);
}

void printList(const char *Label, const cl::list<std::string> &L) {
  outs() << Label << " =";
  for (size_t I = 0; I < L.size(); ++I)
    outs() << " " << L[I] << "@" << L.getPosition(static_cast<unsigned>(I));
  outs() << "\n";
}

} // namespace

int main(int argc, char **argv) {
  cl::opt<std::string> *Must = nullptr;
  cl::opt<std::string> *Input = nullptr;
  cl::list<std::string> *Rest = nullptr;
  if (modeIs("required"))
    Must = new cl::opt<std::string>("must", cl::desc("Must be given"),
                                    cl::ExactlyOnce, cl::cat(DemoCat));
  if (modeIs("consume")) {
    Input = new cl::opt<std::string>(cl::PositionalFormat, cl::desc("<input>"),
                                     cl::ExactlyOnce, cl::cat(DemoCat));
    Rest = new cl::list<std::string>(cl::ConsumeAfter, cl::desc("<rest>..."),
                                     cl::cat(DemoCat));
  }
  if (modeIs("hide"))
    cl::HideUnrelatedOptions(DemoCat);
  if (modeIs("version"))
    cl::SetVersionPrinter(
        [](raw_ostream &OS) { OS << "options-demo version 1\n"; });

  bool Ok = cl::ParseCommandLineOptions(
      argc, argv, "a program that shows its options\n",
      modeIs("errs") ? &outs() : nullptr,
      modeIs("env") ? "OPTIONS_DEMO_ARGS" : nullptr);
  // Only reached on failure when an error stream was given.
  if (!Ok)
    outs() << "parse failed\n";

  outs() << "a=" << A << " b=" << B << " c=" << C << " j=" << J
         << " verbose=" << Verbose << "\n";
  outs() << "count=" << Count << " limit=" << Limit << " seed=" << Seed
         << " name=" << Name << " mode=" << static_cast<int>(Mode) << "\n";
  printList("I", Include);
  printList("D", Define);
  outs() << "offsets =";
  for (unsigned O : Offsets)
    outs() << " " << O;
  outs() << "\n";
  outs() << "both=" << Both << " secret=" << Secret << " ghost=" << Ghost
         << " plain=" << Plain << "\n";
  printList("files", Files);
  if (Must)
    outs() << "must=" << *Must << "\n";
  if (Input)
    outs() << "input=" << *Input << "\n";
  if (Rest)
    printList("rest", *Rest);
  return Ok ? 0 : 3;
}
