//===- Path.cpp - Path grammar --------------------------------------------===//

#include "support/Path.h"

#include "support/Unix/PathUnix.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

using namespace oxil;
using namespace oxil::sys;
using namespace oxil::sys::path;

namespace {

bool isWindows(Style S) { return S == Style::windows; }

const char *separators(Style S) { return isWindows(S) ? "\\/" : "/"; }

bool isSep(char C, Style S) { return C == '/' || (isWindows(S) && C == '\\'); }

/// A component such as "//net": two equal separators, then a name.
bool isNetworkName(StringRef C, Style S) {
  return C.size() > 2 && isSep(C[0], S) && C[1] == C[0] && !isSep(C[2], S);
}

// Picks the component that a forward walk starts with. The drive and network tests come before the
// simpler ones, or "c:a" would read as one name and "//net" as a root directory. Three or more
// leading separators fail the network test and give a single separator.
StringRef findFirstComponent(StringRef Path, Style S) {
  if (Path.empty())
    return Path;
  if (isWindows(S) && Path.size() >= 2 &&
      std::isalpha(static_cast<unsigned char>(Path[0])) && Path[1] == ':')
    return Path.substr(0, 2);
  if (isSep(Path[0], S)) {
    if (Path.size() >= 3 && Path[1] == Path[0] && !isSep(Path[2], S))
      return Path.substr(0, Path.find_first_of(separators(S), 2));
    return Path.substr(0, 1);
  }
  return Path.substr(0, Path.find_first_of(separators(S)));
}

// Returns the offset where the last component starts. A trailing separator counts as that
// component, so "a/b/" gives 3 while "a/b" gives 2.
size_t filenamePos(StringRef Str, Style S) {
  if (!Str.empty() && isSep(Str.back(), S))
    return Str.size() - 1;
  size_t Pos = Str.empty() ? StringRef::npos
                           : Str.find_last_of(separators(S), Str.size() - 1);
  // Without a separator, a drive still ends at its colon: "c:foo" gives 2. The bound leaves out a
  // final colon, so a bare "c:" stays whole and gives 0.
  if (isWindows(S) && Pos == StringRef::npos && Str.size() >= 2)
    Pos = Str.find_last_of(':', Str.size() - 2);
  // A separator at offset 1 that follows another belongs to a network name, so "//net" is one
  // component starting at 0.
  if (Pos == StringRef::npos || (Pos == 1 && isSep(Str[0], S)))
    return 0;
  return Pos + 1;
}

// Returns the offset of the root directory's separator, or npos when there is none: 2 for "c:/a"
// in the windows style, 5 for "//net/a", 0 for "/a". A bare "//net" gives npos because no
// separator follows the name.
size_t rootDirStart(StringRef Str, Style S) {
  if (isWindows(S) && Str.size() > 2 && Str[1] == ':' && isSep(Str[2], S))
    return 2;
  if (Str.size() > 3 && isSep(Str[0], S) && Str[0] == Str[1] &&
      !isSep(Str[2], S))
    return Str.find_first_of(separators(S), 2);
  if (!Str.empty() && isSep(Str[0], S))
    return 0;
  return StringRef::npos;
}

// Steps back from the last component over the separators before it, but not past the root
// directory. In "/a/b" that component starts at 3 and the result is 2, which leaves "/a".
size_t parentPathEnd(StringRef Path, Style S) {
  size_t EndPos = filenamePos(Path, S);
  bool FilenameWasSep = !Path.empty() && isSep(Path[EndPos], S);
  size_t RootDirPos = rootDirStart(Path, S);
  while (EndPos > 0 && (RootDirPos == StringRef::npos || EndPos > RootDirPos) &&
         isSep(Path[EndPos - 1], S))
    --EndPos;
  // Keeps the root directory as the parent of its direct children: "/a" gives 1, hence "/". For
  // "/" itself the last component is the separator, so the result is 0 and the parent is empty.
  if (EndPos == RootDirPos && !FilenameWasSep)
    return RootDirPos + 1;
  return EndPos;
}

} // namespace

//===----------------------------------------------------------------------===//
// Iterators
//===----------------------------------------------------------------------===//

const_iterator path::begin(StringRef Path, Style S) {
  const_iterator I;
  I.Path = Path;
  I.Component = findFirstComponent(Path, S);
  I.Position = 0;
  I.S = S;
  return I;
}

// Needs no style, because equality looks only at the text's address and Position.
const_iterator path::end(StringRef Path) {
  const_iterator I;
  I.Path = Path;
  I.Position = Path.size();
  return I;
}

const_iterator &const_iterator::operator++() {
  Position += Component.size();
  if (Position == Path.size()) {
    Component = StringRef();
    return *this;
  }
  bool WasNet = isNetworkName(Component, S);
  if (isSep(Path[Position], S)) {
    // The root directory after a root name is a component of its own.
    if (WasNet || (isWindows(S) && Component.endswith(":"))) {
      Component = Path.substr(Position, 1);
      return *this;
    }
    while (Position != Path.size() && isSep(Path[Position], S))
      ++Position;
    if (Position == Path.size()) {
      // Position moves back onto the last separator so that the one-character "." ends exactly at
      // Path.size() and the next increment reaches the end. "a/" thus gives "a" and ".", while
      // "///" gives just "/".
      if (Component != "/") {
        // A trailing separator reads as a final "." component.
        --Position;
        Component = ".";
      } else {
        Component = StringRef();
      }
      return *this;
    }
  }
  Component =
      Path.slice(Position, Path.find_first_of(separators(S), Position));
  return *this;
}

// Compares the address of the text, not its content, so both iterators must come from the same
// buffer; an end built from a copy of the path would never match.
bool const_iterator::operator==(const const_iterator &RHS) const {
  return Path.begin() == RHS.Path.begin() && Position == RHS.Position;
}

// Counts bytes, not components: in "ab/c" the second component is 3 past begin.
std::ptrdiff_t const_iterator::operator-(const const_iterator &RHS) const {
  return Position - RHS.Position;
}

// Starts past the end without a component and lets the increment find the last one. On an empty
// path that leaves an empty component at 0, which equals rend.
reverse_iterator path::rbegin(StringRef Path, Style S) {
  reverse_iterator I;
  I.Path = Path;
  I.Position = Path.size();
  I.S = S;
  ++I;
  return I;
}

reverse_iterator path::rend(StringRef Path) {
  reverse_iterator I;
  I.Path = Path;
  I.Component = Path.substr(0, 0);
  I.Position = 0;
  return I;
}

// Skips the separators before Position, except the root directory's own, then takes the last
// component of the text that is left. "/a/b" gives "b" at 3, "a" at 1 and "/" at 0; one more step
// leaves an empty component at 0, the state of rend.
reverse_iterator &reverse_iterator::operator++() {
  size_t RootDirPos = rootDirStart(Path, S);
  size_t EndPos = Position;
  while (EndPos > 0 && (EndPos - 1) != RootDirPos &&
         isSep(Path[EndPos - 1], S))
    --EndPos;
  // A trailing separator outside the root reads as "." in this direction too. Position leaves
  // Path.size() here, so this happens on the first step only: "a/b/" gives ".", "b", "a".
  if (Position == Path.size() && !Path.empty() && isSep(Path.back(), S) &&
      (RootDirPos == StringRef::npos || EndPos - 1 > RootDirPos)) {
    --Position;
    Component = ".";
    return *this;
  }
  size_t StartPos = filenamePos(Path.substr(0, EndPos), S);
  Component = Path.slice(StartPos, EndPos);
  Position = StartPos;
  return *this;
}

// Position alone is not enough: the first component also starts at 0, and only its non-empty text
// tells it from rend.
bool reverse_iterator::operator==(const reverse_iterator &RHS) const {
  return Path.begin() == RHS.Path.begin() && Component == RHS.Component &&
         Position == RHS.Position;
}

std::ptrdiff_t reverse_iterator::operator-(const reverse_iterator &RHS) const {
  return Position - RHS.Position;
}

//===----------------------------------------------------------------------===//
// Decomposition
//===----------------------------------------------------------------------===//

namespace {

/// The root of a path: its root name (a network name, or a drive in the
/// windows style) and its root directory, each possibly empty.
struct Root {
  StringRef Name, Directory;
};

// The first component decides the kind of root. After a network name or drive, the next component
// is the root directory only if it is a separator: in the windows style "c:/a" gives "c:" and "/",
// while "c:a" has no directory.
Root findRoot(StringRef Path, Style S) {
  const_iterator B = path::begin(Path, S), E = path::end(Path);
  if (B == E)
    return Root();
  bool HasNet = B->size() > 2 && isSep((*B)[0], S) && (*B)[1] == (*B)[0];
  bool HasDrive = isWindows(S) && B->endswith(":");
  if (HasNet || HasDrive) {
    const_iterator Next = B;
    ++Next;
    if (Next != E && isSep((*Next)[0], S))
      return Root{*B, *Next};
    return Root{*B, StringRef()};
  }
  if (isSep((*B)[0], S))
    return Root{StringRef(), *B};
  return Root();
}

} // namespace

StringRef path::root_name(StringRef Path, Style S) {
  return findRoot(Path, S).Name;
}

StringRef path::root_directory(StringRef Path, Style S) {
  return findRoot(Path, S).Directory;
}

StringRef path::root_path(StringRef Path, Style S) {
  Root R = findRoot(Path, S);
  if (R.Name.empty())
    return R.Directory;
  // The root directory, when present, follows the root name directly.
  return Path.substr(0, R.Name.size() + R.Directory.size());
}

StringRef path::relative_path(StringRef Path, Style S) {
  return Path.substr(root_path(Path, S).size());
}

StringRef path::parent_path(StringRef Path, Style S) {
  size_t EndPos = parentPathEnd(Path, S);
  if (EndPos == StringRef::npos)
    return StringRef();
  return Path.substr(0, EndPos);
}

StringRef path::filename(StringRef Path, Style S) { return *rbegin(Path, S); }

// Cuts at the last dot, as extension does, so "a.tar.gz" splits into "a.tar" and ".gz", and
// ".profile" has an empty stem. The names "." and ".." are exempt, since their dots start no
// extension.
StringRef path::stem(StringRef Path, Style S) {
  StringRef Name = filename(Path, S);
  if (Name == "." || Name == "..")
    return Name;
  size_t Pos = Name.find_last_of('.');
  if (Pos == StringRef::npos)
    return Name;
  return Name.substr(0, Pos);
}

StringRef path::extension(StringRef Path, Style S) {
  StringRef Name = filename(Path, S);
  if (Name == "." || Name == "..")
    return StringRef();
  size_t Pos = Name.find_last_of('.');
  if (Pos == StringRef::npos)
    return StringRef();
  return Name.substr(Pos);
}

bool path::is_separator(char C, Style S) { return isSep(C, S); }

char path::get_separator(Style S) { return isWindows(S) ? '\\' : '/'; }

bool path::has_root_name(const Twine &Path, Style S) {
  SmallString<128> Storage;
  return !root_name(Path.toStringRef(Storage), S).empty();
}

bool path::has_root_directory(const Twine &Path, Style S) {
  SmallString<128> Storage;
  return !root_directory(Path.toStringRef(Storage), S).empty();
}

bool path::has_parent_path(const Twine &Path, Style S) {
  SmallString<128> Storage;
  return !parent_path(Path.toStringRef(Storage), S).empty();
}

// The windows style needs both parts: "/a" lacks a root name and "c:a" lacks a root directory, so
// both count as relative.
bool path::is_absolute(const Twine &Path, Style S) {
  SmallString<128> Storage;
  StringRef P = Path.toStringRef(Storage);
  bool RootDir = !root_directory(P, S).empty();
  bool RootName = !isWindows(S) || !root_name(P, S).empty();
  return RootDir && RootName;
}

bool path::is_relative(const Twine &Path, Style S) {
  return !is_absolute(Path, S);
}

//===----------------------------------------------------------------------===//
// Modification
//===----------------------------------------------------------------------===//

void path::append(SmallVectorImpl<char> &Path, const Twine &A,
                  const Twine &B, const Twine &C, const Twine &D) {
  append(Path, Style::native, A, B, C, D);
}

void path::append(SmallVectorImpl<char> &Path, Style S, const Twine &A,
                  const Twine &B, const Twine &C, const Twine &D) {
  // Each operand has its own buffer because the collected StringRefs are read until the loop below
  // ends. An empty component that reaches the loop can still add a separator, so nullary operands
  // are left out.
  SmallString<32> AStorage, BStorage, CStorage, DStorage;
  SmallVector<StringRef, 4> Components;
  if (!A.isNullary())
    Components.push_back(A.toStringRef(AStorage));
  if (!B.isNullary())
    Components.push_back(B.toStringRef(BStorage));
  if (!C.isNullary())
    Components.push_back(C.toStringRef(CStorage));
  if (!D.isNullary())
    Components.push_back(D.toStringRef(DStorage));

  for (StringRef Component : Components) {
    bool PathHasSep = !Path.empty() && isSep(Path[Path.size() - 1], S);
    if (PathHasSep) {
      // The path brings its separator; drop the component's own.
      StringRef Rest =
          Component.substr(Component.find_first_not_of(separators(S)));
      Path.append(Rest.begin(), Rest.end());
      continue;
    }
    bool ComponentHasSep = !Component.empty() && isSep(Component[0], S);
    // Inserts a separator only when neither side brings one: "a" with "b" and "a" with "/b" both
    // give "a/b". An empty path takes the component as it is, so a relative component stays
    // relative.
    if (!ComponentHasSep && !Path.empty() && !has_root_name(Component, S))
      Path.push_back(get_separator(S));
    Path.append(Component.begin(), Component.end());
  }
}

void path::replace_extension(SmallVectorImpl<char> &Path,
                             const Twine &Extension, Style S) {
  StringRef P(Path.begin(), Path.size());
  SmallString<32> ExtStorage;
  StringRef Ext = Extension.toStringRef(ExtStorage);
  size_t Pos = P.find_last_of('.');
  // A dot before the last component belongs to a directory name, so "a.b/c" with extension "o"
  // keeps it and becomes "a.b/c.o". With an empty extension the old one is simply removed.
  if (Pos != StringRef::npos && Pos >= filenamePos(P, S))
    Path.resize(Pos);
  if (!Ext.empty() && Ext[0] != '.')
    Path.push_back('.');
  Path.append(Ext.begin(), Ext.end());
}

// Splits the part after the root into components, drops or cancels the dotted ones and joins the
// rest again. With RemoveDotDot "/a/./b/../c" becomes "/a/c"; without it, "/a/b/../c".
bool path::remove_dots(SmallVectorImpl<char> &ThePath, bool RemoveDotDot,
                       Style S) {
  StringRef P(ThePath.data(), ThePath.size());
  SmallVector<StringRef, 16> Components;
  StringRef Rel = relative_path(P, S);
  bool Absolute = is_absolute(P, S);
  for (const_iterator I = begin(Rel, S), E = end(Rel); I != E; ++I) {
    StringRef C = *I;
    if (C == ".")
      continue;
    if (RemoveDotDot && C == "..") {
      // A ".." cancels the name before it but not another "..", so the relative "../../a" keeps
      // both.
      if (!Components.empty() && Components.back() != "..") {
        Components.pop_back();
        continue;
      }
      // Nothing goes above the root.
      if (Absolute)
        continue;
    }
    Components.push_back(C);
  }

  // The result is built apart from ThePath because the components still point into its text.
  SmallString<256> Buffer(root_path(P, S));
  for (StringRef C : Components)
    append(Buffer, S, C);
  // The whole text is compared, so changes made by the rejoining count too: "a//b" becomes "a/b"
  // and returns true even though it holds no dots.
  if (StringRef(Buffer) == P)
    return false;
  ThePath.assign(Buffer.begin(), Buffer.end());
  return true;
}

void path::native(SmallVectorImpl<char> &Path, Style S) {
  if (Path.empty())
    return;
  if (isWindows(S)) {
    for (char &C : Path)
      if (C == '/')
        C = '\\';
    // Only a "~" that stands alone or before a separator is expanded, so "~user" is left as it is.
    // If no home directory is found, the "~" stays.
    if (Path[0] == '~' && (Path.size() == 1 || isSep(Path[1], S))) {
      SmallString<128> Home;
      if (home_directory(Home)) {
        Home.append(Path.begin() + 1, Path.end());
        Path.assign(Home.begin(), Home.end());
      }
    }
    return;
  }
  for (char *PI = Path.begin(), *PE = Path.end(); PI < PE; ++PI) {
    if (*PI != '\\')
      continue;
    // A doubled backslash is an escaped one and stays.
    if (PI + 1 < PE && PI[1] == '\\')
      ++PI;
    else
      *PI = '/';
  }
}

void path::native(const Twine &Path, SmallVectorImpl<char> &Result, Style S) {
  Result.clear();
  Path.toVector(Result);
  native(Result, S);
}

// HOME takes precedence, and the platform is asked only when the variable is unset. Result is not
// cleared until a directory is known, which keeps it intact on failure.
bool path::home_directory(SmallVectorImpl<char> &Result) {
  std::string Home;
  if (const char *Env = std::getenv("HOME"))
    Home = Env;
  else if (!platform::userHomeDirectory(Home))
    return false;
  Result.clear();
  Result.append(Home.begin(), Home.end());
  return true;
}

void path::system_temp_directory(bool ErasedOnReboot,
                                 SmallVectorImpl<char> &Result) {
  Result.clear();
  if (ErasedOnReboot) {
    static const char *const EnvVars[] = {"TMPDIR", "TMP", "TEMP", "TEMPDIR"};
    // The first variable that is set wins, in the order listed, and its value is taken without
    // checking that the directory exists.
    for (const char *Name : EnvVars) {
      if (const char *Dir = std::getenv(Name)) {
        Result.append(Dir, Dir + std::strlen(Dir));
        return;
      }
    }
  }
  if (platform::perUserDirectory(ErasedOnReboot, Result))
    return;
  static const char Fallback[] = "/var/tmp/";
  // The - 1 leaves out the terminating null, which sizeof counts.
  Result.append(Fallback, Fallback + sizeof(Fallback) - 1);
}
