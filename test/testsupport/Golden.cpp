/*
 * Finds the cases of a directory, runs a producer on each and compares the output with the stored
 * text, or stores it when updating. runGoldenDirectory lists the names and passes them one by one
 * to checkGoldenCase, which loads the case, calls the producer and hands the output to
 * matchesGoldenFile. Failures are recorded without stopping, so one run reports on the remaining
 * cases too.
 */
#include "test/testsupport/Golden.h"

#include "test/testsupport/Files.h"
#include "test/testsupport/TextMatchers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <iostream>

namespace testsupport {

namespace {

// The names NAME of the files NAME.Ext in Dir.
std::vector<std::string> namesWithExtension(const std::string &Dir,
                                            const std::string &Ext) {
  // A directory that cannot be opened gives an empty list, which runGoldenDirectory reports as
  // having no case.
  std::vector<std::string> Names;
  std::string Suffix = "." + Ext;
  if (DIR *D = ::opendir(Dir.c_str())) {
    while (dirent *E = ::readdir(D)) {
      std::string File = E->d_name;
      // The strict comparison leaves out a file named just ".in", whose case name would be empty.
      // "a.b.in" has 6 characters, the suffix 3, so the name is "a.b".
      if (File.size() > Suffix.size() &&
          File.compare(File.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
        Names.push_back(File.substr(0, File.size() - Suffix.size()));
    }
    ::closedir(D);
  }
  // readdir promises no order, and the binary search in runGoldenDirectory needs a sorted list.
  std::sort(Names.begin(), Names.end());
  return Names;
}

} // namespace

std::string GoldenCase::path(const std::string &Ext) const {
  return Dir + "/" + Name + "." + Ext;
}

bool GoldenCase::hasSide(const std::string &Ext) const {
  return exists(path(Ext));
}

std::string GoldenCase::side(const std::string &Ext) const {
  return readFile(path(Ext));
}

std::vector<std::string> GoldenCase::sideLines(const std::string &Ext) const {
  std::vector<std::string> Lines;
  std::string Text = side(Ext);
  size_t Start = 0;
  // For "a\n\nb", Start takes the values 0, 2 and 3: "a" is added, the empty line at 2 is skipped,
  // and "b" ends at the text's size because no newline follows it.
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    if (End != Start)
      Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}

bool updatingGolden() {
  const char *V = std::getenv("QUORL_UPDATE_GOLDEN");
  return V && *V && std::string(V) != "0";
}

std::vector<std::string> goldenCaseNames(const std::string &Dir) {
  return namesWithExtension(Dir, "in");
}

std::string goldenTestName(const std::string &CaseName) {
  std::string Out;
  // "c++-11" becomes "c___11". The cast matters because isalnum is undefined for negative char
  // values.
  for (char C : CaseName)
    Out += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
  return Out.empty() ? "_" : Out;
}

GoldenCase loadGoldenCase(const std::string &Dir, const std::string &Name) {
  GoldenCase C;
  C.Dir = Dir;
  C.Name = Name;
  // The failure is not fatal: the case is still returned, with an empty Input, and the producer
  // runs on it.
  if (!readFile(C.path("in"), C.Input))
    ADD_FAILURE() << "cannot read " << C.path("in");
  return C;
}

::testing::AssertionResult matchesGoldenFile(const std::string &ExpectedPath,
                                             const std::string &Actual) {
  if (updatingGolden()) {
    std::string Old;
    bool Had = readFile(ExpectedPath, Old);
    // A file that already matches is not rewritten. Had makes sure that a missing file is created
    // even when Actual is empty.
    if (Had && Old == Actual)
      return ::testing::AssertionSuccess();
    if (!writeFile(ExpectedPath, Actual))
      return ::testing::AssertionFailure() << "cannot write " << ExpectedPath;
    std::cerr << "updated " << ExpectedPath << "\n";
    return ::testing::AssertionSuccess();
  }
  std::string Expected;
  bool Had = readFile(ExpectedPath, Expected);
  // Without Had, empty output would pass against a missing file.
  if (Had && Expected == Actual)
    return ::testing::AssertionSuccess();
  ::testing::AssertionResult R = ::testing::AssertionFailure();
  if (!Had)
    R << "missing " << ExpectedPath
      << " (QUORL_UPDATE_GOLDEN=1 writes it from the output)\n";
  return R << "output differs from " << ExpectedPath << ":\n"
           << unifiedDiff(Expected, Actual, ExpectedPath, "output");
}

void checkGoldenCase(const std::string &Dir, const std::string &Name,
                     const GoldenProducer &Produce) {
  // Adds the case's name to failures the producer itself reports, not just to a mismatch.
  SCOPED_TRACE("golden case " + Dir + "/" + Name);
  GoldenCase C = loadGoldenCase(Dir, Name);
  std::string Output = Produce(C);
  EXPECT_TRUE(matchesGoldenFile(C.path("expected"), Output));
}

void runGoldenDirectory(const std::string &Dir, const GoldenProducer &Produce) {
  std::vector<std::string> Names = goldenCaseNames(Dir);
  EXPECT_FALSE(Names.empty()) << "no golden case (NAME.in) in " << Dir;
  // An expected file without its input would otherwise go unnoticed, since only the .in files make
  // cases.
  for (const std::string &Orphan : namesWithExtension(Dir, "expected"))
    EXPECT_TRUE(std::binary_search(Names.begin(), Names.end(), Orphan))
        << Dir << "/" << Orphan << ".expected has no " << Orphan << ".in";
  for (const std::string &Name : Names)
    checkGoldenCase(Dir, Name, Produce);
}

} // namespace testsupport
