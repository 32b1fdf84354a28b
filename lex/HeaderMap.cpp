//===- HeaderMap.cpp - Include names mapped to paths ----------------------===//

#include "lex/HeaderMap.h"

#include "support/Error.h"

#include <cstring>

using namespace quorl;
using oxil::StringRef;

namespace {

// The file header: magic "hmap" as a word, version 1, a reserved half-word,
// the string-table offset, the string and bucket counts, the longest value.
constexpr uint32_t HMapMagic = ('h' << 24) | ('m' << 16) | ('a' << 8) | 'p';
constexpr uint16_t HMapVersion = 1;
// The fields read here sit at bytes 0, 4, 6, 8 and 16; the bucket array starts right after the
// header, at byte 24.
constexpr size_t HeaderSize = 24;
constexpr size_t BucketSize = 12;

uint32_t byteSwap(uint32_t X) {
  return (X >> 24) | ((X >> 8) & 0xFF00) | ((X << 8) & 0xFF0000) | (X << 24);
}

uint16_t byteSwap16(uint16_t X) {
  return static_cast<uint16_t>((X >> 8) | (X << 8));
}

// Copies the bytes instead of casting the pointer, because P need not be aligned for a 32-bit
// read.
uint32_t readHostWord(const char *P) {
  uint32_t W;
  std::memcpy(&W, P, sizeof(W));
  return W;
}

char toLowerASCII(char C) {
  return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

} // namespace

// Addition ignores order, so "Ab" and "bA" both give (97 + 98) * 13 = 2535, and lookupFilename
// must compare the names as well. A byte above 127 counts as negative and wraps: 0xFF adds 2^32 -
// 13.
unsigned quorl::HashHMapKey(StringRef Str) {
  unsigned Result = 0;
  for (char C : Str)
    Result += static_cast<unsigned>(
                  static_cast<int>(static_cast<signed char>(toLowerASCII(C)))) *
              13u;
  return Result;
}

bool HeaderMapImpl::checkHeader(const oxil::MemoryBuffer &File,
                                bool &NeedsByteSwap) {
  size_t Size = File.getBufferSize();
  if (Size < HeaderSize)
    return false;
  const char *Start = File.getBufferStart();

  uint32_t Magic = readHostWord(Start);
  // The magic read in host order tells the byte order: a match means the file's words can be used
  // as they are, a reversed match means each must be swapped.
  if (Magic == HMapMagic)
    NeedsByteSwap = false;
  else if (Magic == byteSwap(HMapMagic))
    NeedsByteSwap = true;
  else
    return false;

  uint16_t Version, Reserved;
  std::memcpy(&Version, Start + 4, 2);
  std::memcpy(&Reserved, Start + 6, 2);
  if (NeedsByteSwap) {
    Version = byteSwap16(Version);
    Reserved = byteSwap16(Reserved);
  }
  if (Version != HMapVersion || Reserved != 0)
    return false;

  // The lookup masks hashes with the count and reads every bucket in place,
  // so a count that is no power of two or buckets past the end would send it
  // outside the buffer.
  uint32_t NumBuckets = readHostWord(Start + 16);
  if (NeedsByteSwap)
    NumBuckets = byteSwap(NumBuckets);
  if (NumBuckets == 0 || (NumBuckets & (NumBuckets - 1)) != 0)
    return false;
  // Dividing the space left avoids the overflow that multiplying the count could cause, and Size
  // is already known to be at least HeaderSize. A 60-byte file has room for (60 - 24) / 12 = 3
  // buckets, so a count of 2 passes and 4 fails.
  if (NumBuckets > (Size - HeaderSize) / BucketSize)
    return false;
  return true;
}

uint32_t HeaderMapImpl::getEndianAdjustedWord(uint32_t X) const {
  return NeedsBSwap ? byteSwap(X) : X;
}

uint32_t HeaderMapImpl::readWord(size_t Offset) const {
  return getEndianAdjustedWord(
      readHostWord(FileBuffer->getBufferStart() + Offset));
}

unsigned HeaderMapImpl::getNumBuckets() const { return readWord(16); }

HMapBucket HeaderMapImpl::getBucket(unsigned BucketNo) const {
  // There is no range check here: checkHeader proved that the array fits, and the caller masks the
  // number. Bucket 2 starts at 24 + 12 * 2 = 48.
  size_t Offset = HeaderSize + BucketSize * static_cast<size_t>(BucketNo);
  return HMapBucket{readWord(Offset), readWord(Offset + 4),
                    readWord(Offset + 8)};
}

oxil::Optional<StringRef> HeaderMapImpl::getString(unsigned StrTabIdx) const {
  uint32_t StringsOffset = readWord(8);
  // The position wraps at 32 bits, as the file's offsets do.
  uint32_t Pos = StringsOffset + StrTabIdx;
  size_t Size = FileBuffer->getBufferSize();
  if (Pos >= Size)
    return oxil::None;
  const char *Data = FileBuffer->getBufferStart() + Pos;
  size_t MaxLen = Size - Pos;
  const void *Nul = std::memchr(Data, '\0', MaxLen);
  if (Nul == nullptr)
    return oxil::None;
  return StringRef(Data, static_cast<const char *>(Nul) - Data);
}

StringRef
HeaderMapImpl::lookupFilename(StringRef Filename,
                              oxil::SmallVectorImpl<char> &DestPath) const {
  unsigned NumBuckets = getNumBuckets();
  unsigned Mask = NumBuckets - 1;

  // A full table has no empty bucket to end a miss, so the probe stops
  // after visiting every bucket once.
  unsigned Bucket = HashHMapKey(Filename);
  // Bucket may run past the count, since masking with a power of two less one brings it back: with
  // 8 buckets, hash 2535 starts at bucket 7 and goes on at 0.
  for (unsigned Probes = 0; Probes != NumBuckets; ++Probes, ++Bucket) {
    HMapBucket B = getBucket(Bucket & Mask);
    if (B.Key == 0)
      return StringRef();

    oxil::Optional<StringRef> Key = getString(B.Key);
    // A key that cannot be read skips this bucket but does not end the probe, as an empty bucket
    // does.
    if (!Key)
      continue;
    if (!Filename.equals_lower(*Key))
      continue;

    // If either part cannot be read, DestPath stays empty and the result looks like a miss to the
    // caller. The returned view points into DestPath, so it lasts only while that buffer is
    // unchanged.
    DestPath.clear();
    oxil::Optional<StringRef> Prefix = getString(B.Prefix);
    oxil::Optional<StringRef> Suffix = getString(B.Suffix);
    if (Prefix && Suffix) {
      DestPath.append(Prefix->begin(), Prefix->end());
      DestPath.append(Suffix->begin(), Suffix->end());
    }
    return StringRef(DestPath.begin(), DestPath.size());
  }
  return StringRef();
}

std::unique_ptr<HeaderMap>
HeaderMap::Create(std::unique_ptr<const oxil::MemoryBuffer> Buffer) {
  if (!Buffer)
    return nullptr;
  bool NeedsByteSwap = false;
  if (!checkHeader(*Buffer, NeedsByteSwap))
    return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<HeaderMap>(
      new HeaderMap(std::move(Buffer), NeedsByteSwap));
}

std::unique_ptr<HeaderMap> HeaderMap::Create(const FileEntry *FE,
                                             FileManager &FM) {
  // A file no longer than the header has no bucket, so it is turned away before its contents are
  // read.
  if (FE->getSize() <= static_cast<int64_t>(HeaderSize))
    return nullptr;
  auto FileBuffer = FM.getBufferForFile(FE);
  if (!FileBuffer || !*FileBuffer)
    return nullptr;
  return Create(std::move(*FileBuffer));
}

// A mapping whose file cannot be opened gives the same answer as no mapping: the error is consumed
// and none returned.
oxil::Optional<FileEntryRef> HeaderMap::LookupFile(StringRef Filename,
                                                   FileManager &FM) const {
  oxil::SmallString<1024> Path;
  StringRef Dest = lookupFilename(Filename, Path);
  if (Dest.empty())
    return oxil::None;
  oxil::Expected<FileEntryRef> File =
      FM.getFileRef(Dest, /*OpenFile=*/false, /*CacheFailure=*/true);
  if (!File) {
    oxil::consumeError(File.takeError());
    return oxil::None;
  }
  return *File;
}
