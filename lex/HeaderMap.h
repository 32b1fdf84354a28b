//===- HeaderMap.h - Include names mapped to paths ----------------*- C++ -*-===//
//
// A header map is a prebuilt hash table in a file that maps the name written
// in an include directive to the path of the file that provides it. It is
// read in place, in either byte order; header search (HeaderSearch.h) asks
// it as one kind of search directory.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_HEADERMAP_H
#define QUORL_LEX_HEADERMAP_H

#include "basic/FileManager.h"
#include "support/MemoryBuffer.h"
#include "support/Optional.h"
#include "support/SmallString.h"
#include "support/StringRef.h"

#include <cstdint>
#include <memory>

namespace quorl {

/// The three words of one bucket, in host order.
struct HMapBucket {
  uint32_t Key;    ///< string index of the include name; 0 for an empty bucket
  uint32_t Prefix; ///< string index of the mapped path's first part
  uint32_t Suffix; ///< string index of the mapped path's second part
};

/// The lookup over a header-map file held in one buffer.
class HeaderMapImpl {
public:
  HeaderMapImpl(std::unique_ptr<const oxil::MemoryBuffer> File,
                bool NeedsByteSwap)
      : FileBuffer(std::move(File)), NeedsBSwap(NeedsByteSwap) {}

  /// Whether Buffer holds a well-formed header map; NeedsByteSwap tells the
  /// byte order. Checks the header, that the bucket count is a non-zero
  /// power of two and that the whole bucket array lies inside the buffer.
  static bool checkHeader(const oxil::MemoryBuffer &File, bool &NeedsByteSwap);

  /// The name of the buffer the map was read from.
  oxil::StringRef getFileName() const {
    return FileBuffer->getBufferIdentifier();
  }

  /// The words of bucket BucketNo, which must be below the bucket count.
  HMapBucket getBucket(unsigned BucketNo) const;
  unsigned getNumBuckets() const;
  /// The string at StrTabIdx; none when it lies outside the buffer or runs
  /// to its end without a NUL.
  oxil::Optional<oxil::StringRef> getString(unsigned StrTabIdx) const;

  /// Looks Filename up; on a hit writes the mapped path into DestPath and
  /// returns a view of it, else an empty view.
  oxil::StringRef lookupFilename(oxil::StringRef Filename,
                                 oxil::SmallVectorImpl<char> &DestPath) const;

private:
  uint32_t getEndianAdjustedWord(uint32_t X) const;
  uint32_t readWord(size_t Offset) const;

  std::unique_ptr<const oxil::MemoryBuffer> FileBuffer;
  bool NeedsBSwap;
};

/// A header map opened through a file manager.
class HeaderMap : private HeaderMapImpl {
public:
  /// The map in FE, or null when it cannot be read or is malformed.
  static std::unique_ptr<HeaderMap> Create(const FileEntry *FE,
                                           FileManager &FM);
  /// The map in Buffer, or null when it is malformed.
  static std::unique_ptr<HeaderMap>
  Create(std::unique_ptr<const oxil::MemoryBuffer> Buffer);

  using HeaderMapImpl::getFileName;
  using HeaderMapImpl::lookupFilename;

  /// The file the mapped path of Filename names, or none.
  oxil::Optional<FileEntryRef> LookupFile(oxil::StringRef Filename,
                                          FileManager &FM) const;

private:
  HeaderMap(std::unique_ptr<const oxil::MemoryBuffer> File, bool BSwap)
      : HeaderMapImpl(std::move(File), BSwap) {}
};

/// The hash of an include name: ASCII letters lowered, bytes as signed
/// values, times 13, summed in 32 bits.
unsigned HashHMapKey(oxil::StringRef Str);

} // namespace quorl

#endif
