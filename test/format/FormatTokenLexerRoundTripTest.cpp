//===- FormatTokenLexerRoundTripTest.cpp - Tokens give the text back -----===//
//
// The whitespace range and the text of each format token, in order, cover
// the input exactly: each token's whitespace begins where the previous
// token's text ends and ends where its own text begins, and the end of file
// stands at the end. A leading byte-order mark and what follows a Ctrl-Z are
// left out; so are the tokens dropped from a conflict-marker line (their own
// tests are in FormatTokenLexerTest.cpp). Checked in every language over the
// sources of this repository and over generated texts.
//
//===----------------------------------------------------------------------===//

#include "FormatTokenTestSupport.h"

#include "gtest/gtest.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

using namespace quorl;
using namespace quorl::format;
using namespace quorl::format::tokentest;

namespace {

using LK = FormatStyle::LanguageKind;

const LK AllLanguages[] = {LK::Cpp,  LK::ObjC,  LK::Java,      LK::JavaScript,
                           LK::CSharp, LK::Proto, LK::TextProto, LK::Morvane};

bool isConflictMarker(const FormatToken &Tok) {
  return Tok.isOneOf(TokenType::ConflictStart, TokenType::ConflictAlternative,
                     TokenType::ConflictEnd);
}

/// An empty string when the tokens of Text cover it, else the first fault.
std::string checkCoverage(const std::string &Text, LK Language) {
  LexedText Lexed(Text, getOXILStyle(Language));
  const char *Buffer =
      Lexed.Env.getSourceManager().getBufferData(Lexed.Env.getFileID()).data();
  size_t Expected = 0;
  if (Text.size() >= 3 && std::memcmp(Text.data(), "\xEF\xBB\xBF", 3) == 0)
    Expected = 3;
  bool AfterConflictMarker = false;
  for (size_t I = 0; I < Lexed.Tokens.size(); ++I) {
    const FormatToken &Tok = *Lexed.Tokens[I];
    std::string Where = "token " + std::to_string(I) + " " + describe(Tok);
    size_t WhitespaceBegin = Lexed.offset(Tok.WhitespaceRange.getBegin());
    size_t WhitespaceEnd = Lexed.offset(Tok.WhitespaceRange.getEnd());
    if (Tok.TokenText.data() < Buffer ||
        Tok.TokenText.data() + Tok.TokenText.size() > Buffer + Text.size())
      return Where + ": text outside the buffer";
    size_t TextBegin = static_cast<size_t>(Tok.TokenText.data() - Buffer);
    bool StoppedAtCtrlZ = Tok.is(tok::end_of_file) && Expected < Text.size() &&
                          Text[Expected] == '\x1a';
    if (WhitespaceBegin != Expected && !StoppedAtCtrlZ &&
        !(AfterConflictMarker && WhitespaceBegin > Expected))
      return Where + ": whitespace begins at " +
             std::to_string(WhitespaceBegin) + ", expected " +
             std::to_string(Expected);
    // The raw lexer ends the text at a Ctrl-Z; the end of file stands at
    // the end of the buffer.
    bool EndsAtCtrlZ = Tok.is(tok::end_of_file) && WhitespaceEnd < Text.size() &&
                       Text[WhitespaceEnd] == '\x1a';
    if (WhitespaceEnd != TextBegin && !EndsAtCtrlZ)
      return Where + ": whitespace ends at " + std::to_string(WhitespaceEnd) +
             ", text begins at " + std::to_string(TextBegin);
    if (Lexed.offset(Tok.Tok.getLocation()) != TextBegin ||
        Tok.Tok.getLength() != Tok.TokenText.size())
      return Where + ": the raw token does not span the text";
    Expected = TextBegin + Tok.TokenText.size();
    AfterConflictMarker = isConflictMarker(Tok);
    if (Tok.is(tok::end_of_file)) {
      if (I + 1 != Lexed.Tokens.size())
        return Where + ": tokens after the end of file";
      if (Expected != Text.size())
        return Where + ": end of file at " + std::to_string(Expected);
      return "";
    }
  }
  return "no end-of-file token";
}

void expectCoverage(const std::string &Text, const std::string &Name) {
  for (LK Language : AllLanguages) {
    std::string Fault = checkCoverage(Text, Language);
    if (!Fault.empty()) {
      ADD_FAILURE() << Name << " (" << getLanguageName(Language).str()
                    << "): " << Fault << "\ninput: '"
                    << escape(Text.size() > 400 ? Text.substr(0, 400) : Text)
                    << "'";
      return;
    }
  }
}

TEST(FormatTokenLexerRoundTripTest, Examples) {
  const char *Texts[] = {
      "",
      "a",
      "\n",
      "\\",
      "\\\n",
      "a >> b << c <<< d >>>= e",
      "x // c  \t\ny",
      "a \\\n b\\\n\\\r\nc",
      "\tx = \"a\tb\";",
      "x = /ab[/]c/g; y = `a${b}c${`d${e}`}`;",
      "`a${ {b: 1} }c`",
      "@class $@\"x\" a?.b a ?? b foreach",
      "_T(\"x\") _T( \"y\" )",
      "# proto\nkey: 1 ## more",
      "// a \\\nb",
      "\xEF\xBB\xBFint x;",
      "a\x1a b",
  };
  for (const char *Text : Texts)
    expectCoverage(Text, "example");
}

TEST(FormatTokenLexerRoundTripTest, ConflictMarkerLinesDropTokens) {
  // The marker line keeps its first token; the others are dropped, and the
  // next token's whitespace begins behind them.
  LexedText Lexed("a\n<<<<<<< HEAD x\nb", getOXILStyle(LK::Cpp));
  ASSERT_EQ(4u, Lexed.Tokens.size());
  EXPECT_TRUE(Lexed.Tokens[1]->is(TokenType::ConflictStart));
  EXPECT_EQ(2u, Lexed.offset(Lexed.Tokens[1]->Tok.getLocation()));
  EXPECT_EQ(16u, Lexed.offset(Lexed.Tokens[2]->WhitespaceRange.getBegin()));
  EXPECT_EQ("\n", Lexed.whitespace(*Lexed.Tokens[2]));
  EXPECT_EQ(std::string(), checkCoverage("a\n<<<<<<< HEAD x\nb", LK::Cpp));
}

TEST(FormatTokenLexerRoundTripTest, ByteOrderMarkIsNoToken) {
  LexedText Lexed("\xEF\xBB\xBF  x", getOXILStyle(LK::Cpp));
  ASSERT_EQ(2u, Lexed.Tokens.size());
  EXPECT_EQ(3u, Lexed.offset(Lexed.Tokens[0]->WhitespaceRange.getBegin()));
  EXPECT_EQ("  ", Lexed.whitespace(*Lexed.Tokens[0]));
  EXPECT_EQ(2u, Lexed.Tokens[0]->OriginalColumn);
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
    static const char *const Suffixes[] = {
        ".cpp", ".h",   ".def", ".inc",  ".txt",  ".cmake", ".md",
        ".in",  ".expected", ".style", ".js", ".java", ".proto", ".cs"};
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

TEST(FormatTokenLexerRoundTripTest, RepositorySources) {
  std::vector<std::string> Files;
  collectSources(QUORL_SOURCE_ROOT, Files);
  ASSERT_GT(Files.size(), 50u) << "sources not found under "
                               << QUORL_SOURCE_ROOT;
  for (const std::string &Path : Files) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream SS;
    SS << In.rdbuf();
    expectCoverage(SS.str(), Path);
  }
}

TEST(FormatTokenLexerRoundTripTest, GeneratedTexts) {
  // Fragments that open the literals the lexer scans by itself, split and
  // merge operators, and make marker lines, so that every form meets the
  // end of the text.
  static const char *const Pieces[] = {
      "`",       "${",      "}",       "{",      "/",       "/=",   "[",
      "]",       "\\",      "\n",      "\r\n",   "\r",      "\"",   "'",
      "''",      "<<",      ">>",      ">>>=",   "<",       ">",    "=",
      "=======", "<<<<<<<", ">>>>>>>", "|||||||", "====",   ">>>> ", "<<<<",
      "#",       "##",      "@",       "$",      "_T",      "(",    ")",
      "// ",     "/*",      "*/",      " ",      "\t",      "\f",   "a",
      "1",       "?",       "?.",      "*",      "**=",     "!",    "++",
      "// quorl-format off", "\n// quorl-format on\n", "foreach", "class",
      "define",  "\xC3\xA4", "\xFF",   "\x1a",   "\xEF\xBB\xBF", "\\\n"};
  std::mt19937 Rng(20261227);
  std::uniform_int_distribution<int> PieceDist(
      0, static_cast<int>(sizeof(Pieces) / sizeof(Pieces[0])) - 1);
  std::uniform_int_distribution<int> ByteDist(0, 255);
  std::uniform_int_distribution<int> LenDist(0, 30);
  for (int Round = 0; Round != 2000; ++Round) {
    std::string Text;
    int Len = LenDist(Rng);
    for (int I = 0; I != Len; ++I) {
      if (Round % 5 == 0)
        Text += static_cast<char>(ByteDist(Rng));
      else
        Text += Pieces[PieceDist(Rng)];
    }
    expectCoverage(Text, "generated round " + std::to_string(Round));
  }
}

} // namespace
