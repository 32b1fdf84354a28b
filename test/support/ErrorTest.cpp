/*
 * Checks how errors are built, joined, handled and turned into codes, then how the two
 * value-or-error wrappers hold, move and give up their contents. Errors travel by move: a test
 * makes one with str or make_error, inspects it, then hands it to a consuming call such as
 * toString, handleErrors or errorToErrorCode, so inspection has to come first. Ownership is
 * checked through CountingError::Destroyed, a static shared by the tests, which a counting test
 * sets to 0 before it makes its payloads.
 */
#include "support/Error.h"
#include "support/ErrorOr.h"
#include "support/raw_ostream.h"

#include "test/testsupport/TextMatchers.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

using namespace oxil;

namespace {

// Compared character by character, both as the category's message for code 3 and as the tail of
// the fatal line, so a change to the wording has to be made here and in the library together.
const char InconvertibleText[] =
    "Inconvertible error value. An error has occurred that could not be "
    "converted to a known std::error_code. Please file a bug.";

using testsupport::exactly;

// The code is an ordinary errno-style one, so these errors can be converted by errorToErrorCode
// without ending the process.
Error str(const char *Msg) {
  return createStringError(std::make_error_code(std::errc::invalid_argument),
                           Msg);
}

/// The messages of E's payloads in order, consuming E; a list is reported
/// as its members.
std::vector<std::string> members(Error E) {
  std::vector<std::string> Out;
  // Taking the common base class makes the handler accept whatever payload arrives, so nothing is
  // left unhandled. A success value runs no handler and gives an empty vector.
  handleAllErrors(std::move(E), [&](const ErrorInfoBase &EI) {
    Out.push_back(EI.message());
  });
  return Out;
}

/// A payload that counts its destructions.
class CountingError : public ErrorInfo<CountingError> {
public:
  // This ID and DerivedError's both hold 0, so their values cannot tell the classes apart; what
  // differs is the address of each static.
  static char ID;
  // Keeps its value from one test to the next in the same process. A DerivedError adds one too,
  // since its destruction runs this class's destructor once.
  static int Destroyed;
  int Tag;
  explicit CountingError(int Tag) : Tag(Tag) {}
  ~CountingError() override { ++Destroyed; }
  void log(raw_ostream &OS) const override { OS << "counting " << Tag; }
  // An error code is needed for conversion; io_error differs from the invalid_argument that str
  // uses.
  std::error_code convertToErrorCode() const override {
    return std::make_error_code(std::errc::io_error);
  }
};
char CountingError::ID = 0;
int CountingError::Destroyed = 0;

/// A subclass: handlers written for CountingError accept it too.
class DerivedError : public ErrorInfo<DerivedError, CountingError> {
public:
  static char ID;
  // The 99 passes through ErrorInfo to CountingError's constructor and ends up in Tag, where
  // HandlersMatchByClass looks for it.
  DerivedError() : ErrorInfo(99) {}
};
char DerivedError::ID = 0;

TEST(ErrorTest, ToString) {
  EXPECT_EQ("", toString(Error::success()));
  EXPECT_EQ("a", toString(str("a")));
  EXPECT_EQ("a\nb", toString(joinErrors(str("a"), str("b"))));
  // An empty message still takes its place between separators: "a", "" and "c" give two newlines
  // in a row.
  EXPECT_EQ("a\n\nc",
            toString(joinErrors(joinErrors(str("a"), str("")), str("c"))));
}

TEST(ErrorTest, ListLog) {
  Error E = joinErrors(str("a"), str("b"));
  ASSERT_TRUE(E.isA<ErrorList>());
  EXPECT_EQ(ErrorList::classID(), E.dynamicClassID());
  std::string Out;
  raw_string_ostream OS(Out);
  E.getPayload()->log(OS);
  // Unlike toString, the list's own log writes a heading and ends each member with a newline, the
  // last one included.
  EXPECT_EQ("Multiple errors:\na\nb\n", OS.str());
  EXPECT_EQ("Multiple errors:\na\nb\n", E.getPayload()->message());
  EXPECT_EQ(std::error_code(int(ErrorErrorCode::MultipleErrors),
                            ErrorErrorCategory()),
            E.getPayload()->convertToErrorCode());

  // Handlers that accept no member give the list back, rebuilt in order.
  Error Rest = handleErrors(std::move(E), [](const CountingError &) {});
  ASSERT_TRUE(Rest.isA<ErrorList>());
  EXPECT_EQ("Multiple errors:\na\nb\n", Rest.getPayload()->message());
  EXPECT_EQ(nullptr, Error(Error::success()).getPayload());
  consumeError(std::move(Rest));
}

TEST(ErrorTest, JoinFlattens) {
  struct Row {
    const char *Name;
    // A function rather than a stored Error, because the table is const and an Error has to be
    // moved out to be consumed.
    std::function<Error()> Make;
    std::vector<std::string> Members;
  };
  const Row Rows[] = {
      {"[a,b]+c",
       [] { return joinErrors(joinErrors(str("a"), str("b")), str("c")); },
       {"a", "b", "c"}},
      {"a+[b,c]",
       [] { return joinErrors(str("a"), joinErrors(str("b"), str("c"))); },
       {"a", "b", "c"}},
      {"[a,b]+[c,d]",
       [] {
         return joinErrors(joinErrors(str("a"), str("b")),
                           joinErrors(str("c"), str("d")));
       },
       {"a", "b", "c", "d"}},
      {"a+success", [] { return joinErrors(str("a"), Error::success()); },
       {"a"}},
      {"success+a", [] { return joinErrors(Error::success(), str("a")); },
       {"a"}},
      {"success+success",
       [] { return joinErrors(Error::success(), Error::success()); },
       {}},
  };
  for (const Row &R : Rows) {
    Error E = R.Make();
    // Joining with success adds no member, so a single error stays a plain payload and is not
    // wrapped in a list. This has to be asked before members consumes E.
    EXPECT_EQ(R.Members.size() >= 2, E.isA<ErrorList>()) << R.Name;
    EXPECT_EQ(R.Members, members(std::move(E))) << R.Name;
  }
}

TEST(ErrorTest, HandlersMatchByClass) {
  CountingError::Destroyed = 0;
  // A handler for the base class accepts a subclass; one for StringError
  // does not.
  int Handled = 0;
  Error E = make_error<DerivedError>();
  // No handler matches, so the same payload comes back in Rest and is not destroyed; the count of
  // 1 further down depends on that.
  Error Rest = handleErrors(std::move(E), [&](const StringError &) {
    ADD_FAILURE() << "wrong handler";
  });
  ASSERT_TRUE(Rest);
  EXPECT_TRUE(Rest.isA<CountingError>());
  EXPECT_TRUE(Rest.isA<DerivedError>());
  EXPECT_FALSE(Rest.isA<StringError>());
  // A handler that returns nothing marks the error as handled: the result is success and the
  // payload is deleted, which brings Destroyed to 1.
  Error None = handleErrors(std::move(Rest), [&](CountingError &C) {
    EXPECT_EQ(99, C.Tag);
    ++Handled;
  });
  EXPECT_FALSE(None);
  EXPECT_EQ(1, Handled);
  EXPECT_EQ(1, CountingError::Destroyed);

  // A handler may return a new error; the members of a list are handled
  // one by one and the results joined in order.
  Error L = joinErrors(make_error<CountingError>(1),
                       joinErrors(str("keep"), make_error<CountingError>(2)));
  // The members are 1, "keep", 2. Tag 1 becomes success and drops out, "keep" matches no handler
  // and passes through, and tag 2 is replaced by "two". The handler owns its payload through the
  // unique_ptr, so both counting payloads die there and Destroyed goes from 1 to 3.
  Error Out = handleErrors(
      std::move(L),
      [](std::unique_ptr<CountingError> C) -> Error {
        return C->Tag == 2 ? str("two") : Error::success();
      });
  EXPECT_EQ((std::vector<std::string>{"keep", "two"}), members(std::move(Out)));
  EXPECT_EQ(3, CountingError::Destroyed);
}

TEST(ErrorTest, UnexaminedErrorIsSimplyDeleted) {
  CountingError::Destroyed = 0;
  {
    Error E = make_error<CountingError>(1);
    (void)E;
  }
  EXPECT_EQ(1, CountingError::Destroyed);
  Error A = make_error<CountingError>(2);
  A = make_error<CountingError>(3); // overwriting deletes the old payload
  EXPECT_EQ(2, CountingError::Destroyed);
  // The move hands over the payload pointer without destroying anything, so the count stays at 2
  // until consumeError.
  Error B = std::move(A);
  EXPECT_FALSE(A); // moved-from is success
  EXPECT_TRUE(B);
  consumeError(std::move(B));
  EXPECT_EQ(3, CountingError::Destroyed);
  // An Error is no larger than its payload pointer, so there is no room for a separate "was
  // examined" flag.
  EXPECT_EQ(sizeof(void *), sizeof(Error));
}

TEST(ErrorTest, ErrorCodesRoundTrip) {
  // A code of value 0 is success whatever its category.
  EXPECT_FALSE(errorCodeToError(std::error_code(0, std::generic_category())));
  // Code 0 has a message text in this category, yet it still converts to success.
  EXPECT_FALSE(errorCodeToError(std::error_code(0, ErrorErrorCategory())));
  std::error_code NoEnt = std::make_error_code(std::errc::no_such_file_or_directory);
  Error E = errorCodeToError(NoEnt);
  ASSERT_TRUE(E.isA<ECError>());
  // Converts NoEnt afresh, because toString consumes its argument and E is still needed for the
  // next check.
  EXPECT_EQ(NoEnt.message(), toString(errorCodeToError(NoEnt)));
  EXPECT_EQ(NoEnt, errorToErrorCode(std::move(E)));
  EXPECT_EQ(std::error_code(), errorToErrorCode(Error::success()));

  // A list gives its last member's code, even past an inconvertible one.
  Error L = joinErrors(
      createStringError(inconvertibleErrorCode(), "first"),
      errorCodeToError(std::make_error_code(std::errc::permission_denied)));
  EXPECT_EQ(std::make_error_code(std::errc::permission_denied),
            errorToErrorCode(std::move(L)));
  // A list's own code is code 1 of the "Error" category.
  Error Two = joinErrors(str("x"), str("y"));
  EXPECT_EQ(std::error_code(1, ErrorErrorCategory()),
            Two.getPayload()->convertToErrorCode());
  consumeError(std::move(Two));
}

// The last member decides: "ok" has a convertible code, but the inconvertible one after it ends
// the process with status 1. With the order reversed, as in ErrorCodesRoundTrip, conversion
// succeeds.
TEST(ErrorDeathTest, InconvertibleCodeIsFatal) {
  EXPECT_EXIT(
      (void)errorToErrorCode(joinErrors(
          str("ok"), createStringError(inconvertibleErrorCode(), "last"))),
      ::testing::ExitedWithCode(1),
      exactly(std::string("OXIL ERROR: ") + InconvertibleText + "\n"));
  EXPECT_EXIT((void)errorToErrorCode(
                  createStringError(inconvertibleErrorCode(), "alone")),
              ::testing::ExitedWithCode(1),
              exactly(std::string("OXIL ERROR: ") + InconvertibleText + "\n"));
}

TEST(ErrorTest, StringErrorLogsItsMessageOnly) {
  struct Row {
    const char *Msg;
    std::string Expected;
  };
  // The text of the invalid_argument code is not added to the message, and a null message counts
  // as an empty one.
  const Row Rows[] = {{"bad thing", "bad thing"}, {"", ""}, {nullptr, ""}};
  for (const Row &R : Rows) {
    Error E = createStringError(std::errc::invalid_argument, R.Msg);
    ASSERT_TRUE(E.isA<StringError>());
    EXPECT_EQ(R.Expected, toString(std::move(E)));
  }
  Error E = make_error<StringError>("code kept",
                                    std::make_error_code(std::errc::io_error));
  EXPECT_EQ(std::make_error_code(std::errc::io_error),
            errorToErrorCode(std::move(E)));
}

TEST(ErrorTest, ErrorCategory) {
  const std::error_category &C = ErrorErrorCategory();
  EXPECT_STREQ("Error", C.name());
  // Error codes compare their categories by address, so two category objects would make equal
  // codes differ.
  EXPECT_EQ(&C, &ErrorErrorCategory());
  struct Row {
    int Code;
    const char *Text;
  };
  // Values outside 1 to 3, here 0, 4 and -7, fall back to the text of code 1.
  const Row Rows[] = {{0, "Multiple errors"},
                      {1, "Multiple errors"},
                      {2, "A file error occurred."},
                      {3, InconvertibleText},
                      {4, "Multiple errors"},
                      {-7, "Multiple errors"}};
  for (const Row &R : Rows)
    EXPECT_EQ(R.Text, C.message(R.Code)) << R.Code;
  EXPECT_EQ(std::error_code(3, C), inconvertibleErrorCode());
  EXPECT_EQ(std::error_code(1, C), make_error_code(ErrorErrorCode::MultipleErrors));
  // Compiles only while the enum is registered with the standard library as an error code enum.
  std::error_code FromEnum = ErrorErrorCode::FileError;
  EXPECT_EQ(2, FromEnum.value());
}

TEST(ExpectedTest, ValueAndError) {
  Expected<std::string> V(std::string("value"));
  ASSERT_TRUE(bool(V));
  EXPECT_EQ("value", *V);
  EXPECT_EQ(5u, V->size());
  // Taking the error from an Expected that holds a value gives success.
  EXPECT_FALSE(V.takeError());

  CountingError::Destroyed = 0;
  Expected<std::string> F = make_error<CountingError>(4);
  EXPECT_FALSE(bool(F));
  EXPECT_TRUE(F.errorIsA<CountingError>());
  EXPECT_FALSE(F.errorIsA<StringError>());
  // Ownership of the payload moves to Taken, so Destroyed is still 0 until consumeError deletes
  // it.
  Error Taken = F.takeError();
  EXPECT_TRUE(Taken.isA<CountingError>());
  EXPECT_EQ(0, CountingError::Destroyed);
  // The expected keeps no payload: taking again gives success.
  EXPECT_FALSE(F.takeError());
  consumeError(std::move(Taken));
  EXPECT_EQ(1, CountingError::Destroyed);
  {
    Expected<int> Dropped = make_error<CountingError>(5);
    (void)Dropped;
  }
  EXPECT_EQ(2, CountingError::Destroyed);

  int X = 3;
  Expected<int &> Ref(X);
  *Ref = 4;
  EXPECT_EQ(4, X);
  // A moved reference still names the original object: the address is that of X, not of a copy.
  Expected<int &> Moved(std::move(Ref));
  EXPECT_EQ(&X, &*Moved);
}

TEST(ErrorOrTest, ValueCodeAndMoves) {
  ErrorOr<std::string> V(std::string("text"));
  ASSERT_TRUE(bool(V));
  EXPECT_EQ("text", *V);
  EXPECT_EQ(std::error_code(), V.getError());
  // A default std::error_code is value 0 in the system category, and that is what an ErrorOr
  // holding a value reports.
  EXPECT_EQ(&std::system_category(), &V.getError().category());

  ErrorOr<std::string> E(std::errc::no_such_file_or_directory);
  EXPECT_FALSE(bool(E));
  EXPECT_EQ(std::make_error_code(std::errc::no_such_file_or_directory),
            E.getError());
  EXPECT_TRUE(E == std::errc::no_such_file_or_directory);

  ErrorOr<std::string> M(std::move(V));
  EXPECT_EQ("text", *M);
  M = std::move(E); // destroys the old value first
  EXPECT_FALSE(bool(M));
  EXPECT_EQ(std::errc::no_such_file_or_directory, M.getError());
  // Going through a reference makes the next line a self-move. The assignment must notice this, or
  // it would destroy the contents it is about to read.
  ErrorOr<std::string> &Self = M;
  M = std::move(Self);
  EXPECT_EQ(std::errc::no_such_file_or_directory, M.getError());
  M = ErrorOr<std::string>(std::string("back"));
  EXPECT_EQ("back", M.get());
  // Copies, so M keeps its own string.
  ErrorOr<std::string> C(M);
  EXPECT_EQ("back", *C);

  int X = 1;
  ErrorOr<int &> R(X);
  *R = 2;
  EXPECT_EQ(2, X);
  // A reference cannot be reseated, so the wrapper stores something of pointer size in its place.
  EXPECT_EQ(sizeof(void *), sizeof(ErrorOr<int &>::storage_type));
}

} // namespace
