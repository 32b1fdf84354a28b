//===- SourceManager.cpp - Files and locations of one run -----------------===//

#include "basic/SourceManager.h"

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "support/ErrorHandling.h"
#include "support/SmallVector.h"

#include <algorithm>
#include <cstring>

using namespace quorl;
using namespace quorl::SrcMgr;

namespace {

// The location space ends where loaded entries would begin.
constexpr unsigned MaxLocalOffset = 1u << 31;

// Placeholder texts of the recovery paths.
constexpr const char InvalidLocationText[] = "<<<<<INVALID SOURCE LOCATION>>>>>";
// Returned as a bare character pointer by getCharacterData when there is no file text to point
// into, so callers get readable, terminated text rather than null.
constexpr const char InvalidBufferText[] = "<<<<INVALID BUFFER>>>>";
constexpr const char RecoveryBufferText[] = "<<<INVALID BUFFER>>";
// Repeated over the whole placeholder of a file that failed to open. The closing newline gives
// each copy a line of its own.
constexpr const char MissingFileText[] = "<<<MISSING SOURCE FILE>>>\n";

} // namespace

LoadedEntrySource::~LoadedEntrySource() = default;

//===----------------------------------------------------------------------===//
// ContentCache
//===----------------------------------------------------------------------===//

ContentCache::~ContentCache() {
  // The cache owns its buffer unless replaceBuffer was told not to free it.
  if (shouldFreeBuffer())
    delete Buffer;
}

// Uses the size the file entry claims until a buffer is there, so asking for it does not read the
// file. One of Buffer and ContentsEntry must be set. createFileID reserves locations from this
// value, and getBuffer marks a later load of a different length invalid.
unsigned ContentCache::getSize() const {
  return Buffer ? static_cast<unsigned>(Buffer->getBufferSize())
                : static_cast<unsigned>(ContentsEntry->getSize());
}

// Takes ownership of B unless DoNotFree is set. An owned old buffer is deleted, so pointers into
// it die here. An earlier invalid mark is dropped too, and a null B leaves the cache empty with no
// flags.
void ContentCache::replaceBuffer(const oxil::MemoryBuffer *B, bool DoNotFree) {
  // Handing back the buffer already held must not reach the delete below, which would leave Buffer
  // pointing at freed memory. Only the ownership changes.
  if (B && B == Buffer) {
    BufferFlagBits = DoNotFree ? unsigned(DoNotFreeFlag) : 0u;
    return;
  }
  if (shouldFreeBuffer())
    delete Buffer;
  Buffer = B;
  BufferFlagBits = (B && DoNotFree) ? unsigned(DoNotFreeFlag) : 0u;
}

namespace {

/// Reports a problem with a file's contents directly, or records it as the
/// engine's delayed diagnostic while another one is in flight.
void reportOrDelay(DiagnosticsEngine &Diag, SourceLocation Loc,
                   unsigned DiagID, oxil::StringRef Arg1,
                   oxil::StringRef Arg2 = oxil::StringRef()) {
  if (Diag.isDiagnosticInFlight()) {
    Diag.SetDelayedDiagnostic(DiagID, Arg1, Arg2);
    return;
  }
  DiagnosticBuilder Builder = Diag.Report(Loc, DiagID);
  Builder << Arg1;
  // Arg2 carries the system's error text and is passed on only for a failed open.
  if (DiagID == diag::err_cannot_open_file)
    Builder << Arg2;
}

} // namespace

// Loads the text on first use and returns the same buffer from then on. A failed load still gives
// a non-null buffer, so callers must check Invalid and not the pointer. The buffer and its flags
// are changed through a const method and are shared by the file ids that use this cache.
const oxil::MemoryBuffer *ContentCache::getBuffer(DiagnosticsEngine &Diag,
                                                  FileManager &FM,
                                                  SourceLocation Loc,
                                                  bool *Invalid) const {
  // Loaded once; a failed load keeps its placeholder.
  if (Buffer || !ContentsEntry) {
    // A repeated request hands back the earlier verdict without reporting the error again.
    if (Invalid)
      *Invalid = isBufferInvalid();
    return Buffer;
  }

  // Sizes of 4 GiB and above do not fit the buffer's 32-bit size.
  if (ContentsEntry->getSize() >= INT64_C(4294967295)) {
    // Buffer is set before the report goes out, so a request for the same file made during the
    // report returns at once instead of loading again. The open failure below keeps the same
    // order.
    Buffer = oxil::MemoryBuffer::getMemBuffer("", ContentsEntry->getName())
                 .release();
    BufferFlagBits = InvalidFlag;
    reportOrDelay(Diag, Loc, diag::err_file_too_large,
                  ContentsEntry->getName());
    if (Invalid)
      *Invalid = true;
    return Buffer;
  }

  oxil::ErrorOr<std::unique_ptr<oxil::MemoryBuffer>> BufferOrError =
      FM.getBufferForFile(ContentsEntry, IsFileVolatile);

  if (!BufferOrError) {
    // A placeholder as long as the file was said to be, so that locations
    // computed from the entry's size stay inside the buffer.
    unsigned Size = static_cast<unsigned>(ContentsEntry->getSize());
    std::unique_ptr<oxil::WritableMemoryBuffer> Placeholder =
        oxil::WritableMemoryBuffer::getNewUninitMemBuffer(Size, "<invalid>");
    if (Placeholder) {
      char *Ptr = Placeholder->getBufferStart();
      // The subtraction drops the terminating NUL and leaves 26 bytes. A claimed size of 60 gets
      // two whole copies and then the 8 bytes "<<<MISSI".
      const unsigned TextLen = sizeof(MissingFileText) - 1;
      for (unsigned I = 0; I != Size; ++I)
        Ptr[I] = MissingFileText[I % TextLen];
      Buffer = Placeholder.release();
    } else {
      // No memory for a placeholder of the claimed size: an empty one.
      Buffer = oxil::MemoryBuffer::getMemBuffer("", "<invalid>").release();
    }
    BufferFlagBits = InvalidFlag;
    reportOrDelay(Diag, Loc, diag::err_cannot_open_file,
                  ContentsEntry->getName(),
                  BufferOrError.getError().message());
    if (Invalid)
      *Invalid = true;
    return Buffer;
  }

  Buffer = BufferOrError->release();
  // No flags means that this cache owns the released buffer and will delete it.
  BufferFlagBits = 0;

  // Locations may already have been reserved from the entry's size. Text of another length would
  // leave some of them outside the buffer, or some text without a location, so the buffer is kept
  // but marked invalid.
  if (static_cast<int64_t>(Buffer->getBufferSize()) !=
      ContentsEntry->getSize()) {
    reportOrDelay(Diag, Loc, diag::err_file_modified,
                  ContentsEntry->getName());
    BufferFlagBits |= InvalidFlag;
    if (Invalid)
      *Invalid = true;
    return Buffer;
  }

  // The bytes are still returned, but the invalid mark makes users such as computeLineNumbers and
  // getBufferData turn them down.
  if (const char *BOM = getInvalidBOM(Buffer->getBuffer())) {
    Diag.Report(Loc, diag::err_unsupported_bom)
        << BOM << ContentsEntry->getName();
    BufferFlagBits |= InvalidFlag;
  }

  if (Invalid)
    *Invalid = isBufferInvalid();
  return Buffer;
}

// Names the encoding whose byte order mark opens the text, or returns null if none matches. The
// UTF-8 mark is not in the table, so a file that starts with it is accepted.
const char *ContentCache::getInvalidBOM(oxil::StringRef BufStr) {
  struct Mark {
    const char *Name;
    const char *Bytes;
    // Given explicitly because the UTF-32 marks contain zero bytes. Measured as a C string, the
    // big-endian mark would have length 0 and match every text.
    unsigned Length;
  };
  // Tested in order: the four-byte UTF-32 marks before their UTF-16
  // prefixes.
  static const Mark Marks[] = {
      {"UTF-32 (BE)", "\x00\x00\xFE\xFF", 4},
      {"UTF-32 (LE)", "\xFF\xFE\x00\x00", 4},
      {"UTF-16 (BE)", "\xFE\xFF", 2},
      {"UTF-16 (LE)", "\xFF\xFE", 2},
      {"UTF-7", "\x2B\x2F\x76", 3},
      {"UTF-1", "\xF7\x64\x4C", 3},
      {"UTF-EBCDIC", "\xDD\x73\x66\x73", 4},
      {"SCSU", "\x0E\xFE\xFF", 3},
      {"BOCU-1", "\xFB\xEE\x28", 3},
      {"GB-18030", "\x84\x31\x95\x33", 4},
  };
  for (const Mark &M : Marks)
    if (BufStr.startswith(oxil::StringRef(M.Bytes, M.Length)))
      return M.Name;
  return nullptr;
}

//===----------------------------------------------------------------------===//
// Construction and registration
//===----------------------------------------------------------------------===//

SourceManager::SourceManager(DiagnosticsEngine &Diag, FileManager &FileMgr,
                             bool UserFilesAreVolatile)
    : Diag(Diag), FileMgr(FileMgr), UserFilesAreVolatile(UserFilesAreVolatile) {
  // The tables get their dummy entry before the engine learns of this manager and can ask it about
  // locations.
  clearIDTables();
  Diag.setSourceManager(this);
}

SourceManager::~SourceManager() {
  // These caches came from plain new in createMemBufferContentCache, so they are deleted one by
  // one.
  for (ContentCache *Cache : MemBufferInfos)
    delete Cache;
  // File caches live in the arena; only their destructors run here.
  for (auto &Entry : FileInfos)
    Entry.second->~ContentCache();
  // The engine may have been given another manager in the meantime, and that pointer must stay.
  if (Diag.hasSourceManager() && &Diag.getSourceManager() == this)
    Diag.setSourceManager(nullptr);
}

// Drops the entries and the answers remembered from the last lookups, then starts the location
// space afresh. Ids and locations handed out earlier lose their meaning, while the content caches
// and their loaded text are kept. The last-lookup fields must go together with the tables: ids are
// reused, and an old answer would otherwise be taken for a new file.
void SourceManager::clearIDTables() {
  MainFileID = FileID();
  LocalSLocEntryTable.clear();
  LoadedSLocEntryTable.clear();
  SLocEntryLoaded.clear();
  LastLineNoFileIDQuery = FileID();
  LastLineNoContentCache = nullptr;
  LastLineNoFilePos = 0;
  LastLineNoResult = 0;
  LastFileIDLookup = FileID();

  if (LineTable)
    LineTable->clear();

  // Both offsets must be reset before the dummy entry is made. It takes local index 0, and its
  // length of 1 plus an end position moves NextLocalOffset to 2, where the first real entry
  // starts.
  NextLocalOffset = 0;
  CurrentLoadedOffset = MaxLocalOffset;
  // The dummy entry at offset 0, so that location 0 stays invalid.
  createExpansionLoc(SourceLocation(), SourceLocation(), SourceLocation(), 1);
}

// Keeps one cache per file entry, so a file included many times is loaded once. The first request
// fixes IsFileVolatile and IsTransient; a later one with another isSystemFile gets the cache as it
// is.
const ContentCache *SourceManager::getOrCreateContentCache(
    const FileEntry *FileEnt, bool isSystemFile) {
  assert(FileEnt && "no file entry");
  // A miss adds a null slot, and the reference lets the new cache be stored in it without a second
  // lookup.
  ContentCache *&Entry = FileInfos[FileEnt];
  if (Entry)
    return Entry;

  // Nothing in this system overrides files, so the name and contents
  // entries are the file itself.
  Entry = ContentCacheAlloc.Allocate<ContentCache>();
  new (Entry) ContentCache(FileEnt);
  Entry->IsFileVolatile = UserFilesAreVolatile && !isSystemFile;
  Entry->IsTransient = FilesAreTransient;
  return Entry;
}

// Makes a new cache on each call, even for a buffer seen before. With DoNotFree the caller must
// keep the buffer alive for as long as this manager may use it.
const ContentCache *
SourceManager::createMemBufferContentCache(const oxil::MemoryBuffer *Buffer,
                                           bool DoNotFree) {
  ContentCache *Entry = new ContentCache();
  MemBufferInfos.push_back(Entry);
  Entry->replaceBuffer(Buffer, DoNotFree);
  return Entry;
}

// Used when a file gets no locations of its own, so the report carries an invalid location and
// names the file instead.
void SourceManager::reportFileProblem(unsigned DiagID,
                                      oxil::StringRef Name) const {
  if (Diag.isDiagnosticInFlight())
    Diag.SetDelayedDiagnostic(DiagID, Name);
  else
    Diag.Report(SourceLocation(), DiagID) << Name;
}

// The other overloads end up here. A negative LoadedID fills the slot set aside for that id, at
// LoadedOffset; otherwise the file is appended to the local table and its index becomes its id. A
// file too large for the space is reported and gives the invalid id, so callers must test the
// result.
FileID SourceManager::createFileID(const ContentCache *File,
                                   oxil::StringRef Filename,
                                   SourceLocation IncludePos,
                                   SrcMgr::CharacteristicKind FileCharacter,
                                   int LoadedID, unsigned LoadedOffset) {
  if (LoadedID < 0) {
    assert(LoadedID != -1 && "loading the sentinel file id");
    // Loaded ids count down from -2, because -1 is a sentinel: id -2 is slot 0 and id -5 is slot
    // 3.
    unsigned Index = static_cast<unsigned>(-LoadedID) - 2;
    assert(Index < LoadedSLocEntryTable.size() && "file id out of range");
    assert(!SLocEntryLoaded[Index] && "file id already loaded");
    LoadedSLocEntryTable[Index] = SLocEntry::get(
        LoadedOffset, FileRecord::get(IncludePos, *File, FileCharacter,
                                      Filename));
    SLocEntryLoaded[Index] = true;
    return FileID::get(LoadedID);
  }

  // The file and its end position must fit below the loaded region, or
  // its locations would wrap into other files or into macro locations.
  uint64_t Size = File->getSize();
  if (uint64_t(NextLocalOffset) + Size + 1 > MaxLocalOffset) {
    reportFileProblem(diag::err_file_too_large, Filename);
    return FileID();
  }

  LocalSLocEntryTable.push_back(SLocEntry::get(
      NextLocalOffset,
      FileRecord::get(IncludePos, *File, FileCharacter, Filename)));
  // The extra position is the end of the file. It gives even an empty file a location and keeps
  // the end of one file apart from the start of the next. A first file of 10 characters starts at
  // 2 and ends at 12, and the next entry starts at 13.
  NextLocalOffset += static_cast<unsigned>(Size) + 1;

  FileID FID = FileID::get(LocalSLocEntryTable.size() - 1);
  // Remembers the new file as the last lookup, from which getFileIDLocal chooses where to start
  // scanning.
  return LastFileIDLookup = FID;
}

FileID SourceManager::createFileID(const FileEntry *SourceFile,
                                   SourceLocation IncludePos,
                                   SrcMgr::CharacteristicKind FileCharacter,
                                   int LoadedID, unsigned LoadedOffset) {
  const ContentCache *IR =
      getOrCreateContentCache(SourceFile, isSystem(FileCharacter));
  return createFileID(IR, SourceFile->getName(), IncludePos, FileCharacter,
                      LoadedID, LoadedOffset);
}

FileID SourceManager::createFileID(std::unique_ptr<oxil::MemoryBuffer> Buffer,
                                   SrcMgr::CharacteristicKind FileCharacter,
                                   int LoadedID, unsigned LoadedOffset,
                                   SourceLocation IncludeLoc) {
  // Read before release() empties the pointer. The buffer then belongs to the new cache, which
  // deletes it. Buffer must not be null.
  oxil::StringRef Name = Buffer->getBufferIdentifier();
  return createFileID(createMemBufferContentCache(Buffer.release(), false),
                      Name, IncludeLoc, FileCharacter, LoadedID, LoadedOffset);
}

SourceLocation SourceManager::createExpansionLoc(
    SourceLocation SpellingLoc, SourceLocation ExpansionLocStart,
    SourceLocation ExpansionLocEnd, unsigned TokLength,
    bool ExpansionIsTokenRange, int LoadedID, unsigned LoadedOffset) {
  ExpansionInfo Info = ExpansionInfo::create(
      SpellingLoc, ExpansionLocStart, ExpansionLocEnd, ExpansionIsTokenRange);
  return createExpansionLocImpl(Info, TokLength, LoadedID, LoadedOffset);
}

// The entry is made as a macro argument, which isAtEndOfImmediateMacroExpansion tests for to
// recognise neighbouring pieces of one argument.
SourceLocation
SourceManager::createMacroArgExpansionLoc(SourceLocation SpellingLoc,
                                          SourceLocation ExpansionLoc,
                                          unsigned TokLength) {
  ExpansionInfo Info =
      ExpansionInfo::createForMacroArg(SpellingLoc, ExpansionLoc);
  return createExpansionLocImpl(Info, TokLength, 0, 0);
}

// Reserves TokLength + 1 offsets, the last one being the end position as for files, and returns
// the first with the macro bit set. LoadedID chooses between a reserved slot and the local table
// just as in createFileID.
SourceLocation
SourceManager::createExpansionLocImpl(const ExpansionInfo &Info,
                                      unsigned TokLength, int LoadedID,
                                      unsigned LoadedOffset) {
  if (LoadedID < 0) {
    assert(LoadedID != -1 && "loading the sentinel file id");
    unsigned Index = static_cast<unsigned>(-LoadedID) - 2;
    assert(Index < LoadedSLocEntryTable.size() && "file id out of range");
    assert(!SLocEntryLoaded[Index] && "file id already loaded");
    LoadedSLocEntryTable[Index] = SLocEntry::get(LoadedOffset, Info);
    SLocEntryLoaded[Index] = true;
    return SourceLocation::getMacroLoc(LoadedOffset);
  }
  // Expansions come from the preprocessor, which has no way to go on
  // without locations: running out of the space ends the run rather than
  // handing out locations that overlap others.
  if (uint64_t(NextLocalOffset) + TokLength + 1 > CurrentLoadedOffset)
    oxil::report_fatal_error("ran out of source locations");
  LocalSLocEntryTable.push_back(SLocEntry::get(NextLocalOffset, Info));
  NextLocalOffset += TokLength + 1;
  // NextLocalOffset has already moved on, so the start is worked out again: for a start of 13 and
  // a TokLength of 4 it is now 18, and 18 - 5 is 13.
  return SourceLocation::getMacroLoc(NextLocalOffset - (TokLength + 1));
}

//===----------------------------------------------------------------------===//
// Reading entries
//===----------------------------------------------------------------------===//

const SLocEntry &SourceManager::getSLocEntry(FileID FID, bool *Invalid) const {
  int ID = FID.getOpaqueValue();
  // Both invalid ids lead to the dummy entry, which is an expansion. Invalid is set to true on
  // failure but left alone on success, so callers must start with it false.
  if (ID == 0 || ID == -1) {
    if (Invalid)
      *Invalid = true;
    return LocalSLocEntryTable[0];
  }
  return getSLocEntryByID(ID, Invalid);
}

// A local id is the table index itself; a negative one is converted to a slot. ID must not be -1
// and must lie within its table, which only the assertions check.
const SLocEntry &SourceManager::getSLocEntryByID(int ID, bool *Invalid) const {
  if (ID >= 0) {
    assert(static_cast<unsigned>(ID) < LocalSLocEntryTable.size() &&
           "file id out of range");
    return LocalSLocEntryTable[ID];
  }
  return getLoadedSLocEntry(static_cast<unsigned>(-ID) - 2, Invalid);
}

const SLocEntry &SourceManager::getLoadedSLocEntry(unsigned Index,
                                                   bool *Invalid) const {
  assert(Index < LoadedSLocEntryTable.size() && "invalid index");
  if (SLocEntryLoaded[Index])
    return LoadedSLocEntryTable[Index];
  return loadSLocEntry(Index, Invalid);
}

// Reads one loaded entry on demand; ReadSLocEntry returns true on failure. The slot then gets a
// substitute file at offset 0 that holds the recovery text, so the returned reference can be used
// even when Invalid is set. SLocEntryLoaded stays false after a failure, so the next request tries
// again.
const SLocEntry &SourceManager::loadSLocEntry(unsigned Index,
                                              bool *Invalid) const {
  // Without a reader every attempt fails.
  bool Failed = !ExternalSLocEntries ||
                ExternalSLocEntries->ReadSLocEntry(-static_cast<int>(Index) - 2);
  if (Failed) {
    if (Invalid)
      *Invalid = true;
    if (!SLocEntryLoaded[Index]) {
      LoadedSLocEntryTable[Index] = SLocEntry::get(
          0, FileRecord::get(SourceLocation(), *getFakeContentCacheForRecovery(),
                             SrcMgr::C_User, ""));
    }
  }
  return LoadedSLocEntryTable[Index];
}

// Null for an invalid id, for an expansion and for a cache without a file entry.
const FileEntry *SourceManager::getFileEntryForID(FileID FID) const {
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &Invalid);
  if (Invalid || !Entry.isFile())
    return nullptr;
  const ContentCache *Content = Entry.getFile().getContentCache();
  return Content ? Content->OrigEntry : nullptr;
}

// An id that names no file gives the shared recovery buffer. Loc is only where an error during
// loading is reported.
const oxil::MemoryBuffer *SourceManager::getBuffer(FileID FID,
                                                   SourceLocation Loc,
                                                   bool *Invalid) const {
  bool MyInvalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &MyInvalid);
  if (MyInvalid || !Entry.isFile()) {
    if (Invalid)
      *Invalid = true;
    return getFakeBufferForRecovery();
  }
  return Entry.getFile().getContentCache()->getBuffer(Diag, getFileManager(),
                                                      Loc, Invalid);
}

const oxil::MemoryBuffer *SourceManager::getBuffer(FileID FID,
                                                   bool *Invalid) const {
  return getBuffer(FID, SourceLocation(), Invalid);
}

// Differs from getBuffer after a failed load: the caller gets the fixed invalid-location text, not
// the bytes of the placeholder.
oxil::StringRef SourceManager::getBufferData(FileID FID, bool *Invalid) const {
  bool MyInvalid = false;
  const SLocEntry &SLoc = getSLocEntry(FID, &MyInvalid);
  if (MyInvalid || !SLoc.isFile()) {
    if (Invalid)
      *Invalid = true;
    return InvalidLocationText;
  }
  const oxil::MemoryBuffer *Buf = SLoc.getFile().getContentCache()->getBuffer(
      Diag, getFileManager(), SourceLocation(), &MyInvalid);
  if (Invalid)
    *Invalid = MyInvalid;
  if (MyInvalid || !Buf)
    return InvalidLocationText;
  return Buf->getBuffer();
}

oxil::StringRef SourceManager::getBufferName(SourceLocation Loc,
                                             bool *Invalid) const {
  if (Loc.isInvalid()) {
    if (Invalid)
      *Invalid = true;
    return "<invalid loc>";
  }
  const oxil::MemoryBuffer *Buf = getBuffer(getFileID(Loc), Invalid);
  return Buf ? Buf->getBufferIdentifier() : oxil::StringRef("<invalid loc>");
}

// Resolves to the spelling first, so a macro location leads to the characters as they were
// written. After a failed load the offset is not applied, since the buffer may be shorter than the
// size the offset was derived from. The pointer is readable in that case too, so only Invalid
// tells a caller that the text is not the one asked for.
const char *SourceManager::getCharacterData(SourceLocation SL,
                                            bool *Invalid) const {
  std::pair<FileID, unsigned> LocInfo = getDecomposedSpellingLoc(SL);
  bool CharDataInvalid = false;
  const SLocEntry &Entry = getSLocEntry(LocInfo.first, &CharDataInvalid);
  if (CharDataInvalid || !Entry.isFile()) {
    if (Invalid)
      *Invalid = true;
    return InvalidBufferText;
  }
  const oxil::MemoryBuffer *Buffer =
      Entry.getFile().getContentCache()->getBuffer(
          Diag, getFileManager(), SourceLocation(), &CharDataInvalid);
  if (Invalid)
    *Invalid = CharDataInvalid;
  if (!Buffer)
    return InvalidBufferText;
  // A failed load still hands out its placeholder's bytes.
  if (CharDataInvalid)
    return Buffer->getBufferStart();
  return Buffer->getBufferStart() + LocInfo.second;
}

// Measured up to the start of the next entry, so the file itself need not be read. The final 1 is
// the end position: a file at 2 followed by an entry at 13 has size 10. The last local entry is
// bounded by the next free offset, and loaded id -2 by the end of the space.
unsigned SourceManager::getFileIDSize(FileID FID) const {
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &Invalid);
  if (Invalid)
    return 0;
  int ID = FID.getOpaqueValue();
  unsigned NextOffset;
  if (ID > 0 && static_cast<unsigned>(ID) + 1 == local_sloc_entry_size())
    NextOffset = getNextLocalOffset();
  else if (ID + 1 == -1)
    NextOffset = MaxLocalOffset;
  else
    NextOffset = getSLocEntryByID(ID + 1).getOffset();
  return NextOffset - Entry.getOffset() - 1;
}

SourceLocation SourceManager::getLocForStartOfFile(FileID FID) const {
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &Invalid);
  if (Invalid || !Entry.isFile())
    return SourceLocation();
  return SourceLocation::getFileLoc(Entry.getOffset());
}

// The result is the extra position reserved by createFileID, one past the last character. For an
// empty file it equals the start.
SourceLocation SourceManager::getLocForEndOfFile(FileID FID) const {
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &Invalid);
  if (Invalid || !Entry.isFile())
    return SourceLocation();
  return SourceLocation::getFileLoc(Entry.getOffset() + getFileIDSize(FID));
}

// In both tables id + 1 is the neighbour at the next higher offset. The walk ends at the last
// local entry and at id -2, and does not cross from local to loaded entries.
FileID SourceManager::getNextFileID(FileID FID) const {
  int ID = FID.getOpaqueValue();
  if (ID == 0 || ID == -1)
    return FileID();
  ++ID;
  if (ID > 0) {
    if (static_cast<unsigned>(ID) >= local_sloc_entry_size())
      return FileID();
  } else if (ID == -1) {
    return FileID();
  }
  return FileID::get(ID);
}

// A linear search: the main file, then the local entries, then the loaded ones. A file entered
// several times gives its lowest local id, unless it is the main file. The last pass may have to
// read loaded entries in, which makes a miss expensive.
FileID SourceManager::translateFile(const FileEntry *SourceFile) const {
  auto Matches = [&](const SLocEntry &Entry) {
    if (!Entry.isFile())
      return false;
    const ContentCache *Content = Entry.getFile().getContentCache();
    return Content && Content->OrigEntry == SourceFile;
  };
  if (MainFileID.isValid()) {
    bool Invalid = false;
    const SLocEntry &MainEntry = getSLocEntry(MainFileID, &Invalid);
    if (!Invalid && Matches(MainEntry))
      return MainFileID;
  }
  for (unsigned I = 0, N = local_sloc_entry_size(); I != N; ++I)
    if (Matches(getLocalSLocEntry(I)))
      return FileID::get(I);
  for (unsigned I = 0, N = loaded_sloc_entry_size(); I != N; ++I) {
    bool Invalid = false;
    const SLocEntry &Entry = getLoadedSLocEntry(I, &Invalid);
    if (!Invalid && Matches(Entry))
      return FileID::get(-static_cast<int>(I) - 2);
  }
  return FileID();
}

// A macro location is judged by the file in which the macro was expanded. If that file has line
// directives, the kind set by the nearest one at or before the offset wins over the kind the file
// was entered with. Whatever cannot be resolved counts as user code.
SrcMgr::CharacteristicKind
SourceManager::getFileCharacteristic(SourceLocation Loc) const {
  std::pair<FileID, unsigned> LocInfo = getDecomposedExpansionLoc(Loc);
  bool Invalid = false;
  const SLocEntry &SEntry = getSLocEntry(LocInfo.first, &Invalid);
  if (Invalid || !SEntry.isFile())
    return C_User;
  const FileRecord &FI = SEntry.getFile();
  if (!FI.hasLineDirectives())
    return FI.getFileCharacteristic();
  assert(LineTable && "line directives without a line table");
  const LineEntry *Entry =
      LineTable->FindNearestLineEntry(LocInfo.first, LocInfo.second);
  if (!Entry)
    return FI.getFileCharacteristic();
  return Entry->FileKind;
}

bool SourceManager::isInMainFile(SourceLocation Loc) const {
  if (Loc.isInvalid())
    return false;
  std::pair<FileID, unsigned> LocInfo = getDecomposedExpansionLoc(Loc);
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(LocInfo.first, &Invalid);
  if (Invalid || !Entry.isFile())
    return false;
  const FileRecord &FI = Entry.getFile();
  // A nonzero IncludeOffset means that a directive declared the text here to come from an included
  // file, even though it physically stands in this one.
  if (FI.hasLineDirectives()) {
    const LineEntry *LE =
        LineTable->FindNearestLineEntry(LocInfo.first, LocInfo.second);
    if (LE && LE->IncludeOffset)
      return false;
  }
  // The main file is recognised by having no include location; MainFileID is not consulted.
  return FI.getIncludeLoc().isInvalid();
}

// Made on first use and then shared. The manager keeps ownership, so callers must not free it.
const oxil::MemoryBuffer *SourceManager::getFakeBufferForRecovery() const {
  if (!FakeBufferForRecovery)
    FakeBufferForRecovery =
        oxil::MemoryBuffer::getMemBuffer(RecoveryBufferText, "");
  return FakeBufferForRecovery.get();
}

const ContentCache *SourceManager::getFakeContentCacheForRecovery() const {
  if (!FakeContentCacheForRecovery) {
    FakeContentCacheForRecovery = std::make_unique<ContentCache>();
    // The buffer already belongs to FakeBufferForRecovery. Without DoNotFree both owners would
    // delete it.
    FakeContentCacheForRecovery->replaceBuffer(getFakeBufferForRecovery(),
                                               /*DoNotFree=*/true);
  }
  return FakeContentCacheForRecovery.get();
}

//===----------------------------------------------------------------------===//
// File ids and offsets
//===----------------------------------------------------------------------===//

bool SourceManager::isOffsetInFileID(FileID FID, unsigned SLocOffset) const {
  // An entry covers the offsets from its own start up to the start of the entry with the next
  // higher id. That holds for loaded entries too, whose offsets fall as their slots rise: id -3
  // ends where id -2 begins.
  const SLocEntry &Entry = getSLocEntry(FID);
  if (SLocOffset < Entry.getOffset())
    return false;
  int ID = FID.getOpaqueValue();
  // The first loaded entry runs to the end of the space.
  if (ID == -2)
    return true;
  // The last local entry has no successor in its table, so the next free offset bounds it.
  if (ID + 1 == static_cast<int>(LocalSLocEntryTable.size()))
    return SLocOffset < NextLocalOffset;
  return SLocOffset < getSLocEntryByID(ID + 1).getOffset();
}

// Local entries fill the space from the bottom and loaded ones lie at the top. An offset in the
// gap between them goes to getFileIDLoaded, which answers with the invalid id.
FileID SourceManager::getFileIDSlow(unsigned SLocOffset) const {
  if (!SLocOffset)
    return FileID::get(0);
  if (SLocOffset < NextLocalOffset)
    return getFileIDLocal(SLocOffset);
  return getFileIDLoaded(SLocOffset);
}

// Looks for the last entry that starts at or before the offset, first by stepping back over at
// most 8 entries and then by bisecting the rest. This relies on the table being sorted by start
// offset, which follows from appending each entry at a growing NextLocalOffset.
FileID SourceManager::getFileIDLocal(unsigned SLocOffset) const {
  assert(SLocOffset < NextLocalOffset && "not a local offset");

  // Scan back from the last lookup when it lies after the offset, else
  // from the end of the table.
  unsigned GreaterIndex;
  int Last = LastFileIDLookup.getOpaqueValue();
  if (Last < 0 || LocalSLocEntryTable[Last].getOffset() < SLocOffset)
    GreaterIndex = LocalSLocEntryTable.size();
  else
    GreaterIndex = static_cast<unsigned>(Last);

  unsigned NumProbes = 0;
  while (true) {
    --GreaterIndex;
    assert(GreaterIndex < LocalSLocEntryTable.size());
    // Going down, the first start that is not above the offset belongs to the owner. With starts
    // 0, 2, 13 and 18, offset 15 passes 18 and stops at 13.
    if (LocalSLocEntryTable[GreaterIndex].getOffset() <= SLocOffset) {
      FileID Res = FileID::get(static_cast<int>(GreaterIndex));
      // A hit in an expansion is not remembered, so LastFileIDLookup keeps naming a file.
      if (!LocalSLocEntryTable[GreaterIndex].isExpansion())
        LastFileIDLookup = Res;
      NumLinearScans += NumProbes + 1;
      return Res;
    }
    if (++NumProbes == 8)
      break;
  }

  NumProbes = 0;
  // From here on the entry at LessIndex starts at or before the offset and the one at GreaterIndex
  // starts after it. Keeping both true is what ends the loop: once the two are neighbours, the
  // middle is LessIndex, and that entry must contain the offset.
  unsigned LessIndex = 0;
  while (true) {
    unsigned MiddleIndex = LessIndex + (GreaterIndex - LessIndex) / 2;
    unsigned MidOffset = getLocalSLocEntry(MiddleIndex).getOffset();
    ++NumProbes;
    if (SLocOffset < MidOffset) {
      GreaterIndex = MiddleIndex;
      continue;
    }
    if (isOffsetInFileID(FileID::get(static_cast<int>(MiddleIndex)),
                         SLocOffset)) {
      FileID Res = FileID::get(static_cast<int>(MiddleIndex));
      if (!getLocalSLocEntry(MiddleIndex).isExpansion())
        LastFileIDLookup = Res;
      NumBinaryProbes += NumProbes;
      return Res;
    }
    LessIndex = MiddleIndex;
  }
}

// The same two-stage search as getFileIDLocal, with the indexes reversed: a higher slot has a
// lower offset, so LessIndex is the larger number. Probing an entry may read it in. An offset
// below the loaded region gives the invalid id.
FileID SourceManager::getFileIDLoaded(unsigned SLocOffset) const {
  if (SLocOffset < CurrentLoadedOffset)
    return FileID::get(0);

  // The loaded table is sorted by descending start offset.
  unsigned I;
  // If the last hit starts after the offset, the entry sought has a higher slot, so the scan
  // begins just past it: last id -4 is slot 2, and the scan starts at slot 3.
  int LastID = LastFileIDLookup.getOpaqueValue();
  if (LastID >= 0 ||
      getLoadedSLocEntry(static_cast<unsigned>(-LastID) - 2).getOffset() <
          SLocOffset)
    I = 0;
  else
    I = static_cast<unsigned>(-LastID) - 2 + 1;

  unsigned NumProbes;
  for (NumProbes = 0; NumProbes < 8; ++NumProbes, ++I) {
    if (I >= LoadedSLocEntryTable.size())
      return FileID::get(0);
    const SLocEntry &E = getLoadedSLocEntry(I);
    if (E.getOffset() <= SLocOffset) {
      FileID Res = FileID::get(-static_cast<int>(I) - 2);
      if (!E.isExpansion())
        LastFileIDLookup = Res;
      NumLinearScans += NumProbes + 1;
      return Res;
    }
  }

  unsigned GreaterIndex = I;
  unsigned LessIndex = LoadedSLocEntryTable.size();
  NumProbes = 0;
  while (true) {
    ++NumProbes;
    unsigned MiddleIndex = (LessIndex - GreaterIndex) / 2 + GreaterIndex;
    const SLocEntry &E = getLoadedSLocEntry(MiddleIndex);
    // The substitute made by loadSLocEntry lies at offset 0 and cannot tell on which side to go
    // on.
    if (E.getOffset() == 0)
      return FileID::get(0); // never loaded

    ++NumProbes;
    if (E.getOffset() > SLocOffset) {
      // The range is down to one entry, and that one starts too high. Without this exit the same
      // middle would be tried forever.
      if (GreaterIndex == MiddleIndex)
        return FileID::get(0);
      GreaterIndex = MiddleIndex;
      continue;
    }
    if (isOffsetInFileID(FileID::get(-static_cast<int>(MiddleIndex) - 2),
                         SLocOffset)) {
      FileID Res = FileID::get(-static_cast<int>(MiddleIndex) - 2);
      if (!E.isExpansion())
        LastFileIDLookup = Res;
      NumBinaryProbes += NumProbes;
      return Res;
    }
    if (LessIndex == MiddleIndex)
      return FileID::get(0);
    LessIndex = MiddleIndex;
  }
}

// Splits a location into its entry and the distance from that entry's start. The id may name an
// expansion, and the offset then counts within the expansion, not within a file. A location that
// belongs to no entry gives the invalid id and 0.
std::pair<FileID, unsigned>
SourceManager::getDecomposedLoc(SourceLocation Loc) const {
  FileID FID = getFileID(Loc);
  bool Invalid = false;
  const SLocEntry &E = getSLocEntry(FID, &Invalid);
  if (Invalid)
    return std::make_pair(FileID(), 0);
  return std::make_pair(FID, Loc.getOffset() - E.getOffset());
}

// The offset inside an expansion is dropped at each step out. Take a file starting at 2 and an
// expansion entry starting at 100 whose expansion start is location 40: macro offset 103 gives the
// file and 38.
std::pair<FileID, unsigned>
SourceManager::getDecomposedExpansionLoc(SourceLocation Loc) const {
  FileID FID = getFileID(Loc);
  bool Invalid = false;
  const SLocEntry *E = &getSLocEntry(FID, &Invalid);
  if (Invalid)
    return std::make_pair(FileID(), 0);
  unsigned Offset = Loc.getOffset() - E->getOffset();
  if (Loc.isFileID())
    return std::make_pair(FID, Offset);
  // Follow the expansion starts out to a file location.
  do {
    Loc = E->getExpansion().getExpansionLocStart();
    FID = getFileID(Loc);
    E = &getSLocEntry(FID, &Invalid);
    if (Invalid)
      return std::make_pair(FileID(), 0);
    Offset = Loc.getOffset() - E->getOffset();
  } while (!Loc.isFileID());
  return std::make_pair(FID, Offset);
}

// Here the offset inside an expansion is carried along. If the entry starting at 100 was spelled
// at location 20 of a file starting at 2, macro offset 103 leads to location 23 and gives the file
// and 21.
std::pair<FileID, unsigned>
SourceManager::getDecomposedSpellingLoc(SourceLocation Loc) const {
  FileID FID = getFileID(Loc);
  bool Invalid = false;
  const SLocEntry *E = &getSLocEntry(FID, &Invalid);
  if (Invalid)
    return std::make_pair(FileID(), 0);
  unsigned Offset = Loc.getOffset() - E->getOffset();
  if (Loc.isFileID())
    return std::make_pair(FID, Offset);
  // Follow the spelling locations, keeping the offset into each expansion.
  do {
    Loc = E->getExpansion().getSpellingLoc().getLocWithOffset(
        static_cast<int32_t>(Offset));
    FID = getFileID(Loc);
    E = &getSLocEntry(FID, &Invalid);
    if (Invalid)
      return std::make_pair(FileID(), 0);
    Offset = Loc.getOffset() - E->getOffset();
  } while (!Loc.isFileID());
  return std::make_pair(FID, Offset);
}

// Tells where an entry was entered from: the include position of a file or the start of an
// expansion. The answer is cached, including the empty one for a file that nothing included, so
// that isInTheSameTranslationUnit can climb the same chain again cheaply. The resulting pair may
// itself name an expansion.
std::pair<FileID, unsigned>
SourceManager::getDecomposedIncludedLoc(FileID FID) const {
  if (FID.isInvalid())
    return std::make_pair(FileID(), 0);
  auto Found = IncludedLocMap.find(FID);
  if (Found != IncludedLocMap.end())
    return Found->second;

  std::pair<FileID, unsigned> DecompLoc(FileID(), 0);
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &Invalid);
  if (!Invalid) {
    SourceLocation UpperLoc = Entry.isFile()
                                  ? Entry.getFile().getIncludeLoc()
                                  : Entry.getExpansion().getExpansionLocStart();
    if (UpperLoc.isValid())
      DecompLoc = getDecomposedLoc(UpperLoc);
  }
  IncludedLocMap[FID] = DecompLoc;
  return DecompLoc;
}

// Loc must be a macro location, because the first pass reads its expansion untested. All
// characters of one expansion end up at the same place.
SourceLocation
SourceManager::getExpansionLocSlowCase(SourceLocation Loc) const {
  do {
    Loc = getSLocEntry(getFileID(Loc)).getExpansion().getExpansionLocStart();
  } while (!Loc.isFileID());
  return Loc;
}

// The distance into the expansion is added at each level, so the third character of an expanded
// token maps to the third character of its spelling. Loc must be a macro location here too.
SourceLocation SourceManager::getSpellingLocSlowCase(SourceLocation Loc) const {
  do {
    std::pair<FileID, unsigned> LocInfo = getDecomposedLoc(Loc);
    Loc = getSLocEntry(LocInfo.first)
              .getExpansion()
              .getSpellingLoc()
              .getLocWithOffset(static_cast<int32_t>(LocInfo.second));
  } while (!Loc.isFileID());
  return Loc;
}

CharSourceRange
SourceManager::getImmediateExpansionRange(SourceLocation Loc) const {
  assert(Loc.isMacroID() && "not a macro location");
  return getSLocEntry(getFileID(Loc)).getExpansion().getExpansionLocRange();
}

// A file location is returned as a range of one token. For a macro, begin and end are followed
// outwards separately, because each may pass through a different number of nested expansions.
CharSourceRange SourceManager::getExpansionRange(SourceLocation Loc) const {
  if (Loc.isFileID())
    return CharSourceRange(SourceRange(Loc, Loc), true);

  CharSourceRange Res = getImmediateExpansionRange(Loc);
  while (!Res.getBegin().isFileID())
    Res.setBegin(getImmediateExpansionRange(Res.getBegin()).getBegin());
  while (!Res.getEnd().isFileID()) {
    CharSourceRange EndRange = getImmediateExpansionRange(Res.getEnd());
    Res.setEnd(EndRange.getEnd());
    // The flag says whether the end names a token or the character after the range, so it has to
    // change along with the end.
    Res.setTokenRange(EndRange.isTokenRange());
  }
  return Res;
}

// Loc should be the position just past the last token. An entry at 100 with length 3 is followed
// by one at 104, so 103 is at the end while 102 is not. MacroEnd is written only when the result
// is true, and it may be a macro location itself if expansions are nested.
bool SourceManager::isAtEndOfImmediateMacroExpansion(
    SourceLocation Loc, SourceLocation *MacroEnd) const {
  assert(Loc.isValid() && Loc.isMacroID() && "expected a macro location");
  FileID FID = getFileID(Loc);
  SourceLocation NextLoc = Loc.getLocWithOffset(1);
  if (isOffsetInFileID(FID, NextLoc.getOffset()))
    return false;

  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &Invalid);
  if (Invalid)
    return false;

  if (Entry.getExpansion().isMacroArgExpansion()) {
    // Several argument expansions of one macro sit next to each other.
    int NextID = FID.getOpaqueValue() + 1;
    bool NextIsValid =
        NextID > 0 ? static_cast<unsigned>(NextID) < local_sloc_entry_size()
                   : NextID != -1;
    if (NextIsValid) {
      const SLocEntry &NextEntry = getSLocEntryByID(NextID, &Invalid);
      // A following entry with the same expansion start continues the same macro, so Loc is not at
      // its end yet.
      if (!Invalid && NextEntry.isExpansion() &&
          NextEntry.getExpansion().getExpansionLocStart() ==
              Entry.getExpansion().getExpansionLocStart())
        return false;
    }
  }

  if (MacroEnd)
    *MacroEnd = Entry.getExpansion().getExpansionLocEnd();
  return true;
}

//===----------------------------------------------------------------------===//
// Lines and columns
//===----------------------------------------------------------------------===//

bool SourceManager::computeLineNumbers(const ContentCache &FI) const {
  bool Invalid = false;
  const oxil::MemoryBuffer *Buffer =
      FI.getBuffer(Diag, getFileManager(), SourceLocation(), &Invalid);
  if (Invalid || !Buffer)
    return false;

  oxil::SmallVector<unsigned, 256> LineOffsets;
  LineOffsets.push_back(0);
  const unsigned char *Buf =
      reinterpret_cast<const unsigned char *>(Buffer->getBufferStart());
  const std::size_t BufLen = Buffer->getBufferSize();
  for (std::size_t I = 0; I < BufLen; ++I) {
    unsigned char C = Buf[I];
    if (C == '\n' || C == '\r') {
      // "\r\n" is one break.
      if (C == '\r' && I + 1 < BufLen && Buf[I + 1] == '\n')
        ++I;
      LineOffsets.push_back(static_cast<unsigned>(I + 1));
    }
  }

  FI.NumLines = LineOffsets.size();
  FI.SourceLineCache = ContentCacheAlloc.Allocate<unsigned>(FI.NumLines);
  std::copy(LineOffsets.begin(), LineOffsets.end(), FI.SourceLineCache);
  return true;
}

// Turns a 0-based offset into a 1-based line by counting the line starts at or before it. The
// answer is kept in the LastLineNo fields, which shorten the next search and spare getColumnNumber
// its scan; that is why asking for the line before the column pays off. A failure returns 1 with
// Invalid set and leaves those fields alone.
unsigned SourceManager::getLineNumber(FileID FID, unsigned FilePos,
                                      bool *Invalid) const {
  if (FID.isInvalid()) {
    if (Invalid)
      *Invalid = true;
    return 1;
  }

  const ContentCache *Content;
  if (LastLineNoFileIDQuery == FID) {
    Content = LastLineNoContentCache;
  } else {
    bool MyInvalid = false;
    const SLocEntry &Entry = getSLocEntry(FID, &MyInvalid);
    if (MyInvalid || !Entry.isFile()) {
      if (Invalid)
        *Invalid = true;
      return 1;
    }
    Content = Entry.getFile().getContentCache();
  }

  if (!Content->SourceLineCache && !computeLineNumbers(*Content)) {
    if (Invalid)
      *Invalid = true;
    return 1;
  }
  if (Invalid)
    *Invalid = false;

  const unsigned *SourceLineCache = Content->SourceLineCache;
  const unsigned *SourceLineCacheStart = SourceLineCache;
  const unsigned *SourceLineCacheEnd = SourceLineCache + Content->NumLines;

  unsigned QueriedFilePos = FilePos + 1;

  // Nearby repeated queries are the common case: narrow the search around
  // the last answer.
  if (LastLineNoFileIDQuery == FID) {
    if (QueriedFilePos >= LastLineNoFilePos) {
      // Going forward, the answer cannot lie before the last line, so the search begins at that
      // line's start. The probes 5, 10 and 20 lines further on then try to cap it. Each one first
      // checks that the table reaches that far, and if none succeeds the search runs to the end of
      // the table.
      SourceLineCache = SourceLineCache + LastLineNoResult - 1;
      if (SourceLineCache + 5 < SourceLineCacheEnd) {
        if (SourceLineCache[5] > QueriedFilePos)
          SourceLineCacheEnd = SourceLineCache + 5;
        else if (SourceLineCache + 10 < SourceLineCacheEnd) {
          if (SourceLineCache[10] > QueriedFilePos)
            SourceLineCacheEnd = SourceLineCache + 10;
          else if (SourceLineCache + 20 < SourceLineCacheEnd) {
            if (SourceLineCache[20] > QueriedFilePos)
              SourceLineCacheEnd = SourceLineCache + 20;
          }
        }
      }
    } else if (LastLineNoResult < Content->NumLines) {
      // Going back, the answer is at most the last line found, so the later starts are cut off.
      SourceLineCacheEnd = SourceLineCache + LastLineNoResult + 1;
    }
  }

  const unsigned *Pos =
      std::lower_bound(SourceLineCache, SourceLineCacheEnd, QueriedFilePos);
  unsigned LineNo = static_cast<unsigned>(Pos - SourceLineCacheStart);

  LastLineNoFileIDQuery = FID;
  LastLineNoContentCache = Content;
  LastLineNoFilePos = QueriedFilePos;
  LastLineNoResult = LineNo;
  return LineNo;
}

// Columns are 1-based and count bytes, so a tab counts as one and a character of several UTF-8
// bytes as several. Failures return 1 with Invalid set.
unsigned SourceManager::getColumnNumber(FileID FID, unsigned FilePos,
                                        bool *Invalid) const {
  bool MyInvalid = false;
  const oxil::MemoryBuffer *MemBuf = getBuffer(FID, &MyInvalid);
  if (Invalid)
    *Invalid = MyInvalid;
  if (MyInvalid)
    return 1;

  // The position just past the end is allowed.
  if (FilePos > MemBuf->getBufferSize()) {
    if (Invalid)
      *Invalid = true;
    return 1;
  }

  const char *Buf = MemBuf->getBufferStart();
  // If getLineNumber last answered for this file, the bounds of that line give the column at once.
  // LastLineNoResult must be below NumLines because the element after the line's own start is read
  // as its end. A position on the last line therefore takes the scan at the bottom.
  if (LastLineNoFileIDQuery == FID && LastLineNoContentCache->SourceLineCache &&
      LastLineNoResult < LastLineNoContentCache->NumLines) {
    const unsigned *SourceLineCache = LastLineNoContentCache->SourceLineCache;
    unsigned LineStart = SourceLineCache[LastLineNoResult - 1];
    unsigned LineEnd = SourceLineCache[LastLineNoResult];
    if (FilePos >= LineStart && FilePos < LineEnd) {
      // The "\n" of "\r\n" gets the column of the "\r".
      if (FilePos + 1 == LineEnd && FilePos > LineStart) {
        if (Buf[FilePos - 1] == '\r' || Buf[FilePos - 1] == '\n')
          --FilePos;
      }
      return FilePos - LineStart + 1;
    }
  }

  unsigned LineStart = FilePos;
  while (LineStart && Buf[LineStart - 1] != '\n' && Buf[LineStart - 1] != '\r')
    --LineStart;
  return FilePos - LineStart + 1;
}

// An invalid location gives 0, which is no line number, whereas getLineNumber falls back to 1.
unsigned SourceManager::getSpellingLineNumber(SourceLocation Loc,
                                              bool *Invalid) const {
  if (Loc.isInvalid()) {
    if (Invalid)
      *Invalid = true;
    return 0;
  }
  std::pair<FileID, unsigned> LocInfo = getDecomposedSpellingLoc(Loc);
  return getLineNumber(LocInfo.first, LocInfo.second, Invalid);
}

unsigned SourceManager::getSpellingColumnNumber(SourceLocation Loc,
                                                bool *Invalid) const {
  if (Loc.isInvalid()) {
    if (Invalid)
      *Invalid = true;
    return 0;
  }
  std::pair<FileID, unsigned> LocInfo = getDecomposedSpellingLoc(Loc);
  return getColumnNumber(LocInfo.first, LocInfo.second, Invalid);
}

// The reverse of the line and column lookups. A position that does not exist is pulled back into
// the file instead of being refused. The result is invalid only if the id names no file or its
// text cannot be used.
SourceLocation SourceManager::translateLineCol(FileID FID, unsigned Line,
                                               unsigned Col) const {
  if (FID.isInvalid())
    return SourceLocation();
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(FID, &Invalid);
  if (Invalid || !Entry.isFile())
    return SourceLocation();

  SourceLocation FileLoc = SourceLocation::getFileLoc(Entry.getOffset());
  // The start of a file is known from its entry alone, so this answer does not force a load.
  if (Line == 1 && Col == 1)
    return FileLoc;

  const ContentCache *Content = Entry.getFile().getContentCache();
  if (!Content)
    return SourceLocation();
  if (!Content->SourceLineCache && !computeLineNumbers(*Content))
    return SourceLocation();

  const oxil::MemoryBuffer *Buffer =
      Content->getBuffer(Diag, getFileManager(), SourceLocation(), &Invalid);
  if (Invalid || !Buffer)
    return SourceLocation();
  unsigned Size = static_cast<unsigned>(Buffer->getBufferSize());

  // Line numbers are 1-based; line 0 is read as the first line.
  if (Line == 0)
    Line = 1;
  if (Line > Content->NumLines) {
    // An empty file has no last character, and Size - 1 would wrap around; the start is used
    // instead.
    unsigned Last = Size ? Size - 1 : 0;
    return FileLoc.getLocWithOffset(static_cast<int32_t>(Last));
  }

  unsigned FilePos = Content->SourceLineCache[Line - 1];
  const char *Buf = Buffer->getBufferStart() + FilePos;
  unsigned BufLength = Size - FilePos;
  if (BufLength == 0)
    return FileLoc.getLocWithOffset(static_cast<int32_t>(FilePos));

  // Clip the column to the line's last character before its break.
  unsigned I = 0;
  // In a file holding just "ab\n", column 9 stops at index 2, on the break itself. Without the
  // break it stops at index 1, the last character.
  while (I < BufLength - 1 && I < Col - 1 && Buf[I] != '\n' && Buf[I] != '\r')
    ++I;
  return FileLoc.getLocWithOffset(static_cast<int32_t>(FilePos + I));
}

// Works out the position to show to a user. A macro location is first moved to where it was
// expanded; then the nearest line directive, if wanted, may replace the name, line and include
// position, while the column stays physical. An empty PresumedLoc means that the location or its
// file could not be resolved.
PresumedLoc SourceManager::getPresumedLoc(SourceLocation Loc,
                                          bool UseLineDirectives) const {
  if (Loc.isInvalid())
    return PresumedLoc();

  std::pair<FileID, unsigned> LocInfo = getDecomposedExpansionLoc(Loc);
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(LocInfo.first, &Invalid);
  if (Invalid || !Entry.isFile())
    return PresumedLoc();

  const FileRecord &FI = Entry.getFile();
  const ContentCache *C = FI.getContentCache();

  // The name of the file entry, or the buffer's identifier.
  FileID FID = LocInfo.first;
  oxil::StringRef Filename;
  if (C->OrigEntry)
    Filename = C->OrigEntry->getName();
  else if (const oxil::MemoryBuffer *Buf = C->getBuffer(
               Diag, getFileManager(), SourceLocation(), &Invalid))
    Filename = Buf->getBufferIdentifier();

  unsigned LineNo = getLineNumber(LocInfo.first, LocInfo.second, &Invalid);
  if (Invalid)
    return PresumedLoc();
  // Asked for after the line, so that getColumnNumber can use the line bounds just remembered.
  unsigned ColNo = getColumnNumber(LocInfo.first, LocInfo.second, &Invalid);
  if (Invalid)
    return PresumedLoc();

  SourceLocation IncludeLoc = FI.getIncludeLoc();

  if (UseLineDirectives && FI.hasLineDirectives()) {
    assert(LineTable && "line directives without a line table");
    if (const LineEntry *LE =
            LineTable->FindNearestLineEntry(LocInfo.first, LocInfo.second)) {
      if (LE->FilenameID != -1) {
        Filename = LineTable->getFilename(static_cast<unsigned>(LE->FilenameID));
        // The name now comes from a directive, so the physical file's id no longer goes with it.
        FID = FileID();
      }
      unsigned MarkerLineNo = getLineNumber(LocInfo.first, LE->FileOffset);
      LineNo = LE->LineNo + (LineNo - MarkerLineNo - 1);
      // The include position is stored as an offset in this same physical file, so it is added to
      // the file's start.
      if (LE->IncludeOffset)
        IncludeLoc = getLocForStartOfFile(LocInfo.first)
                         .getLocWithOffset(
                             static_cast<int32_t>(LE->IncludeOffset));
    }
  }

  return PresumedLoc(Filename.data(), FID, LineNo, ColNo, IncludeLoc);
}

//===----------------------------------------------------------------------===//
// Line directives
//===----------------------------------------------------------------------===//

unsigned LineTableInfo::getLineTableFilenameID(oxil::StringRef Name) {
  // A new name gets the current count as its number, so numbers run from 0 without gaps; a known
  // name keeps the one it has. FilenamesByID holds addresses of the map's entries, which therefore
  // must not move while it is in use.
  auto IterBool = FilenameIDs.try_emplace(Name, FilenamesByID.size());
  if (IterBool.second)
    FilenamesByID.push_back(&*IterBool.first);
  return IterBool.first->second;
}

// Directives of one file must arrive in order of rising Offset: they are appended as they come,
// and FindNearestLineEntry bisects them. EntryExit is 1 on entering a file, 2 on leaving one and 0
// otherwise.
void LineTableInfo::AddLineNote(FileID FID, unsigned Offset, unsigned LineNo,
                                int FilenameID, unsigned EntryExit,
                                SrcMgr::CharacteristicKind FileKind) {
  std::vector<LineEntry> &Entries = LineEntries[FID];

  // A directive without a name keeps the name of the one before. On the first directive -1
  // remains, and getPresumedLoc then shows the file's own name.
  if (FilenameID == -1 && !Entries.empty())
    FilenameID = Entries.back().FilenameID;

  unsigned IncludeOffset = 0;
  // Entering at offset 50 stores 49, and a nested entry at 200 stores 199. Leaving at 300 looks up
  // 199, finds the directive at 50 and takes back its 49. Leaving again at 400 looks up 49, finds
  // nothing and stores 0, the outermost level.
  if (EntryExit == 1) {
    // Entering a file: it was included just before the directive.
    IncludeOffset = Offset - 1;
  } else if (EntryExit == 2) {
    // Leaving a file: back to the include offset of the includer. A
    // directive may claim to leave a file it never entered; that is
    // offset 0.
    if (!Entries.empty())
      if (const LineEntry *PrevEntry =
              FindNearestLineEntry(FID, Entries.back().IncludeOffset))
        IncludeOffset = PrevEntry->IncludeOffset;
  } else if (!Entries.empty()) {
    IncludeOffset = Entries.back().IncludeOffset;
  }

  Entries.push_back(
      LineEntry::get(Offset, LineNo, FilenameID, FileKind, IncludeOffset));
}

const LineEntry *LineTableInfo::FindNearestLineEntry(FileID FID,
                                                     unsigned Offset) const {
  auto It = LineEntries.find(FID);
  if (It == LineEntries.end() || It->second.empty())
    return nullptr;
  const std::vector<LineEntry> &Entries = It->second;
  // Positions after the last directive are answered without a search.
  if (Entries.back().FileOffset <= Offset)
    return &Entries.back();
  auto I = std::upper_bound(Entries.begin(), Entries.end(), Offset,
                            [](unsigned Off, const LineEntry &E) {
                              return Off < E.FileOffset;
                            });
  // The search found the first directive beyond Offset, so the one before it applies. With
  // directives at 50 and 200, offset 120 finds 200 and steps back to 50, while offset 20 has none.
  if (I == Entries.begin())
    return nullptr;
  return &*--I;
}

// The table is created on first request. Readers check hasLineDirectives() on the file before they
// follow LineTable.
LineTableInfo &SourceManager::getLineTable() {
  if (!LineTable)
    LineTable = std::make_unique<LineTableInfo>();
  return *LineTable;
}

unsigned SourceManager::getLineTableFilenameID(oxil::StringRef Name) {
  return getLineTable().getLineTableFilenameID(Name);
}

void SourceManager::AddLineNote(SourceLocation Loc, unsigned LineNo,
                                int FilenameID, bool IsFileEntry,
                                bool IsFileExit,
                                SrcMgr::CharacteristicKind FileKind) {
  std::pair<FileID, unsigned> LocInfo = getDecomposedExpansionLoc(Loc);
  bool Invalid = false;
  const SLocEntry &Entry = getSLocEntry(LocInfo.first, &Invalid);
  if (!Entry.isFile() || Invalid)
    return;

  // The flag is what makes getPresumedLoc, getFileCharacteristic and isInMainFile look into the
  // line table at all. Entries are handed out as const, hence the cast.
  const_cast<FileRecord &>(Entry.getFile()).setHasLineDirectives();

  // If both flags are set, entering wins.
  unsigned EntryExit = 0;
  if (IsFileEntry)
    EntryExit = 1;
  else if (IsFileExit)
    EntryExit = 2;

  getLineTable().AddLineNote(LocInfo.first, LocInfo.second, LineNo,
                             FilenameID, EntryExit, FileKind);
}

//===----------------------------------------------------------------------===//
// Ordering
//===----------------------------------------------------------------------===//

InBeforeInTUCacheEntry &SourceManager::getInBeforeInTUCache(FileID LFID,
                                                            FileID RFID) const {
  // The cache is capped; past the cap, pairs not present share one entry.
  const unsigned MagicCacheSize = 300;
  // The pair is ordered, so asking with the two files swapped uses a different entry.
  std::pair<FileID, FileID> Key(LFID, RFID);
  if (IBTUCache.size() < MagicCacheSize)
    return IBTUCache[Key];
  auto I = IBTUCache.find(Key);
  if (I != IBTUCache.end())
    return I->second;
  return IBTUCacheOverflow;
}

// Climbs both include chains until they meet in one entry and compares the offsets there. The
// first result says whether they met; the second, whether left comes first, counts only then. Both
// arguments are changed: if the chains do not meet, they end up at the tops of their chains, which
// isBeforeInTranslationUnit then compares.
std::pair<bool, bool> SourceManager::isInTheSameTranslationUnit(
    std::pair<FileID, unsigned> &LOffs,
    std::pair<FileID, unsigned> &ROffs) const {
  if (LOffs.first == ROffs.first)
    return std::make_pair(true, LOffs.second < ROffs.second);

  InBeforeInTUCacheEntry &IsBeforeInTUCache =
      getInBeforeInTUCache(LOffs.first, ROffs.first);

  if (IsBeforeInTUCache.isCacheValid(LOffs.first, ROffs.first))
    return std::make_pair(
        true, IsBeforeInTUCache.getCachedResult(LOffs.second, ROffs.second));

  IsBeforeInTUCache.setQueryFIDs(
      LOffs.first, ROffs.first,
      LOffs.first.getOpaqueValue() < ROffs.first.getOpaqueValue());

  // Every (file, offset) on the left's include chain.
  std::vector<std::pair<FileID, unsigned>> LChain;
  LChain.reserve(16);
  // Suppose a main file includes one header at 10 and another at 50. For offset 7 in the first and
  // 3 in the second, the left chain is the header at 7, then main at 10. The right side climbs
  // from 3 to main at 50, meets main in the chain, and 10 and 50 are compared.
  while (true) {
    LChain.push_back(LOffs);
    if (LOffs.first == ROffs.first)
      break;
    std::pair<FileID, unsigned> Up = getDecomposedIncludedLoc(LOffs.first);
    if (Up.first.isInvalid())
      break;
    LOffs = Up;
  }
  auto findInLeft = [&](FileID F) -> const std::pair<FileID, unsigned> * {
    for (const auto &P : LChain)
      if (P.first == F)
        return &P;
    return nullptr;
  };

  while (true) {
    if (const std::pair<FileID, unsigned> *Hit = findInLeft(ROffs.first)) {
      LOffs = *Hit;
      break;
    }
    std::pair<FileID, unsigned> Up = getDecomposedIncludedLoc(ROffs.first);
    if (Up.first.isInvalid())
      break;
    ROffs = Up;
  }

  if (LOffs.first == ROffs.first) {
    // The offsets in the common file are stored, so later queries on the same two files need no
    // climb.
    IsBeforeInTUCache.setCommonLoc(LOffs.first, LOffs.second, ROffs.second);
    return std::make_pair(
        true, IsBeforeInTUCache.getCachedResult(LOffs.second, ROffs.second));
  }
  // There is no order to remember, so the query ids set above must not make this entry look like
  // an answer.
  IsBeforeInTUCache.clear();
  return std::make_pair(false, false);
}

// A strict order: equal locations give false. Locations whose include chains do not meet are
// ordered by the kind of buffer at the top of each chain, told by its identifier.
bool SourceManager::isBeforeInTranslationUnit(SourceLocation LHS,
                                              SourceLocation RHS) const {
  if (LHS == RHS)
    return false;

  std::pair<FileID, unsigned> LOffs = getDecomposedLoc(LHS);
  std::pair<FileID, unsigned> ROffs = getDecomposedLoc(RHS);

  // An invalid location sorts before any valid one.
  if (LOffs.first.isInvalid() || ROffs.first.isInvalid())
    return LOffs.first.isInvalid() && !ROffs.first.isInvalid();

  std::pair<bool, bool> InSameTU = isInTheSameTranslationUnit(LOffs, ROffs);
  if (InSameTU.first)
    return InSameTU.second;

  // These are the chain tops left behind by isInTheSameTranslationUnit, not necessarily the
  // entries of LHS and RHS.
  oxil::StringRef LB = getBuffer(LOffs.first)->getBufferIdentifier();
  oxil::StringRef RB = getBuffer(ROffs.first)->getBufferIdentifier();
  bool LIsBuiltins = LB == "<built-in>";
  bool RIsBuiltins = RB == "<built-in>";
  // A built-in buffer comes before any other kind, and two of them go by their ids.
  if (LIsBuiltins || RIsBuiltins) {
    if (LIsBuiltins != RIsBuiltins)
      return LIsBuiltins;
    return LOffs.first < ROffs.first;
  }
  bool LIsAsm = LB == "<inline asm>";
  bool RIsAsm = RB == "<inline asm>";
  // Inline assembly sorts after the other kinds. Two such buffers have no order, so the answer is
  // false both ways.
  if (LIsAsm || RIsAsm) {
    if (LIsAsm != RIsAsm)
      return RIsAsm;
    return false;
  }
  bool LIsScratch = LB == "<scratch space>";
  bool RIsScratch = RB == "<scratch space>";
  // Scratch space comes before what is left. Otherwise only the offsets at the chain tops are
  // compared, whichever files they are in.
  if (LIsScratch != RIsScratch)
    return LIsScratch;
  return LOffs.second < ROffs.second;
}
