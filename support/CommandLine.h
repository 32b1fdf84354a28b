// The command-line option library: option objects that register themselves
// in one process-wide registry while static objects are built, the value
// parsers that fill them, the parser of the argument vector with response
// files and tokenizers, and the help and version printers.

#ifndef OXIL_SUPPORT_COMMANDLINE_H
#define OXIL_SUPPORT_COMMANDLINE_H

#include "support/ErrorHandling.h"
#include "support/ManagedStatic.h"
#include "support/SmallPtrSet.h"
#include "support/SmallVector.h"
#include "support/StringMap.h"
#include "support/StringRef.h"
#include "support/Twine.h"
#include "support/raw_ostream.h"

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace oxil {

class Error;
class StringSaver;

namespace vfs {
class FileSystem;
}

namespace cl {

class Option;
class OptionCategory;
class SubCommand;

// Parsing the command line.

/// Parses the argument vector into the registered options. Returns true when
/// no error was found; on errors exits with status 1 when Errs is null, else
/// returns false after writing the parser's own reports to *Errs.
bool ParseCommandLineOptions(int argc, const char *const *argv,
                             StringRef Overview = "",
                             raw_ostream *Errs = nullptr,
                             const char *EnvVar = nullptr,
                             bool LongOptionsUseDoubleDash = false);

/// A function that prints a version text on the given stream.
using VersionPrinterTy = std::function<void(raw_ostream &)>;

/// Installs the printer that "version" calls instead of the built-in text.
void SetVersionPrinter(VersionPrinterTy Func);

/// Prints the help listing on standard output and returns.
void PrintHelpMessage(bool Hidden = false, bool Categorized = false);

// Flags stored in an option.

enum NumOccurrencesFlag {
  AtMostOnce = 0x00,
  AnyNumber = 0x01,
  ExactlyOnce = 0x02,
  AtLeastOnce = 0x03,
  ConsumeAfter = 0x04, // takes every argument after the positional ones
};

enum ValueExpected {
  // 0 means not set: the option kind's default applies.
  ValueAllowed = 0x01,
  ValueNeeded = 0x02,
  ValueDisallowed = 0x03,
};

enum OptionHidden {
  VisibleInHelp = 0x00,
  HiddenInHelp = 0x01, // listed only by the hidden listings
  NeverInHelp = 0x02,  // listed by none
};

enum OptionFormatting {
  PlainFormat = 0x00,
  PositionalFormat = 0x01, // matched by position, not by name
  PrefixFormat = 0x02,     // the value may follow the name directly
  PrefixOnlyFormat = 0x03, // the value must follow the name directly
};

enum MiscFlags {
  SplitAtCommas = 0x01,         // each comma-separated part is one value
  PositionalEatsOptions = 0x02, // takes the arguments after it as values
  SinkUnknown = 0x04,           // receives every unknown argument
  Groupable = 0x08,             // may be combined behind one dash
  FallbackOption = 0x10,        // registered only where its name is free
};

// Categories and sub-commands.

/// A named group of options in the help listing.
class OptionCategory {
public:
  OptionCategory(StringRef Name, StringRef Description = "")
      : Name(Name), Description(Description) {
    registerCategory();
  }

  StringRef getName() const { return Name; }
  StringRef getDescription() const { return Description; }

private:
  StringRef const Name;
  StringRef const Description;

  void registerCategory();
};

/// "General options": every option's category until it is given another.
extern OptionCategory GeneralCategory;
/// "Generic Options": the option library's own options.
extern OptionCategory GenericCategory;

/// An option namespace: the options of the program itself, or of one named
/// sub-command chosen by the first argument.
class SubCommand {
public:
  SubCommand(StringRef Name, StringRef Description = "")
      : Name(Name), Description(Description) {
    registerSubCommand();
  }
  SubCommand() = default; // the unnamed top-level and all-commands objects

  StringRef getName() const { return Name; }
  StringRef getDescription() const { return Description; }

  /// Whether the command line chose this sub-command.
  explicit operator bool() const;

  SmallVector<Option *, 4> PositionalOpts;
  SmallVector<Option *, 4> SinkOpts;
  StringMap<Option *> OptionsMap;
  Option *ConsumeAfterOpt = nullptr; // the ConsumeAfter option, if any

private:
  StringRef Name;
  StringRef Description;

  void registerSubCommand();
};

/// The options of the program itself.
extern ManagedStatic<SubCommand> TopLevelSubCommand;
/// A collector: an option registered here is in every sub-command.
extern ManagedStatic<SubCommand> AllSubCommands;

// The option record.

/// The abstract base of every option: its name, texts, rules and the
/// categories and sub-commands it belongs to.
class Option {
  friend class alias;

  /// Stores one value; returns true on error.
  virtual bool handleOccurrence(unsigned Pos, StringRef ArgName,
                                StringRef Arg) = 0;

  virtual enum ValueExpected getValueExpectedFlagDefault() const {
    return ValueAllowed;
  }

  virtual void anchor();

  uint16_t NumOccurrences = 0; // occurrences seen so far
  // The flag bit-field, lowest bits first.
  uint16_t Occurrences : 3;    // NumOccurrencesFlag
  uint16_t Value : 2;          // ValueExpected, 0 = not set
  uint16_t HiddenFlag : 2;     // OptionHidden
  uint16_t Formatting : 2;     // OptionFormatting
  uint16_t Misc : 5;           // MiscFlags
  uint16_t FullyInitialized : 1; // set once registered
  uint16_t Position = 0;       // argument index of the last occurrence
  uint16_t AdditionalVals = 0; // further values each occurrence takes

public:
  StringRef ArgStr;   // the name, without dashes
  StringRef HelpStr;  // the help text; may hold several lines
  StringRef ValueStr; // the value description
  SmallVector<OptionCategory *, 1> Categories; // never empty
  SmallPtrSet<SubCommand *, 1> Subs;           // empty: the top level only

  inline enum NumOccurrencesFlag getNumOccurrencesFlag() const {
    return static_cast<enum NumOccurrencesFlag>(Occurrences);
  }
  inline enum ValueExpected getValueExpectedFlag() const {
    return Value ? static_cast<enum ValueExpected>(Value)
                 : getValueExpectedFlagDefault();
  }
  inline enum OptionHidden getOptionHiddenFlag() const {
    return static_cast<enum OptionHidden>(HiddenFlag);
  }
  inline enum OptionFormatting getFormattingFlag() const {
    return static_cast<enum OptionFormatting>(Formatting);
  }
  inline unsigned getMiscFlags() const { return Misc; }
  inline unsigned getPosition() const { return Position; }
  inline unsigned getNumAdditionalVals() const { return AdditionalVals; }

  bool hasArgStr() const { return !ArgStr.empty(); }
  bool isPositional() const { return getFormattingFlag() == PositionalFormat; }
  bool isSink() const { return getMiscFlags() & SinkUnknown; }
  bool isFallbackOption() const { return getMiscFlags() & FallbackOption; }
  bool isConsumeAfter() const {
    return getNumOccurrencesFlag() == ConsumeAfter;
  }
  bool isInAllSubCommands() const;
  bool isFullyInitialized() const { return FullyInitialized; }

  /// Renames the option, moving its registry entries when it is registered.
  void setArgStr(StringRef S);
  void setDescription(StringRef S) { HelpStr = S; }
  void setValueStr(StringRef S) { ValueStr = S; }
  void setNumOccurrencesFlag(enum NumOccurrencesFlag Val) { Occurrences = Val; }
  void setValueExpectedFlag(enum ValueExpected Val) { Value = Val; }
  void setHiddenFlag(enum OptionHidden Val) { HiddenFlag = Val; }
  void setFormattingFlag(enum OptionFormatting V) { Formatting = V; }
  void setMiscFlag(enum MiscFlags M) { Misc |= M; }
  void setPosition(unsigned Pos) { Position = static_cast<uint16_t>(Pos); }
  void addCategory(OptionCategory &C);
  void addSubCommand(SubCommand &S) { Subs.insert(&S); }

protected:
  explicit Option(enum NumOccurrencesFlag OccurrencesFlag,
                  enum OptionHidden Hidden)
      : Occurrences(OccurrencesFlag), Value(0), HiddenFlag(Hidden),
        Formatting(PlainFormat), Misc(0), FullyInitialized(false) {
    Categories.push_back(&GeneralCategory);
  }

  inline void setNumAdditionalVals(unsigned N) {
    AdditionalVals = static_cast<uint16_t>(N);
  }

public:
  virtual ~Option() = default;

  /// Registers the option in the registry.
  void addArgument();

  /// Width of the option's help tag.
  virtual size_t getOptionWidth() const = 0;

  /// Prints the option's help line; GlobalWidth is the widest tag.
  virtual void printOptionInfo(size_t GlobalWidth) const = 0;

  /// Prints the current value against the default.
  virtual void printOptionValue(size_t GlobalWidth, bool Force) const = 0;

  /// Resets the value to the default.
  virtual void setDefault() = 0;

  /// Appends further names for the nearest-name search.
  virtual void getExtraOptionNames(SmallVectorImpl<StringRef> &) {}

  /// Counts and checks one occurrence, then stores its value; returns true
  /// on error. A value marked MultiArg belongs to the previous occurrence.
  virtual bool addOccurrence(unsigned Pos, StringRef ArgName, StringRef Value,
                             bool MultiArg = false);

  /// Writes one error report about this option and returns true. A null
  /// ArgName means the option's own name.
  bool error(const Twine &Message, StringRef ArgName = StringRef(),
             raw_ostream &Errs = errs());

  inline int getNumOccurrences() const { return NumOccurrences; }

  /// Forgets the occurrences and restores the default value.
  void reset();

  /// Prints a help text from column Indent; the first line is preceded by
  /// Indent - FirstLineIndentedBy spaces and " - ".
  static void printHelpStr(StringRef HelpStr, size_t Indent,
                           size_t FirstLineIndentedBy);
};

// Modifiers, applied in the order written in an option's construction.

/// The help text.
struct desc {
  StringRef Desc;
  desc(StringRef Str) : Desc(Str) {}
  void apply(Option &O) const { O.setDescription(Desc); }
};

/// The value description shown in the help tag.
struct value_desc {
  StringRef Desc;
  value_desc(StringRef Str) : Desc(Str) {}
  void apply(Option &O) const { O.setValueStr(Desc); }
};

/// The initial value, which also becomes the default.
template <class Ty> struct initializer {
  const Ty &Init;
  initializer(const Ty &Val) : Init(Val) {}
  template <class Opt> void apply(Opt &O) const { O.setInitialValue(Init); }
};

template <class Ty> initializer<Ty> init(const Ty &Val) {
  return initializer<Ty>(Val);
}

/// External storage of an option's value; its content becomes the default.
template <class Ty> struct LocationClass {
  Ty &Loc;
  LocationClass(Ty &L) : Loc(L) {}
  template <class Opt> void apply(Opt &O) const { O.setLocation(O, Loc); }
};

template <class Ty> LocationClass<Ty> location(Ty &L) {
  return LocationClass<Ty>(L);
}

/// A category of the option.
struct cat {
  OptionCategory &Category;
  cat(OptionCategory &C) : Category(C) {}
  template <class Opt> void apply(Opt &O) const { O.addCategory(Category); }
};

/// A sub-command of the option.
struct sub {
  SubCommand &Sub;
  sub(SubCommand &S) : Sub(S) {}
  template <class Opt> void apply(Opt &O) const { O.addSubCommand(Sub); }
};

/// A function run with each stored value.
template <typename R, typename Ty> struct cb {
  std::function<R(Ty)> CB;
  cb(std::function<R(Ty)> CB) : CB(CB) {}
  template <typename Opt> void apply(Opt &O) const { O.setCallback(CB); }
};

/// The option an alias stands for.
class alias;
struct aliasopt {
  Option &Opt;
  explicit aliasopt(Option &O) : Opt(O) {}
  void apply(alias &A) const;
};

template <class Mod> struct applicator {
  template <class Opt> static void opt(const Mod &M, Opt &O) { M.apply(O); }
};

// A character string names the option.
template <unsigned N> struct applicator<char[N]> {
  template <class Opt> static void opt(StringRef Str, Opt &O) {
    O.setArgStr(Str);
  }
};
template <unsigned N> struct applicator<const char[N]> {
  template <class Opt> static void opt(StringRef Str, Opt &O) {
    O.setArgStr(Str);
  }
};
template <> struct applicator<StringRef> {
  template <class Opt> static void opt(StringRef Str, Opt &O) {
    O.setArgStr(Str);
  }
};
template <> struct applicator<const char *> {
  template <class Opt> static void opt(const char *Str, Opt &O) {
    O.setArgStr(Str);
  }
};

template <> struct applicator<NumOccurrencesFlag> {
  static void opt(NumOccurrencesFlag N, Option &O) {
    O.setNumOccurrencesFlag(N);
  }
};
template <> struct applicator<ValueExpected> {
  static void opt(ValueExpected VE, Option &O) { O.setValueExpectedFlag(VE); }
};
template <> struct applicator<OptionHidden> {
  static void opt(OptionHidden OH, Option &O) { O.setHiddenFlag(OH); }
};
template <> struct applicator<OptionFormatting> {
  static void opt(OptionFormatting OF, Option &O) { O.setFormattingFlag(OF); }
};
template <> struct applicator<MiscFlags> {
  static void opt(MiscFlags MF, Option &O) { O.setMiscFlag(MF); }
};

template <class Opt> void apply(Opt *) {}
template <class Opt, class Mod, class... Mods>
void apply(Opt *O, const Mod &M, const Mods &... Ms) {
  applicator<Mod>::opt(M, *O);
  apply(O, Ms...);
}

// Default-value records.

/// The default of an option, compared with the current value when values are
/// printed.
struct GenericOptionValue {
  virtual bool compare(const GenericOptionValue &V) const = 0;

protected:
  GenericOptionValue() = default;
  GenericOptionValue(const GenericOptionValue &) = default;
  GenericOptionValue &operator=(const GenericOptionValue &) = default;
  ~GenericOptionValue() = default;

private:
  virtual void anchor();
};

enum boolOrDefault { BoolUnset, BoolTrue, BoolFalse };

/// The types whose defaults are kept and printed; the printer kinds hold no
/// default.
template <class DataType> struct is_value_type : std::false_type {};
template <> struct is_value_type<bool> : std::true_type {};
template <> struct is_value_type<int> : std::true_type {};
template <> struct is_value_type<unsigned> : std::true_type {};
template <> struct is_value_type<unsigned long long> : std::true_type {};
template <> struct is_value_type<boolOrDefault> : std::true_type {};
template <> struct is_value_type<std::string> : std::true_type {};

template <class DataType, bool IsValue = is_value_type<DataType>::value>
struct OptionValueBase;

// A record that holds nothing: the printer kinds and the pattern options.
template <class DataType>
struct OptionValueBase<DataType, false> : GenericOptionValue {
  using WrapperType = OptionValueBase;
  bool hasValue() const { return false; }
  const DataType &getValue() const = delete;
  template <class DT> void setValue(const DT &) {}
  template <class DT> bool compare(const DT &) const { return false; }
  bool compare(const GenericOptionValue &) const override { return false; }
};

// A value and a valid flag.
template <class DataType>
class OptionValueBase<DataType, true> : public GenericOptionValue {
  DataType Value{};
  bool Valid = false;

public:
  OptionValueBase() = default;
  OptionValueBase(const OptionValueBase &) = default;
  OptionValueBase &operator=(const OptionValueBase &) = default;

  bool hasValue() const { return Valid; }
  const DataType &getValue() const { return Value; }
  void setValue(const DataType &V) {
    Valid = true;
    Value = V;
  }
  /// True when this record is valid and differs from V.
  bool compare(const DataType &V) const { return Valid && (Value != V); }
  bool compare(const GenericOptionValue &V) const override {
    const auto &VC = static_cast<const OptionValueBase &>(V);
    if (!VC.hasValue())
      return false;
    return compare(VC.getValue());
  }
};

template <class DataType> struct OptionValue final : OptionValueBase<DataType> {
  OptionValue() = default;
  OptionValue(const DataType &V) { this->setValue(V); }
  template <class DT> OptionValue &operator=(const DT &V) {
    this->setValue(V);
    return *this;
  }
};

// Value parsers.

/// The common base of the parsers: help tags and value printing.
class basic_parser_impl {
public:
  basic_parser_impl() = default;
  virtual ~basic_parser_impl() = default;

  enum ValueExpected getValueExpectedFlagDefault() const {
    return ValueNeeded;
  }
  void getExtraOptionNames(SmallVectorImpl<StringRef> &) {}
  void initialize() {}

  /// Width of the help tag of O.
  size_t getOptionWidth(const Option &O) const;
  /// Prints the help line of O.
  void printOptionInfo(const Option &O, size_t GlobalWidth) const;
  /// Prints "= *cannot print option value*" after the name.
  void printOptionNoValue(const Option &O, size_t GlobalWidth) const;

  /// The name shown in the help tag; empty when the values need none.
  virtual StringRef getValueName() const { return "value"; }

  virtual void anchor();

protected:
  void printOptionName(const Option &O, size_t GlobalWidth) const;
};

template <class DataType> class basic_parser : public basic_parser_impl {
public:
  using parser_data_type = DataType;
  using OptVal = OptionValue<DataType>;
};

template <class DataType> class parser;

template <> class parser<bool> : public basic_parser<bool> {
public:
  bool parse(Option &O, StringRef ArgName, StringRef Arg, bool &Val);
  enum ValueExpected getValueExpectedFlagDefault() const {
    return ValueAllowed;
  }
  StringRef getValueName() const override { return StringRef(); }
  void printOptionDiff(const Option &O, bool V, OptVal Default,
                       size_t GlobalWidth) const;
  void anchor() override;
};

template <> class parser<boolOrDefault> : public basic_parser<boolOrDefault> {
public:
  bool parse(Option &O, StringRef ArgName, StringRef Arg, boolOrDefault &Val);
  enum ValueExpected getValueExpectedFlagDefault() const {
    return ValueAllowed;
  }
  StringRef getValueName() const override { return StringRef(); }
  void printOptionDiff(const Option &O, boolOrDefault V, OptVal Default,
                       size_t GlobalWidth) const;
  void anchor() override;
};

template <> class parser<int> : public basic_parser<int> {
public:
  bool parse(Option &O, StringRef ArgName, StringRef Arg, int &Val);
  StringRef getValueName() const override { return "int"; }
  void printOptionDiff(const Option &O, int V, OptVal Default,
                       size_t GlobalWidth) const;
  void anchor() override;
};

template <> class parser<unsigned> : public basic_parser<unsigned> {
public:
  bool parse(Option &O, StringRef ArgName, StringRef Arg, unsigned &Val);
  StringRef getValueName() const override { return "uint"; }
  void printOptionDiff(const Option &O, unsigned V, OptVal Default,
                       size_t GlobalWidth) const;
  void anchor() override;
};

template <>
class parser<unsigned long long> : public basic_parser<unsigned long long> {
public:
  bool parse(Option &O, StringRef ArgName, StringRef Arg,
             unsigned long long &Val);
  StringRef getValueName() const override { return "ulong"; }
  void printOptionDiff(const Option &O, unsigned long long V, OptVal Default,
                       size_t GlobalWidth) const;
  void anchor() override;
};

template <> class parser<std::string> : public basic_parser<std::string> {
public:
  bool parse(Option &, StringRef, StringRef Arg, std::string &Value) {
    Value = Arg.str();
    return false;
  }
  StringRef getValueName() const override { return "string"; }
  void printOptionDiff(const Option &O, StringRef V, const OptVal &Default,
                       size_t GlobalWidth) const;
  void anchor() override;
};

/// Prints the difference line of an option of a value type, or the no-value
/// line for the kinds that hold no default.
template <class ParserClass, class DT>
void printOptionDiff(const Option &O, const ParserClass &P, const DT &V,
                     const OptionValue<DT> &Default, size_t GlobalWidth) {
  if constexpr (is_value_type<DT>::value)
    P.printOptionDiff(O, V, Default, GlobalWidth);
  else
    P.printOptionNoValue(O, GlobalWidth);
}

// opt: one value, held in the object or written to an external location.

template <class DataType, bool ExternalStorage, bool isClass>
class opt_storage;

// External storage.
template <class DataType, bool isClass>
class opt_storage<DataType, true, isClass> {
  DataType *Location = nullptr;
  OptionValue<DataType> Default;

  void check_location() const {
    if (!Location)
      report_fatal_error("cl::location(x) not specified!");
  }

public:
  opt_storage() = default;

  bool setLocation(Option &O, DataType &L) {
    if (Location)
      return O.error("cl::location(x) specified more than once!");
    Location = &L;
    Default = L;
    return false;
  }

  template <class T> void setValue(const T &V, bool Initial = false) {
    check_location();
    *Location = V;
    if (Initial)
      Default = V;
  }

  DataType &getValue() {
    check_location();
    return *Location;
  }
  const DataType &getValue() const {
    check_location();
    return *Location;
  }

  operator DataType() const { return this->getValue(); }

  const OptionValue<DataType> &getDefault() const { return Default; }
};

// Own storage of a class type: the option is the value.
template <class DataType>
class opt_storage<DataType, false, true> : public DataType {
public:
  OptionValue<DataType> Default;

  template <class T> void setValue(const T &V, bool Initial = false) {
    DataType::operator=(V);
    if (Initial)
      Default = V;
  }

  DataType &getValue() { return *this; }
  const DataType &getValue() const { return *this; }

  const OptionValue<DataType> &getDefault() const { return Default; }
};

// Own storage of a scalar: the value starts as the type's zero, which is
// also the default.
template <class DataType> class opt_storage<DataType, false, false> {
public:
  DataType Value{};
  OptionValue<DataType> Default;

  opt_storage() : Default(DataType()) {}

  template <class T> void setValue(const T &V, bool Initial = false) {
    Value = V;
    if (Initial)
      Default = V;
  }
  DataType &getValue() { return Value; }
  DataType getValue() const { return Value; }

  const OptionValue<DataType> &getDefault() const { return Default; }

  operator DataType() const { return getValue(); }
};

template <class DataType, bool ExternalStorage = false,
          class ParserClass = parser<DataType>>
class opt : public Option,
            public opt_storage<DataType, ExternalStorage,
                               std::is_class<DataType>::value> {
  ParserClass Parser;

  bool handleOccurrence(unsigned Pos, StringRef ArgName,
                        StringRef Arg) override {
    typename ParserClass::parser_data_type Val =
        typename ParserClass::parser_data_type();
    if (Parser.parse(*this, ArgName, Arg, Val))
      return true;
    this->setValue(Val);
    this->setPosition(Pos);
    Callback(Val);
    return false;
  }

  enum ValueExpected getValueExpectedFlagDefault() const override {
    return Parser.getValueExpectedFlagDefault();
  }

  void getExtraOptionNames(SmallVectorImpl<StringRef> &OptionNames) override {
    return Parser.getExtraOptionNames(OptionNames);
  }

public:
  size_t getOptionWidth() const override {
    return Parser.getOptionWidth(*this);
  }

  void printOptionInfo(size_t GlobalWidth) const override {
    Parser.printOptionInfo(*this, GlobalWidth);
  }

  void printOptionValue(size_t GlobalWidth, bool Force) const override {
    if constexpr (is_value_type<DataType>::value) {
      if (Force || this->getDefault().compare(this->getValue()))
        cl::printOptionDiff<ParserClass>(*this, Parser, this->getValue(),
                                         this->getDefault(), GlobalWidth);
    } else if (Force) {
      Parser.printOptionNoValue(*this, GlobalWidth);
    }
  }

  void setDefault() override {
    if constexpr (is_value_type<DataType>::value) {
      const OptionValue<DataType> &V = this->getDefault();
      if (V.hasValue())
        this->setValue(V.getValue());
    }
  }

private:
  void done() {
    addArgument();
    Parser.initialize();
  }

public:
  opt(const opt &) = delete;
  opt &operator=(const opt &) = delete;

  /// Sets the value and the default.
  void setInitialValue(const DataType &V) { this->setValue(V, true); }

  ParserClass &getParser() { return Parser; }

  template <class T> DataType &operator=(const T &Val) {
    this->setValue(Val);
    Callback(Val);
    return this->getValue();
  }

  template <class... Mods>
  explicit opt(const Mods &... Ms) : Option(AtMostOnce, VisibleInHelp) {
    apply(this, Ms...);
    done();
  }

  void setCallback(
      std::function<void(const typename ParserClass::parser_data_type &)> CB) {
    Callback = CB;
  }

  std::function<void(const typename ParserClass::parser_data_type &)>
      Callback = [](const typename ParserClass::parser_data_type &) {};
};

// list: every occurrence's value, in order, with its argument index.

template <class DataType, class ParserClass = parser<DataType>>
class list : public Option {
  std::vector<DataType> Storage;
  std::vector<unsigned> Positions;
  ParserClass Parser;

  enum ValueExpected getValueExpectedFlagDefault() const override {
    return Parser.getValueExpectedFlagDefault();
  }

  void getExtraOptionNames(SmallVectorImpl<StringRef> &OptionNames) override {
    return Parser.getExtraOptionNames(OptionNames);
  }

  bool handleOccurrence(unsigned Pos, StringRef ArgName,
                        StringRef Arg) override {
    typename ParserClass::parser_data_type Val =
        typename ParserClass::parser_data_type();
    if (Parser.parse(*this, ArgName, Arg, Val))
      return true;
    Storage.push_back(Val);
    setPosition(Pos);
    Positions.push_back(Pos);
    Callback(Val);
    return false;
  }

public:
  size_t getOptionWidth() const override {
    return Parser.getOptionWidth(*this);
  }

  void printOptionInfo(size_t GlobalWidth) const override {
    Parser.printOptionInfo(*this, GlobalWidth);
  }

  void printOptionValue(size_t /*GlobalWidth*/, bool /*Force*/) const override {
  }

  void setDefault() override {
    Positions.clear();
    Storage.clear();
  }

private:
  void done() {
    addArgument();
    Parser.initialize();
  }

public:
  using iterator = typename std::vector<DataType>::const_iterator;

  list(const list &) = delete;
  list &operator=(const list &) = delete;

  template <class... Mods>
  explicit list(const Mods &... Ms) : Option(AnyNumber, VisibleInHelp) {
    apply(this, Ms...);
    done();
  }

  ParserClass &getParser() { return Parser; }

  /// The argument index of value OptNum.
  unsigned getPosition(unsigned OptNum) const { return Positions[OptNum]; }
  using Option::getPosition;

  iterator begin() const { return Storage.begin(); }
  iterator end() const { return Storage.end(); }
  size_t size() const { return Storage.size(); }
  bool empty() const { return Storage.empty(); }
  const DataType &operator[](size_t I) const { return Storage[I]; }
  const DataType &front() const { return Storage.front(); }
  const DataType &back() const { return Storage.back(); }
  const std::vector<DataType> &getValues() const { return Storage; }

  void setNumAdditionalVals(unsigned N) { Option::setNumAdditionalVals(N); }

  void setCallback(
      std::function<void(const typename ParserClass::parser_data_type &)> CB) {
    Callback = CB;
  }

  std::function<void(const typename ParserClass::parser_data_type &)>
      Callback = [](const typename ParserClass::parser_data_type &) {};
};

// alias: another name for an option.

class alias : public Option {
  Option *AliasFor = nullptr;

  bool handleOccurrence(unsigned Pos, StringRef /*ArgName*/,
                        StringRef Arg) override {
    return AliasFor->handleOccurrence(Pos, AliasFor->ArgStr, Arg);
  }

  bool addOccurrence(unsigned Pos, StringRef /*ArgName*/, StringRef Value,
                     bool MultiArg = false) override {
    return AliasFor->addOccurrence(Pos, AliasFor->ArgStr, Value, MultiArg);
  }

public:
  size_t getOptionWidth() const override;
  void printOptionInfo(size_t GlobalWidth) const override;
  void printOptionValue(size_t /*GlobalWidth*/, bool /*Force*/) const override {
  }
  void setDefault() override { AliasFor->setDefault(); }

private:

  enum ValueExpected getValueExpectedFlagDefault() const override {
    return AliasFor->getValueExpectedFlag();
  }

  void done();

public:
  alias(const alias &) = delete;
  alias &operator=(const alias &) = delete;

  void setAliasFor(Option &O) {
    if (AliasFor)
      error("cl::alias must only have one cl::aliasopt(...) specified!");
    AliasFor = &O;
  }

  Option *getAliasFor() const { return AliasFor; }

  template <class... Mods>
  explicit alias(const Mods &... Ms) : Option(AtMostOnce, HiddenInHelp) {
    apply(this, Ms...);
    done();
  }
};

inline void aliasopt::apply(alias &A) const { A.setAliasFor(Opt); }

// The registry, help and version.

/// Hides, by making them NeverInHelp, the options of Sub that carry a
/// category other than Category and "Generic Options".
void HideUnrelatedOptions(OptionCategory &Category,
                          SubCommand &Sub = *TopLevelSubCommand);

/// The options map of a sub-command, name to option.
StringMap<Option *> &getRegisteredOptions(SubCommand &Sub = *TopLevelSubCommand);

/// The registered sub-commands.
SmallPtrSetImpl<SubCommand *> &getRegisteredSubcommands();

/// Forgets every occurrence of the options of the top level and restores
/// their defaults, for programs that parse more than one command line.
void ResetAllOptionOccurrences();

/// Puts the registry back to the state before any parsing.
void ResetCommandLineParser();

// Response files and tokenizers.

/// Splits Source into words by shell-like rules; a null entry marks each end
/// of line when MarkEOLs is set.
void TokenizeGNUCommandLine(StringRef Source, StringSaver &Saver,
                            SmallVectorImpl<const char *> &NewArgv,
                            bool MarkEOLs = false);

/// Splits Source into words by the Windows rules for quotes and backslashes.
void TokenizeWindowsCommandLine(StringRef Source, StringSaver &Saver,
                                SmallVectorImpl<const char *> &NewArgv,
                                bool MarkEOLs = false);

using TokenizerCallback = void (*)(StringRef Source, StringSaver &Saver,
                                   SmallVectorImpl<const char *> &NewArgv,
                                   bool MarkEOLs);

/// Reads one response file and tokenizes its words into NewArgv.
Error ExpandResponseFile(StringRef FName, StringSaver &Saver,
                         TokenizerCallback Tokenizer,
                         SmallVectorImpl<const char *> &NewArgv, bool MarkEOLs,
                         bool RelativeNames, vfs::FileSystem &FS);

/// Replaces every argument that begins with "@" by the words of the file it
/// names, recursively; true when every such argument was expanded.
bool ExpandResponseFiles(StringSaver &Saver, TokenizerCallback Tokenizer,
                         SmallVectorImpl<const char *> &Argv, bool MarkEOLs,
                         bool RelativeNames, vfs::FileSystem &FS,
                         const std::string *CurrentDir = nullptr);

/// The same over the real file system.
bool ExpandResponseFiles(StringSaver &Saver, TokenizerCallback Tokenizer,
                         SmallVectorImpl<const char *> &Argv,
                         bool MarkEOLs = false, bool RelativeNames = false);

} // namespace cl
} // namespace oxil

#endif // OXIL_SUPPORT_COMMANDLINE_H
