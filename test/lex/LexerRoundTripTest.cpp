//===- LexerRoundTripTest.cpp - Tokens give the text back -----------------===//
//
// In whitespace-keeping raw mode the tokens of a text, taken by location and
// length, put together give the text again: every byte lies in exactly one
// token, in order. Only a byte-order mark at the start and what follows a
// Ctrl-Z under Microsoft extensions are left out. Checked over the sources
// of this repository and over generated junk, under several languages.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"

#include "gtest/gtest.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

using namespace quorl;
using namespace quorl::lextest;

namespace {

std::vector<LangOptions> languageVariants() {
  return {makeOptions(CXX20, MS | ObjC), makeOptions(CXX17),
          makeOptions(CXX14, Trigraphs | Digraphs), makeOptions(CXX11),
          makeOptions(CXX03, Digraphs), makeOptions(C11, NoDollar),
          makeOptions(C99, Trigraphs), makeOptions(C89, MS)};
}

/// Lexes Text and returns an empty string when the tokens reproduce it (and,
/// with Restarts, a lexer started at each token gives that token again), or
/// a description of the first fault.
std::string checkRoundTrip(const std::string &Text, const LangOptions &LO,
                           bool Restarts) {
  const char *Start = Text.data();
  const char *End = Start + Text.size();
  Lexer L(SourceLocation::getFileLoc(TestFileOffset), LO, Start, Start, End);
  L.setExtendedTokenMode(2);

  size_t Expected = 0;
  if (Text.size() >= 3 && std::memcmp(Start, "\xEF\xBB\xBF", 3) == 0)
    Expected = 3;
  const size_t Stop = Text.size();

  Token T;
  for (size_t Count = 0;; ++Count) {
    if (Count > Text.size() + 1)
      return "more tokens than bytes";
    L.LexFromRawLexer(T);
    size_t Offset = T.getLocation().getRawEncoding() - TestFileOffset;
    if (T.is(tok::end_of_file)) {
      if (Offset != Text.size() || T.getLength() != 0)
        return "end of file at " + std::to_string(Offset);
      if (Expected != Stop) {
        // Only a Ctrl-Z under Microsoft extensions may end the text early.
        if (!LO.MicrosoftExtensions || Text[Expected] != 26)
          return "end of file after " + std::to_string(Expected) + " of " +
                 std::to_string(Text.size()) + " bytes";
      }
      return "";
    }
    if (Offset != Expected)
      return "token at " + std::to_string(Offset) + ", expected at " +
             std::to_string(Expected) + " (" +
             tok::getTokenName(T.getKind()) + ")";
    if (T.getLength() == 0)
      return "empty token at " + std::to_string(Offset);
    if (Restarts) {
      // A lexer built where this token starts, as the formatter builds one
      // after scanning ahead by itself, cuts the same token.
      Lexer Again(SourceLocation::getFileLoc(TestFileOffset), LO, Start,
                  Start + Offset, End);
      Again.setExtendedTokenMode(2);
      Token U;
      Again.LexFromRawLexer(U);
      if (U.getKind() != T.getKind() || U.getLength() != T.getLength() ||
          U.getLocation() != T.getLocation())
        return "a lexer started at " + std::to_string(Offset) + " cuts " +
               tok::getTokenName(U.getKind()) + " of " +
               std::to_string(U.getLength()) + " bytes instead of " +
               tok::getTokenName(T.getKind()) + " of " +
               std::to_string(T.getLength());
    }
    Expected += T.getLength();
    if (Expected > Text.size())
      return "token past the end at " + std::to_string(Offset);
  }
}

void expectRoundTrip(const std::string &Text, const std::string &Name,
                     bool Restarts = true) {
  for (const LangOptions &LO : languageVariants()) {
    std::string Fault = checkRoundTrip(Text, LO, Restarts);
    if (!Fault.empty()) {
      ADD_FAILURE() << Name << ": " << Fault << "\ninput: '"
                    << escape(Text.size() > 400 ? Text.substr(0, 400) : Text)
                    << "'";
      return;
    }
  }
}

TEST(LexerRoundTripTest, Examples) {
  const char *Texts[] = {
      "", "a", "\n", "\\", "\\\n", "a\\\n", "\\\r\n\\\n \\", "/*", "/* *",
      "/*/", "//", "// \\\n", "\"", "'", "R\"", "R\"x(", "R\"x(a)x", "u8'",
      "\\u", "\\u00", "\\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F", "\xC0\x80",
      "??", "?\?/", "?\?/\n", "0x1e+", "1'", "'\\", "\"\\", "<::>", "%:%",
      "\x1a", "a\x1a" "b", "\xEF\xBB\xBF", "\xEF\xBB\xBFx", "\xEF\xBB",
      "x\\  \n\\\t\r\ny", "/* *\\\n/", "/* *\\ \r\n/ x", "/* *?\?/\n/",
      "#include <a.h>\n#define X(a) a##b #a\n", "a<=>b<<<c>>>d",
  };
  for (const char *Text : Texts)
    expectRoundTrip(Text, "example");
  // NUL bytes inside the text.
  expectRoundTrip(std::string("a\0b\0\0\"\0\"/*\0*/'\0'//\0\n", 20), "nul");
}

/// Every regular file under Dir whose name ends in one of the source
/// suffixes.
void collectSources(const std::string &Dir, std::vector<std::string> &Out) {
  DIR *D = opendir(Dir.c_str());
  if (!D)
    return;
  while (dirent *E = readdir(D)) {
    std::string Name = E->d_name;
    if (Name.empty() || Name[0] == '.' || Name == "build")
      continue;
    std::string Path = Dir + "/" + Name;
    struct stat St;
    if (lstat(Path.c_str(), &St) != 0)
      continue;
    if (S_ISDIR(St.st_mode)) {
      collectSources(Path, Out);
      continue;
    }
    if (!S_ISREG(St.st_mode))
      continue;
    static const char *const Suffixes[] = {".cpp", ".h", ".def", ".inc",
                                           ".txt", ".cmake", ".md"};
    for (const char *S : Suffixes) {
      size_t N = std::strlen(S);
      if (Name.size() > N && Name.compare(Name.size() - N, N, S) == 0) {
        Out.push_back(Path);
        break;
      }
    }
  }
  closedir(D);
}

TEST(LexerRoundTripTest, RepositorySources) {
  // This file lies in test/lex/ of the repository.
  std::string Root = __FILE__;
  for (int I = 0; I != 3; ++I)
    Root = Root.substr(0, Root.rfind('/'));
  std::vector<std::string> Files;
  collectSources(Root, Files);
  ASSERT_GT(Files.size(), 50u) << "sources not found under " << Root;
  for (const std::string &Path : Files) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream SS;
    SS << In.rdbuf();
    expectRoundTrip(SS.str(), Path, /*Restarts=*/false);
  }
}

TEST(LexerRoundTripTest, GeneratedJunk) {
  // Fragments that open literals, comments and splices, mixed with random
  // bytes, so that every unterminated form meets the buffer end.
  static const char *const Pieces[] = {
      "\"",   "'",    "R\"",   "R\"ab(", ")ab\"", "u8",  "u8R\"(", "L'",
      "/*",   "*/",   "//",    "\\",     "\\\n",  "\\ \r\n", "?\?/",  "?\?=",
      "\n",   "\r",   "\t",    " ",      "\f",    "\v",  "\\u",    "\\U0001",
      "00e9", "\xC3", "\xA9",  "\xE2\x80\x8B",    "\xFF", "\x1a",  "0x1e",
      "+",    "-",    "'0",    "_s",     "sv",    "<",   "=",      ">",
      ":",    "%",    "#",     "@",      ".",     "...", "x",      "$"};
  std::mt19937 Rng(20261221);
  std::uniform_int_distribution<int> PieceDist(
      0, static_cast<int>(sizeof(Pieces) / sizeof(Pieces[0])) - 1);
  std::uniform_int_distribution<int> ByteDist(0, 255);
  std::uniform_int_distribution<int> LenDist(0, 40);
  for (int Round = 0; Round != 3000; ++Round) {
    std::string Text;
    int Len = LenDist(Rng);
    for (int I = 0; I != Len; ++I) {
      if (Round % 4 == 0)
        Text += static_cast<char>(ByteDist(Rng));
      else
        Text += Pieces[PieceDist(Rng)];
    }
    expectRoundTrip(Text, "junk round " + std::to_string(Round));
  }
}

} // namespace
