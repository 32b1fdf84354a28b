//===- StyleResolution.cpp - Finding the style for one file --------------===//
//
// The language of a file from its name (and, for C++ headers, its code),
// and the style from the style option: a predefined name, inline YAML, or
// configuration files searched upward from the file's directory.
//
//===----------------------------------------------------------------------===//

#include "format/FormatStyle.h"

#include "support/MemoryBuffer.h"
#include "support/Path.h"
#include "support/SmallString.h"
#include "support/VirtualFileSystem.h"

using namespace quorl::format;
using oxil::StringRef;
using LK = FormatStyle::LanguageKind;

namespace {

struct LanguageSuffix {
  const char *Suffix;
  bool IgnoreCase;
  LK Language;
};

// Tried in order. ".java", ".m" and ".mm" must match exactly: "Foo.M" is a
// C++ file on case-sensitive systems.
const LanguageSuffix LanguageSuffixes[] = {
    {".java", false, LK::Java},         {".js", true, LK::JavaScript},
    {".mjs", true, LK::JavaScript},     {".ts", true, LK::JavaScript},
    {".m", false, LK::ObjC},            {".mm", false, LK::ObjC},
    {".proto", true, LK::Proto},        {".protodevel", true, LK::Proto},
    {".textpb", true, LK::TextProto},   {".pb.txt", true, LK::TextProto},
    {".textproto", true, LK::TextProto}, {".asciipb", true, LK::TextProto},
    {".td", true, LK::Morvane},         {".cs", true, LK::CSharp},
};

// The configuration file names tried in each directory, in order.
const char *const ConfigFileNames[] = {".quorl-format", "_quorl-format"};

LK getLanguageByFileName(StringRef FileName) {
  for (const LanguageSuffix &S : LanguageSuffixes)
    if (S.IgnoreCase ? FileName.endswith_lower(S.Suffix)
                     : FileName.endswith(S.Suffix))
      return S.Language;
  return LK::Cpp;
}

} // namespace

const char *quorl::format::DefaultFormatStyle = "file";

const char *quorl::format::DefaultFallbackStyle = "OXIL";

const char *quorl::format::StyleOptionHelpDescription =
    "Coding style, currently supports:\n"
    "  OXIL, Google, Chromium, Mozilla, WebKit.\n"
    "Use -style=file to load style configuration from\n"
    ".quorl-format file located in one of the parent\n"
    "directories of the source file (or current\n"
    "directory for stdin).\n"
    "Use -style=\"{key: value, ...}\" to set specific\n"
    "parameters, e.g.:\n"
    "  -style=\"{BasedOnStyle: oxil, IndentWidth: 8}\"";

LK quorl::format::guessLanguage(StringRef FileName, StringRef Code) {
  LK Language = getLanguageByFileName(FileName);
  if (Language == LK::Cpp) {
    // Only ".h" and extension-less headers may be Objective-C; the code
    // decides.
    StringRef Extension = oxil::sys::path::extension(FileName);
    if (Extension.empty() || Extension == ".h") {
      StringRef EnvironmentName = FileName.empty() ? "guess.h" : FileName;
      if (isObjCHeaderCode(EnvironmentName, Code))
        return LK::ObjC;
    }
  }
  return Language;
}

oxil::Expected<FormatStyle>
quorl::format::getStyle(StringRef StyleName, StringRef FileName,
                        StringRef FallbackStyleName, StringRef Code,
                        oxil::vfs::FileSystem *FS) {
  oxil::IntrusiveRefCntPtr<oxil::vfs::FileSystem> RealFS;
  if (!FS) {
    RealFS = oxil::vfs::getRealFileSystem();
    FS = RealFS.get();
  }

  FormatStyle Style = getOXILStyle(guessLanguage(FileName, Code));

  // The fallback must name a style even when it ends up unused.
  FormatStyle FallbackStyle = getNoStyle();
  if (!getPredefinedStyle(FallbackStyleName, Style.Language, &FallbackStyle))
    return make_string_error("Invalid fallback style \"" + FallbackStyleName);

  if (StyleName.startswith("{")) {
    if (std::error_code EC = parseConfiguration(StyleName, &Style))
      return make_string_error("Error parsing -style: " + EC.message());
    return Style;
  }

  if (!StyleName.equals_lower("file")) {
    if (!getPredefinedStyle(StyleName, Style.Language, &Style))
      return make_string_error("Invalid value for -style");
    return Style;
  }

  oxil::SmallString<128> Path(FileName);
  if (std::error_code EC = FS->makeAbsolute(Path))
    return make_string_error(EC.message());

  // Files that have no section for this language: the search goes past
  // them, but they are named if nothing better turns up.
  std::string UnsuitableConfigFiles;
  for (StringRef Directory = Path; !Directory.empty();
       Directory = oxil::sys::path::parent_path(Directory)) {
    auto DirectoryStatus = FS->status(Directory);
    if (!DirectoryStatus || !DirectoryStatus->isDirectory())
      continue;

    for (const char *Name : ConfigFileNames) {
      oxil::SmallString<128> ConfigFile(Directory);
      oxil::sys::path::append(ConfigFile, Name);
      auto FileStatus = FS->status(ConfigFile);
      if (!FileStatus || !FileStatus->isRegularFile())
        continue;

      auto Text = FS->getBufferForFile(ConfigFile);
      if (std::error_code EC = Text.getError())
        return make_string_error(EC.message());

      std::error_code EC =
          parseConfiguration((*Text)->getBuffer(), &Style);
      if (!EC)
        return Style;
      if (EC != ParseError::Unsuitable)
        return make_string_error("Error reading " + ConfigFile + ": " +
                                 EC.message());
      if (!UnsuitableConfigFiles.empty())
        UnsuitableConfigFiles += ", ";
      UnsuitableConfigFiles += ConfigFile.str();
    }
  }

  if (!UnsuitableConfigFiles.empty())
    return make_string_error("Configuration file(s) do(es) not support " +
                             getLanguageName(Style.Language) + ": " +
                             UnsuitableConfigFiles);
  return FallbackStyle;
}
