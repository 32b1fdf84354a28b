#include "demangle/Demangle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace oxil;

namespace {

TEST(DemangleTest, ArgumentChecksAndStatus) {
  char Buffer[16] = "untouched";
  size_t Len = sizeof(Buffer);
  struct Case {
    const char *Name;
    char *Buf;
    size_t *N;
    int Status;
  } Cases[] = {
      {nullptr, nullptr, nullptr, demangle_invalid_args},
      {"_Z1fv", Buffer, nullptr, demangle_invalid_args},
      // Until the grammar is in the library every name is refused, and the
      // caller prints the symbol as it is.
      {"_Z1fv", nullptr, nullptr, demangle_invalid_mangled_name},
      {"_Z1fv", Buffer, &Len, demangle_invalid_mangled_name},
      {"main", nullptr, nullptr, demangle_invalid_mangled_name},
      {"", nullptr, nullptr, demangle_invalid_mangled_name},
  };
  for (const Case &C : Cases) {
    int Status = 12345;
    char *Out = itaniumDemangle(C.Name, C.Buf, C.N, &Status);
    EXPECT_EQ(nullptr, Out) << (C.Name ? C.Name : "(null)");
    EXPECT_EQ(C.Status, Status) << (C.Name ? C.Name : "(null)");
    std::free(Out);
  }
  // A refused name leaves the caller's buffer and length alone.
  EXPECT_STREQ("untouched", Buffer);
  EXPECT_EQ(sizeof(Buffer), Len);
  // The status pointer is optional.
  EXPECT_EQ(nullptr, itaniumDemangle(nullptr, nullptr, nullptr, nullptr));
}

} // namespace
