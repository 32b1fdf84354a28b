/*
 * Runs the Itanium demangler on small hand-written names and compares the printed text, then
 * exercises its arena and small vector directly. Most tests are tables of mangled and expected
 * text that pass through the demangle helper, which turns the C-style result into a std::string
 * and frees it. The remaining tests call itaniumDemangle themselves, to check buffer ownership,
 * reported sizes and status values. Malformed, cyclic and very deeply nested names must be refused
 * with a null result rather than crash or hang.
 */
#include "demangle/Demangle.h"
#include "demangle/DemangleUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace oxil;
using namespace oxil::itanium_demangle;

namespace {

struct DemangledCase {
  const char *Mangled;
  const char *Demangled;
};

// Demangles through the entry point, as the crash-trace printer does; an
// empty optional text stands for a refused name.
std::string demangle(const char *Mangled, int *StatusOut = nullptr) {
  // A value none of the tests expects, so a call that returns without writing the status is
  // noticed.
  int Status = 12345;
  // With no buffer passed in, the result is allocated for the caller, who must release it with
  // std::free; that is why the text is copied before the free below.
  char *Out = itaniumDemangle(Mangled, nullptr, nullptr, &Status);
  if (StatusOut)
    *StatusOut = Status;
  // A null result becomes the text "<failed>", which lets a table list refused names beside
  // ordinary output.
  if (Out == nullptr)
    return "<failed>";
  std::string Result(Out);
  std::free(Out);
  return Result;
}

// Takes a half-open range and demands success for each row, so a row expecting "<failed>" cannot
// go through here. The trace adds the mangled name to a failure, since the comparison itself shows
// only the two outputs.
void checkTable(const DemangledCase *Begin, const DemangledCase *End) {
  for (const DemangledCase *C = Begin; C != End; ++C) {
    SCOPED_TRACE(C->Mangled);
    int Status = 12345;
    std::string Got = demangle(C->Mangled, &Status);
    EXPECT_EQ(C->Demangled, Got);
    EXPECT_EQ(demangle_success, Status);
  }
}

TEST(DemangleTest, ArgumentChecks) {
  char Buffer[16] = "untouched";
  int Status = 0;
  EXPECT_EQ(nullptr, itaniumDemangle(nullptr, nullptr, nullptr, &Status));
  EXPECT_EQ(demangle_invalid_args, Status);
  Status = 0;
  // A buffer without a size is refused because its capacity is unknown. The refusal must come
  // before the buffer is written to, which the unchanged text confirms.
  EXPECT_EQ(nullptr, itaniumDemangle("_Z1fv", Buffer, nullptr, &Status));
  EXPECT_EQ(demangle_invalid_args, Status);
  EXPECT_STREQ("untouched", Buffer);
  // The status pointer is optional.
  EXPECT_EQ(nullptr, itaniumDemangle(nullptr, nullptr, nullptr, nullptr));
}

TEST(DemangleTest, TopLevel) {
  // One or two underscores before the Z start an ordinary symbol, three or four a block
  // invocation, and anything else is read as a bare type, so "i" gives int. A suffix from the
  // first dot on is kept in parentheses for an ordinary symbol, but dropped for a block, as is the
  // block's number. "_Z3foo" has no parameter types, so it prints without parentheses, while the v
  // in "_Z3foov" stands for an empty list.
  static const DemangledCase Cases[] = {
      {"_Z3foov", "foo()"},
      {"__Z3foov", "foo()"},
      {"_Z3foo", "foo"},
      {"_Z3foov.cold.1", "foo() (.cold.1)"},
      {"_Z3foov.cold", "foo() (.cold)"},
      {"___Z3foov_block_invoke", "invocation function for block in foo()"},
      {"___Z3foov_block_invoke_12", "invocation function for block in foo()"},
      {"____Z3foov_block_invoke.5", "invocation function for block in foo()"},
      {"i", "int"},
      {"PKc", "char const*"},
  };
  checkTable(std::begin(Cases), std::end(Cases));
}

TEST(DemangleTest, RefusedNames) {
  // Substitutions count S_, S0_, S1_ as entries 0, 1, 2, so S1_ asks for a third entry that does
  // not exist. In the seven-digit float row, 3f80000E is taken as the eight digits and the next E
  // ends the literal, which leaves the argument list without an E of its own.
  static const char *const Cases[] = {
      "_Z3foovx",                 // text left over
      "___Z3foov_block_invoke_",  // '_' needs a number
      "main",                     // "unsigned long" then "ain"
      "",                         //
      "_Z",                       //
      "Dk", "k",                  // no such built-in types
      "S_",                       // empty substitution table
      "_Z1fS1_",                  // entry past the table
      "_ZN1A1fEvDk",              //
      "sr1A1x",                   // qualifier list without 'E'
      "_Z1fILb2EEvv",             // boolean literal other than 0 or 1
      "_Z1fILDn0EEvv",            // only LDnE names nullptr
      "_Z1fILf3f80000EEvv",       // seven digits: 'E' taken as the eighth
      "_Z1fILf3f80000gEEvv",      // not a hexadecimal digit
      "_Z1fIXfl2ssfp_EEvv",       // fold over an operator outside the list
      "_ZGR1x0",                  // sequence id without its '_'
      "_ZTC1A5B",                 // construction vtable without '_'
      "_Z1fIXsZ1xEEvv",           // sizeof... of neither kind of parameter
      "_Z1fIXmmEEvv",             // decrement without an operand
      "_Z1fIXliEEvv",             // operator name with no expression form
      "_Z1fIT_Evv",               // template parameter naming nothing
      "_Z3fooILT_EEvv",           // a literal of a template parameter
  };
  for (const char *Mangled : Cases) {
    SCOPED_TRACE(Mangled);
    int Status = 0;
    EXPECT_EQ("<failed>", demangle(Mangled, &Status));
    EXPECT_EQ(demangle_invalid_mangled_name, Status);
  }
}

TEST(DemangleTest, Declarators) {
  // A type can print on both sides of what it wraps: for PA10_i the array puts int before "(*)"
  // and [10] after it. In "_Z1fIiEPFvcEv" the return type, a pointer to function, wraps the whole
  // of f<int>() in the same way. References collapse, so && applied to int& stays int&. Qualifiers
  // print as const, volatile, restrict whatever their order in the name. A pointer to objc_object
  // with a protocol becomes id<Fo> and loses its star, while one to another class keeps it.
  static const DemangledCase Cases[] = {
      {"PA10_i", "int (*) [10]"},
      {"PFivE", "int (*)()"},
      {"PPA3_i", "int (**) [3]"},
      {"RFvvE", "void (&)()"},
      {"_Z1fIRiEvOT_", "void f<int&>(int&)"},
      {"_Z1fIOiEvOT_", "void f<int&&>(int&&)"},
      {"_Z1fIRiEvRT_", "void f<int&>(int&)"},
      {"3fooI3barIiEE", "foo<bar<int> >"},
      {"_Z1fIJEEviDpT_", "void f<>(int)"},
      {"M1AKFvvE", "void (A::*)() const"},
      {"M1AFivE", "int (A::*)()"},
      {"M1Ai", "int A::*"},
      {"KPc", "char* const"},
      {"rVKi", "int const volatile restrict"},
      {"A10_i", "int [10]"},
      {"A_i", "int []"},
      {"A2_A3_i", "int [2][3]"},
      {"FivE", "int ()"},
      {"PFvvE", "void (*)()"},
      {"PDoFvvE", "void (*)() noexcept"},
      {"PDwiEFvvE", "void (*)() throw(int)"},
      {"FvvRE", "void () &"},
      {"FvvOE", "void () &&"},
      {"Dv4_f", "float vector[4]"},
      {"Dv4_p", "pixel vector[4]"},
      {"Dv_f", "float vector[]"},
      {"Cd", "double complex"},
      {"Gd", "double imaginary"},
      {"Ts1A", "struct A"},
      {"Tu1U", "union U"},
      {"Te1E", "enum E"},
      {"U3fooi", "int foo"},
      {"PU12objcproto2Fo11objc_object", "id<Fo>"},
      {"PU12objcproto2Fo1X", "X<Fo>*"},
      {"Dn", "std::nullptr_t"},
      {"Da", "auto"},
      {"Dc", "decltype(auto)"},
      {"u5vfoo1", "vfoo1"},
      {"_Z1fPFPFivEvE", "f(int (* (*)())())"},
      {"_Z1fv", "f()"},
      {"_Z1fPFviE", "f(void (*)(int))"},
      {"_Z1fIiEPFvcEv", "void (*f<int>())(char)"},
  };
  checkTable(std::begin(Cases), std::end(Cases));
}

TEST(DemangleTest, SubstitutionOrder) {
  // Entries are numbered as components complete, and built-in types get none. In "_Z1fPKcS0_" char
  // const is S_ and char const* is S0_; in "_ZN1A1BIiE1fES1_" the entries are A, A::B and
  // A::B<int>, so S1_ is the last. Ss prints as std::string when used as a type, but a constructor
  // or destructor needs the class's real name, so there it is spelled out as basic_string with its
  // arguments.
  static const DemangledCase Cases[] = {
      {"_Z1f1AS_", "f(A, A)"},
      {"_Z1fPKcS_", "f(char const*, char const)"},
      {"_Z1fPKcS0_", "f(char const*, char const*)"},
      {"_ZN1A1BIiE1fES1_", "A::B<int>::f(A::B<int>)"},
      {"_ZNSt6vectorIiE9push_backERKi",
       "std::vector<int>::push_back(int const&)"},
      {"_ZN1AC1Ev", "A::A()"},
      {"_ZN1AD0Ev", "A::~A()"},
      {"_ZNSsD1Ev", "std::basic_string<char, std::char_traits<char>, "
                    "std::allocator<char> >::~basic_string()"},
      {"_ZNSsC1Ev", "std::basic_string<char, std::char_traits<char>, "
                    "std::allocator<char> >::basic_string()"},
      {"_ZNSaIcEC1Ev", "std::allocator<char>::allocator()"},
      {"_ZNSt8ios_base4InitC1Ev", "std::ios_base::Init::Init()"},
      {"_Z1fSs", "f(std::string)"},
      {"_Z1fSo", "f(std::ostream)"},
      {"_Z1fSaIcE", "f(std::allocator<char>)"},
      {"_Z1fSt6vectorIiSaIiEE", "f(std::vector<int, std::allocator<int> >)"},
  };
  checkTable(std::begin(Cases), std::end(Cases));
}

TEST(DemangleTest, Names) {
  // A templated function carries its return type ahead of its parameters: in "_ZN1A1fIiEEvv" the
  // first v is the return type and the second the empty list. Conversion operators such as
  // "_ZN1AIiEcvT_Ev" carry none. Discriminators of local names and thunk offsets are parsed but
  // not printed. Unnamed types and lambdas number from the second one on, so E_ gives 'lambda' and
  // E0_ gives 'lambda0'. In 3__14list the length 3 takes "__1", and the 4 then begins "4list".
  static const DemangledCase Cases[] = {
      {"_ZN1A1fEv", "A::f()"},
      {"_ZNK1A1fEv", "A::f() const"},
      {"_ZNR1A1fEv", "A::f() &"},
      {"_ZNO1A1fEv", "A::f() &&"},
      {"_ZNVK1A1fEv", "A::f() const volatile"},
      {"_Z1fIiEvT_", "void f<int>(int)"},
      {"_ZZ1fvE1x", "f()::x"},
      {"_ZZ1fvEs", "f()::string literal"},
      {"_ZZ1fvE1x_0", "f()::x"},
      {"_ZZ1fvE1x__12_", "f()::x"},
      {"_ZZ1fvEd_1x", "f()::x"},
      {"_ZN12_GLOBAL__N_11fEv", "(anonymous namespace)::f()"},
      {"_Z1fB5cxx11v", "f[abi:cxx11]()"},
      {"_ZTV1A", "vtable for A"},
      {"_ZTT1A", "VTT for A"},
      {"_ZTI1A", "typeinfo for A"},
      {"_ZTS1A", "typeinfo name for A"},
      {"_ZThn8_N1A1fEv", "non-virtual thunk to A::f()"},
      {"_ZTv0_n24_N1A1fEv", "virtual thunk to A::f()"},
      {"_ZTch0_h16_N1A1fEv", "covariant return thunk to A::f()"},
      {"_ZTC1A0_1B", "construction vtable for B-in-A"},
      {"_ZTW1x", "thread-local wrapper routine for x"},
      {"_ZTH1x", "thread-local initialization routine for x"},
      {"_ZGVZ1fvE1x", "guard variable for f()::x"},
      {"_ZGR1x", "reference temporary for x"},
      {"_ZGR1x_", "reference temporary for x"},
      {"_ZGR1x0_", "reference temporary for x"},
      {"_ZN1AcviEv", "A::operator int()"},
      {"_Zli2_xPKc", "operator\"\" _x(char const*)"},
      {"_ZNKSt3foo1fEv", "std::foo::f() const"},
      {"_ZSt4swapv", "std::swap()"},
      {"_Z1fIJidEEvDpT_", "void f<int, double>(int, double)"},
      {"_ZN1AplERKS_", "A::operator+(A const&)"},
      {"_ZN1AixEi", "A::operator[](int)"},
      {"_ZN1AclEv", "A::operator()()"},
      {"_ZN1AnwEm", "A::operator new(unsigned long)"},
      {"_ZN1AdaEPv", "A::operator delete[](void*)"},
      {"_ZN1AssERKS_", "A::operator<=>(A const&)"},
      {"_ZN1Av01xEv", "A::operator x()"},
      {"_ZN1A1BUt_E", "A::B::'unnamed'"},
      {"_ZN1AUt0_E", "A::'unnamed0'"},
      {"_ZZ4mainENKUliE_clEi", "main::'lambda'(int)::operator()(int) const"},
      {"_ZZ4mainENKUlvE0_clEv", "main::'lambda0'()::operator()() const"},
      {"_ZN1AUb_E", "A::'block-literal'"},
      {"_ZN1AUlTyT_E_E", "A::'lambda'<typename $T>($T)"},
      {"_ZN1AUlTyTyT_T0_E_E", "A::'lambda'<typename $T, typename $T0>($T, "
                              "$T0)"},
      {"_ZN1AUlTnivE_E", "A::'lambda'<int $N>()"},
      {"_ZN1AUlTtTyEvE_E",
       "A::'lambda'<template<typename $T> typename $TT>()"},
      {"_ZN1AUlTpTyvE_E", "A::'lambda'<typename ...$T>()"},
      {"_ZZ1fvENKUlT_E_clIiEEDaS_", "auto f()::'lambda'(auto)::operator()<int>(auto) const"},
      {"_ZDC1a1bE", "[a, b]"},
      {"_ZN1AIiEcvT_Ev", "A<int>::operator int()"},
      {"_ZN1A1fIiEEvv", "void A::f<int>()"},
      {"_ZN1A1fEUa9enable_ifIXgtfp_Li0EEEi", "A::f(int) [enable_if:((fp) > (0))]"},
      {"_ZN1BCI11AEi", "B::B(int)"},
      {"_ZNSt3__14listIiE5clearEv", "std::__1::list<int>::clear()"},
  };
  checkTable(std::begin(Cases), std::end(Cases));
}

TEST(DemangleTest, Expressions) {
  // X and E enclose an expression used as a template argument. A greater-than there gets an extra
  // pair of parentheses, since a bare > would read as the end of the argument list; less-than
  // needs none. Integer literals use a suffix where the type has one (5u, 5ul) and a cast
  // otherwise, as in (short)7. An underscore after pp selects the prefix form. In the refused
  // "ti1A" row, the type after t is i, and 1A is left over where the closing E should be.
  static const DemangledCase Cases[] = {
      {"DTplfp_fp_E", "decltype((fp) + (fp))"},
      {"_Z1fIXgtfp_fp_EEvv", "void f<((fp) > (fp))>()"},
      {"_Z1fIXltfp_fp_EEvv", "void f<(fp) < (fp)>()"},
      {"_Z1fIXdlfp_EEvv", "void f<delete fp>()"},
      {"_Z1fIXgsdafp_EEvv", "void f<::delete[] fp>()"},
      {"_Z1fIXgsnwfp__iEEEvv", "void f<::operator new (fp)int>()"},
      {"_Z1fIXnwfp__iEEEvv", "void f<new (fp)int>()"},
      {"_Z1fIXnw_ipiLi1ELi2EEEEvv", "void f<new int(1, 2)>()"},
      {"_Z1fIXnaiEEEvv", "<failed>"},
      {"_Z1fIXgs1xEEvv", "void f<::x>()"},
      {"_Z1fIXsr1AE1xEEvv", "void f<A::x>()"},
      {"_Z1fIXgssr1A1BE1xEEvv", "void f<::A::B::x>()"},
      {"_Z1fI1AEvDTsrT_1xE", "void f<A>(decltype(A::x))"},
      {"_Z1fIiEvDTstT_E", "void f<int>(decltype(sizeof (int)))"},
      {"_Z1fIXLi5EEEvv", "void f<5>()"},
      {"_Z1fIXLin5EEEvv", "void f<-5>()"},
      {"_Z1fIXLj5EEEvv", "void f<5u>()"},
      {"_Z1fIXLm5EEEvv", "void f<5ul>()"},
      {"_Z1fIXLy5EEEvv", "void f<5ull>()"},
      {"_Z1fIXLn5EEEvv", "void f<(__int128)5>()"},
      {"_Z1fIXLc65EEEvv", "void f<(char)65>()"},
      {"_Z1fIXLs7EEEvv", "void f<(short)7>()"},
      {"_Z1fIXL1E5EEEvv", "void f<(E)5>()"},
      {"_Z1fILb1EEvv", "void f<true>()"},
      {"_Z1fILb0EEvv", "void f<false>()"},
      {"_Z1fIXLDnEEEvv", "void f<nullptr>()"},
      {"_Z1fIXLA6_KcEEEvv", "void f<\"<char const [6]>\">()"},
      {"_Z1fIXLUlvE_EEEvv", "void f<[](){...}>()"},
      {"_Z1fIXLUliE_EEEvv", "void f<[](int){...}>()"},
      {"_Z1fILZ1gvEEvv", "void f<g()>()"},
      {"_Z1fIXadL_Z1gvEEEvv", "void f<&(g())>()"},
      {"_Z1fIXspfp_EEvv", "void f<fp...>()"},
      {"_Z1fIXfL0p1_EEvv", "void f<fp1>()"},
      {"_Z1fIXfp0_EEvv", "void f<fp0>()"},
      {"_Z1fIXdtfp_1xEEvv", "void f<fp.x>()"},
      {"_Z1fIXptfp_1xEEvv", "void f<fp->x>()"},
      {"_Z1fIXdsfp_fp_EEvv", "void f<fp.*fp>()"},
      {"_Z1fIXclL_Z1gvEfp_EEEvv", "void f<g()(fp)>()"},
      {"_Z1fIXcvifp_EEvv", "void f<(int)(fp)>()"},
      {"_Z1fIXcvi_fp_fp_EEEvv", "void f<(int)(fp, fp)>()"},
      {"_Z1fIXscifp_EEvv", "void f<static_cast<int>(fp)>()"},
      {"_Z1fIXquLb1ELi1ELi2EEEvv", "void f<(true) ? (1) : (2)>()"},
      {"_Z1fIXixfp_Li0EEEvv", "void f<(fp)[0]>()"},
      {"_Z1fIXpp_fp_EEvv", "void f<++(fp)>()"},
      {"_Z1fIXppfp_EEvv", "void f<(fp)++>()"},
      {"_Z1fIXngfp_EEvv", "void f<-(fp)>()"},
      {"_Z1fIXtrEEvv", "void f<throw>()"},
      {"_Z1fIXtwLi1EEEvv", "void f<throw 1>()"},
      {"_Z1fIXszfp_EEvv", "void f<sizeof (fp)>()"},
      {"_Z1fIXatiEEvv", "void f<alignof (int)>()"},
      {"_Z1fIXnxfp_EEvv", "void f<noexcept (fp)>()"},
      {"_Z1fIXtiiEEvv", "void f<typeid (int)>()"},
      {"_Z1fIXilLi1ELi2EEEEvv", "void f<{1, 2}>()"},
      {"_Z1fIXtliLi1EEEEvv", "void f<int{1}>()"},
      {"_Z1fIXildi1xLi1EEEEvv", "void f<{.x = 1}>()"},
      {"_Z1fIXildxLi0ELi1EEEEvv", "void f<{[0] = 1}>()"},
      {"_Z1fIXildXLi0ELi3ELi1EEEEvv", "void f<{[0 ... 3] = 1}>()"},
      {"_Z1fIXildxLi0Edi1xLi1EEEEvv", "void f<{[0].x = 1}>()"},
      {"_Z1fIJiiEEvDTsZT_E", "void f<int, int>(decltype(sizeof...(int, int)))"},
      {"_Z1fIXsZfp_EEvv", "void f<sizeof... (fp)>()"},
      {"_Z1fIXsPiiEEEvv", "void f<sizeof... (int, int)>()"},
      {"_Z1fIXfrplfp_EEvv", "void f<((fp...) + ...)>()"},
      {"_Z1fIXflplfp_EEvv", "void f<(... + (fp...))>()"},
      {"_Z1fIXfLplLi0Efp_EEvv", "void f<(0 + ... + (fp...))>()"},
      {"_Z1fIXfRplfp_Li0EEEvv", "void f<((fp...) + ... + 0)>()"},
      {"_Z1fIJiiEEvDTfrplfp_E", "void f<int, int>(decltype(((fp...) + ...)))"},
      {"_Z1fIXdnT_EEvv", "<failed>"},
      {"_Z1fI1AEvDTdtfp_dn1AE", "void f<A>(decltype(fp.~A))"},
      {"_Z1fI1AEvDTdtfp_onplE", "void f<A>(decltype(fp.operator+))"},
      {"_Z1fI1AEvDTdtfp_onplIiEE", "void f<A>(decltype(fp.operator+<int>))"},
      {"_Z1fIXu8__uuidofti1AEEvv", "<failed>"},
      {"_Z1fIXu8__uuidoft1AEEvv", "void f<__uuidof(A)>()"},
      {"_Z1fIXu8__uuidofzfp_EEvv", "void f<__uuidof(fp)>()"},
      {"_Z1fIXsrN1A1BE1xEEvv", "<failed>"},
      {"_Z1fI1AEvDTsrNT_1BE1xE", "void f<A>(decltype(A::B::x))"},
      {"_Z1fIiEvPAstT__i", "void f<int>(int (*) [sizeof (int)])"},
      {"_Z1fIiEvDv_fDvstT__f",
       "void f<int>(float vector[], float vector[sizeof (int)])"},
      {"_Z1fIiEvPDOLb1EEFvvE", "void f<int>(void (*)() noexcept(true))"},
  };
  // Compares the text only, because this table mixes refused names with accepted ones and
  // checkTable would demand success for both.
  for (const DemangledCase &C : Cases) {
    SCOPED_TRACE(C.Mangled);
    EXPECT_EQ(C.Demangled, demangle(C.Mangled));
  }
}

TEST(DemangleTest, FloatingLiterals) {
  // The C library decides how "%a" writes the digits; each literal prints
  // the library's text of the value with the type's suffix.
  char Expected[64];
  // The literal holds the bits of the value as hexadecimal digits, highest first: 3f800000 is 1.0
  // as an IEEE single.
  std::snprintf(Expected, sizeof(Expected), "void f<%af>()", 1.0f);
  EXPECT_EQ(Expected, demangle("_Z1fIXLf3f800000EEEvv"));
  std::snprintf(Expected, sizeof(Expected), "void f<%a>()", 2.5);
  EXPECT_EQ(Expected, demangle("_Z1fIXLd4004000000000000EEEvv"));
  // The 20 digits are the ten bytes of the x87 extended format, so this check assumes a platform
  // whose long double has that layout.
  std::snprintf(Expected, sizeof(Expected), "void f<%LaL>()", 1.0L);
  EXPECT_EQ(Expected, demangle("_Z1fIXLe3fff8000000000000000EEEvv"));
  // Upper-case digits are read with the same values.
  std::snprintf(Expected, sizeof(Expected), "void f<%af>()", -1.5f);
  // The minus sign comes from the top bit of BFC00000, not from an n prefix as in integer
  // literals.
  EXPECT_EQ(Expected, demangle("_Z1fIXLfBFC00000EEEvv"));
}

TEST(DemangleTest, CallerBufferIsGrownAndSizeReported) {
  // S2_ is the class with its arguments: some_long, some_long::namespace and klass take S_, S0_
  // and S1_, and klass<int> comes fourth.
  const char *Mangled = "_ZN9some_long9namespace5klassIiE6methodEPKcRKS2_";
  const char *Text = "some_long::namespace::klass<int>::method(char const*, "
                     "some_long::namespace::klass<int> const&)";
  // The buffer must come from malloc because the call may have to grow it, and 4 bytes are too few
  // for this text. After success only Out may be used and freed, since Buf may point to memory
  // already released.
  char *Buf = static_cast<char *>(std::malloc(4));
  size_t N = 4;
  int Status = 1;
  char *Out = itaniumDemangle(Mangled, Buf, &N, &Status);
  ASSERT_NE(nullptr, Out);
  EXPECT_EQ(demangle_success, Status);
  EXPECT_STREQ(Text, Out);
  // On return the size is the length of the text with its terminating null, not the capacity of
  // the buffer.
  EXPECT_EQ(std::strlen(Text) + 1, N);
  std::free(Out);

  size_t M = 0;
  Out = itaniumDemangle("_Z3foov", nullptr, &M, nullptr);
  ASSERT_NE(nullptr, Out);
  EXPECT_EQ(std::strlen("foo()") + 1, M);
  std::free(Out);

  // A refused name leaves the caller's buffer and size alone.
  char *Kept = static_cast<char *>(std::malloc(8));
  std::strcpy(Kept, "kept");
  size_t K = 8;
  // Ownership stays with the caller on failure, so Kept is still valid and is freed here, unlike
  // Buf above.
  EXPECT_EQ(nullptr, itaniumDemangle("_Z3foovx", Kept, &K, &Status));
  EXPECT_EQ(demangle_invalid_mangled_name, Status);
  EXPECT_STREQ("kept", Kept);
  EXPECT_EQ(8u, K);
  std::free(Kept);
}

TEST(DemangleTest, ReferenceCycleIsRefused) {
  // The conversion operator's type names, through a forward reference, a
  // reference to itself; collapsing it would never end.
  int Status = 0;
  // A is S_, T_ is S0_ and the reference to T_ is S1_. The argument list then binds T_ to S1_, so
  // following T_ leads to a reference to T_ again.
  EXPECT_EQ("<failed>", demangle("_ZN1AcvRT_IS1_EEv", &Status));
  EXPECT_EQ(demangle_invalid_mangled_name, Status);
  // A forward reference resolved to an ordinary argument is fine.
  EXPECT_EQ("A::operator int<int>()", demangle("_ZN1AcvT_IiEEv"));
}

// Four constructs are nested in turn: template arguments, pointers, qualified names and vendor
// qualifiers. Each has to meet a depth limit of its own accord, in parsing or in printing, since a
// limit in one construct would not stop the others. The last case keeps such a limit from being
// set too low: 100 pointer levels must still print as int followed by 100 stars.
TEST(DemangleTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // 100,000 nested template-argument lists, and as many pointer levels.
  const int Depth = 100000;
  std::string Templates = "_Z1f";
  for (int I = 0; I < Depth; ++I)
    Templates += "I1A";
  Templates += "i";
  Templates.append(Depth, 'E');
  Templates += "v";
  int Status = 0;
  EXPECT_EQ("<failed>", demangle(Templates.c_str(), &Status));
  EXPECT_EQ(demangle_invalid_mangled_name, Status);

  std::string Pointers(Depth, 'P');
  Pointers += "i";
  EXPECT_EQ("<failed>", demangle(Pointers.c_str()));

  std::string Nested = "_ZN";
  for (int I = 0; I < Depth; ++I)
    Nested += "1a";
  Nested += "Ev";
  EXPECT_EQ("<failed>", demangle(Nested.c_str()));

  std::string Vendor;
  for (int I = 0; I < Depth; ++I)
    Vendor += "U1q";
  Vendor += "i";
  EXPECT_EQ("<failed>", demangle(Vendor.c_str()));

  // Moderate nesting, as real names have, still demangles.
  std::string Modest = "_Z1f";
  std::string Expected = "f(";
  for (int I = 0; I < 100; ++I) {
    Modest += "P";
  }
  Modest += "i";
  Expected += "int" + std::string(100, '*') + ")";
  EXPECT_EQ(Expected, demangle(Modest.c_str()));
}

TEST(DemangleTest, EmptyLeadingListElementLeavesNoSeparator) {
  // An empty pack first among the parameters.
  EXPECT_EQ("void f<>(int)", demangle("_Z1fIJEEvDpT_i"));
  // The pack is empty and T0_ is int, so the second element is the first one to print, in the
  // template arguments and in the parameters alike. A separator therefore cannot be chosen by an
  // element's position.
  EXPECT_EQ("void f<int>(int)", demangle("_Z1fIJEiEvDpT_T0_"));
}

TEST(DemangleTest, ArenaBlocks) {
  BumpPointerAllocator A;
  // The block inside the object counts, so a fresh arena already has one.
  EXPECT_EQ(1u, A.getNumBlocks());
  void *First = A.allocate(1);
  EXPECT_TRUE(A.isInInitialBlock(First));
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(First) % 16);
  // A size of 0 takes no room.
  EXPECT_EQ(static_cast<char *>(First) + 16, A.allocate(0));
  // Filling the in-object block makes the arena take a new one.
  for (int I = 0; I < 300; ++I) {
    void *P = A.allocate(24);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(P) % 16);
  }
  EXPECT_LT(1u, A.getNumBlocks());
  size_t Before = A.getNumBlocks();
  // One request larger than a block gets a block of its own; small requests
  // go on in the current block.
  void *Big = A.allocate(5000);
  // Writing the full 5,000 bytes lets a block that is too short show up as memory corruption.
  std::memset(Big, 0xab, 5000);
  EXPECT_EQ(Before + 1, A.getNumBlocks());
  void *Small1 = A.allocate(16);
  void *Small2 = A.allocate(16);
  // Adjacent addresses and an unchanged block count show that the large block did not become the
  // current one; otherwise the space left in the earlier block would be lost.
  EXPECT_EQ(static_cast<char *>(Small1) + 16, Small2);
  EXPECT_EQ(Before + 1, A.getNumBlocks());
  // Drops the extra blocks and starts again in the object's own block, so pointers handed out
  // earlier must not be used after this.
  A.reset();
  EXPECT_EQ(1u, A.getNumBlocks());
  EXPECT_TRUE(A.isInInitialBlock(A.allocate(8)));
}

// With 8-byte pointers, an array of 700 parameters takes 5,600 bytes, more than the 5,000 that
// ArenaBlocks shows getting a block of its own.
TEST(DemangleTest, LongNamesUseManyArenaBlocks) {
  // Enough parameters that nodes and one node array outgrow a block.
  std::string Mangled = "_Z1f";
  std::string Expected = "f(";
  for (int I = 0; I < 700; ++I) {
    Mangled += "PKi";
    Expected += I ? ", int const*" : "int const*";
  }
  Expected += ")";
  EXPECT_EQ(Expected, demangle(Mangled.c_str()));
}

TEST(DemangleTest, PODSmallVectorMovesAndGrows) {
  PODSmallVector<int, 4> V;
  for (int I = 0; I < 3; ++I)
    V.push_back(I);
  // Three elements fit the capacity of 4 and a hundred do not, so this move and the one back into
  // V cover a vector before and after it has grown. A moved-from vector must be empty and usable
  // again, which the later push into W relies on.
  PODSmallVector<int, 4> W = std::move(V);
  EXPECT_TRUE(V.empty());
  ASSERT_EQ(3u, W.size());
  EXPECT_EQ(2, W[2]);
  for (int I = 3; I < 100; ++I)
    W.push_back(I);
  EXPECT_EQ(99, W.back());
  V = std::move(W);
  EXPECT_TRUE(W.empty());
  ASSERT_EQ(100u, V.size());
  for (int I = 0; I < 100; ++I)
    EXPECT_EQ(I, V[I]);
  // The argument is the size to keep, not the number to remove: 100 elements become 10, not 90.
  V.dropBack(10);
  EXPECT_EQ(10u, V.size());
  W.push_back(7);
  EXPECT_EQ(7, W.back());
}

} // namespace
