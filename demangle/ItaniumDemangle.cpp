//===- ItaniumDemangle.cpp - Itanium C++ ABI name demangling --------------===//
//
// The parser of mangled names and the entry point. The parser reads the
// name once, left to right, building nodes (ItaniumNodes.h) in an arena that
// goes away with it; printing the root node gives the readable text. It
// runs inside crash handlers, so it takes no locks, prints nothing, and
// bounds its recursion and refuses reference cycles instead of trusting the
// name.
//
//===----------------------------------------------------------------------===//

#include "demangle/Demangle.h"
#include "demangle/ItaniumNodes.h"

using namespace oxil;
using namespace oxil::itanium_demangle;

namespace {

/// Places nodes and node arrays in one arena.
class DefaultAllocator {
  // Nodes are built in raw arena memory and given back block by block. No node destructor runs, so
  // a node class must not own memory or anything else that needs a destructor.
  BumpPointerAllocator Alloc;

public:
  void reset() { Alloc.reset(); }

  template <typename T, typename... Args> T *makeNode(Args &&...As) {
    return new (Alloc.allocate(sizeof(T))) T(std::forward<Args>(As)...);
  }

  // Returns uninitialised room for Sz pointers. The caller has to fill every slot before the array
  // is read, as popTrailingNodeArray does. For Sz 0 the arena still hands out a non-null pointer,
  // so an empty list needs no special case.
  void *allocateNodeArray(size_t Sz) {
    return Alloc.allocate(sizeof(Node *) * Sz);
  }
};

// A plain range test: it does not depend on the locale, and it accepts a negative char, for which
// the C library's isdigit is undefined.
bool isDigit(char C) { return C >= '0' && C <= '9'; }

bool isHexDigit(char C) {
  return isDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

/// What an operator code is in an expression.
enum class OperatorKind : unsigned char {
  Binary,      ///< infix, two operands
  Prefix,      ///< prefix, one operand
  Increment,   ///< "++"/"--": prefix with '_', else postfix
  Other,       ///< read by its own rule in expressions
  NameOnly,    ///< an operator name with no expression form
};

struct OperatorInfo {
  // Two letters and the terminating zero; lookups compare the first two characters one by one
  // instead of using string functions.
  char Code[3];
  const char *Name; ///< the operator's name ("operator&=")
  OperatorKind Kind;
  // Left empty for the kinds Other and NameOnly, which parseExpr does not print from this table.
  const char *Symbol; ///< its text in expressions ("&=")
};

// Operator codes, sorted by code. The conversion, literal and vendor forms
// ("cv", "li", "v" and a digit) take a type or a name and are read apart.
const OperatorInfo Operators[] = {
    {"aN", "operator&=", OperatorKind::Binary, "&="},
    {"aS", "operator=", OperatorKind::Binary, "="},
    {"aa", "operator&&", OperatorKind::Binary, "&&"},
    {"ad", "operator&", OperatorKind::Prefix, "&"},
    {"an", "operator&", OperatorKind::Binary, "&"},
    {"cl", "operator()", OperatorKind::Other, ""},
    {"cm", "operator,", OperatorKind::Binary, ","},
    {"co", "operator~", OperatorKind::Prefix, "~"},
    {"dV", "operator/=", OperatorKind::Binary, "/="},
    {"da", "operator delete[]", OperatorKind::Other, ""},
    {"de", "operator*", OperatorKind::Prefix, "*"},
    {"dl", "operator delete", OperatorKind::Other, ""},
    {"dv", "operator/", OperatorKind::Binary, "/"},
    {"eO", "operator^=", OperatorKind::Binary, "^="},
    {"eo", "operator^", OperatorKind::Binary, "^"},
    {"eq", "operator==", OperatorKind::Binary, "=="},
    {"ge", "operator>=", OperatorKind::Binary, ">="},
    {"gt", "operator>", OperatorKind::Binary, ">"},
    {"ix", "operator[]", OperatorKind::Other, ""},
    {"lS", "operator<<=", OperatorKind::Binary, "<<="},
    {"le", "operator<=", OperatorKind::Binary, "<="},
    {"ls", "operator<<", OperatorKind::Binary, "<<"},
    {"lt", "operator<", OperatorKind::Binary, "<"},
    {"mI", "operator-=", OperatorKind::Binary, "-="},
    {"mL", "operator*=", OperatorKind::Binary, "*="},
    {"mi", "operator-", OperatorKind::Binary, "-"},
    {"ml", "operator*", OperatorKind::Binary, "*"},
    {"mm", "operator--", OperatorKind::Increment, "--"},
    {"na", "operator new[]", OperatorKind::Other, ""},
    {"ne", "operator!=", OperatorKind::Binary, "!="},
    {"ng", "operator-", OperatorKind::Prefix, "-"},
    {"nt", "operator!", OperatorKind::Prefix, "!"},
    {"nw", "operator new", OperatorKind::Other, ""},
    {"oR", "operator|=", OperatorKind::Binary, "|="},
    {"oo", "operator||", OperatorKind::Binary, "||"},
    {"or", "operator|", OperatorKind::Binary, "|"},
    {"pL", "operator+=", OperatorKind::Binary, "+="},
    {"pl", "operator+", OperatorKind::Binary, "+"},
    {"pm", "operator->*", OperatorKind::Binary, "->*"},
    {"pp", "operator++", OperatorKind::Increment, "++"},
    {"ps", "operator+", OperatorKind::Prefix, "+"},
    {"pt", "operator->", OperatorKind::Other, ""},
    {"qu", "operator?", OperatorKind::Other, ""},
    {"rM", "operator%=", OperatorKind::Binary, "%="},
    {"rS", "operator>>=", OperatorKind::Binary, ">>="},
    {"rm", "operator%", OperatorKind::Binary, "%"},
    {"rs", "operator>>", OperatorKind::Binary, ">>"},
    {"ss", "operator<=>", OperatorKind::NameOnly, ""},
};

// Scans the whole table, so lookups do not depend on its order. Callers pass look() and look(1)
// without a length check: past the end these give NUL, which matches no entry.
const OperatorInfo *findOperator(char C0, char C1) {
  for (const OperatorInfo &Op : Operators)
    if (Op.Code[0] == C0 && Op.Code[1] == C1)
      return &Op;
  return nullptr;
}

// The binary operators a fold expression may name, with "ds" as ".*".
const OperatorInfo *findFoldOperator(char C0, char C1) {
  // A subset of Operators: codes outside it, such as the prefix operators, make the fold
  // expression invalid. The entry returned is the one in Operators, so the symbol is written down
  // in one place.
  static const char *const FoldCodes[] = {
      "aa", "an", "aN", "aS", "cm", "dv", "dV", "eo", "eO", "eq", "ge",
      "gt", "le", "ls", "lS", "lt", "mi", "mI", "ml", "mL", "ne", "oo",
      "or", "oR", "pl", "pL", "rm", "rM", "rs", "rS"};
  // "ds" has no entry in Operators, because parseExpr reads it as a member access. The name stays
  // empty since parseFoldExpr uses the symbol alone.
  static const OperatorInfo MemberPointer = {"ds", "", OperatorKind::Binary,
                                             ".*"};
  if (C0 == 'd' && C1 == 's')
    return &MemberPointer;
  for (const char *Code : FoldCodes)
    if (Code[0] == C0 && Code[1] == C1)
      return findOperator(C0, C1);
  return nullptr;
}

/// The position after a discriminator at First, or First when there is none.
const char *parse_discriminator(const char *First, const char *Last) {
  if (First == Last)
    return First;
  // Two forms start with an underscore: one digit after it, or a second underscore, digits and a
  // closing underscore. "_3" moves First by two and "__12_" by five. An unfinished "__12" leaves
  // First where it was, and the caller then meets the unread text.
  if (*First == '_') {
    const char *T1 = First + 1;
    if (T1 != Last) {
      // Just one digit belongs to this form: in "_12" the result points at the "2".
      if (isDigit(*T1)) {
        First = T1 + 1;
      } else if (*T1 == '_') {
        for (++T1; T1 != Last && isDigit(*T1); ++T1)
          ;
        if (T1 != Last && *T1 == '_')
          First = T1 + 1;
      }
    }
  } else if (isDigit(*First)) {
    const char *T1 = First + 1;
    for (; T1 != Last && isDigit(*T1); ++T1)
      ;
    // Digits without an underscore count as a discriminator if they run to the end of the name.
    // Otherwise First stays put and the digits are left for whatever rule reads on.
    if (T1 == Last)
      First = Last;
  }
  return First;
}

// Real names nest a few dozen levels; the bound keeps a hostile name from
// exhausting the stack of the crash handler that demangles it.
constexpr unsigned MaxParseDepth = 1024;

// A recursive-descent parser. Each rule reads at cursor and returns its node, or null on failure;
// the bool rules marked so return true on failure. Callers pass a failure straight up to parse(),
// and none rewinds the cursor after it, so a failed rule may leave cursor, nameStack and
// substitutions half changed. A rule that recovered from a failure would have to restore all
// three.
template <typename Derived, typename Alloc> struct AbstractManglingParser {
  using TemplateParamList = PODSmallVector<Node *, 8>;

  // The unread text is the range from cursor up to end. Nodes keep views into these bytes, so the
  // mangled name must stay alive and unchanged until the tree is printed.
  const char *cursor;
  const char *end;

  // Scratch space shared by all list rules. A rule notes the size on entry, pushes its elements
  // and pops back to that size, so lists nest without disturbing one another.
  PODSmallVector<Node *, 32> nameStack;
  // The targets of back references, in the order in which they are completed: "S_" names entry 0,
  // "S0_" entry 1. One push too many or too few shifts every later reference to a wrong node, so
  // each rule has to push exactly its candidates.
  PODSmallVector<Node *, 32> substitutions;
  // The template arguments of the encoding's own name. parseTemplateArgs fills it when asked to
  // tag, and paramLevels points at it.
  TemplateParamList outerParams;
  // One parameter list per level: "T_" looks in level 0, "TL0__" in level 1. The pointers are
  // borrowed, from outerParams or from a ScopedTemplateParamList on the call stack. A null entry
  // is the level of a lambda whose parameters are all "auto".
  PODSmallVector<TemplateParamList *, 4> paramLevels;
  // References handed out before their template arguments were read. resolveForwardTemplateRefs
  // fills them in once the name of the encoding is complete.
  PODSmallVector<ForwardTemplateReference *, 4> forwardRefs;

  // While false, parseType leaves an 'I' after a template parameter or a substitution unread, so
  // that the arguments go to the enclosing name.
  bool allowTemplateArgs = true;
  // While true, a level 0 template parameter becomes a ForwardTemplateReference instead of being
  // looked up at once.
  bool allowForwardRefs = false;
  // The level that belongs to the lambda whose parameters are being read. All ones means no
  // lambda; parseTemplateParam also requires the level to be at most paramLevels.size(), so this
  // value cannot match by accident.
  size_t lambdaParamLevel = static_cast<size_t>(-1);
  // The next number for an invented parameter name, one counter for each TemplateParamKind. They
  // run on through the whole parse, so names of the same kind in different lambdas stay distinct.
  unsigned syntheticParamCounts[3] = {};

  // Holds every node and node array of the tree. The root that parse() returns is valid only while
  // this parser lives.
  Alloc arena;

  // The number of DepthScope objects now alive, shared by all rules that open one.
  unsigned Depth = 0;

  AbstractManglingParser(const char *First, const char *Last)
      : cursor(First), end(Last) {}

  Derived &getDerived() { return static_cast<Derived &>(*this); }

  /// Counts one level of recursion for the length of a scope.
  class DepthScope {
    unsigned &Depth;

  public:
    // Counts the level before the rule tests tooDeep, and the destructor takes it back on every
    // way out, failures included. With the bound at 1024, level 1024 is still read and level 1025
    // is refused.
    explicit DepthScope(AbstractManglingParser &P) : Depth(P.Depth) {
      ++Depth;
    }
    ~DepthScope() { --Depth; }
    bool tooDeep() const { return Depth > MaxParseDepth; }
  };

  /// Opens one template-parameter level for the length of a scope.
  class ScopedTemplateParamList {
    AbstractManglingParser *Parser;
    size_t OldNumLevels;

  public:
    TemplateParamList Params;

    explicit ScopedTemplateParamList(AbstractManglingParser *Parser)
        : Parser(Parser), OldNumLevels(Parser->paramLevels.size()) {
      // The parser gets a pointer into this object, so the scope has to stay alive for as long as
      // parameters of this level are looked up.
      Parser->paramLevels.push_back(&Params);
    }
    ~ScopedTemplateParamList() {
      Parser->paramLevels.dropBack(OldNumLevels);
    }
  };

  /// What the name of a function or variable says about its encoding.
  struct NameState {
    // Set for constructors, destructors and conversion operators. parseEncoding then reads no
    // return type, even after template arguments.
    bool ctorDtorConversion = false;
    // Whether the last component read carries template arguments. A later component without them
    // clears it again, because the return type is mangled only for a function that is itself a
    // template instance.
    bool endsWithTemplateArgs = false;
    // Qualifiers of the member function, not of its return type: they are written in front of the
    // nested name and are needed only when the encoding node is built.
    Qualifiers cvQualifiers = QualNone;
    FunctionRefQual refQualifier = FrefQualNone;
    size_t forwardRefsBegin;

    // Remembers how many references were pending already, so a nested encoding resolves its own
    // and leaves those of the encoding around it alone.
    explicit NameState(AbstractManglingParser *Enclosing)
        : forwardRefsBegin(Enclosing->forwardRefs.size()) {}
  };

  template <class T, class... Args> Node *make(Args &&...As) {
    return arena.template makeNode<T>(std::forward<Args>(As)...);
  }

  // Copies the elements from FromPosition upward into the arena in their order and cuts the stack
  // back. The copy is needed because the stack slots are reused by the next list while the node
  // keeps its array.
  NodeArray popTrailingNodeArray(size_t FromPosition) {
    size_t Count = nameStack.size() - FromPosition;
    Node **Data = static_cast<Node **>(arena.allocateNodeArray(Count));
    for (size_t I = 0; I != Count; ++I)
      Data[I] = nameStack[FromPosition + I];
    nameStack.dropBack(FromPosition);
    return NodeArray(Data, Count);
  }

  NodeArray makeSingleNodeArray(Node *N) {
    size_t Begin = nameStack.size();
    nameStack.push_back(N);
    return popTrailingNodeArray(Begin);
  }

  // Lexical operations.

  bool consumeIf(StringView S) {
    // Takes the whole string or nothing: on a partial match the cursor does not move, so callers
    // can try one spelling after another.
    if (StringView(cursor, end).startsWith(S)) {
      cursor += S.size();
      return true;
    }
    return false;
  }
  bool consumeIf(char C) {
    if (cursor != end && *cursor == C) {
      ++cursor;
      return true;
    }
    return false;
  }
  char consume() { return cursor != end ? *cursor++ : '\0'; }
  char look(unsigned Lookahead = 0) const {
    // Reading past the end gives NUL, so rules can compare characters ahead without checking the
    // length first. The cursor itself must not pass end, or this unsigned difference would turn
    // huge.
    if (static_cast<size_t>(end - cursor) <= Lookahead)
      return '\0';
    return cursor[Lookahead];
  }
  size_t numLeft() const { return static_cast<size_t>(end - cursor); }

  StringView parseNumber(bool AllowNegative = false) {
    const char *Tmp = cursor;
    // The view starts before the 'n', so the text of a negative number keeps its sign letter: "n8"
    // comes back as "n8", not as "8".
    if (AllowNegative)
      consumeIf('n');
    // An empty view means that no digit was found. Callers that need a number must test for it.
    if (numLeft() == 0 || !isDigit(*cursor))
      return StringView();
    while (numLeft() != 0 && isDigit(*cursor))
      ++cursor;
    return StringView(Tmp, cursor);
  }

  /// True on failure.
  bool parsePositiveInteger(size_t *Out) {
    *Out = 0;
    if (look() < '0' || look() > '9')
      return true;
    // The value wraps around silently when there are too many digits. Callers therefore compare it
    // with numLeft() or with the size of a list before they use it.
    while (look() >= '0' && look() <= '9') {
      *Out *= 10;
      *Out += static_cast<size_t>(consume() - '0');
    }
    return false;
  }

  StringView parseBareSourceName() {
    size_t Int = 0;
    // The length is compared with what is left before the view is formed. A length of 0 passes
    // here and gives an empty view, which the callers treat as an error.
    if (parsePositiveInteger(&Int) || numLeft() < Int)
      return StringView();
    StringView R(cursor, cursor + Int);
    cursor += Int;
    return R;
  }

  // Reads each qualifier at most once and in the fixed order 'r', 'V', 'K'. From "VKi" it takes
  // both letters; from "KVi" it takes only the 'K' and leaves "Vi" for the next rule.
  Qualifiers parseCVQualifiers() {
    Qualifiers CVR = QualNone;
    if (consumeIf('r'))
      CVR |= QualRestrict;
    if (consumeIf('V'))
      CVR |= QualVolatile;
    if (consumeIf('K'))
      CVR |= QualConst;
    return CVR;
  }

  Node *parse();
  Node *parseEncoding();
  bool parseCallOffset();
  Node *parseSpecialName();
  bool resolveForwardTemplateRefs(NameState &State);
  bool formsReferenceCycle(const ForwardTemplateReference *Ref);

  // Names.
  Node *parseName(NameState *State = nullptr);
  Node *parseLocalName(NameState *State);
  Node *parseOperatorName(NameState *State);
  Node *parseUnqualifiedName(NameState *State);
  Node *parseUnnamedTypeName(NameState *State);
  Node *parseSourceName(NameState *State);
  Node *parseUnscopedName(NameState *State);
  Node *parseNestedName(NameState *State);
  Node *parseCtorDtorName(Node *&SoFar, NameState *State);
  Node *parseAbiTags(Node *N);
  Node *parseSimpleId();
  Node *parseSubstitution();
  bool parseSeqId(size_t *Out);
  Node *parseTemplateArgs(bool TagTemplates = false);
  /// N, or N with the template arguments that follow; null on failure.
  Node *withTemplateArgs(Node *N);
  /// Parses elements with ParseOne until Terminator into an arena array;
  /// false on failure.
  bool parseListUntil(char Terminator, Node *(AbstractManglingParser::*ParseOne)(),
                      NodeArray &Out);
  Node *parseTemplateArg();
  Node *parseTemplateParam();
  Node *parseTemplateParamDecl();

  // Types.
  Node *parseType();
  Node *parseFunctionType();
  Node *parseVectorType();
  Node *parseDecltype();
  Node *parseArrayType();
  Node *parsePointerToMemberType();
  Node *parseClassEnumType();
  Node *parseQualifiedType();

  // Expressions.
  Node *parseExpr();
  Node *parsePrefixExpr(StringView Kind);
  Node *parseBinaryExpr(StringView Kind);
  Node *parseIntegerLiteral(StringView Lit);
  Node *parseExprPrimary();
  template <class Float> Node *parseFloatingLiteral();
  Node *parseFunctionParam();
  Node *parseNewExpr(bool Global);
  Node *parseConversionExpr();
  Node *parseBracedExpr();
  Node *parseFoldExpr();
  Node *parseUnresolvedName(bool Global);
  Node *parseUnresolvedType();
  Node *parseBaseUnresolvedName();
  Node *parseDestructorName();
};

//===----------------------------------------------------------------------===//
// Top level and encodings
//===----------------------------------------------------------------------===//

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parse() {
  if (consumeIf("_Z") || consumeIf("__Z")) {
    Node *Encoding = parseEncoding();
    if (Encoding == nullptr)
      return nullptr;
    // The suffix of a cloned function, such as ".cold" in "_Z1fv.cold", is kept as text, the dot
    // included. Anything else left over makes the name invalid.
    if (look() == '.') {
      Encoding = make<DotSuffix>(Encoding, StringView(cursor, end));
      cursor = end;
    }
    if (numLeft() != 0)
      return nullptr;
    return Encoding;
  }

  // The name of a block's invocation function: the enclosing encoding, then "_block_invoke", with
  // an optional number as in "_block_invoke2" or "_block_invoke_2".
  if (consumeIf("___Z") || consumeIf("____Z")) {
    Node *Encoding = parseEncoding();
    if (Encoding == nullptr || !consumeIf("_block_invoke"))
      return nullptr;
    bool RequireNumber = consumeIf('_');
    // parseNumber has to stand first: it must consume the digits even when no underscore made them
    // mandatory. After an underscore a missing number is an error.
    if (parseNumber().empty() && RequireNumber)
      return nullptr;
    // In this form a dot suffix is dropped, not kept as it is for plain encodings.
    if (look() == '.')
      cursor = end;
    if (numLeft() != 0)
      return nullptr;
    return make<SpecialName>("invocation function for block in ", Encoding);
  }

  // Without a prefix the text is read as a bare type, so "i" gives "int" and "PKc" gives "char
  // const*". The whole text must be used up.
  Node *Ty = parseType();
  if (numLeft() != 0)
    return nullptr;
  return Ty;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseEncoding() {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  if (look() == 'G' || look() == 'T')
    return parseSpecialName();

  // An 'E' closes an enclosing local name or template argument. The '_' is needed for
  // "_block_invoke", which follows the encoding directly.
  auto IsEndOfEncoding = [&] {
    // The parameter list ends where a clone suffix or a block suffix may
    // start, or where an enclosing local name goes on.
    return numLeft() == 0 || look() == 'E' || look() == '.' || look() == '_';
  };

  // Created before the name is read, because it records the number of references that are pending
  // at this point.
  NameState NameInfo(this);
  Node *Name = parseName(&NameInfo);
  if (Name == nullptr)
    return nullptr;

  // This must come before the parameters are read: nested names in them may refill the template
  // parameter levels that the references are looked up in.
  if (resolveForwardTemplateRefs(NameInfo))
    return nullptr;

  // No parameter list follows, so this is a variable or another plain name: "_Z3foo" ends here and
  // is returned without a function node.
  if (IsEndOfEncoding())
    return Name;

  Node *Attrs = nullptr;
  // The conditions of an enable_if attribute stand between the name and the signature, so they are
  // read before the return type.
  if (consumeIf("Ua9enable_ifI")) {
    NodeArray Conditions;
    if (!parseListUntil('E', &AbstractManglingParser::parseTemplateArg,
                        Conditions))
      return nullptr;
    Attrs = make<EnableIfAttr>(Conditions);
  }

  Node *ReturnType = nullptr;
  // In "_Z1fIiEvT_" the name is f<int>, so the 'v' is the return type and "T_" the first
  // parameter: void f<int>(int). In "_Z1fv" there are no template arguments, and the same 'v'
  // means an empty parameter list.
  if (!NameInfo.ctorDtorConversion && NameInfo.endsWithTemplateArgs) {
    ReturnType = parseType();
    if (ReturnType == nullptr)
      return nullptr;
  }

  // A lone 'v' stands for no parameters. It must be tested after the return type was read, since
  // that may be 'v' too.
  if (consumeIf('v'))
    return make<FunctionEncoding>(ReturnType, Name, NodeArray(), Attrs,
                                  NameInfo.cvQualifiers,
                                  NameInfo.refQualifier);

  size_t ParamsBegin = nameStack.size();
  // At least one type is read: the end of the encoding was ruled out above, so a template function
  // with a return type but no parameter list fails here.
  do {
    Node *Ty = parseType();
    if (Ty == nullptr)
      return nullptr;
    nameStack.push_back(Ty);
  } while (!IsEndOfEncoding());

  return make<FunctionEncoding>(ReturnType, Name,
                                popTrailingNodeArray(ParamsBegin), Attrs,
                                NameInfo.cvQualifiers, NameInfo.refQualifier);
}

template <typename Derived, typename Alloc>
bool AbstractManglingParser<Derived, Alloc>::formsReferenceCycle(
    const ForwardTemplateReference *Ref) {
  // Reference collapsing walks through pointees and forward references; a
  // name whose forward reference reaches itself that way would make it walk
  // forever. Packs are followed through every element.
  PODSmallVector<const Node *, 16> Work;
  // The search starts at the target, not at Ref itself, since meeting Ref again is the sign of a
  // cycle.
  Work.push_back(Ref->Ref);
  for (unsigned Steps = 0; !Work.empty(); ++Steps) {
    // No set of visited nodes is kept, so shared nodes are walked again and again. This limit ends
    // a walk that grows too long or circles without meeting Ref, and the name is then rejected as
    // if it held a cycle.
    if (Steps > 65536)
      return true;
    const Node *N = Work.back();
    Work.pop_back();
    if (N == nullptr)
      continue;
    if (N == Ref)
      return true;
    switch (N->getKind()) {
    case Node::KReferenceType:
      Work.push_back(static_cast<const ReferenceType *>(N)->getPointee());
      break;
    case Node::KForwardTemplateReference:
      Work.push_back(static_cast<const ForwardTemplateReference *>(N)->Ref);
      break;
    case Node::KParameterPack:
      for (Node *E : static_cast<const ParameterPack *>(N)->getElements())
        Work.push_back(E);
      break;
    // Other node kinds end the walk: a cycle is looked for only through references, forward
    // references and packs, the nodes that reference collapsing passes through.
    default:
      break;
    }
  }
  return false;
}

template <typename Derived, typename Alloc>
bool AbstractManglingParser<Derived, Alloc>::resolveForwardTemplateRefs(
    NameState &State) {
  size_t I = State.forwardRefsBegin;
  size_t E = forwardRefs.size();
  for (; I < E; ++I) {
    // Indexes come straight from the name, so they are checked against the list. In
    // "_ZN1AcvT_IiEEv" the "T_" is read before "IiE"; by now the list holds int at index 0, and
    // the reference receives it.
    size_t Idx = forwardRefs[I]->Index;
    if (paramLevels.empty() || paramLevels[0] == nullptr ||
        Idx >= paramLevels[0]->size())
      return true;
    forwardRefs[I]->Ref = (*paramLevels[0])[Idx];
  }
  // A second pass, because a cycle may lead through several references and is visible only after
  // all of them have a target. In "_ZN1AcvT_IRS0_EEv", "S0_" is the forward reference itself, so
  // the argument is a reference to the node that it is the target of, and the name is refused.
  for (I = State.forwardRefsBegin; I < E; ++I)
    if (formsReferenceCycle(forwardRefs[I]))
      return true;
  // Removes the references of this encoding only; those of an enclosing one are still waiting for
  // their arguments.
  forwardRefs.dropBack(State.forwardRefsBegin);
  return false;
}

/// True on failure.
template <typename Derived, typename Alloc>
bool AbstractManglingParser<Derived, Alloc>::parseCallOffset() {
  // One number for a plain thunk, as in "h8_" or "hn8_", and two for a virtual one, as in
  // "v0_n24_". The values are checked for form and then dropped, since they do not show up in the
  // text. The || chains depend on being evaluated from left to right.
  if (consumeIf('h'))
    return parseNumber(true).empty() || !consumeIf('_');
  if (consumeIf('v'))
    return parseNumber(true).empty() || !consumeIf('_') ||
           parseNumber(true).empty() || !consumeIf('_');
  return true;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseSpecialName() {
  // Special names that take one type or name after a fixed prefix.
  struct Prefixed {
    char Code[3];
    bool TakesType; ///< a type follows; else a name
    const char *Prefix;
  };
  static const Prefixed Simple[] = {
      {"TV", true, "vtable for "},
      {"TT", true, "VTT for "},
      {"TI", true, "typeinfo for "},
      {"TS", true, "typeinfo name for "},
      {"TW", false, "thread-local wrapper routine for "},
      {"TH", false, "thread-local initialization routine for "},
      {"GV", false, "guard variable for "},
  };
  for (const Prefixed &P : Simple) {
    if (look() != P.Code[0] || look(1) != P.Code[1])
      continue;
    cursor += 2;
    Node *Child = P.TakesType ? parseType() : parseName();
    if (Child == nullptr)
      return nullptr;
    return make<SpecialName>(P.Prefix, Child);
  }

  if (look() == 'T') {
    switch (look(1)) {
    case 'c': {
      cursor += 2;
      // A covariant thunk has two offsets, one for this and one for the result; both have to be
      // present.
      if (parseCallOffset() || parseCallOffset())
        return nullptr;
      Node *Encoding = parseEncoding();
      if (Encoding == nullptr)
        return nullptr;
      return make<SpecialName>("covariant return thunk to ", Encoding);
    }
    case 'C': {
      cursor += 2;
      Node *FirstType = parseType();
      if (FirstType == nullptr)
        return nullptr;
      if (parseNumber(true).empty() || !consumeIf('_'))
        return nullptr;
      Node *SecondType = parseType();
      if (SecondType == nullptr)
        return nullptr;
      // The arguments are swapped on purpose: the mangled name gives the complete type first and
      // the base second, while the node takes them the other way round.
      return make<CtorVtableSpecialName>(SecondType, FirstType);
    }
    default: {
      // Skips only the 'T', as the letter after it already belongs to the call offset. Any letter
      // but 'h' and 'v' makes parseCallOffset fail, so unknown special names are refused here.
      ++cursor;
      // Has to be looked at before parseCallOffset consumes the letter.
      bool IsVirt = look() == 'v';
      if (parseCallOffset())
        return nullptr;
      Node *BaseEncoding = parseEncoding();
      if (BaseEncoding == nullptr)
        return nullptr;
      return make<SpecialName>(IsVirt ? "virtual thunk to "
                                      : "non-virtual thunk to ",
                               BaseEncoding);
    }
    }
  }

  if (look() == 'G' && look(1) == 'R') {
    cursor += 2;
    Node *Name = parseName();
    if (Name == nullptr)
      return nullptr;
    size_t Count;
    // The sequence number is optional, and its value is not printed. If there is one, the closing
    // underscore is mandatory; if there is none, the underscore may be missing as well.
    bool ParsedSeqId = !parseSeqId(&Count);
    if (!consumeIf('_') && ParsedSeqId)
      return nullptr;
    return make<SpecialName>("reference temporary for ", Name);
  }
  return nullptr;
}

//===----------------------------------------------------------------------===//
// Names
//===----------------------------------------------------------------------===//

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseName(NameState *State) {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  consumeIf('L');

  if (look() == 'N')
    return parseNestedName(State);
  if (look() == 'Z')
    return parseLocalName(State);

  // A substitution can begin a name only as a template that gets its arguments here, so an 'I'
  // must follow. "St" is no back reference but the std prefix, which parseUnscopedName reads.
  if (look() == 'S' && look(1) != 't') {
    Node *S = parseSubstitution();
    if (S == nullptr)
      return nullptr;
    if (look() != 'I')
      return nullptr;
    Node *TA = parseTemplateArgs(State != nullptr);
    if (TA == nullptr)
      return nullptr;
    if (State)
      State->endsWithTemplateArgs = true;
    return make<NameWithTemplateArgs>(S, TA);
  }

  Node *N = parseUnscopedName(State);
  if (N == nullptr)
    return nullptr;
  if (look() == 'I') {
    // The template without its arguments is a candidate of its own. It is pushed before the
    // arguments are read, so that it gets a lower number than the candidates inside them.
    substitutions.push_back(N);
    Node *TA = parseTemplateArgs(State != nullptr);
    if (TA == nullptr)
      return nullptr;
    if (State)
      State->endsWithTemplateArgs = true;
    return make<NameWithTemplateArgs>(N, TA);
  }
  return N;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseLocalName(NameState *State) {
  if (!consumeIf('Z'))
    return nullptr;
  // The enclosing function is a full encoding with its own parameters and state; the 'E' after it
  // separates it from the local entity.
  Node *Encoding = parseEncoding();
  if (Encoding == nullptr || !consumeIf('E'))
    return nullptr;

  if (consumeIf('s')) {
    cursor = parse_discriminator(cursor, end);
    Node *StringLitName = make<NameType>("string literal");
    return make<LocalName>(Encoding, StringLitName);
  }

  // The entity is read with the enclosing encoding's state, so a member
  // function declared in a local class keeps its qualifiers.
  if (consumeIf('d')) {
    // The number of the default argument is optional and is thrown away; the underscore is what
    // must be present.
    parseNumber(true);
    if (!consumeIf('_'))
      return nullptr;
    Node *N = parseName(State);
    if (N == nullptr)
      return nullptr;
    return make<LocalName>(Encoding, N);
  }

  Node *Entity = parseName(State);
  if (Entity == nullptr)
    return nullptr;
  cursor = parse_discriminator(cursor, end);
  return make<LocalName>(Encoding, Entity);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseUnscopedName(
    NameState *State) {
  // "StL" is tried first. With "St" alone the 'L' would stay in front of the name, and
  // parseUnqualifiedName does not accept it.
  if (consumeIf("StL") || consumeIf("St")) {
    Node *R = parseUnqualifiedName(State);
    if (R == nullptr)
      return nullptr;
    return make<StdQualifiedName>(R);
  }
  return parseUnqualifiedName(State);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseUnqualifiedName(
    NameState *State) {
  Node *Result;
  if (look() == 'U') {
    Result = parseUnnamedTypeName(State);
  } else if (look() >= '1' && look() <= '9') {
    Result = parseSourceName(State);
  } else if (consumeIf("DC")) {
    // A structured binding has no name of its own, so it is mangled as the list of the names it
    // declares, at least one, closed by 'E'.
    size_t BindingsBegin = nameStack.size();
    do {
      Node *Binding = parseSourceName(State);
      if (Binding == nullptr)
        return nullptr;
      nameStack.push_back(Binding);
    } while (!consumeIf('E'));
    Result = make<StructuredBindingName>(popTrailingNodeArray(BindingsBegin));
  } else {
    Result = parseOperatorName(State);
  }
  // Tags are read here for all kinds of unqualified names, before a caller pushes the result as a
  // candidate, so that the candidate includes its tags.
  if (Result != nullptr)
    Result = parseAbiTags(Result);
  return Result;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseUnnamedTypeName(
    NameState *State) {
  // Template parameters inside refer to the innermost template arguments.
  if (State != nullptr)
    paramLevels.clear();

  if (consumeIf("Ut")) {
    // The number may be missing: "Ut_" is the first unnamed type of its scope and "Ut0_" the
    // second. The digits are kept as text.
    StringView Count = parseNumber();
    if (!consumeIf('_'))
      return nullptr;
    return make<UnnamedTypeName>(Count);
  }

  if (consumeIf("Ul")) {
    // The size is taken before the next line pushes the lambda's own level, so lambdaParamLevel is
    // exactly the index of that level. Swapping the two lines would make "auto" parameters look
    // one level too deep.
    SwapAndRestore<size_t> SwapParams(lambdaParamLevel, paramLevels.size());
    ScopedTemplateParamList LambdaTemplateParams(this);

    size_t ParamsBegin = nameStack.size();
    auto StartsParamDecl = [&] {
      if (look() != 'T')
        return false;
      char C = look(1);
      return C == 'y' || C == 'p' || C == 't' || C == 'n';
    };
    while (StartsParamDecl()) {
      Node *T = parseTemplateParamDecl();
      if (T == nullptr)
        return nullptr;
      nameStack.push_back(T);
    }
    // Empties the stack back to ParamsBegin, which is why the same position can serve for the
    // ordinary parameters below.
    NodeArray TempParams = popTrailingNodeArray(ParamsBegin);

    // A lambda without explicit template parameters opens no level; its
    // "auto" parameters add one as they are met.
    if (TempParams.empty())
      paramLevels.pop_back();

    // "vE" is a lambda without parameters. In the other case at least one type is read before the
    // closing 'E'.
    if (!consumeIf("vE")) {
      do {
        Node *P = parseType();
        if (P == nullptr)
          return nullptr;
        nameStack.push_back(P);
      } while (!consumeIf('E'));
    }
    NodeArray Params = popTrailingNodeArray(ParamsBegin);

    StringView Count = parseNumber();
    if (!consumeIf('_'))
      return nullptr;
    return make<ClosureTypeName>(TempParams, Params, Count);
  }

  if (consumeIf("Ub")) {
    (void)parseNumber();
    if (!consumeIf('_'))
      return nullptr;
    return make<NameType>("'block-literal'");
  }
  return nullptr;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseSourceName(NameState *) {
  size_t Length = 0;
  if (parsePositiveInteger(&Length))
    return nullptr;
  // A zero length is refused: a source name has at least one character. The length is checked
  // against the rest of the text before the view is built.
  if (numLeft() < Length || Length == 0)
    return nullptr;
  StringView Name(cursor, cursor + Length);
  cursor += Length;
  // Compilers name the unnamed namespace "_GLOBAL__N_1" or with another ending, so only the
  // beginning is compared; "12_GLOBAL__N_1" gives the readable form.
  if (Name.startsWith("_GLOBAL__N"))
    return make<NameType>("(anonymous namespace)");
  return make<NameType>(Name);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseOperatorName(
    NameState *State) {
  // A quick way out for text that cannot be an operator: the codes begin with letters from 'a' to
  // 'v'. At the end of the text look() gives NUL, which is refused here too.
  if (look() < 'a' || look() > 'v')
    return nullptr;

  if (consumeIf("cv")) {
    // The type is read alone: template arguments after it belong to the
    // enclosing name, and template parameters in it may name them.
    SwapAndRestore<bool> SaveTemplate(allowTemplateArgs, false);
    SwapAndRestore<bool> SavePermit(allowForwardRefs,
                                    allowForwardRefs || State != nullptr);
    Node *Ty = parseType();
    if (Ty == nullptr)
      return nullptr;
    // Tells parseEncoding that no return type follows. The type of a conversion operator is
    // already part of its name.
    if (State)
      State->ctorDtorConversion = true;
    return make<ConversionOperatorType>(Ty);
  }

  if (consumeIf("li")) {
    Node *SN = parseSourceName(State);
    if (SN == nullptr)
      return nullptr;
    return make<LiteralOperator>(SN);
  }

  // A vendor operator: the digit after the 'v' is its number of operands. It is skipped, and just
  // the name is kept.
  if (look() == 'v' && isDigit(look(1))) {
    cursor += 2;
    Node *SN = parseSourceName(State);
    if (SN == nullptr)
      return nullptr;
    return make<ConversionOperatorType>(SN);
  }

  const OperatorInfo *Op = findOperator(look(), look(1));
  if (Op == nullptr)
    return nullptr;
  cursor += 2;
  return make<NameType>(Op->Name);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseCtorDtorName(
    Node *&SoFar, NameState *State) {
  // In front of a constructor or destructor the short form of std::string and the streams does not
  // show the class name that the member repeats, so it is replaced by the expanded form. SoFar is
  // a reference, so the prefix held by parseNestedName changes as well.
  if (SoFar->getKind() == Node::KSpecialSubstitution) {
    SpecialSubKind SSK = static_cast<SpecialSubstitution *>(SoFar)->SSK;
    switch (SSK) {
    case SpecialSubKind::string:
    case SpecialSubKind::istream:
    case SpecialSubKind::ostream:
    case SpecialSubKind::iostream:
      SoFar = make<ExpandedSpecialSubstitution>(SSK);
      break;
    default:
      break;
    }
  }

  if (consumeIf('C')) {
    bool IsInherited = consumeIf('I');
    // The digit selects the variant, such as the complete or the base object constructor. The node
    // keeps it as a number; anything outside 1 to 5 is invalid.
    if (look() < '1' || look() > '5')
      return nullptr;
    int Variant = look() - '0';
    ++cursor;
    if (State)
      State->ctorDtorConversion = true;
    // An inheriting constructor names the base whose constructor it takes.
    if (IsInherited && parseName() == nullptr)
      return nullptr;
    return make<CtorDtorName>(SoFar, false, Variant);
  }

  // Only the listed digits are destructors. The 'D' is not consumed before the check, and other
  // letters after it make the name fail.
  if (look() == 'D') {
    char V = look(1);
    if (V == '0' || V == '1' || V == '2' || V == '4' || V == '5') {
      int Variant = V - '0';
      cursor += 2;
      if (State)
        State->ctorDtorConversion = true;
      return make<CtorDtorName>(SoFar, true, Variant);
    }
  }
  return nullptr;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseNestedName(NameState *State) {
  if (!consumeIf('N'))
    return nullptr;

  // The qualifiers in front belong to the member function: in "_ZNK1A1fEv" the 'K' makes it A::f()
  // const. They go into State, because parseEncoding puts them after the parameters.
  Qualifiers CVTmp = parseCVQualifiers();
  if (State)
    State->cvQualifiers = CVTmp;

  FunctionRefQual RefQual = FrefQualNone;
  if (consumeIf('O'))
    RefQual = FrefQualRValue;
  else if (consumeIf('R'))
    RefQual = FrefQualLValue;
  if (State)
    State->refQualifier = RefQual;

  Node *SoFar = nullptr;
  // Joins a component to the prefix read so far. A null component is passed on as failure, so
  // callers can wrap a parse call directly.
  auto PushComponent = [&](Node *Comp) {
    if (Comp == nullptr)
      return false;
    if (SoFar)
      SoFar = make<NestedName>(SoFar, Comp);
    else
      SoFar = Comp;
    // In "_ZN1AIiE1fEv" the arguments of A set the flag and f clears it, so the 'v' is read as the
    // empty parameter list and not as a return type.
    if (State)
      State->endsWithTemplateArgs = false;
    return SoFar != nullptr;
  };

  // The prefix std is not pushed as a candidate, as it has the fixed code "St". It is also not
  // counted as a component.
  if (consumeIf("St")) {
    SoFar = make<NameType>("std");
    if (!SoFar)
      return nullptr;
  }

  // Components are joined in a loop, but each one nests the printed tree
  // one level deeper, so they count against the same bound as recursion.
  unsigned Components = 0;
  while (!consumeIf('E')) {
    // For a top-level name parseEncoding and parseName have already made Depth 2, so 1022
    // components pass and the next one is refused.
    if (++Components + Depth > MaxParseDepth)
      return nullptr;

    consumeIf('L');

    // A data-member prefix: nothing more to read.
    if (consumeIf('M')) {
      if (SoFar == nullptr)
        return nullptr;
      continue;
    }

    if (look() == 'T') {
      if (!PushComponent(parseTemplateParam()))
        return nullptr;
      // Each prefix is a candidate from the moment it is complete. In "N1A1B1fE" these are A, A::B
      // and A::B::f, and the last is taken out again at the end.
      substitutions.push_back(SoFar);
      continue;
    }

    if (look() == 'I') {
      // With a State every argument list in the name replaces the one before it, so after
      // "N1AIiE1fIcEE" a "T_" means char, the argument of f, not int.
      Node *TA = parseTemplateArgs(State != nullptr);
      if (TA == nullptr || SoFar == nullptr)
        return nullptr;
      SoFar = make<NameWithTemplateArgs>(SoFar, TA);
      if (!SoFar)
        return nullptr;
      if (State)
        State->endsWithTemplateArgs = true;
      substitutions.push_back(SoFar);
      continue;
    }

    if (look() == 'D' && (look(1) == 't' || look(1) == 'T')) {
      if (!PushComponent(parseDecltype()))
        return nullptr;
      substitutions.push_back(SoFar);
      continue;
    }

    if (look() == 'S' && look(1) != 't') {
      Node *S = parseSubstitution();
      if (!PushComponent(S))
        return nullptr;
      if (SoFar != S)
        substitutions.push_back(S);
      continue;
    }

    // "DC" opens a structured binding and is left to parseUnqualifiedName. The decltype codes were
    // handled above, so any other 'D' has to be a destructor.
    if (look() == 'C' || (look() == 'D' && look(1) != 'C')) {
      if (SoFar == nullptr)
        return nullptr;
      // parseCtorDtorName may exchange SoFar for its expanded form. That has happened by the time
      // PushComponent runs, so the joined name uses the new prefix.
      if (!PushComponent(parseCtorDtorName(SoFar, State)))
        return nullptr;
      SoFar = parseAbiTags(SoFar);
      if (SoFar == nullptr)
        return nullptr;
      substitutions.push_back(SoFar);
      continue;
    }

    if (!PushComponent(parseUnqualifiedName(State)))
      return nullptr;
    substitutions.push_back(SoFar);
  }

  // The last entry is removed below because a caller that reads a type pushes the finished name
  // itself; without the removal it would be in the table twice. The test for an empty table keeps
  // that pop valid.
  if (SoFar == nullptr || substitutions.empty())
    return nullptr;

  // The complete name is not a substitution candidate.
  substitutions.pop_back();
  return SoFar;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseAbiTags(Node *N) {
  // Several tags may follow one another; each wraps the node before it. Without any tag N itself
  // comes back, which parseSubstitution uses to tell whether something new was made.
  while (consumeIf('B')) {
    StringView SN = parseBareSourceName();
    if (SN.empty())
      return nullptr;
    N = make<AbiTagAttr>(N, SN);
    if (!N)
      return nullptr;
  }
  return N;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseSimpleId() {
  Node *SN = parseSourceName(nullptr);
  if (SN == nullptr)
    return nullptr;
  return withTemplateArgs(SN);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::withTemplateArgs(Node *N) {
  // A null N passes through unchanged, so the result of another rule can be handed in without a
  // check.
  if (N == nullptr || look() != 'I')
    return N;
  Node *TA = parseTemplateArgs();
  if (TA == nullptr)
    return nullptr;
  return make<NameWithTemplateArgs>(N, TA);
}

template <typename Derived, typename Alloc>
bool AbstractManglingParser<Derived, Alloc>::parseListUntil(
    char Terminator, Node *(AbstractManglingParser::*ParseOne)(),
    NodeArray &Out) {
  // Elements are collected on the shared stack above Begin, so ParseOne may read lists of its own.
  // A terminator right at the start gives an empty array. On failure Out is not written.
  size_t Begin = nameStack.size();
  while (!consumeIf(Terminator)) {
    Node *E = (this->*ParseOne)();
    if (E == nullptr)
      return false;
    nameStack.push_back(E);
  }
  Out = popTrailingNodeArray(Begin);
  return true;
}

/// True on failure.
template <typename Derived, typename Alloc>
bool AbstractManglingParser<Derived, Alloc>::parseSeqId(size_t *Out) {
  // Fails without consuming anything if there is no digit or capital letter, so a caller may treat
  // the sequence number as optional.
  if (!(look() >= '0' && look() <= '9') && !(look() >= 'A' && look() <= 'Z'))
    return true;
  size_t Id = 0;
  // Base 36 with capital letters for 10 to 35: "Z" is 35, and "10" is 1 * 36 + 0 = 36.
  for (;;) {
    if (look() >= '0' && look() <= '9') {
      Id *= 36;
      Id += static_cast<size_t>(look() - '0');
    } else if (look() >= 'A' && look() <= 'Z') {
      Id *= 36;
      Id += static_cast<size_t>(look() - 'A') + 10;
    } else {
      *Out = Id;
      return false;
    }
    ++cursor;
  }
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseSubstitution() {
  if (!consumeIf('S'))
    return nullptr;

  // One lower-case letter names a fixed piece of the standard library. 't' is not among them, so
  // "St" fails here; rules that accept the std prefix test for it before calling.
  if (look() >= 'a' && look() <= 'z') {
    SpecialSubKind Kind;
    switch (look()) {
    case 'a':
      Kind = SpecialSubKind::allocator;
      break;
    case 'b':
      Kind = SpecialSubKind::basic_string;
      break;
    case 's':
      Kind = SpecialSubKind::string;
      break;
    case 'i':
      Kind = SpecialSubKind::istream;
      break;
    case 'o':
      Kind = SpecialSubKind::ostream;
      break;
    case 'd':
      Kind = SpecialSubKind::iostream;
      break;
    default:
      return nullptr;
    }
    ++cursor;
    Node *SpecialSub = make<SpecialSubstitution>(Kind);
    if (!SpecialSub)
      return nullptr;
    // Only the tagged form is a new substitution candidate.
    Node *WithTags = parseAbiTags(SpecialSub);
    if (WithTags == nullptr)
      return nullptr;
    if (WithTags != SpecialSub) {
      substitutions.push_back(WithTags);
      SpecialSub = WithTags;
    }
    return SpecialSub;
  }

  if (consumeIf('_')) {
    if (substitutions.empty())
      return nullptr;
    return substitutions[0];
  }

  size_t Index = 0;
  if (parseSeqId(&Index))
    return nullptr;
  // The digits start counting at the second entry, as "S_" is the first: "S0_" is index 1, "SZ_"
  // is 35 + 1 = 36 and "S10_" is 37. The comparison below keeps the index inside the table.
  ++Index;
  if (!consumeIf('_') || Index >= substitutions.size())
    return nullptr;
  return substitutions[Index];
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseTemplateArgs(
    bool TagTemplates) {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  if (!consumeIf('I'))
    return nullptr;

  // The arguments of the encoding's own name are the ones its template
  // parameters refer to.
  if (TagTemplates) {
    paramLevels.clear();
    paramLevels.push_back(&outerParams);
    outerParams.clear();
  }

  size_t ArgsBegin = nameStack.size();
  while (!consumeIf('E')) {
    if (TagTemplates) {
      // The levels are moved away while an argument is read, so a "T_" inside it does not find the
      // arguments already collected in this same list. They are put back before the new argument
      // is recorded.
      PODSmallVector<TemplateParamList *, 4> OldParams =
          std::move(paramLevels);
      Node *Arg = parseTemplateArg();
      paramLevels = std::move(OldParams);
      if (Arg == nullptr)
        return nullptr;
      nameStack.push_back(Arg);
      // The printed list keeps the argument as it was read. The table gets a ParameterPack over
      // the same elements instead, so that a later "T_" refers to something an expansion can step
      // through one element at a time.
      Node *TableEntry = Arg;
      if (Arg->getKind() == Node::KTemplateArgumentPack) {
        TableEntry = make<ParameterPack>(
            static_cast<TemplateArgumentPack *>(TableEntry)->getElements());
        if (!TableEntry)
          return nullptr;
      }
      if (!paramLevels.empty() && paramLevels.back() != nullptr)
        paramLevels.back()->push_back(TableEntry);
    } else {
      Node *Arg = parseTemplateArg();
      if (Arg == nullptr)
        return nullptr;
      nameStack.push_back(Arg);
    }
  }
  return make<TemplateArgs>(popTrailingNodeArray(ArgsBegin));
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseTemplateArg() {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  switch (look()) {
  case 'X': {
    ++cursor;
    Node *Arg = parseExpr();
    if (Arg == nullptr || !consumeIf('E'))
      return nullptr;
    return Arg;
  }
  case 'J': {
    ++cursor;
    NodeArray Args;
    if (!parseListUntil('E', &AbstractManglingParser::parseTemplateArg, Args))
      return nullptr;
    return make<TemplateArgumentPack>(Args);
  }
  case 'L': {
    // "LZ" is a function or variable given as an argument. It is an encoding with its own 'E',
    // unlike the "L_Z" form that parseExprPrimary reads.
    if (look(1) == 'Z') {
      cursor += 2;
      Node *Arg = parseEncoding();
      if (Arg == nullptr || !consumeIf('E'))
        return nullptr;
      return Arg;
    }
    return parseExprPrimary();
  }
  default:
    return parseType();
  }
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseTemplateParam() {
  if (!consumeIf('T'))
    return nullptr;

  size_t Level = 0;
  if (consumeIf('L')) {
    // Level 0 has no digits, so the number is one less than the level: "TL0__" means level 1,
    // index 0. The index below works the same way, with "T_" as 0 and "T0_" as 1.
    if (parsePositiveInteger(&Level))
      return nullptr;
    ++Level;
    if (!consumeIf('_'))
      return nullptr;
  }

  size_t Index = 0;
  if (!consumeIf('_')) {
    if (parsePositiveInteger(&Index))
      return nullptr;
    ++Index;
    if (!consumeIf('_'))
      return nullptr;
  }

  // The arguments that this parameter refers to stand further on in the name, after the conversion
  // type. Only the index is stored, and resolveForwardTemplateRefs looks it up later; deeper
  // levels are looked up at once.
  if (allowForwardRefs && Level == 0) {
    // Calls makeNode directly, since make returns a plain Node pointer and forwardRefs needs the
    // real class.
    auto *ForwardRef = arena.template makeNode<ForwardTemplateReference>(Index);
    forwardRefs.push_back(ForwardRef);
    return ForwardRef;
  }

  if (Level >= paramLevels.size() || paramLevels[Level] == nullptr ||
      Index >= paramLevels[Level]->size()) {
    // A parameter of a generic lambda stands for its "auto".
    if (lambdaParamLevel == Level && Level <= paramLevels.size()) {
      // Take "UlT_T0_E_" with no level open. "T_" has level 0 and the list is empty, so a null
      // level is added and "auto" returned. For "T0_" level 0 exists but is null, which leads back
      // here, and no second level is added.
      if (Level == paramLevels.size())
        paramLevels.push_back(nullptr);
      return make<NameType>("auto");
    }
    return nullptr;
  }

  return (*paramLevels[Level])[Index];
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseTemplateParamDecl() {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  auto InventTemplateParamName = [&](TemplateParamKind Kind) {
    // The declarations carry no names, so one is made up from the kind and a running number. It is
    // entered in the innermost level, where parameters of the lambda that use it will find it.
    unsigned Index = syntheticParamCounts[static_cast<int>(Kind)]++;
    Node *N = make<SyntheticTemplateParamName>(Kind, Index);
    if (N && !paramLevels.empty() && paramLevels.back() != nullptr)
      paramLevels.back()->push_back(N);
    return N;
  };

  if (consumeIf("Ty")) {
    Node *Name = InventTemplateParamName(TemplateParamKind::Type);
    if (!Name)
      return nullptr;
    return make<TypeTemplateParamDecl>(Name);
  }

  if (consumeIf("Tn")) {
    Node *Name = InventTemplateParamName(TemplateParamKind::NonType);
    if (!Name)
      return nullptr;
    Node *Type = parseType();
    if (!Type)
      return nullptr;
    return make<NonTypeTemplateParamDecl>(Name, Type);
  }

  if (consumeIf("Tt")) {
    // The name is entered before the scope below opens, so it lands in the level around this
    // declaration and not among the template's own parameters.
    Node *Name = InventTemplateParamName(TemplateParamKind::Template);
    if (!Name)
      return nullptr;
    size_t ParamsBegin = nameStack.size();
    ScopedTemplateParamList TemplateTemplateParamParams(this);
    while (!consumeIf('E')) {
      Node *P = parseTemplateParamDecl();
      if (!P)
        return nullptr;
      nameStack.push_back(P);
    }
    NodeArray Params = popTrailingNodeArray(ParamsBegin);
    return make<TemplateTemplateParamDecl>(Name, Params);
  }

  if (consumeIf("Tp")) {
    // A pack wraps any other declaration, which also invents and enters the name; nothing is added
    // to the level here.
    Node *P = parseTemplateParamDecl();
    if (!P)
      return nullptr;
    return make<TemplateParamPackDecl>(P);
  }

  return nullptr;
}

//===----------------------------------------------------------------------===//
// Types
//===----------------------------------------------------------------------===//

// One-letter built-in types; a null entry is no built-in type.
const char *builtinTypeName(char C) {
  switch (C) {
  case 'a': return "signed char";
  case 'b': return "bool";
  case 'c': return "char";
  case 'd': return "double";
  case 'e': return "long double";
  case 'f': return "float";
  case 'g': return "__float128";
  case 'h': return "unsigned char";
  case 'i': return "int";
  case 'j': return "unsigned int";
  case 'l': return "long";
  case 'm': return "unsigned long";
  case 'n': return "__int128";
  case 'o': return "unsigned __int128";
  case 's': return "short";
  case 't': return "unsigned short";
  case 'v': return "void";
  case 'w': return "wchar_t";
  case 'x': return "long long";
  case 'y': return "unsigned long long";
  case 'z': return "...";
  default: return nullptr;
  }
}

// Built-in types spelled "D" and a letter.
const char *builtinDTypeName(char C) {
  switch (C) {
  case 'a': return "auto";
  case 'c': return "decltype(auto)";
  case 'd': return "decimal64";
  case 'e': return "decimal128";
  case 'f': return "decimal32";
  case 'h': return "decimal16";
  case 'i': return "char32_t";
  case 'n': return "std::nullptr_t";
  case 's': return "char16_t";
  case 'u': return "char8_t";
  default: return nullptr;
  }
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseType() {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  Node *Result = nullptr;

  // Built-in types return at once and so are not entered in the substitution table. This also runs
  // before the switch, which therefore sees only the letters that are not built-in types.
  if (const char *Builtin = builtinTypeName(look())) {
    ++cursor;
    return make<NameType>(Builtin);
  }

  switch (look()) {
  case 'r':
  case 'V':
  case 'K': {
    // Qualifiers in front of a function type belong to the function.
    unsigned AfterQuals = 0;
    if (look(AfterQuals) == 'r')
      ++AfterQuals;
    if (look(AfterQuals) == 'V')
      ++AfterQuals;
    if (look(AfterQuals) == 'K')
      ++AfterQuals;
    // The look ahead consumes nothing, so parseFunctionType reads the qualifiers again as its own.
    // "KFvvE" takes that way; "Ki" goes on to parseQualifiedType.
    char Next = look(AfterQuals);
    char After = look(AfterQuals + 1);
    if (Next == 'F' ||
        (Next == 'D' &&
         (After == 'o' || After == 'O' || After == 'w' || After == 'x'))) {
      Result = parseFunctionType();
      break;
    }
    Result = parseQualifiedType();
    break;
  }
  case 'U':
    Result = parseQualifiedType();
    break;
  case 'u': {
    ++cursor;
    StringView Res = parseBareSourceName();
    if (Res.empty())
      return nullptr;
    // A vendor's built-in type is a substitution candidate, unlike the standard ones, so it leaves
    // the switch with break and is pushed at the end.
    Result = make<NameType>(Res);
    break;
  }
  case 'D':
    if (const char *Builtin = builtinDTypeName(look(1))) {
      cursor += 2;
      return make<NameType>(Builtin);
    }
    switch (look(1)) {
    case 'p': {
      cursor += 2;
      Node *Child = parseType();
      if (!Child)
        return nullptr;
      Result = make<ParameterPackExpansion>(Child);
      break;
    }
    case 'v':
      Result = parseVectorType();
      break;
    case 't':
    case 'T':
      Result = parseDecltype();
      break;
    case 'O':
    case 'o':
    case 'w':
    case 'x':
      Result = parseFunctionType();
      break;
    default:
      return nullptr;
    }
    break;
  case 'F':
    Result = parseFunctionType();
    break;
  case 'A':
    Result = parseArrayType();
    break;
  case 'M':
    Result = parsePointerToMemberType();
    break;
  case 'T': {
    // "Ts", "Tu" and "Te" stand for struct, union and enum in front of a name. They share the 'T'
    // with template parameters and have to be ruled out first.
    if (look(1) == 's' || look(1) == 'u' || look(1) == 'e') {
      Result = parseClassEnumType();
      break;
    }
    Result = parseTemplateParam();
    if (Result == nullptr)
      return nullptr;
    // Only the parameter with its arguments is a new candidate.
    if (allowTemplateArgs && look() == 'I') {
      Node *TA = parseTemplateArgs();
      if (TA == nullptr)
        return nullptr;
      Result = make<NameWithTemplateArgs>(Result, TA);
    }
    break;
  }
  case 'P': {
    ++cursor;
    Node *Ptr = parseType();
    if (Ptr == nullptr)
      return nullptr;
    Result = make<PointerType>(Ptr);
    break;
  }
  case 'R':
  case 'O': {
    // The kind is taken before the letter is consumed. Collapsing of nested references is not done
    // here, because the target of a forward reference may still be unknown.
    ReferenceKind RK =
        look() == 'R' ? ReferenceKind::LValue : ReferenceKind::RValue;
    ++cursor;
    Node *Ref = parseType();
    if (Ref == nullptr)
      return nullptr;
    Result = make<ReferenceType>(Ref, RK);
    break;
  }
  case 'C':
  case 'G': {
    const char *Postfix = look() == 'C' ? " complex" : " imaginary";
    ++cursor;
    Node *P = parseType();
    if (P == nullptr)
      return nullptr;
    Result = make<PostfixQualifiedType>(P, Postfix);
    break;
  }
  case 'S': {
    // With nothing after the 'S', or with "St", there is no back reference to read, and the name
    // rule decides.
    if (look(1) != '\0' && look(1) != 't') {
      Node *Sub = parseSubstitution();
      if (Sub == nullptr)
        return nullptr;
      // A substitution is already in the table; with arguments it is a
      // new type.
      if (allowTemplateArgs && look() == 'I') {
        Node *TA = parseTemplateArgs();
        if (TA == nullptr)
          return nullptr;
        Result = make<NameWithTemplateArgs>(Sub, TA);
        break;
      }
      // Returned without another push: entering it again would shift the numbers of all later
      // candidates.
      return Sub;
    }
    Result = parseClassEnumType();
    break;
  }
  default:
    Result = parseClassEnumType();
    break;
  }

  // Each type is entered after the types it is made of. For "PKc" the qualified char becomes entry
  // 0 and the pointer entry 1; char itself has no entry. Adding a return in the switch that skips
  // this line breaks later back references.
  if (Result != nullptr)
    substitutions.push_back(Result);
  return Result;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseQualifiedType() {
  // Vendor qualifiers nest through this rule, not through parseType.
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  if (consumeIf('U')) {
    StringView Qual = parseBareSourceName();
    if (Qual.empty())
      return nullptr;

    if (Qual.startsWith("objcproto")) {
      // The protocol is a length-prefixed name inside the qualifier. From "U11objcproto1A" the
      // qualifier is "objcproto1A"; without its first 9 characters "1A" is left, which gives the
      // protocol A.
      StringView ProtoSourceName = Qual.dropFront(9);
      StringView Proto;
      {
        // Both ends are moved for a moment so that the ordinary rule reads inside the qualifier
        // and cannot run beyond it. The block restores them before the rest of the type is read.
        SwapAndRestore<const char *> SaveFirst(cursor, ProtoSourceName.begin());
        SwapAndRestore<const char *> SaveLast(end, ProtoSourceName.end());
        Proto = parseBareSourceName();
      }
      if (Proto.empty())
        return nullptr;
      Node *Child = parseQualifiedType();
      if (Child == nullptr)
        return nullptr;
      return make<ObjCProtoName>(Child, Proto);
    }

    Node *Child = parseQualifiedType();
    if (Child == nullptr)
      return nullptr;
    return make<VendorExtQualType>(Child, Qual);
  }

  Qualifiers Quals = parseCVQualifiers();
  Node *Ty = parseType();
  if (Ty == nullptr)
    return nullptr;
  // Without qualifiers the inner type is returned as it is, and no empty wrapper is made.
  if (Quals != QualNone)
    Ty = make<QualType>(Ty, Quals);
  return Ty;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseFunctionType() {
  Qualifiers CVQuals = parseCVQualifiers();

  Node *ExceptionSpec = nullptr;
  // The three forms of exception specification: "Do" is plain noexcept, "DO" noexcept with an
  // expression, "Dw" a list of types. At most one of them is read.
  if (consumeIf("Do")) {
    ExceptionSpec = make<NameType>("noexcept");
  } else if (consumeIf("DO")) {
    Node *E = parseExpr();
    if (E == nullptr || !consumeIf('E'))
      return nullptr;
    ExceptionSpec = make<NoexceptSpec>(E);
  } else if (consumeIf("Dw")) {
    NodeArray Types;
    if (!parseListUntil('E', &AbstractManglingParser::parseType, Types))
      return nullptr;
    ExceptionSpec = make<DynamicExceptionSpec>(Types);
  }

  consumeIf("Dx"); // transaction safe

  if (!consumeIf('F'))
    return nullptr;
  consumeIf('Y'); // extern "C"
  // A function type, unlike an encoding, has its return type written out every time.
  Node *ReturnType = parseType();
  if (ReturnType == nullptr)
    return nullptr;

  FunctionRefQual ReferenceQualifier = FrefQualNone;
  size_t ParamsBegin = nameStack.size();
  for (;;) {
    if (consumeIf('E'))
      break;
    // A 'v' adds no parameter, so "FivE" gives an empty list.
    if (consumeIf('v'))
      continue;
    // This has to be tested before a type is read: otherwise the 'R' would be taken for a
    // reference to a type starting with 'E', which fails. "OE" below is the same for rvalues.
    if (consumeIf("RE")) {
      ReferenceQualifier = FrefQualLValue;
      break;
    }
    if (consumeIf("OE")) {
      ReferenceQualifier = FrefQualRValue;
      break;
    }
    Node *T = parseType();
    if (T == nullptr)
      return nullptr;
    nameStack.push_back(T);
  }

  NodeArray Params = popTrailingNodeArray(ParamsBegin);
  return make<FunctionType>(ReturnType, Params, CVQuals, ReferenceQualifier,
                            ExceptionSpec);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseVectorType() {
  if (!consumeIf("Dv"))
    return nullptr;
  // A dimension written as a number: "Dv4_f" is a vector of four floats, and "Dv4_p" has 'p' in
  // place of an element type.
  if (look() >= '1' && look() <= '9') {
    Node *DimensionNumber = make<NameType>(parseNumber());
    if (!consumeIf('_'))
      return nullptr;
    if (consumeIf('p'))
      return make<PixelVectorType>(DimensionNumber);
    Node *ElemType = parseType();
    if (ElemType == nullptr)
      return nullptr;
    return make<VectorType>(ElemType, DimensionNumber);
  }

  if (!consumeIf('_')) {
    Node *DimExpr = parseExpr();
    if (!DimExpr)
      return nullptr;
    if (!consumeIf('_'))
      return nullptr;
    Node *ElemType = parseType();
    if (!ElemType)
      return nullptr;
    return make<VectorType>(ElemType, DimExpr);
  }
  Node *ElemType = parseType();
  if (!ElemType)
    return nullptr;
  // A null dimension marks the form "Dv_" without a size; the node has to accept it.
  return make<VectorType>(ElemType, nullptr);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseDecltype() {
  if (!consumeIf('D'))
    return nullptr;
  if (!consumeIf('t') && !consumeIf('T'))
    return nullptr;
  Node *E = parseExpr();
  if (E == nullptr)
    return nullptr;
  if (!consumeIf('E'))
    return nullptr;
  return make<EnclosingExpr>("decltype(", E, ")");
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseArrayType() {
  if (!consumeIf('A'))
    return nullptr;

  Node *Dimension = nullptr;
  // Three forms: "A10_i" has a number, "A_i" no bound at all, and otherwise an expression stands
  // before the underscore. Without a bound Dimension stays null.
  if (isDigit(look())) {
    StringView DimensionNumber = parseNumber();
    if (!consumeIf('_'))
      return nullptr;
    Dimension = make<NameType>(DimensionNumber);
  } else if (!consumeIf('_')) {
    Node *DimExpr = parseExpr();
    if (DimExpr == nullptr)
      return nullptr;
    if (!consumeIf('_'))
      return nullptr;
    Dimension = DimExpr;
  }

  Node *Ty = parseType();
  if (Ty == nullptr)
    return nullptr;
  return make<ArrayType>(Ty, Dimension);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parsePointerToMemberType() {
  if (!consumeIf('M'))
    return nullptr;
  // The class comes first and the member's type second, so "M1Ai" is a pointer to an int member of
  // A.
  Node *ClassType = parseType();
  if (ClassType == nullptr)
    return nullptr;
  Node *MemberType = parseType();
  if (MemberType == nullptr)
    return nullptr;
  return make<PointerToMemberType>(ClassType, MemberType);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseClassEnumType() {
  StringView ElabSpef;
  if (consumeIf("Ts"))
    ElabSpef = "struct";
  else if (consumeIf("Tu"))
    ElabSpef = "union";
  else if (consumeIf("Te"))
    ElabSpef = "enum";

  Node *Name = parseName();
  if (Name == nullptr)
    return nullptr;

  if (!ElabSpef.empty())
    return make<ElaboratedTypeSpefType>(ElabSpef, Name);
  return Name;
}

//===----------------------------------------------------------------------===//
// Expressions
//===----------------------------------------------------------------------===//

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parsePrefixExpr(StringView Kind) {
  Node *E = parseExpr();
  if (E == nullptr)
    return nullptr;
  return make<PrefixExpr>(Kind, E);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseBinaryExpr(StringView Kind) {
  // The operands are read into variables, one after the other. As arguments of one call they could
  // be evaluated in either order, and the text would be split wrongly.
  Node *LHS = parseExpr();
  if (LHS == nullptr)
    return nullptr;
  Node *RHS = parseExpr();
  if (RHS == nullptr)
    return nullptr;
  return make<BinaryExpr>(LHS, Kind, RHS);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseIntegerLiteral(
    StringView Lit) {
  // The number may be negative and keeps its 'n': "Lin5E" arrives here as "n5E".
  StringView Tmp = parseNumber(true);
  if (!Tmp.empty() && consumeIf('E'))
    return make<IntegerLiteral>(Lit, Tmp);
  return nullptr;
}

template <typename Derived, typename Alloc>
template <class Float>
Node *AbstractManglingParser<Derived, Alloc>::parseFloatingLiteral() {
  const size_t N = FloatData<Float>::MangledSize;
  // The comparison includes equality because an 'E' has to follow the N digits. The length is
  // fixed for each floating type, and the digits are checked before any node refers to them.
  if (numLeft() <= N)
    return nullptr;
  StringView Data(cursor, cursor + N);
  for (size_t I = 0; I != N; ++I)
    if (!isHexDigit(Data[I]))
      return nullptr;
  cursor += N;
  if (!consumeIf('E'))
    return nullptr;
  return make<FloatLiteralImpl<Float>>(Data);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseExprPrimary() {
  if (!consumeIf('L'))
    return nullptr;

  // Integer literal types and the text printed with the value.
  struct IntegerType {
    char Code;
    const char *Text;
  };
  static const IntegerType IntegerTypes[] = {
      {'a', "signed char"}, {'c', "char"},     {'h', "unsigned char"},
      {'i', ""},            {'j', "u"},        {'l', "l"},
      {'m', "ul"},          {'n', "__int128"}, {'o', "unsigned __int128"},
      {'s', "short"},       {'t', "unsigned short"},
      {'w', "wchar_t"},     {'x', "ll"},       {'y', "ull"},
  };
  // The type's letter is used up here and does not go through parseType; its text goes along with
  // the value, for example "u" for "Lj5E".
  for (const IntegerType &T : IntegerTypes) {
    if (look() == T.Code) {
      ++cursor;
      return parseIntegerLiteral(T.Text);
    }
  }

  switch (look()) {
  case 'b':
    if (consumeIf("b0E"))
      return make<BoolExpr>(false);
    if (consumeIf("b1E"))
      return make<BoolExpr>(true);
    return nullptr;
  case 'f':
    ++cursor;
    return parseFloatingLiteral<float>();
  case 'd':
    ++cursor;
    return parseFloatingLiteral<double>();
  case 'e':
    ++cursor;
    return parseFloatingLiteral<long double>();
  case 'A': {
    Node *T = parseType();
    if (T == nullptr || !consumeIf('E'))
      return nullptr;
    return make<StringLiteral>(T);
  }
  case 'D':
    if (consumeIf("DnE"))
      return make<NameType>("nullptr");
    return nullptr;
  case 'T':
    // A template parameter here would name no value.
    return nullptr;
  case 'U':
    // A lambda used as a value: its closure type is read without a State, so the parameter levels
    // of the enclosing name are not cleared.
    if (look(1) == 'l') {
      Node *T = parseUnnamedTypeName(nullptr);
      if (T == nullptr || !consumeIf('E'))
        return nullptr;
      return make<LambdaExpr>(T);
    }
    break;
  case '_':
    // The address of a function or object as a value; the encoding must be closed by its own 'E'.
    if (consumeIf("_Z")) {
      Node *R = parseEncoding();
      if (R != nullptr && consumeIf('E'))
        return R;
      return nullptr;
    }
    break;
  default:
    break;
  }

  // A literal of an enumeration or other type: its value cast to it.
  Node *T = parseType();
  if (T == nullptr)
    return nullptr;
  StringView N = parseNumber();
  if (N.empty())
    return nullptr;
  if (!consumeIf('E'))
    return nullptr;
  return make<IntegerCastExpr>(T, N);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseFunctionParam() {
  if (consumeIf("fp")) {
    // The qualifiers on the parameter are read past and not shown. The number may be empty: "fp_"
    // is the first parameter and "fp0_" the second.
    parseCVQualifiers();
    StringView Num = parseNumber();
    if (!consumeIf('_'))
      return nullptr;
    return make<FunctionParam>(Num);
  }
  // Here a number of enclosing parameter scopes stands before the 'p'. It must be present but is
  // not kept, so the node looks the same as for "fp".
  if (consumeIf("fL")) {
    if (parseNumber().empty())
      return nullptr;
    if (!consumeIf('p'))
      return nullptr;
    parseCVQualifiers();
    StringView Num = parseNumber();
    if (!consumeIf('_'))
      return nullptr;
    return make<FunctionParam>(Num);
  }
  return nullptr;
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseNewExpr(bool Global) {
  // parseExpr has checked the two letters and left them unread, so the array form can be
  // recognised here.
  bool IsArray = look(1) == 'a';
  cursor += 2;
  size_t Exprs = nameStack.size();
  // Expressions up to the underscore are the placement arguments. "nw_iE" has none and no
  // initializer; "nw_ipiLi5EE" has the initializer 5.
  while (!consumeIf('_')) {
    Node *Ex = parseExpr();
    if (Ex == nullptr)
      return nullptr;
    nameStack.push_back(Ex);
  }
  NodeArray ExprList = popTrailingNodeArray(Exprs);
  Node *Ty = parseType();
  if (Ty == nullptr)
    return nullptr;
  if (consumeIf("pi")) {
    size_t InitsBegin = nameStack.size();
    while (!consumeIf('E')) {
      Node *Init = parseExpr();
      if (Init == nullptr)
        return nullptr;
      nameStack.push_back(Init);
    }
    NodeArray Inits = popTrailingNodeArray(InitsBegin);
    return make<NewExpr>(ExprList, Ty, Inits, Global, IsArray);
  }
  if (!consumeIf('E'))
    return nullptr;
  return make<NewExpr>(ExprList, Ty, NodeArray(), Global, IsArray);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseConversionExpr() {
  Node *Ty;
  {
    // Switched off for the type only. The inner block ends before the operands are read, so
    // template arguments in them are parsed normally.
    SwapAndRestore<bool> SaveTemp(allowTemplateArgs, false);
    Ty = parseType();
  }
  if (Ty == nullptr)
    return nullptr;

  // After an underscore comes a list of any length, closed by 'E'. Otherwise there is exactly one
  // operand and no terminator.
  if (consumeIf('_')) {
    size_t ExprsBegin = nameStack.size();
    while (!consumeIf('E')) {
      Node *E = parseExpr();
      if (E == nullptr)
        return nullptr;
      nameStack.push_back(E);
    }
    NodeArray Exprs = popTrailingNodeArray(ExprsBegin);
    return make<ConversionExpr>(Ty, Exprs);
  }

  Node *E = parseExpr();
  if (E == nullptr)
    return nullptr;
  return make<ConversionExpr>(Ty, makeSingleNodeArray(E));
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseBracedExpr() {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  // Designators: "di" names a field, "dx" gives an index and "dX" a range. Each is followed by
  // another braced expression, so designators chain. These codes are unknown to parseExpr, so they
  // have to be caught before it is called.
  if (look() == 'd') {
    switch (look(1)) {
    case 'i': {
      cursor += 2;
      Node *Field = parseSourceName(nullptr);
      if (Field == nullptr)
        return nullptr;
      Node *Init = parseBracedExpr();
      if (Init == nullptr)
        return nullptr;
      return make<BracedExpr>(Field, Init, false);
    }
    case 'x': {
      cursor += 2;
      Node *Index = parseExpr();
      if (Index == nullptr)
        return nullptr;
      Node *Init = parseBracedExpr();
      if (Init == nullptr)
        return nullptr;
      return make<BracedExpr>(Index, Init, true);
    }
    case 'X': {
      cursor += 2;
      Node *RangeBegin = parseExpr();
      if (RangeBegin == nullptr)
        return nullptr;
      Node *RangeEnd = parseExpr();
      if (RangeEnd == nullptr)
        return nullptr;
      Node *Init = parseBracedExpr();
      if (Init == nullptr)
        return nullptr;
      return make<BracedRangeExpr>(RangeBegin, RangeEnd, Init);
    }
    default:
      break;
    }
  }
  return parseExpr();
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseFoldExpr() {
  if (!consumeIf('f'))
    return nullptr;

  char FoldKind = look();
  bool IsLeftFold, HasInitializer;
  // A capital letter means that an initial value takes part: "fl" and "fr" have just the pack,
  // "fL" and "fR" have two operands.
  HasInitializer = FoldKind == 'L' || FoldKind == 'R';
  if (FoldKind == 'l' || FoldKind == 'L')
    IsLeftFold = true;
  else if (FoldKind == 'r' || FoldKind == 'R')
    IsLeftFold = false;
  else
    return nullptr;
  ++cursor;

  const OperatorInfo *Op = findFoldOperator(look(), look(1));
  if (Op == nullptr)
    return nullptr;
  cursor += 2;

  // The operands come in source order. For "fLplLi0Efp_" the 0 is read into Pack and the parameter
  // into Init, and the swap below puts them right.
  Node *Pack = parseExpr();
  if (Pack == nullptr)
    return nullptr;
  Node *Init = nullptr;
  if (HasInitializer) {
    Init = parseExpr();
    if (Init == nullptr)
      return nullptr;
  }
  // A left fold with an initializer names the initializer first.
  if (IsLeftFold && Init)
    std::swap(Pack, Init);

  return make<FoldExpr>(IsLeftFold, Op->Symbol, Pack, Init);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseUnresolvedType() {
  if (look() == 'T') {
    Node *TP = parseTemplateParam();
    if (TP == nullptr)
      return nullptr;
    // A parameter or decltype that qualifies a name is a substitution candidate. It was not read
    // through parseType, which would have pushed it, so that is done here.
    substitutions.push_back(TP);
    return TP;
  }
  if (look() == 'D') {
    Node *DT = parseDecltype();
    if (DT == nullptr)
      return nullptr;
    substitutions.push_back(DT);
    return DT;
  }
  // A back reference is already in the table, so it is returned without another push.
  return parseSubstitution();
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseDestructorName() {
  Node *Result;
  if (isDigit(look()))
    Result = parseSimpleId();
  else
    Result = parseUnresolvedType();
  if (Result == nullptr)
    return nullptr;
  return make<DtorName>(Result);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseBaseUnresolvedName() {
  if (isDigit(look()))
    return parseSimpleId();

  if (consumeIf("dn"))
    return parseDestructorName();

  // The "on" in front of an operator name is optional here, so a bare operator code is accepted
  // too.
  consumeIf("on");

  return withTemplateArgs(parseOperatorName(nullptr));
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseUnresolvedName(bool Global) {
  Node *SoFar = nullptr;
  // Counts the entries of this one name. TooMany adds the current Depth, so a long list of
  // qualifiers inside a deeply nested expression reaches the limit sooner.
  unsigned Qualifiers = 0;
  // Like nested names, qualifier lists deepen the printed tree per entry.
  auto TooMany = [&] { return ++Qualifiers + Depth > MaxParseDepth; };

  if (consumeIf("srN")) {
    SoFar = withTemplateArgs(parseUnresolvedType());
    if (SoFar == nullptr)
      return nullptr;

    // "srN" is followed by a type and then any number of qualifiers, even none, up to the 'E'. The
    // base name after it is always read.
    while (!consumeIf('E')) {
      if (TooMany())
        return nullptr;
      Node *Qual = parseSimpleId();
      if (Qual == nullptr)
        return nullptr;
      SoFar = make<QualifiedName>(SoFar, Qual);
    }

    Node *Base = parseBaseUnresolvedName();
    if (Base == nullptr)
      return nullptr;
    return make<QualifiedName>(SoFar, Base);
  }

  if (!consumeIf("sr")) {
    SoFar = parseBaseUnresolvedName();
    if (SoFar == nullptr)
      return nullptr;
    if (Global)
      SoFar = make<GlobalQualifiedName>(SoFar);
    return SoFar;
  }

  if (isDigit(look())) {
    // At least one qualifier is required in this form. "sr1A1BE1x" reads A and B, stops at the 'E'
    // and then takes x as the base: A::B::x. A leading "::" is attached to the first qualifier
    // only.
    do {
      if (TooMany())
        return nullptr;
      Node *Qual = parseSimpleId();
      if (Qual == nullptr)
        return nullptr;
      if (SoFar)
        SoFar = make<QualifiedName>(SoFar, Qual);
      else if (Global)
        SoFar = make<GlobalQualifiedName>(Qual);
      else
        SoFar = Qual;
    } while (!consumeIf('E'));
  } else {
    SoFar = withTemplateArgs(parseUnresolvedType());
    if (SoFar == nullptr)
      return nullptr;
  }

  Node *Base = parseBaseUnresolvedName();
  if (Base == nullptr)
    return nullptr;
  return make<QualifiedName>(SoFar, Base);
}

template <typename Derived, typename Alloc>
Node *AbstractManglingParser<Derived, Alloc>::parseExpr() {
  DepthScope Scope(*this);
  if (Scope.tooDeep())
    return nullptr;

  // The global-scope mark comes before the code it belongs to. Names, new and delete receive it;
  // the other forms do not use it.
  bool Global = consumeIf("gs");
  // Every expression code has at least two characters, so from here on both C0 and C1 are real
  // characters of the name.
  if (numLeft() < 2)
    return nullptr;

  char C0 = look(), C1 = look(1);

  switch (C0) {
  case 'L':
    return parseExprPrimary();
  case 'T':
    return parseTemplateParam();
  case 'f':
    // "fL" may begin a parameter of an outer scope or a left fold with an initial value. The digit
    // after it decides: a fold has an operator code there.
    if (C1 == 'p' || (C1 == 'L' && isDigit(look(2))))
      return parseFunctionParam();
    return parseFoldExpr();
  default:
    break;
  }
  if (C0 >= '1' && C0 <= '9')
    return parseUnresolvedName(Global);

  // Operators with an infix or prefix form.
  if (const OperatorInfo *Op = findOperator(C0, C1)) {
    switch (Op->Kind) {
    case OperatorKind::Binary:
      cursor += 2;
      return parseBinaryExpr(Op->Symbol);
    case OperatorKind::Prefix:
      cursor += 2;
      return parsePrefixExpr(Op->Symbol);
    case OperatorKind::Increment: {
      cursor += 2;
      // The underscore marks the prefix form: "pp_" is ++x and "pp" is x++.
      if (consumeIf('_'))
        return parsePrefixExpr(Op->Symbol);
      Node *Ex = parseExpr();
      if (Ex == nullptr)
        return nullptr;
      return make<PostfixExpr>(Ex, Op->Symbol);
    }
    case OperatorKind::NameOnly:
      return nullptr;
    // These operators have a table entry for their names, but their operands follow rules of their
    // own further down.
    case OperatorKind::Other:
      break;
    }
  }

  // A code and what follows it: a type ('t') or an expression ('e').
  struct Enclosing {
    char Code[3];
    char Operand;
    const char *Prefix;
  };
  static const Enclosing EnclosingForms[] = {
      {"at", 't', "alignof ("}, {"az", 'e', "alignof ("},
      {"nx", 'e', "noexcept ("}, {"st", 't', "sizeof ("},
      {"sz", 'e', "sizeof ("},   {"te", 'e', "typeid ("},
      {"ti", 't', "typeid ("},
  };
  for (const Enclosing &F : EnclosingForms) {
    if (C0 != F.Code[0] || C1 != F.Code[1])
      continue;
    cursor += 2;
    // The letter in the table decides what is read, so "st" takes a type and "sz" an expression
    // although both print sizeof.
    Node *Operand = F.Operand == 't' ? parseType() : parseExpr();
    if (Operand == nullptr)
      return nullptr;
    return make<EnclosingExpr>(F.Prefix, Operand, ")");
  }

  // The four named casts: a target type and an operand.
  struct Cast {
    char Code[3];
    const char *Keyword;
  };
  static const Cast Casts[] = {{"cc", "const_cast"},
                               {"dc", "dynamic_cast"},
                               {"rc", "reinterpret_cast"},
                               {"sc", "static_cast"}};
  for (const Cast &F : Casts) {
    if (C0 != F.Code[0] || C1 != F.Code[1])
      continue;
    cursor += 2;
    Node *Ty = parseType();
    if (Ty == nullptr)
      return nullptr;
    Node *Ex = parseExpr();
    if (Ex == nullptr)
      return nullptr;
    return make<CastExpr>(F.Keyword, Ty, Ex);
  }

  // Member accesses: two operands joined without spaces.
  if ((C0 == 'd' && (C1 == 's' || C1 == 't')) || (C0 == 'p' && C1 == 't')) {
    cursor += 2;
    Node *LHS = parseExpr();
    if (LHS == nullptr)
      return nullptr;
    Node *RHS = parseExpr();
    if (RHS == nullptr)
      return nullptr;
    const char *Kind = C0 == 'p' ? "->" : (C1 == 's' ? ".*" : ".");
    return make<MemberExpr>(LHS, Kind, RHS);
  }

  switch (C0) {
  case 'c':
    if (C1 == 'l') {
      cursor += 2;
      Node *Callee = parseExpr();
      NodeArray Args;
      if (Callee == nullptr ||
          !parseListUntil('E', &AbstractManglingParser::parseExpr, Args))
        return nullptr;
      return make<CallExpr>(Callee, Args);
    }
    if (C1 == 'v') {
      cursor += 2;
      return parseConversionExpr();
    }
    return nullptr;
  case 'd':
    if (C1 == 'a' || C1 == 'l') {
      bool IsArray = C1 == 'a';
      cursor += 2;
      Node *Ex = parseExpr();
      if (Ex == nullptr)
        return nullptr;
      return make<DeleteExpr>(Ex, Global, IsArray);
    }
    if (C1 == 'n')
      return parseUnresolvedName(Global);
    return nullptr;
  case 'i':
    if (C1 == 'l') {
      cursor += 2;
      NodeArray Inits;
      if (!parseListUntil('E', &AbstractManglingParser::parseBracedExpr,
                          Inits))
        return nullptr;
      // The null type marks a list without a type in front; the "tl" form below passes one.
      return make<InitListExpr>(nullptr, Inits);
    }
    if (C1 == 'x') {
      cursor += 2;
      Node *Base = parseExpr();
      if (Base == nullptr)
        return nullptr;
      Node *Index = parseExpr();
      if (Index == nullptr)
        return nullptr;
      return make<ArraySubscriptExpr>(Base, Index);
    }
    return nullptr;
  case 'n':
    if (C1 == 'a' || C1 == 'w')
      return parseNewExpr(Global);
    return nullptr;
  case 'o':
    if (C1 == 'n')
      return parseUnresolvedName(Global);
    return nullptr;
  case 'q':
    if (C1 == 'u') {
      cursor += 2;
      Node *Cond = parseExpr();
      if (Cond == nullptr)
        return nullptr;
      Node *LHS = parseExpr();
      if (LHS == nullptr)
        return nullptr;
      Node *RHS = parseExpr();
      if (RHS == nullptr)
        return nullptr;
      return make<ConditionalExpr>(Cond, LHS, RHS);
    }
    return nullptr;
  case 's':
    switch (C1) {
    case 'P': {
      cursor += 2;
      NodeArray Args;
      if (!parseListUntil('E', &AbstractManglingParser::parseTemplateArg, Args))
        return nullptr;
      // The arguments are wrapped in one node, since EnclosingExpr takes a single operand.
      Node *Pack = make<NodeArrayNode>(Args);
      return make<EnclosingExpr>("sizeof... (", Pack, ")");
    }
    case 'Z':
      cursor += 2;
      // The operand is either a template parameter pack or a function parameter pack; nothing else
      // can follow "sZ".
      if (look() == 'T') {
        Node *R = parseTemplateParam();
        if (R == nullptr)
          return nullptr;
        return make<SizeofParamPackExpr>(R);
      }
      if (look() == 'f') {
        Node *FP = parseFunctionParam();
        if (FP == nullptr)
          return nullptr;
        return make<EnclosingExpr>("sizeof... (", FP, ")");
      }
      return nullptr;
    case 'p': {
      cursor += 2;
      Node *Child = parseExpr();
      if (Child == nullptr)
        return nullptr;
      return make<ParameterPackExpansion>(Child);
    }
    case 'r':
      return parseUnresolvedName(Global);
    default:
      return nullptr;
    }
  case 't':
    switch (C1) {
    case 'l': {
      cursor += 2;
      Node *Ty = parseType();
      NodeArray Inits;
      if (Ty == nullptr ||
          !parseListUntil('E', &AbstractManglingParser::parseBracedExpr, Inits))
        return nullptr;
      return make<InitListExpr>(Ty, Inits);
    }
    case 'r':
      cursor += 2;
      // A rethrow has no operand, so a plain name node is enough.
      return make<NameType>("throw");
    case 'w': {
      cursor += 2;
      Node *Ex = parseExpr();
      if (Ex == nullptr)
        return nullptr;
      return make<ThrowExpr>(Ex);
    }
    default:
      return nullptr;
    }
  case 'u':
    // The __uuidof extension is mangled like a vendor name, and its last letter tells whether a
    // type ('t') or an expression ('z') follows.
    if (consumeIf("u8__uuidoft")) {
      Node *Ty = parseType();
      if (Ty == nullptr)
        return nullptr;
      return make<UUIDOfExpr>(Ty);
    }
    if (consumeIf("u8__uuidofz")) {
      Node *Ex = parseExpr();
      if (Ex == nullptr)
        return nullptr;
      return make<UUIDOfExpr>(Ex);
    }
    return nullptr;
  default:
    return nullptr;
  }
}

// Ties the parser to its arena and gives the entry point a concrete class; it adds no rules of its
// own.
struct ManglingParser
    : AbstractManglingParser<ManglingParser, DefaultAllocator> {
  using AbstractManglingParser::AbstractManglingParser;
};

} // namespace

char *oxil::itaniumDemangle(const char *MangledName, char *Buf, size_t *N,
                            int *Status) {
  // A buffer without its length is refused because realloc has to know when to grow it. Status may
  // be null on every path.
  if (MangledName == nullptr || (Buf != nullptr && N == nullptr)) {
    if (Status)
      *Status = demangle_invalid_args;
    return nullptr;
  }

  int InternalStatus = demangle_success;
  // The parser holds the arena, whose first block lies inside the object and so on this stack
  // frame. It must outlive the print call below.
  ManglingParser Parser(MangledName, MangledName + std::strlen(MangledName));
  OutputStream S;

  // The parse is finished before any output memory is touched, so after an invalid name the
  // caller's buffer is unchanged and still belongs to the caller.
  Node *AST = Parser.parse();

  if (AST == nullptr) {
    InternalStatus = demangle_invalid_mangled_name;
  } else if (!initializeOutputStream(Buf, N, S, 1024)) {
    // This status covers the first output buffer only. If the arena or a growing buffer runs out
    // of memory later, the process ends through std::terminate.
    InternalStatus = demangle_memory_alloc_failure;
  } else {
    AST->print(S);
    // The terminator is written like any other character, so it is counted in *N: "_Z1fv" gives
    // "f()" and stores 4.
    S += '\0';
    if (N != nullptr)
      *N = S.getCurrentPosition();
    // Printing may have moved the buffer through realloc, so the pointer passed in must not be
    // returned. The stream has no destructor that frees it, and ownership goes to the caller.
    Buf = S.getBuffer();
  }

  if (Status)
    *Status = InternalStatus;
  return InternalStatus == demangle_success ? Buf : nullptr;
}
