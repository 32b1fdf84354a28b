//===- SourceManager.h - Files and locations of one run ----------*- C++ -*-===//
//
// The SourceManager owns the single location space of a run: every
// registered file (and every macro expansion of the preprocessor) takes a
// consecutive range of offsets, so one 32-bit SourceLocation
// (SourceLocation.h) names any character. It maps locations back to files,
// offsets, lines and columns, and orders them. Files come from the
// FileManager (FileManager.h); problems are reported through the
// DiagnosticsEngine (Diagnostic.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_SOURCEMANAGER_H
#define QUORL_BASIC_SOURCEMANAGER_H

#include "basic/SourceLocation.h"
#include "support/Allocator.h"
#include "support/IntrusiveRefCntPtr.h"
#include "support/MemoryBuffer.h"
#include "support/StringMap.h"
#include "support/StringRef.h"

#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorl {

class DiagnosticsEngine;
class FileEntry;
class FileManager;
class LineTableInfo;
class SourceManager;

namespace SrcMgr {

/// The kind of a source file. Kinds 1, 2 and 4 are system headers.
enum CharacteristicKind {
  C_User = 0,
  C_System = 1,
  C_ExternCSystem = 2,
  C_User_ModuleMap = 3,
  C_System_ModuleMap = 4
};

inline bool isSystem(CharacteristicKind CK) {
  return CK == C_System || CK == C_ExternCSystem || CK == C_System_ModuleMap;
}
inline bool isModuleMap(CharacteristicKind CK) {
  return CK == C_User_ModuleMap || CK == C_System_ModuleMap;
}

/// The contents of one file or one memory buffer, loaded on first use.
class ContentCache {
  enum BufferFlags : unsigned {
    InvalidFlag = 0x01,   // the buffer is a placeholder
    DoNotFreeFlag = 0x02, // the cache does not own the buffer
  };

public:
  explicit ContentCache(const FileEntry *Ent = nullptr)
      : ContentCache(Ent, Ent) {}
  ContentCache(const FileEntry *Ent, const FileEntry *ContentEnt)
      : OrigEntry(Ent), ContentsEntry(ContentEnt), BufferOverridden(false),
        IsFileVolatile(false), IsTransient(false) {}
  ContentCache(const ContentCache &) = delete;
  ContentCache &operator=(const ContentCache &) = delete;
  ~ContentCache();

  /// The buffer, read through the file manager on first use. Problems are
  /// reported at Loc and set *Invalid; a placeholder is returned then.
  const oxil::MemoryBuffer *getBuffer(DiagnosticsEngine &Diag,
                                      FileManager &FM,
                                      SourceLocation Loc = SourceLocation(),
                                      bool *Invalid = nullptr) const;

  /// The buffer's size when loaded, else the contents entry's size (low 32
  /// bits).
  unsigned getSize() const;

  /// Installs a buffer; the old one is freed unless not owned.
  void replaceBuffer(const oxil::MemoryBuffer *B, bool DoNotFree = false);
  void setBuffer(std::unique_ptr<oxil::MemoryBuffer> B) {
    replaceBuffer(B.release());
  }

  /// The buffer if loaded, without loading it.
  const oxil::MemoryBuffer *getRawBuffer() const { return Buffer; }

  bool isBufferInvalid() const { return (BufferFlagBits & InvalidFlag) != 0; }
  bool shouldFreeBuffer() const {
    return (BufferFlagBits & DoNotFreeFlag) == 0;
  }

  /// The name of an unsupported byte-order mark the text starts with, or
  /// null.
  static const char *getInvalidBOM(oxil::StringRef BufStr);

  /// The file whose name the file is known by (null for memory buffers).
  const FileEntry *OrigEntry;
  /// The file whose bytes are read.
  const FileEntry *ContentsEntry;

  /// Offsets of line starts, built on first need in the source manager's
  /// arena; empty until then. Dropping it makes it rebuilt.
  mutable unsigned *SourceLineCache = nullptr;
  mutable unsigned NumLines = 0;

  unsigned BufferOverridden : 1;
  unsigned IsFileVolatile : 1;
  unsigned IsTransient : 1;

private:
  friend class quorl::SourceManager;

  mutable const oxil::MemoryBuffer *Buffer = nullptr;
  mutable unsigned BufferFlagBits = 0;
};

/// The file side of an entry.
class FileRecord {
public:
  static FileRecord get(SourceLocation IL, const ContentCache &Con,
                        CharacteristicKind FileCharacter,
                        oxil::StringRef Filename) {
    FileRecord X;
    X.IncludeLoc = IL.getRawEncoding();
    X.NumCreatedFIDs = 0;
    X.HasLineDirectives = false;
    X.Content = &Con;
    X.Kind = FileCharacter;
    X.Filename = Filename;
    return X;
  }

  SourceLocation getIncludeLoc() const {
    return SourceLocation::getFromRawEncoding(IncludeLoc);
  }
  const ContentCache *getContentCache() const { return Content; }
  CharacteristicKind getFileCharacteristic() const { return Kind; }
  bool hasLineDirectives() const { return HasLineDirectives; }
  void setHasLineDirectives() { HasLineDirectives = true; }
  oxil::StringRef getName() const { return Filename; }

  /// The number of file ids created while this file was lexed.
  unsigned NumCreatedFIDs : 31;

private:
  unsigned IncludeLoc;
  unsigned HasLineDirectives : 1;
  const ContentCache *Content;
  CharacteristicKind Kind;
  oxil::StringRef Filename;
};

/// The expansion side of an entry.
class ExpansionInfo {
public:
  static ExpansionInfo create(SourceLocation SpellingLoc, SourceLocation Start,
                              SourceLocation End,
                              bool ExpansionIsTokenRange = true) {
    ExpansionInfo X;
    X.SpellingLoc = SpellingLoc.getRawEncoding();
    X.ExpansionLocStart = Start.getRawEncoding();
    X.ExpansionLocEnd = End.getRawEncoding();
    X.ExpansionIsTokenRange = ExpansionIsTokenRange;
    return X;
  }
  static ExpansionInfo createForMacroArg(SourceLocation SpellingLoc,
                                         SourceLocation ExpansionLoc) {
    return create(SpellingLoc, ExpansionLoc, SourceLocation());
  }

  /// The spelling location; the expansion start when none was stored.
  SourceLocation getSpellingLoc() const {
    SourceLocation L = SourceLocation::getFromRawEncoding(SpellingLoc);
    return L.isValid() ? L : getExpansionLocStart();
  }
  SourceLocation getExpansionLocStart() const {
    return SourceLocation::getFromRawEncoding(ExpansionLocStart);
  }
  /// The end; the start when none was stored.
  SourceLocation getExpansionLocEnd() const {
    SourceLocation EndLoc = SourceLocation::getFromRawEncoding(ExpansionLocEnd);
    return EndLoc.isInvalid() ? getExpansionLocStart() : EndLoc;
  }
  bool isExpansionTokenRange() const { return ExpansionIsTokenRange; }
  CharSourceRange getExpansionLocRange() const {
    return CharSourceRange(
        SourceRange(getExpansionLocStart(), getExpansionLocEnd()),
        isExpansionTokenRange());
  }
  bool isMacroArgExpansion() const {
    return getExpansionLocStart().isValid() && ExpansionLocEnd == 0;
  }
  /// A function-like macro expansion's end differs from its start.
  bool isFunctionMacroExpansion() const {
    return getExpansionLocStart().isValid() &&
           getExpansionLocStart() != getExpansionLocEnd();
  }

private:
  unsigned SpellingLoc;
  unsigned ExpansionLocStart;
  unsigned ExpansionLocEnd;
  bool ExpansionIsTokenRange;
};

/// One entry of the location space: a file or an expansion.
class SLocEntry {
public:
  SLocEntry() : Offset(0), IsExpansion(0), File() {}

  unsigned getOffset() const { return Offset; }
  bool isExpansion() const { return IsExpansion; }
  bool isFile() const { return !isExpansion(); }

  const FileRecord &getFile() const {
    assert(isFile() && "not a file entry");
    return File;
  }
  FileRecord &getFile() {
    assert(isFile() && "not a file entry");
    return File;
  }
  const ExpansionInfo &getExpansion() const {
    assert(isExpansion() && "not an expansion entry");
    return Expansion;
  }

  static SLocEntry get(unsigned Offset, const FileRecord &FI) {
    assert(!(Offset & (1u << 31)) && "offset is too large");
    SLocEntry E;
    E.Offset = Offset;
    E.IsExpansion = false;
    E.File = FI;
    return E;
  }
  static SLocEntry get(unsigned Offset, const ExpansionInfo &Expansion) {
    assert(!(Offset & (1u << 31)) && "offset is too large");
    SLocEntry E;
    E.Offset = Offset;
    E.IsExpansion = true;
    E.Expansion = Expansion;
    return E;
  }

private:
  unsigned Offset : 31;
  unsigned IsExpansion : 1;
  union {
    FileRecord File;
    ExpansionInfo Expansion;
  };
};

} // namespace SrcMgr

/// The reader of loaded entries; never installed in this system.
class LoadedEntrySource {
public:
  virtual ~LoadedEntrySource();
  /// Reads the entry of a loaded id; true on failure.
  virtual bool ReadSLocEntry(int ID) = 0;
};

/// One cached answer of isBeforeInTranslationUnit for a pair of files.
class InBeforeInTUCacheEntry {
public:
  bool isCacheValid(FileID LHS, FileID RHS) const {
    return LQueryFID == LHS && RQueryFID == RHS;
  }
  /// The cached answer for two offsets in the query files.
  bool getCachedResult(unsigned LOffset, unsigned ROffset) const {
    if (LQueryFID != CommonFID)
      LOffset = LCommonOffset;
    if (RQueryFID != CommonFID)
      ROffset = RCommonOffset;
    // Two locations with the same offset in the common file: the one whose
    // file was included there comes later.
    if (LOffset == ROffset)
      return IsLQFIDBeforeRQFID;
    return LOffset < ROffset;
  }
  void setQueryFIDs(FileID LHS, FileID RHS, bool isLFIDBeforeRFID) {
    CommonFID = FileID();
    LQueryFID = LHS;
    RQueryFID = RHS;
    IsLQFIDBeforeRQFID = isLFIDBeforeRFID;
  }
  void clear() {
    LQueryFID = RQueryFID = FileID();
    IsLQFIDBeforeRQFID = false;
  }
  void setCommonLoc(FileID commonFID, unsigned lCommonOffset,
                    unsigned rCommonOffset) {
    CommonFID = commonFID;
    LCommonOffset = lCommonOffset;
    RCommonOffset = rCommonOffset;
  }

private:
  FileID LQueryFID, RQueryFID;
  bool IsLQFIDBeforeRQFID = false;
  FileID CommonFID;
  unsigned LCommonOffset = 0, RCommonOffset = 0;
};

/// A location as the user sees it, honouring line directives. All zero
/// means invalid.
class PresumedLoc {
public:
  PresumedLoc() = default;
  PresumedLoc(const char *FN, FileID FID, unsigned Ln, unsigned Co,
              SourceLocation IL)
      : Filename(FN), ID(FID), Line(Ln), Col(Co), IncludeLoc(IL) {}

  bool isInvalid() const { return Filename == nullptr; }
  bool isValid() const { return Filename != nullptr; }

  const char *getFilename() const { return Filename; }
  FileID getFileID() const { return ID; }
  unsigned getLine() const { return Line; }
  unsigned getColumn() const { return Col; }
  SourceLocation getIncludeLoc() const { return IncludeLoc; }

private:
  const char *Filename = nullptr;
  FileID ID;
  unsigned Line = 0;
  unsigned Col = 0;
  SourceLocation IncludeLoc;
};

/// The registry of files and locations.
class SourceManager : public oxil::RefCountedBase<SourceManager> {
public:
  SourceManager(DiagnosticsEngine &Diag, FileManager &FileMgr,
                bool UserFilesAreVolatile = false);
  SourceManager(const SourceManager &) = delete;
  SourceManager &operator=(const SourceManager &) = delete;
  ~SourceManager();

  /// Forgets every entry (keeping the content caches) and starts over with
  /// the dummy entry.
  void clearIDTables();

  DiagnosticsEngine &getDiagnostics() const { return Diag; }
  FileManager &getFileManager() const { return FileMgr; }

  void setOverridenFilesKeepOriginalName(bool Value) {
    OverridenFilesKeepOriginalName = Value;
  }
  bool userFilesAreVolatile() const { return UserFilesAreVolatile; }
  void setAllFilesAreTransient(bool Transient) {
    FilesAreTransient = Transient;
  }

  FileID getMainFileID() const { return MainFileID; }
  void setMainFileID(FileID FID) { MainFileID = FID; }

  //===--------------------------------------------------------------------===//
  // Registering content
  //===--------------------------------------------------------------------===//

  /// The content cache of a file entry, created on first request.
  const SrcMgr::ContentCache *getOrCreateContentCache(const FileEntry *File,
                                                      bool isSystemFile = false);
  /// A content cache for a buffer that has no file entry.
  const SrcMgr::ContentCache *
  createMemBufferContentCache(const oxil::MemoryBuffer *Buf, bool DoNotFree);

  /// Registers a content cache as a new file; FileID 0 when it does not fit
  /// the location space (reported as diagnostic 17).
  FileID createFileID(const SrcMgr::ContentCache *File,
                      oxil::StringRef Filename, SourceLocation IncludePos,
                      SrcMgr::CharacteristicKind DirCharacter,
                      int LoadedID = 0, unsigned LoadedOffset = 0);
  /// Registers a file entry under its own name.
  FileID createFileID(const FileEntry *SourceFile, SourceLocation IncludePos,
                      SrcMgr::CharacteristicKind FileCharacter,
                      int LoadedID = 0, unsigned LoadedOffset = 0);
  /// Registers a buffer that the source manager takes over.
  FileID createFileID(std::unique_ptr<oxil::MemoryBuffer> Buffer,
                      SrcMgr::CharacteristicKind FileCharacter = SrcMgr::C_User,
                      int LoadedID = 0, unsigned LoadedOffset = 0,
                      SourceLocation IncludeLoc = SourceLocation());

  /// Reserves an expansion entry and returns its first location.
  SourceLocation createExpansionLoc(SourceLocation SpellingLoc,
                                    SourceLocation ExpansionLocStart,
                                    SourceLocation ExpansionLocEnd,
                                    unsigned TokLength,
                                    bool ExpansionIsTokenRange = true,
                                    int LoadedID = 0,
                                    unsigned LoadedOffset = 0);
  SourceLocation createMacroArgExpansionLoc(SourceLocation SpellingLoc,
                                            SourceLocation ExpansionLoc,
                                            unsigned TokLength);

  //===--------------------------------------------------------------------===//
  // Reading entries
  //===--------------------------------------------------------------------===//

  const SrcMgr::SLocEntry &getSLocEntry(FileID FID,
                                        bool *Invalid = nullptr) const;
  const SrcMgr::SLocEntry &getSLocEntryByID(int ID,
                                            bool *Invalid = nullptr) const;
  const SrcMgr::SLocEntry &getLocalSLocEntry(unsigned Index) const {
    assert(Index < LocalSLocEntryTable.size() && "invalid index");
    return LocalSLocEntryTable[Index];
  }
  const SrcMgr::SLocEntry &getLoadedSLocEntry(unsigned Index,
                                              bool *Invalid = nullptr) const;

  unsigned local_sloc_entry_size() const { return LocalSLocEntryTable.size(); }
  /// How many file ids were created while the file FID was lexed; 0 for an
  /// id that is no file.
  unsigned getNumCreatedFIDsForFileID(FileID FID) const {
    bool Invalid = false;
    const SrcMgr::SLocEntry &Entry = getSLocEntry(FID, &Invalid);
    return Invalid || !Entry.isFile() ? 0 : Entry.getFile().NumCreatedFIDs;
  }
  void setNumCreatedFIDsForFileID(FileID FID, unsigned N) {
    bool Invalid = false;
    const SrcMgr::SLocEntry &Entry = getSLocEntry(FID, &Invalid);
    if (Invalid || !Entry.isFile())
      return;
    // Entries are stored mutable; only the reading interface is const.
    const_cast<SrcMgr::SLocEntry &>(Entry).getFile().NumCreatedFIDs = N;
  }
  unsigned loaded_sloc_entry_size() const {
    return LoadedSLocEntryTable.size();
  }
  /// The next free local offset.
  unsigned getNextLocalOffset() const { return NextLocalOffset; }
  /// Where the loaded entries begin (2^31 while there are none).
  unsigned getCurrentLoadedOffset() const { return CurrentLoadedOffset; }

  const FileEntry *getFileEntryForID(FileID FID) const;

  const oxil::MemoryBuffer *getBuffer(FileID FID,
                                      bool *Invalid = nullptr) const;
  const oxil::MemoryBuffer *getBuffer(FileID FID, SourceLocation Loc,
                                      bool *Invalid = nullptr) const;
  /// The text of a file; a placeholder text for an id that is no file.
  oxil::StringRef getBufferData(FileID FID, bool *Invalid = nullptr) const;
  /// The identifier of the buffer holding a location.
  oxil::StringRef getBufferName(SourceLocation Loc,
                                bool *Invalid = nullptr) const;
  /// The address of the character at a location's spelling position.
  const char *getCharacterData(SourceLocation SL,
                               bool *Invalid = nullptr) const;

  /// The size of a file (offsets spanned minus 1); 0 for an invalid id.
  unsigned getFileIDSize(FileID FID) const;
  SourceLocation getLocForStartOfFile(FileID FID) const;
  /// The location just past the last character.
  SourceLocation getLocForEndOfFile(FileID FID) const;
  FileID getNextFileID(FileID FID) const;

  /// The id of the file whose name entry is File, main file first.
  FileID translateFile(const FileEntry *SourceFile) const;
  bool hasFileInfo(const FileEntry *File) const {
    return FileInfos.count(File) != 0;
  }

  SrcMgr::CharacteristicKind getFileCharacteristic(SourceLocation Loc) const;
  bool isInSystemHeader(SourceLocation Loc) const {
    return SrcMgr::isSystem(getFileCharacteristic(Loc));
  }
  bool isInMainFile(SourceLocation Loc) const;

  /// The placeholder buffer handed out for ids that are no file.
  const oxil::MemoryBuffer *getFakeBufferForRecovery() const;
  const SrcMgr::ContentCache *getFakeContentCacheForRecovery() const;

  //===--------------------------------------------------------------------===//
  // File ids and offsets
  //===--------------------------------------------------------------------===//

  FileID getFileID(SourceLocation SpellingLoc) const {
    unsigned SLocOffset = SpellingLoc.getOffset();
    if (isOffsetInFileID(LastFileIDLookup, SLocOffset))
      return LastFileIDLookup;
    return getFileIDSlow(SLocOffset);
  }

  std::pair<FileID, unsigned> getDecomposedLoc(SourceLocation Loc) const;
  unsigned getFileOffset(SourceLocation SpellingLoc) const {
    return getDecomposedLoc(SpellingLoc).second;
  }
  std::pair<FileID, unsigned>
  getDecomposedExpansionLoc(SourceLocation Loc) const;
  std::pair<FileID, unsigned>
  getDecomposedSpellingLoc(SourceLocation Loc) const;
  /// Where an entry was included or expanded, cached per id.
  std::pair<FileID, unsigned> getDecomposedIncludedLoc(FileID FID) const;

  SourceLocation getSpellingLoc(SourceLocation Loc) const {
    if (Loc.isFileID())
      return Loc;
    return getSpellingLocSlowCase(Loc);
  }
  SourceLocation getExpansionLoc(SourceLocation Loc) const {
    if (Loc.isFileID())
      return Loc;
    return getExpansionLocSlowCase(Loc);
  }
  SourceLocation getExpansionLocSlowCase(SourceLocation Loc) const;
  SourceLocation getSpellingLocSlowCase(SourceLocation Loc) const;

  CharSourceRange getImmediateExpansionRange(SourceLocation Loc) const;
  CharSourceRange getExpansionRange(SourceLocation Loc) const;
  bool isAtEndOfImmediateMacroExpansion(
      SourceLocation Loc, SourceLocation *MacroEnd = nullptr) const;

  bool isOffsetInFileID(FileID FID, unsigned SLocOffset) const;

  //===--------------------------------------------------------------------===//
  // Lines and columns
  //===--------------------------------------------------------------------===//

  unsigned getLineNumber(FileID FID, unsigned FilePos,
                         bool *Invalid = nullptr) const;
  unsigned getColumnNumber(FileID FID, unsigned FilePos,
                           bool *Invalid = nullptr) const;
  unsigned getSpellingLineNumber(SourceLocation Loc,
                                 bool *Invalid = nullptr) const;
  unsigned getSpellingColumnNumber(SourceLocation Loc,
                                   bool *Invalid = nullptr) const;
  /// The file location of a 1-based line and column.
  SourceLocation translateLineCol(FileID FID, unsigned Line,
                                  unsigned Col) const;
  PresumedLoc getPresumedLoc(SourceLocation Loc,
                             bool UseLineDirectives = true) const;

  //===--------------------------------------------------------------------===//
  // Line directives
  //===--------------------------------------------------------------------===//

  unsigned getLineTableFilenameID(oxil::StringRef Str);
  void AddLineNote(SourceLocation Loc, unsigned LineNo, int FilenameID,
                   bool IsFileEntry, bool IsFileExit,
                   SrcMgr::CharacteristicKind FileKind);
  bool hasLineTable() const { return LineTable != nullptr; }
  LineTableInfo &getLineTable();

  //===--------------------------------------------------------------------===//
  // Ordering
  //===--------------------------------------------------------------------===//

  bool isBeforeInTranslationUnit(SourceLocation LHS, SourceLocation RHS) const;
  /// (found a common file, left before right); walks the include chains.
  std::pair<bool, bool>
  isInTheSameTranslationUnit(std::pair<FileID, unsigned> &LOffs,
                             std::pair<FileID, unsigned> &ROffs) const;
  InBeforeInTUCacheEntry &getInBeforeInTUCache(FileID LFID,
                                               FileID RFID) const;

  /// Lookup work, kept for inspection.
  unsigned getNumLinearProbes() const { return NumLinearScans; }
  unsigned getNumBinaryProbes() const { return NumBinaryProbes; }

  void setExternalSLocEntrySource(LoadedEntrySource *Source) {
    ExternalSLocEntries = Source;
  }

private:
  FileID getFileIDSlow(unsigned SLocOffset) const;
  FileID getFileIDLocal(unsigned SLocOffset) const;
  FileID getFileIDLoaded(unsigned SLocOffset) const;
  const SrcMgr::SLocEntry &loadSLocEntry(unsigned Index, bool *Invalid) const;
  SourceLocation createExpansionLocImpl(const SrcMgr::ExpansionInfo &Info,
                                        unsigned TokLength, int LoadedID,
                                        unsigned LoadedOffset);
  /// Builds the line-start table of a content cache; false when its buffer
  /// cannot be had.
  bool computeLineNumbers(const SrcMgr::ContentCache &FI) const;
  /// Reports a diagnostic about a file name, delayed when one is in flight.
  void reportFileProblem(unsigned DiagID, oxil::StringRef Name) const;

  DiagnosticsEngine &Diag;
  FileManager &FileMgr;

  mutable oxil::BumpPtrAllocator ContentCacheAlloc;
  std::unordered_map<const FileEntry *, SrcMgr::ContentCache *> FileInfos;

  bool OverridenFilesKeepOriginalName = true;
  bool UserFilesAreVolatile;
  bool FilesAreTransient = false;

  std::vector<SrcMgr::ContentCache *> MemBufferInfos;

  std::vector<SrcMgr::SLocEntry> LocalSLocEntryTable;
  mutable std::vector<SrcMgr::SLocEntry> LoadedSLocEntryTable;
  unsigned NextLocalOffset = 0;
  unsigned CurrentLoadedOffset = 0;
  mutable std::vector<bool> SLocEntryLoaded;
  LoadedEntrySource *ExternalSLocEntries = nullptr;

  mutable FileID LastFileIDLookup;

  std::unique_ptr<LineTableInfo> LineTable;

  mutable FileID LastLineNoFileIDQuery;
  mutable const SrcMgr::ContentCache *LastLineNoContentCache = nullptr;
  mutable unsigned LastLineNoFilePos = 0;
  mutable unsigned LastLineNoResult = 0;

  FileID MainFileID;

  mutable unsigned NumLinearScans = 0;
  mutable unsigned NumBinaryProbes = 0;

  mutable std::unordered_map<FileID, std::pair<FileID, unsigned>>
      IncludedLocMap;
  mutable std::map<std::pair<FileID, FileID>, InBeforeInTUCacheEntry>
      IBTUCache;
  mutable InBeforeInTUCacheEntry IBTUCacheOverflow;

  mutable std::unique_ptr<oxil::MemoryBuffer> FakeBufferForRecovery;
  mutable std::unique_ptr<SrcMgr::ContentCache> FakeContentCacheForRecovery;
};

/// One line directive: from Offset on, lines are numbered from LineNo.
struct LineEntry {
  unsigned FileOffset;
  unsigned LineNo;
  /// An id of the line table's names; -1 keeps the file's own name.
  int FilenameID;
  SrcMgr::CharacteristicKind FileKind;
  /// Offset of the include in the file; 0 when not included.
  unsigned IncludeOffset;

  static LineEntry get(unsigned Offs, unsigned Line, int Filename,
                       SrcMgr::CharacteristicKind FileKind,
                       unsigned IncludeOffset) {
    return {Offs, Line, Filename, FileKind, IncludeOffset};
  }
};

/// The line directives of every file, and the names they give.
class LineTableInfo {
public:
  void clear() {
    FilenameIDs.clear();
    FilenamesByID.clear();
    LineEntries.clear();
  }

  /// The id of a name, added with the next id when new.
  unsigned getLineTableFilenameID(oxil::StringRef Str);
  oxil::StringRef getFilename(unsigned ID) const {
    assert(ID < FilenamesByID.size() && "invalid file name id");
    return FilenamesByID[ID]->getKey();
  }
  unsigned getNumFilenames() const { return FilenamesByID.size(); }

  void AddLineNote(FileID FID, unsigned Offset, unsigned LineNo, int FilenameID,
                   unsigned EntryExit, SrcMgr::CharacteristicKind FileKind);

  /// The last entry of a file at or before an offset, or null.
  const LineEntry *FindNearestLineEntry(FileID FID, unsigned Offset) const;

private:
  oxil::StringMap<unsigned, oxil::BumpPtrAllocator> FilenameIDs;
  std::vector<oxil::StringMapEntry<unsigned> *> FilenamesByID;
  std::map<FileID, std::vector<LineEntry>> LineEntries;
};

} // namespace quorl

#endif
