//===- ObjCHeaderGuessTest.cpp - Objective-C headers told by their code ---===//

#include "format/FormatStyle.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::format;

namespace {

using LK = FormatStyle::LanguageKind;

// Checks how guessLanguage tells Objective-C from C++, from two sides. This test keeps the name
// "a.h" and varies the code, so the code alone decides; the next one keeps Objective-C code and
// varies the name, to show when the code counts at all.
TEST(ObjCHeaderGuessTest, ObjectiveCCodeInAHeader) {
  struct Row {
    const char *Code;
    LK Language;
  };
  static const Row Rows[] = {
      {"@interface Foo\n@end\n", LK::ObjC},
      {"@class Foo;\n", LK::ObjC},
      {"NSString *s;\n", LK::ObjC},
      {"CGRect r;\n", LK::ObjC},
      {"void f() {\n  x = @\"a\";\n}\n", LK::ObjC},
      {"x = @[a];\n", LK::ObjC},
      {"x = @{a : b};\n", LK::ObjC},
      {"x = @1;\n", LK::ObjC},
      {"typedef NS_ENUM(int, E) { A };\n", LK::ObjC},
      {"- (void)foo;\n", LK::ObjC},
      {"void f() {\n  [obj message:1];\n}\n", LK::ObjC},
      {"void (^b)(int);\n", LK::ObjC},
      {"@property int x;\n", LK::ObjC},
      // C++ that looks alike.
      {"int x;\n", LK::Cpp},
      {"[[nodiscard]] int f();\n", LK::Cpp},
      {"auto l = [](int a) { return a; };\n", LK::Cpp},
      {"x = a[1];\n", LK::Cpp},
      {"NSStringX s;\n", LK::Cpp},
      {"", LK::Cpp},
      // The last parsing run decides: here it takes the #else branch.
      {"#if A\nNSString *s;\n#else\nint y;\n#endif\n", LK::Cpp},
      {"NSString *s;\n#if A\nint x;\n#else\nint y;\n#endif\n", LK::ObjC},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Code);
    // A mismatch is traced by the code itself, as the rows have no names. Empty code must give
    // Cpp, the result when nothing points to Objective-C.
    EXPECT_EQ(R.Language, guessLanguage("a.h", R.Code));
  }
}

// Only ".h" and names without an extension are looked into.
TEST(ObjCHeaderGuessTest, WhichNamesAreExamined) {
  const char *ObjC = "@interface Foo\n@end\n";
  EXPECT_EQ(LK::ObjC, guessLanguage("a.h", ObjC));
  EXPECT_EQ(LK::ObjC, guessLanguage("dir/Makefile", ObjC));
  EXPECT_EQ(LK::ObjC, guessLanguage("", ObjC));
  EXPECT_EQ(LK::Cpp, guessLanguage("a.hpp", ObjC));
  // The extension is compared with its case: "a.H" is not taken for ".h", so its Objective-C code
  // is ignored.
  EXPECT_EQ(LK::Cpp, guessLanguage("a.H", ObjC));
  EXPECT_EQ(LK::Cpp, guessLanguage("a.cpp", ObjC));
  // Here the name decides: the same "int x;" gives Cpp under "a.h" in the table above.
  EXPECT_EQ(LK::ObjC, guessLanguage("a.m", "int x;\n"));
}

} // namespace
