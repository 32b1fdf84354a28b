//===- Path.h - Path grammar ------------------------------------*- C++ -*-===//
//
// The pure, string-only path grammar: components, root, parent, file name,
// stem and extension, joining, extension replacement, dot removal and
// separator conversion. Only the home and temporary directory queries look
// outside the text. File-system calls are in FileSystem.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_PATH_H
#define OXIL_SUPPORT_PATH_H

#include "support/SmallString.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "support/Twine.h"

#include <cstddef>
#include <iterator>

namespace oxil {
namespace sys {
namespace path {

/// Path style; native behaves as posix on this platform.
enum class Style { windows, posix, native };

/// Forward iterator over the components of a path.
class const_iterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = const StringRef;
  using difference_type = std::ptrdiff_t;
  using pointer = value_type *;
  using reference = value_type &;

  reference operator*() const { return Component; }
  pointer operator->() const { return &Component; }
  const_iterator &operator++();
  bool operator==(const const_iterator &RHS) const;
  bool operator!=(const const_iterator &RHS) const { return !(*this == RHS); }
  /// Byte offset of the current component in the path.
  std::ptrdiff_t operator-(const const_iterator &RHS) const;

private:
  friend const_iterator begin(StringRef Path, Style S);
  friend const_iterator end(StringRef Path);

  StringRef Path;
  StringRef Component;
  size_t Position = 0;
  Style S = Style::native;
};

/// Reverse iterator over the components of a path.
class reverse_iterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = const StringRef;
  using difference_type = std::ptrdiff_t;
  using pointer = value_type *;
  using reference = value_type &;

  reference operator*() const { return Component; }
  pointer operator->() const { return &Component; }
  reverse_iterator &operator++();
  bool operator==(const reverse_iterator &RHS) const;
  bool operator!=(const reverse_iterator &RHS) const {
    return !(*this == RHS);
  }
  std::ptrdiff_t operator-(const reverse_iterator &RHS) const;

private:
  friend reverse_iterator rbegin(StringRef Path, Style S);
  friend reverse_iterator rend(StringRef Path);

  StringRef Path;
  StringRef Component;
  size_t Position = 0;
  Style S = Style::native;
};

const_iterator begin(StringRef Path, Style S = Style::native);
const_iterator end(StringRef Path);
reverse_iterator rbegin(StringRef Path, Style S = Style::native);
reverse_iterator rend(StringRef Path);

StringRef root_name(StringRef Path, Style S = Style::native);
StringRef root_directory(StringRef Path, Style S = Style::native);
StringRef root_path(StringRef Path, Style S = Style::native);
StringRef relative_path(StringRef Path, Style S = Style::native);
StringRef parent_path(StringRef Path, Style S = Style::native);
StringRef filename(StringRef Path, Style S = Style::native);
StringRef stem(StringRef Path, Style S = Style::native);
StringRef extension(StringRef Path, Style S = Style::native);

bool has_root_name(const Twine &Path, Style S = Style::native);
bool has_root_directory(const Twine &Path, Style S = Style::native);
bool has_parent_path(const Twine &Path, Style S = Style::native);
bool is_absolute(const Twine &Path, Style S = Style::native);
bool is_relative(const Twine &Path, Style S = Style::native);

bool is_separator(char C, Style S = Style::native);
/// The separator append inserts: "/" for posix, backslash for windows.
char get_separator(Style S = Style::native);

/// Joins up to four components onto Path in place.
void append(SmallVectorImpl<char> &Path, const Twine &A,
            const Twine &B = "", const Twine &C = "", const Twine &D = "");
void append(SmallVectorImpl<char> &Path, Style S, const Twine &A,
            const Twine &B = "", const Twine &C = "", const Twine &D = "");

void replace_extension(SmallVectorImpl<char> &Path, const Twine &Extension,
                       Style S = Style::native);

/// Removes "." (and with RemoveDotDot also "..") components; true when the
/// path changed.
bool remove_dots(SmallVectorImpl<char> &Path, bool RemoveDotDot = false,
                 Style S = Style::native);

/// Converts separators to the style's own, in place.
void native(SmallVectorImpl<char> &Path, Style S = Style::native);
void native(const Twine &Path, SmallVectorImpl<char> &Result,
            Style S = Style::native);

/// The user's home directory; false (Result untouched) when unknown.
bool home_directory(SmallVectorImpl<char> &Result);

/// The directory for temporary files.
void system_temp_directory(bool ErasedOnReboot, SmallVectorImpl<char> &Result);

} // namespace path
} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_PATH_H
