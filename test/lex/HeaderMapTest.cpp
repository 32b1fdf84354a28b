#include "lex/HeaderMap.h"

#include "HeaderMapBuilder.h"

#include "basic/FileManager.h"
#include "support/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace quorl;
using pptest::HeaderMapBuilder;

namespace {

std::unique_ptr<HeaderMap> open(const std::string &Bytes) {
  auto Buffer = oxil::MemoryBuffer::getMemBufferCopy(Bytes, "test.hmap");
  if (!Buffer)
    return nullptr;
  return HeaderMap::Create(std::move(*Buffer));
}

std::string lookup(const HeaderMap &Map, const char *Name) {
  oxil::SmallString<64> Dest;
  return Map.lookupFilename(Name, Dest).str();
}

TEST(HeaderMapTest, LookupInEitherByteOrder) {
  for (bool Swap : {false, true}) {
    SCOPED_TRACE(Swap ? "swapped" : "host order");
    HeaderMapBuilder B(8);
    B.add("Foo/Bar.h", "/abs/dir/", "x.h");
    B.add("other.h", "rel/", "other.h");
    auto Map = open(B.build(Swap));
    ASSERT_TRUE(Map);
    EXPECT_EQ("/abs/dir/x.h", lookup(*Map, "Foo/Bar.h"));
    // ASCII case is ignored in both the hash and the comparison.
    EXPECT_EQ("/abs/dir/x.h", lookup(*Map, "FOO/BAR.H"));
    EXPECT_EQ("rel/other.h", lookup(*Map, "other.h"));
    EXPECT_EQ("", lookup(*Map, "missing.h"));
    EXPECT_EQ("test.hmap", Map->getFileName());
  }
}

TEST(HeaderMapTest, HashTreatsHighBytesAsSigned) {
  EXPECT_EQ(static_cast<unsigned>(-1 * 13), HashHMapKey("\xff"));
  EXPECT_EQ(HashHMapKey("abc"), HashHMapKey("ABC"));
  // Bytes at or above 0x80 are compared exactly.
  HeaderMapBuilder B(4);
  B.add("\xc3\xa9.h", "p/", "s.h");
  auto Map = open(B.build());
  ASSERT_TRUE(Map);
  EXPECT_EQ("p/s.h", lookup(*Map, "\xc3\xa9.h"));
  EXPECT_EQ("", lookup(*Map, "\xc3\x89.h"));
}

TEST(HeaderMapTest, CollisionsProbeOnAndWrap) {
  // "ba" and "ab" hash alike; with 4 buckets both start at the same place.
  ASSERT_EQ(HashHMapKey("ab"), HashHMapKey("ba"));
  HeaderMapBuilder B(4);
  unsigned First = B.add("ab", "", "first");
  unsigned Second = B.add("ba", "", "second");
  EXPECT_EQ((First + 1) & 3, Second);
  auto Map = open(B.build());
  ASSERT_TRUE(Map);
  EXPECT_EQ("first", lookup(*Map, "ab"));
  EXPECT_EQ("second", lookup(*Map, "ba"));
}

TEST(HeaderMapTest, EmptyBucketEndsTheProbe) {
  HeaderMapBuilder B(4);
  unsigned Slot = HashHMapKey("x.h") & 3;
  unsigned Key = B.addString("x.h");
  unsigned Path = B.addString("found");
  // The name lies one bucket further, behind an empty one.
  B.setBucket((Slot + 1) & 3, {Key, Path, B.addString("")});
  auto Map = open(B.build());
  ASSERT_TRUE(Map);
  EXPECT_EQ("", lookup(*Map, "x.h"));
}

TEST(HeaderMapTest, BadStringsAreAbsent) {
  HeaderMapBuilder B(4);
  unsigned Slot = HashHMapKey("x.h") & 3;
  unsigned Key = B.addString("x.h");
  // A key pointing outside the buffer is skipped; the probe goes on to the
  // real entry, whose suffix is out of range: a miss.
  B.setBucket(Slot, {1000000, 1, 1});
  B.setBucket((Slot + 1) & 3, {Key, B.addString("p/"), 999999});
  oxil::SmallString<64> Dest("untouched");
  auto Map = open(B.build());
  ASSERT_TRUE(Map);
  EXPECT_EQ("", Map->lookupFilename("x.h", Dest).str());
}

TEST(HeaderMapTest, FullTableMissEndsAfterEveryBucket) {
  // No empty bucket: a miss must still end.
  HeaderMapBuilder B(4);
  B.add("a", "", "1");
  B.add("b", "", "2");
  B.add("c", "", "3");
  B.add("d", "", "4");
  auto Map = open(B.build());
  ASSERT_TRUE(Map);
  EXPECT_EQ("", lookup(*Map, "e"));
  EXPECT_EQ("3", lookup(*Map, "c"));
}

TEST(HeaderMapTest, MalformedFilesAreRefused) {
  HeaderMapBuilder B(4);
  B.add("a.h", "", "a");
  std::string Good = B.build();
  ASSERT_TRUE(open(Good));

  std::string BadMagic = Good;
  BadMagic[0] = 'x';
  EXPECT_FALSE(open(BadMagic));
  EXPECT_FALSE(open(Good.substr(0, 20)));
  // Buckets past the end of a truncated file.
  EXPECT_FALSE(open(Good.substr(0, 24 + 12 * 2)));

  std::string NotPowerOfTwo = Good;
  uint32_t Three = 3;
  std::memcpy(&NotPowerOfTwo[16], &Three, 4);
  EXPECT_FALSE(open(NotPowerOfTwo));
  std::string Zero = Good;
  uint32_t None = 0;
  std::memcpy(&Zero[16], &None, 4);
  EXPECT_FALSE(open(Zero));

  // A whole bucket array with the strings cut off opens, but every string
  // is absent.
  auto NoStrings = open(B.build(false, 0, /*Truncate=*/true));
  ASSERT_TRUE(NoStrings);
  EXPECT_EQ("", lookup(*NoStrings, "a.h"));
}

TEST(HeaderMapTest, LookupFileThroughTheFileManager) {
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> FS(
      new oxil::vfs::InMemoryFileSystem());
  FS->addFile("/abs/dir/x.h", 0, oxil::MemoryBuffer::getMemBuffer("int x;"));
  FileManager FM(FileSystemOptions(), FS);
  HeaderMapBuilder B(4);
  B.add("Kit/x.h", "/abs/dir/", "x.h");
  B.add("Kit/gone.h", "/abs/dir/", "gone.h");
  auto Map = open(B.build());
  ASSERT_TRUE(Map);
  auto File = Map->LookupFile("Kit/x.h", FM);
  ASSERT_TRUE(File.hasValue());
  EXPECT_EQ(6, File->getSize());
  EXPECT_FALSE(Map->LookupFile("Kit/gone.h", FM).hasValue());
  EXPECT_FALSE(Map->LookupFile("nothing.h", FM).hasValue());
}

} // namespace
