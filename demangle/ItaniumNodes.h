//===- ItaniumNodes.h - The demangled name as a tree of nodes ---*- C++ -*-===//
//
// The parser in ItaniumDemangle.cpp builds a tree of these nodes in its
// arena; printing the tree gives the readable name. Types print in two
// halves around the declared thing (left part, right part), so declarators
// such as "int (*)[10]" come out right. DemangleUtility.h has the output
// buffer and the arena.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_DEMANGLE_ITANIUMNODES_H
#define OXIL_DEMANGLE_ITANIUMNODES_H

#include "demangle/DemangleUtility.h"

#include <cstdio>

namespace oxil {
namespace itanium_demangle {

// Every node class, in kind order.
#define OXIL_DEMANGLE_NODE_KINDS(X)                                            \
  X(NodeArrayNode) X(DotSuffix) X(VendorExtQualType) X(QualType)               \
  X(ConversionOperatorType) X(PostfixQualifiedType) X(ElaboratedTypeSpefType)  \
  X(NameType) X(AbiTagAttr) X(EnableIfAttr) X(ObjCProtoName) X(PointerType)    \
  X(ReferenceType) X(PointerToMemberType) X(ArrayType) X(FunctionType)         \
  X(NoexceptSpec) X(DynamicExceptionSpec) X(FunctionEncoding)                  \
  X(LiteralOperator) X(SpecialName) X(CtorVtableSpecialName) X(QualifiedName) \
  X(NestedName) X(LocalName) X(VectorType) X(PixelVectorType)                  \
  X(SyntheticTemplateParamName) X(TypeTemplateParamDecl)                       \
  X(NonTypeTemplateParamDecl) X(TemplateTemplateParamDecl)                     \
  X(TemplateParamPackDecl) X(ParameterPack) X(TemplateArgumentPack)            \
  X(ParameterPackExpansion) X(TemplateArgs) X(ForwardTemplateReference)        \
  X(NameWithTemplateArgs) X(GlobalQualifiedName) X(StdQualifiedName)           \
  X(ExpandedSpecialSubstitution) X(SpecialSubstitution) X(CtorDtorName)        \
  X(DtorName) X(UnnamedTypeName) X(ClosureTypeName) X(StructuredBindingName)   \
  X(BinaryExpr) X(ArraySubscriptExpr) X(PostfixExpr) X(ConditionalExpr)       \
  X(MemberExpr) X(EnclosingExpr) X(CastExpr) X(SizeofParamPackExpr)           \
  X(CallExpr) X(NewExpr) X(DeleteExpr) X(PrefixExpr) X(FunctionParam)         \
  X(ConversionExpr) X(InitListExpr) X(FoldExpr) X(ThrowExpr) X(UUIDOfExpr)    \
  X(BoolExpr) X(StringLiteral) X(LambdaExpr) X(IntegerCastExpr)                \
  X(IntegerLiteral) X(FloatLiteral) X(DoubleLiteral) X(LongDoubleLiteral)      \
  X(BracedExpr) X(BracedRangeExpr)

// Base of every node in the tree. A caller uses print(), which runs printLeft() and then, unless
// the right-part cache says No, printRight(). A node that wraps a declarator instead calls the two
// halves of its child separately and puts its own text between them. Three cached answers tell
// such a wrapper whether its child has a right part, is an array or is a function, and so whether
// parentheses are needed. What depends on the position in a pack expansion is read from the
// OutputStream, which is why even the queries take one.
class Node {
public:
  // One tag per class, K followed by the class name, in the order of the list above. Code tests
  // getKind() before a static_cast to a concrete node, so a class must pass its own tag to the
  // constructor.
  enum Kind : unsigned char {
#define OXIL_DEMANGLE_ENUM_KIND(Name) K##Name,
    OXIL_DEMANGLE_NODE_KINDS(OXIL_DEMANGLE_ENUM_KIND)
#undef OXIL_DEMANGLE_ENUM_KIND
  };

  /// A cached property: known yes or no, or asked of the slow operation.
  enum class Cache : unsigned char { Yes, No, Deferred };

private:
  Kind K;

public:
  // The caches are public because wrappers copy them from their child while being built, and
  // ParameterPack sets its own after looking at its elements.
  Cache RHSComponentCache;
  Cache ArrayCache;
  Cache FunctionCache;

  // The defaults suit a node that writes all its text in printLeft(). A node with a printRight()
  // must pass Yes or Deferred for the first cache, because print() skips the right half on No.
  Node(Kind K, Cache RHSComponentCache = Cache::No,
       Cache ArrayCache = Cache::No, Cache FunctionCache = Cache::No)
      : K(K), RHSComponentCache(RHSComponentCache), ArrayCache(ArrayCache),
        FunctionCache(FunctionCache) {}

  Kind getKind() const { return K; }

  // The slow queries are reached through hasRHSComponent(), hasArray() and hasFunction() only when
  // the matching cache is Deferred. A class that can hold Deferred overrides them to ask its child
  // or target.
  virtual bool hasRHSComponentSlow(OutputStream &) const { return false; }
  virtual bool hasArraySlow(OutputStream &) const { return false; }
  virtual bool hasFunctionSlow(OutputStream &) const { return false; }
  /// The node that stands for this one when its syntax is inspected.
  virtual const Node *getSyntaxNode(OutputStream &) const { return this; }
  virtual void printLeft(OutputStream &) const = 0;
  // Empty by default, so a node whose text is complete after printLeft() needs no override.
  virtual void printRight(OutputStream &) const {}
  /// The unqualified name a constructor or destructor takes.
  virtual StringView getBaseName() const { return StringView(); }
  // Nodes live in the arena; no destructor is ever run.
  virtual ~Node() = default;

  bool hasRHSComponent(OutputStream &S) const {
    // Yes and No are settled when the node is built. Deferred means the answer depends on the
    // stream's pack index or on a reference filled in later, so it must be worked out at each
    // call.
    if (RHSComponentCache != Cache::Deferred)
      return RHSComponentCache == Cache::Yes;
    return hasRHSComponentSlow(S);
  }
  bool hasArray(OutputStream &S) const {
    if (ArrayCache != Cache::Deferred)
      return ArrayCache == Cache::Yes;
    return hasArraySlow(S);
  }
  bool hasFunction(OutputStream &S) const {
    if (FunctionCache != Cache::Deferred)
      return FunctionCache == Cache::Yes;
    return hasFunctionSlow(S);
  }

  void print(OutputStream &S) const {
    printLeft(S);
    // Deferred also leads to printRight(), without asking the slow query first. A printRight()
    // must therefore write nothing when it turns out that there is no right part.
    if (RHSComponentCache != Cache::No)
      printRight(S);
  }
};

/// An array of node pointers in the arena.
class NodeArray {
  // The default array is a null pointer with length 0: begin() equals end() and loops over it do
  // nothing.
  Node **Elements = nullptr;
  size_t NumElements = 0;

public:
  NodeArray() = default;
  NodeArray(Node **Elements, size_t NumElements)
      : Elements(Elements), NumElements(NumElements) {}

  bool empty() const { return NumElements == 0; }
  size_t size() const { return NumElements; }
  Node **begin() const { return Elements; }
  Node **end() const { return Elements + NumElements; }
  // No bounds check; the index must be below size(). ParameterPack compares its index with the
  // size before each use.
  Node *operator[](size_t Idx) const { return Elements[Idx]; }

  /// The elements with ", " between them; an element that prints nothing is
  /// dropped with its separator, so empty packs leave no stray commas.
  void printWithComma(OutputStream &S) const {
    bool FirstElement = true;
    for (size_t Idx = 0; Idx != NumElements; ++Idx) {
      // Two positions are noted: one to go back to if the element turns out empty, the other to
      // detect that it was. For "int", an empty pack and "char", the pack's ", " moves the
      // position from 3 to 5, nothing follows, and the position returns to 3; "char" then gives
      // "int, char".
      size_t BeforeComma = S.getCurrentPosition();
      if (!FirstElement)
        S += ", ";
      size_t AfterComma = S.getCurrentPosition();
      Elements[Idx]->print(S);
      if (AfterComma == S.getCurrentPosition()) {
        S.setCurrentPosition(BeforeComma);
        continue;
      }
      // Set only after an element has really printed, so empty elements at the front do not cause
      // a leading comma.
      FirstElement = false;
    }
  }
};

/// Qualifier bits of types and member functions.
enum Qualifiers : unsigned {
  // Each qualifier is a separate bit, so a set of them is kept in one value: const volatile is
  // 0x3.
  QualNone = 0,
  QualConst = 0x1,
  QualVolatile = 0x2,
  QualRestrict = 0x4,
};

// The built-in | on two Qualifiers yields an integer, which C++ does not convert back to the enum
// implicitly; the cast here lets callers accumulate qualifiers with |=.
inline Qualifiers operator|=(Qualifiers &Q1, Qualifiers Q2) {
  return Q1 = static_cast<Qualifiers>(Q1 | Q2);
}

enum FunctionRefQual : unsigned char {
  FrefQualNone,
  FrefQualLValue,
  FrefQualRValue,
};

// The order matters: ReferenceType::collapse() compares these values with <, and LValue has to be
// the smaller one for it to win.
enum class ReferenceKind : unsigned { LValue, RValue };

// Selects the prefix that SyntheticTemplateParamName prints.
enum class TemplateParamKind : unsigned { Type, NonType, Template };

// The values index the table in getSpecialSubText(), so the order here and the order of the rows
// there must change together.
enum class SpecialSubKind : unsigned {
  allocator,
  basic_string,
  string,
  istream,
  ostream,
  iostream,
};

// Each word brings its own leading space, so the result can be appended directly to a type or a
// parameter list. The order is fixed whatever the order in the mangled name: 0x3 gives " const
// volatile", and 0 gives nothing.
inline void printQualifiers(OutputStream &S, unsigned Quals) {
  if (Quals & QualConst)
    S += " const";
  if (Quals & QualVolatile)
    S += " volatile";
  if (Quals & QualRestrict)
    S += " restrict";
}

inline void printRefQualifier(OutputStream &S, FunctionRefQual RefQual) {
  if (RefQual == FrefQualLValue)
    S += " &";
  else if (RefQual == FrefQualRValue)
    S += " &&";
}

// A list used where a single node is expected; it prints as its elements separated by commas.
class NodeArrayNode final : public Node {
  NodeArray Array;

public:
  NodeArrayNode(NodeArray Array) : Node(KNodeArrayNode), Array(Array) {}
  void printLeft(OutputStream &S) const override { Array.printWithComma(S); }
};

// Shows the suffix in parentheses after the complete name, so prefix "f()" with suffix ".cold"
// gives "f() (.cold)".
class DotSuffix final : public Node {
  const Node *Prefix;
  StringView Suffix;

public:
  DotSuffix(const Node *Prefix, StringView Suffix)
      : Node(KDotSuffix), Prefix(Prefix), Suffix(Suffix) {}
  void printLeft(OutputStream &S) const override {
    Prefix->print(S);
    S += " (";
    S += Suffix;
    S += ")";
  }
};

// The type is printed whole, both halves, before the qualifier. The caches stay No, so an
// enclosing pointer adds its "*" after all of this text.
class VendorExtQualType final : public Node {
  const Node *Ty;
  StringView Ext;

public:
  VendorExtQualType(const Node *Ty, StringView Ext)
      : Node(KVendorExtQualType), Ty(Ty), Ext(Ext) {}
  void printLeft(OutputStream &S) const override {
    Ty->print(S);
    S += " ";
    S += Ext;
  }
};

// Adds qualifiers between the two halves of the child, which puts them next to what they qualify.
// A const pointer to a function taking char and returning int prints "int (*" on the left, then "
// const", then ")(char)", giving "int (* const)(char)".
class QualType final : public Node {
  Qualifiers Quals;
  const Node *Child;

public:
  // The child's caches are copied, Deferred included, so an array stays an array when qualified. A
  // Deferred copy is resolved by the slow overrides below, which ask the child again. Child must
  // not be null, since it is read here.
  QualType(const Node *Child, Qualifiers Quals)
      : Node(KQualType, Child->RHSComponentCache, Child->ArrayCache,
             Child->FunctionCache),
        Quals(Quals), Child(Child) {}
  bool hasRHSComponentSlow(OutputStream &S) const override {
    return Child->hasRHSComponent(S);
  }
  bool hasArraySlow(OutputStream &S) const override {
    return Child->hasArray(S);
  }
  bool hasFunctionSlow(OutputStream &S) const override {
    return Child->hasFunction(S);
  }
  void printLeft(OutputStream &S) const override {
    Child->printLeft(S);
    printQualifiers(S, Quals);
  }
  void printRight(OutputStream &S) const override { Child->printRight(S); }
};

// Prints the target type in full after the keyword, as in "operator int*".
class ConversionOperatorType final : public Node {
  const Node *Ty;

public:
  ConversionOperatorType(const Node *Ty)
      : Node(KConversionOperatorType), Ty(Ty) {}
  void printLeft(OutputStream &S) const override {
    S += "operator ";
    Ty->print(S);
  }
};

// Postfix is appended with no separator, so any space wanted before it has to be part of the
// string.
class PostfixQualifiedType final : public Node {
  const Node *Ty;
  StringView Postfix;

public:
  PostfixQualifiedType(const Node *Ty, StringView Postfix)
      : Node(KPostfixQualifiedType), Ty(Ty), Postfix(Postfix) {}
  void printLeft(OutputStream &S) const override {
    Ty->printLeft(S);
    S += Postfix;
  }
};

// Puts the keyword in front of the name with one space, as in "struct X".
class ElaboratedTypeSpefType final : public Node {
  StringView Keyword;
  const Node *Child;

public:
  ElaboratedTypeSpefType(StringView Keyword, const Node *Child)
      : Node(KElaboratedTypeSpefType), Keyword(Keyword), Child(Child) {}
  void printLeft(OutputStream &S) const override {
    S += Keyword;
    S += " ";
    Child->print(S);
  }
};

// A plain identifier. It is where the getBaseName() calls of the qualified and templated names
// end, since it returns its own text.
class NameType final : public Node {
  StringView Name;

public:
  NameType(StringView Name) : Node(KNameType), Name(Name) {}
  StringView getName() const { return Name; }
  StringView getBaseName() const override { return Name; }
  void printLeft(OutputStream &S) const override { S += Name; }
};

// Writes the tag directly behind the base name: "f" with tag "cxx11" becomes "f[abi:cxx11]".
class AbiTagAttr final : public Node {
  const Node *Base;
  StringView Tag;

public:
  AbiTagAttr(const Node *Base, StringView Tag)
      : Node(KAbiTagAttr, Base->RHSComponentCache, Base->ArrayCache,
             Base->FunctionCache),
        Base(Base), Tag(Tag) {}
  void printLeft(OutputStream &S) const override {
    Base->printLeft(S);
    S += "[abi:";
    S += Tag;
    S += "]";
  }
};

// Begins with a space because FunctionEncoding prints its attributes immediately after the
// parameter list and the qualifiers.
class EnableIfAttr final : public Node {
  NodeArray Conditions;

public:
  EnableIfAttr(NodeArray Conditions)
      : Node(KEnableIfAttr), Conditions(Conditions) {}
  void printLeft(OutputStream &S) const override {
    S += " [enable_if:";
    Conditions.printWithComma(S);
    S += "]";
  }
};

// A type with a protocol, printed as "Ty<Protocol>". PointerType looks through getProtocol() and
// isObjCObject() to replace a pointer to such an objc_object by the shorter "id<Protocol>".
class ObjCProtoName final : public Node {
  const Node *Ty;
  StringView Protocol;

public:
  ObjCProtoName(const Node *Ty, StringView Protocol)
      : Node(KObjCProtoName), Ty(Ty), Protocol(Protocol) {}
  StringView getProtocol() const { return Protocol; }
  bool isObjCObject() const {
    // The kind is tested first because the cast to NameType is valid only for that tag.
    return Ty->getKind() == KNameType &&
           static_cast<const NameType *>(Ty)->getName() ==
               StringView("objc_object");
  }
  void printLeft(OutputStream &S) const override {
    Ty->print(S);
    S += "<";
    S += Protocol;
    S += ">";
  }
};

// Puts "*" between the halves of the pointee, in parentheses if the pointee is an array or a
// function. For a pointer to int[10] the left half gives "int (*" and the right half ")" and "
// [10]", together "int (*) [10]". Without the parentheses it would read as an array of pointers.
class PointerType final : public Node {
  const Node *Pointee;

  bool isObjCId() const {
    return Pointee->getKind() == KObjCProtoName &&
           static_cast<const ObjCProtoName *>(Pointee)->isObjCObject();
  }

public:
  // Only the right-part cache is taken from the pointee. The array and function caches stay No,
  // because a pointer to an array is not itself an array, and a second "*" must not open another
  // pair of parentheses.
  PointerType(const Node *Pointee)
      : Node(KPointerType, Pointee->RHSComponentCache), Pointee(Pointee) {}
  bool hasRHSComponentSlow(OutputStream &S) const override {
    return Pointee->hasRHSComponent(S);
  }
  void printLeft(OutputStream &S) const override {
    // The whole of "id<Protocol>" is written here, star included, so printRight() has to make the
    // same test and add nothing.
    if (isObjCId()) {
      S += "id<";
      S += static_cast<const ObjCProtoName *>(Pointee)->getProtocol();
      S += ">";
      return;
    }
    Pointee->printLeft(S);
    if (Pointee->hasArray(S))
      S += " ";
    if (Pointee->hasArray(S) || Pointee->hasFunction(S))
      S += "(";
    S += "*";
  }
  void printRight(OutputStream &S) const override {
    if (isObjCId())
      return;
    // Must use the same condition as the "(" in printLeft(), or the parentheses do not balance.
    if (Pointee->hasArray(S) || Pointee->hasFunction(S))
      S += ")";
    Pointee->printRight(S);
  }
};

// Like PointerType, but chains of references are first reduced to one reference and a final
// pointee. Both halves compute that reduction afresh, because the result can depend on the current
// pack element.
class ReferenceType final : public Node {
  const Node *Pointee;
  ReferenceKind RK;
  // Set while either half is printing. If the pointee leads back to this node, the nested call
  // returns at once instead of recursing without end. It is mutable because printing is const.
  mutable bool Printing = false;

  // A reference to a reference collapses: any lvalue makes the whole an
  // lvalue reference. Chains are short in real names; the bound only keeps
  // a cycle the parser failed to refuse from spinning inside a crash
  // handler.
  std::pair<ReferenceKind, const Node *> collapse(OutputStream &S) const {
    std::pair<ReferenceKind, const Node *> SoFar(RK, Pointee);
    for (unsigned Steps = 0; Steps < 65536; ++Steps) {
      // getSyntaxNode() looks through packs and forward references, so a reference hidden behind a
      // template parameter is found too.
      const Node *SN = SoFar.second->getSyntaxNode(S);
      if (SN->getKind() != KReferenceType)
        break;
      const auto *RT = static_cast<const ReferenceType *>(SN);
      SoFar.second = RT->Pointee;
      // LValue is less than RValue, so one lvalue reference anywhere in the chain decides the
      // result. With T standing for int&, T&& starts as RValue with pointee T, meets the inner
      // LValue, and ends as LValue with pointee int: "int&".
      if (RT->RK < SoFar.first)
        SoFar.first = RT->RK;
    }
    return SoFar;
  }

public:
  ReferenceType(const Node *Pointee, ReferenceKind RK)
      : Node(KReferenceType, Pointee->RHSComponentCache), Pointee(Pointee),
        RK(RK) {}
  const Node *getPointee() const { return Pointee; }
  bool hasRHSComponentSlow(OutputStream &S) const override {
    return Pointee->hasRHSComponent(S);
  }
  void printLeft(OutputStream &S) const override {
    if (Printing)
      return;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    // From here on the collapsed pointee is used, not the Pointee field: its array and function
    // answers decide on the parentheses, and its text is what gets printed.
    std::pair<ReferenceKind, const Node *> Collapsed = collapse(S);
    Collapsed.second->printLeft(S);
    if (Collapsed.second->hasArray(S))
      S += " ";
    if (Collapsed.second->hasArray(S) || Collapsed.second->hasFunction(S))
      S += "(";
    S += (Collapsed.first == ReferenceKind::LValue ? "&" : "&&");
  }
  void printRight(OutputStream &S) const override {
    if (Printing)
      return;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    std::pair<ReferenceKind, const Node *> Collapsed = collapse(S);
    // Repeats the test of printLeft() on the same collapsed pointee, so that each "(" gets its
    // ")".
    if (Collapsed.second->hasArray(S) || Collapsed.second->hasFunction(S))
      S += ")";
    Collapsed.second->printRight(S);
  }
};

// Prints the class between the halves of the member type. A member function of A taking char and
// returning int gives "int (A::*)(char)", and a data member gives "int A::*".
class PointerToMemberType final : public Node {
  const Node *ClassType;
  const Node *MemberType;

public:
  PointerToMemberType(const Node *ClassType, const Node *MemberType)
      : Node(KPointerToMemberType, MemberType->RHSComponentCache),
        ClassType(ClassType), MemberType(MemberType) {}
  bool hasRHSComponentSlow(OutputStream &S) const override {
    return MemberType->hasRHSComponent(S);
  }
  void printLeft(OutputStream &S) const override {
    MemberType->printLeft(S);
    // A function member type has already ended its left half with a space, and an array uses the
    // parenthesis as its separator. Other types need the space before the class name.
    if (MemberType->hasArray(S) || MemberType->hasFunction(S))
      S += "(";
    else
      S += " ";
    ClassType->print(S);
    S += "::*";
  }
  void printRight(OutputStream &S) const override {
    if (MemberType->hasArray(S) || MemberType->hasFunction(S))
      S += ")";
    MemberType->printRight(S);
  }
};

// The element type goes left and the bound goes right, so a pointer or a name can be placed
// between them. Both answers are fixed as Yes.
class ArrayType final : public Node {
  const Node *Base;
  const Node *Dimension;

public:
  ArrayType(const Node *Base, const Node *Dimension)
      : Node(KArrayType, Cache::Yes, Cache::Yes), Base(Base),
        Dimension(Dimension) {}
  bool hasRHSComponentSlow(OutputStream &) const override { return true; }
  bool hasArraySlow(OutputStream &) const override { return true; }
  void printLeft(OutputStream &S) const override { Base->printLeft(S); }
  void printRight(OutputStream &S) const override {
    // A space separates the first bound from the text before it, but not one bound from the next.
    // An array of 2 arrays of 3 ints prints "int", then " [2]", and then the inner array's right
    // half sees "]" and adds "[3]": "int [2][3]".
    if (S.back() != ']')
      S += " ";
    S += "[";
    // A null Dimension is allowed and stands for an array without a bound, printed as "[]".
    if (Dimension)
      Dimension->print(S);
    S += "]";
    // The base's right half comes last, so the outer bound stands before the inner ones.
    Base->printRight(S);
  }
};

// The return type's left half comes first, and the parameter list follows whatever the wrapping
// declarator puts in between. Ret must not be null here, unlike in FunctionEncoding.
class FunctionType final : public Node {
  const Node *Ret;
  NodeArray Params;
  Qualifiers CVQuals;
  FunctionRefQual RefQual;
  const Node *ExceptionSpec;

public:
  FunctionType(const Node *Ret, NodeArray Params, Qualifiers CVQuals,
               FunctionRefQual RefQual, const Node *ExceptionSpec)
      : Node(KFunctionType, Cache::Yes, Cache::No, Cache::Yes), Ret(Ret),
        Params(Params), CVQuals(CVQuals), RefQual(RefQual),
        ExceptionSpec(ExceptionSpec) {}
  bool hasRHSComponentSlow(OutputStream &) const override { return true; }
  bool hasFunctionSlow(OutputStream &) const override { return true; }
  void printLeft(OutputStream &S) const override {
    Ret->printLeft(S);
    // This space separates the return type from the declarator, and from the "(" of the parameters
    // when there is no declarator: "int (char)".
    S += " ";
  }
  void printRight(OutputStream &S) const override {
    S += "(";
    Params.printWithComma(S);
    S += ")";
    // The return type is closed after the parameters. For a function taking char that returns a
    // pointer to int[3], the halves give "int (* " and "(char)" followed by ") [3]". The
    // function's own qualifiers come only after that.
    Ret->printRight(S);
    printQualifiers(S, CVQuals);
    printRefQualifier(S, RefQual);
    if (ExceptionSpec != nullptr) {
      S += " ";
      ExceptionSpec->print(S);
    }
  }
};

class NoexceptSpec final : public Node {
  const Node *E;

public:
  NoexceptSpec(const Node *E) : Node(KNoexceptSpec), E(E) {}
  void printLeft(OutputStream &S) const override {
    S += "noexcept(";
    E->print(S);
    S += ")";
  }
};

// The list may be empty, which gives "throw()".
class DynamicExceptionSpec final : public Node {
  NodeArray Types;

public:
  DynamicExceptionSpec(NodeArray Types)
      : Node(KDynamicExceptionSpec), Types(Types) {}
  void printLeft(OutputStream &S) const override {
    S += "throw(";
    Types.printWithComma(S);
    S += ")";
  }
};

// A whole function: return type, name, parameters, qualifiers and attributes. The name is part of
// the left half, and the rest follows in the right half, so that a return type with two halves can
// enclose both name and parameters.
class FunctionEncoding final : public Node {
  const Node *Ret;
  const Node *Name;
  NodeArray Params;
  const Node *Attrs;
  Qualifiers CVQuals;
  FunctionRefQual RefQual;

public:
  FunctionEncoding(const Node *Ret, const Node *Name, NodeArray Params,
                   const Node *Attrs, Qualifiers CVQuals,
                   FunctionRefQual RefQual)
      : Node(KFunctionEncoding, Cache::Yes, Cache::No, Cache::Yes), Ret(Ret),
        Name(Name), Params(Params), Attrs(Attrs), CVQuals(CVQuals),
        RefQual(RefQual) {}
  bool hasRHSComponentSlow(OutputStream &) const override { return true; }
  bool hasFunctionSlow(OutputStream &) const override { return true; }
  void printLeft(OutputStream &S) const override {
    // Ret is null when the encoding carries no return type; the output then starts with the name.
    if (Ret) {
      Ret->printLeft(S);
      // A return type with a right part has an open declarator at this point and the name must
      // follow it directly. With a pointer to int[3] as return type, f taking char prints "int
      // (*f(char)) [3]"; a plain int needs the space, "int f(char)".
      if (!Ret->hasRHSComponent(S))
        S += " ";
    }
    Name->print(S);
  }
  void printRight(OutputStream &S) const override {
    S += "(";
    Params.printWithComma(S);
    S += ")";
    if (Ret)
      Ret->printRight(S);
    printQualifiers(S, CVQuals);
    printRefQualifier(S, RefQual);
    if (Attrs != nullptr)
      Attrs->print(S);
  }
};

class LiteralOperator final : public Node {
  const Node *OpName;

public:
  LiteralOperator(const Node *OpName) : Node(KLiteralOperator), OpName(OpName) {}
  void printLeft(OutputStream &S) const override {
    S += "operator\"\" ";
    OpName->print(S);
  }
};

// Special is written directly before the child, so it has to contain its own trailing space.
class SpecialName final : public Node {
  StringView Special;
  const Node *Child;

public:
  SpecialName(StringView Special, const Node *Child)
      : Node(KSpecialName), Special(Special), Child(Child) {}
  void printLeft(OutputStream &S) const override {
    S += Special;
    Child->print(S);
  }
};

// Names both classes of a construction vtable: for A and B it prints "construction vtable for
// A-in-B".
class CtorVtableSpecialName final : public Node {
  const Node *FirstType;
  const Node *SecondType;

public:
  CtorVtableSpecialName(const Node *FirstType, const Node *SecondType)
      : Node(KCtorVtableSpecialName), FirstType(FirstType),
        SecondType(SecondType) {}
  void printLeft(OutputStream &S) const override {
    S += "construction vtable for ";
    FirstType->print(S);
    S += "-in-";
    SecondType->print(S);
  }
};

/// The two "qualifier::name" forms share their printing.
template <Node::Kind NodeKind> class ScopedNameNode : public Node {
  const Node *Qual;
  const Node *Name;

public:
  // The tag comes from the template argument, so the two derived classes remain distinguishable
  // through getKind() although they share this code.
  ScopedNameNode(const Node *Qual, const Node *Name)
      : Node(NodeKind), Qual(Qual), Name(Name) {}
  // Only the last component counts: for "a::B" the base name is "B", so its constructor prints as
  // "a::B::B".
  StringView getBaseName() const override { return Name->getBaseName(); }
  void printLeft(OutputStream &S) const override {
    Qual->print(S);
    S += "::";
    Name->print(S);
  }
};

class QualifiedName final : public ScopedNameNode<Node::KQualifiedName> {
  using ScopedNameNode::ScopedNameNode;
};

class NestedName final : public ScopedNameNode<Node::KNestedName> {
  using ScopedNameNode::ScopedNameNode;
};

// An entity inside a function. The encoding is printed with both halves, so the parameters come
// before the "::", as in "f(int)::x".
class LocalName final : public Node {
  const Node *Encoding;
  const Node *Entity;

public:
  LocalName(const Node *Encoding, const Node *Entity)
      : Node(KLocalName), Encoding(Encoding), Entity(Entity) {}
  void printLeft(OutputStream &S) const override {
    Encoding->print(S);
    S += "::";
    Entity->print(S);
  }
};

// The dimension is optional and a null one prints as "vector[]". All text is in the left half, so
// a pointer to a vector needs no parentheses.
class VectorType final : public Node {
  const Node *BaseType;
  const Node *Dimension;

public:
  VectorType(const Node *BaseType, const Node *Dimension)
      : Node(KVectorType), BaseType(BaseType), Dimension(Dimension) {}
  void printLeft(OutputStream &S) const override {
    BaseType->print(S);
    S += " vector[";
    if (Dimension)
      Dimension->print(S);
    S += "]";
  }
};

class PixelVectorType final : public Node {
  const Node *Dimension;

public:
  PixelVectorType(const Node *Dimension)
      : Node(KPixelVectorType), Dimension(Dimension) {}
  void printLeft(OutputStream &S) const override {
    S += "pixel vector[";
    Dimension->print(S);
    S += "]";
  }
};

// An invented name for a template parameter that has none in the mangled name, such as those of a
// generic lambda.
class SyntheticTemplateParamName final : public Node {
  TemplateParamKind ParamKind;
  unsigned Index;

public:
  SyntheticTemplateParamName(TemplateParamKind ParamKind, unsigned Index)
      : Node(KSyntheticTemplateParamName), ParamKind(ParamKind), Index(Index) {}
  void printLeft(OutputStream &S) const override {
    switch (ParamKind) {
    case TemplateParamKind::Type:
      S += "$T";
      break;
    case TemplateParamKind::NonType:
      S += "$N";
      break;
    case TemplateParamKind::Template:
      S += "$TT";
      break;
    }
    // The first parameter of a kind has no number, and later ones count from 0: for types, index 0
    // gives "$T", index 1 "$T0" and index 2 "$T1". The test also keeps Index - 1 from wrapping
    // around at 0.
    if (Index > 0)
      S << static_cast<unsigned long long>(Index - 1);
  }
};

// The keyword is the left half and the name the right half, so that TemplateParamPackDecl can put
// "..." between them: "typename ...$T".
class TypeTemplateParamDecl final : public Node {
  const Node *Name;

public:
  TypeTemplateParamDecl(const Node *Name)
      : Node(KTypeTemplateParamDecl, Cache::Yes), Name(Name) {}
  void printLeft(OutputStream &S) const override { S += "typename "; }
  void printRight(OutputStream &S) const override { Name->print(S); }
};

// Treats the parameter name as the declarator of its type, so a pointer to int[3] gives "int (*$N)
// [3]", while int gives "int $N".
class NonTypeTemplateParamDecl final : public Node {
  const Node *Name;
  const Node *Type;

public:
  NonTypeTemplateParamDecl(const Node *Name, const Node *Type)
      : Node(KNonTypeTemplateParamDecl, Cache::Yes), Name(Name), Type(Type) {}
  void printLeft(OutputStream &S) const override {
    Type->printLeft(S);
    // As in FunctionEncoding, a type with a right part takes the name directly after its left
    // half.
    if (!Type->hasRHSComponent(S))
      S += " ";
  }
  void printRight(OutputStream &S) const override {
    Name->print(S);
    Type->printRight(S);
  }
};

// The inner parameter list belongs to the left half, giving "template<typename $T> typename $TT".
class TemplateTemplateParamDecl final : public Node {
  const Node *Name;
  NodeArray Params;

public:
  TemplateTemplateParamDecl(const Node *Name, NodeArray Params)
      : Node(KTemplateTemplateParamDecl, Cache::Yes), Name(Name),
        Params(Params) {}
  void printLeft(OutputStream &S) const override {
    S += "template<";
    Params.printWithComma(S);
    S += "> typename ";
  }
  void printRight(OutputStream &S) const override { Name->print(S); }
};

// Relies on the wrapped declaration keeping its name out of the left half, which is where the
// "..." goes.
class TemplateParamPackDecl final : public Node {
  const Node *Param;

public:
  TemplateParamPackDecl(const Node *Param)
      : Node(KTemplateParamPackDecl, Cache::Yes), Param(Param) {}
  void printLeft(OutputStream &S) const override {
    Param->printLeft(S);
    S += "...";
  }
  void printRight(OutputStream &S) const override { Param->printRight(S); }
};

/// A template argument pack as a template parameter refers to it: it prints
/// the element the enclosing pack expansion is at.
class ParameterPack final : public Node {
  NodeArray Data;

  // The first pack met inside an expansion decides its length.
  void initializePackExpansion(OutputStream &S) const {
    // UINT32_MAX marks an expansion that has not met a pack yet; ParameterPackExpansion stores it
    // before printing its child. Later packs in the same expansion find a real length and leave it
    // and the index alone.
    if (S.CurrentPackMax == UINT32_MAX) {
      S.CurrentPackMax = static_cast<unsigned>(Data.size());
      S.CurrentPackIndex = 0;
    }
  }

public:
  ParameterPack(NodeArray Data) : Node(KParameterPack), Data(Data) {
    // Which element is current is known only while printing, so the answers start as Deferred.
    // They become No if that holds for each element, and an empty pack also ends with No. They are
    // never set to Yes, because an index past the end has no element to ask.
    ArrayCache = FunctionCache = RHSComponentCache = Cache::Deferred;
    bool AllNoRHS = true, AllNoArray = true, AllNoFunction = true;
    for (Node *P : Data) {
      AllNoRHS &= P->RHSComponentCache == Cache::No;
      AllNoArray &= P->ArrayCache == Cache::No;
      AllNoFunction &= P->FunctionCache == Cache::No;
    }
    if (AllNoRHS)
      RHSComponentCache = Cache::No;
    if (AllNoArray)
      ArrayCache = Cache::No;
    if (AllNoFunction)
      FunctionCache = Cache::No;
  }
  NodeArray getElements() const { return Data; }

  bool hasRHSComponentSlow(OutputStream &S) const override {
    initializePackExpansion(S);
    size_t Idx = S.CurrentPackIndex;
    // Packs inside one expansion can differ in length, and the first one sets the count. A shorter
    // pack has no element at the later indexes and answers no; the print methods write nothing in
    // that case.
    return Idx < Data.size() && Data[Idx]->hasRHSComponent(S);
  }
  bool hasArraySlow(OutputStream &S) const override {
    initializePackExpansion(S);
    size_t Idx = S.CurrentPackIndex;
    return Idx < Data.size() && Data[Idx]->hasArray(S);
  }
  bool hasFunctionSlow(OutputStream &S) const override {
    initializePackExpansion(S);
    size_t Idx = S.CurrentPackIndex;
    return Idx < Data.size() && Data[Idx]->hasFunction(S);
  }
  const Node *getSyntaxNode(OutputStream &S) const override {
    initializePackExpansion(S);
    size_t Idx = S.CurrentPackIndex;
    // Goes on to the element's own syntax node, so ReferenceType::collapse() sees a reference held
    // in the pack. Without a current element the pack stands for itself.
    return Idx < Data.size() ? Data[Idx]->getSyntaxNode(S) : this;
  }
  void printLeft(OutputStream &S) const override {
    initializePackExpansion(S);
    size_t Idx = S.CurrentPackIndex;
    if (Idx < Data.size())
      Data[Idx]->printLeft(S);
  }
  void printRight(OutputStream &S) const override {
    initializePackExpansion(S);
    size_t Idx = S.CurrentPackIndex;
    if (Idx < Data.size())
      Data[Idx]->printRight(S);
  }
};

// A pack written out as an argument: all elements are printed at once, whereas ParameterPack
// prints the current one. An empty pack prints nothing, and NodeArray::printWithComma() then drops
// its comma.
class TemplateArgumentPack final : public Node {
  NodeArray Elements;

public:
  TemplateArgumentPack(NodeArray Elements)
      : Node(KTemplateArgumentPack), Elements(Elements) {}
  NodeArray getElements() const { return Elements; }
  void printLeft(OutputStream &S) const override {
    Elements.printWithComma(S);
  }
};

/// A pack expansion: prints its child once per element of the first pack
/// met inside it.
class ParameterPackExpansion final : public Node {
  const Node *Child;

public:
  ParameterPackExpansion(const Node *Child)
      : Node(KParameterPackExpansion), Child(Child) {}
  void printLeft(OutputStream &S) const override {
    constexpr unsigned Max = UINT32_MAX;
    // Both stream fields are set to the marker for this expansion and get their old values back at
    // the end of the scope, so an expansion nested in another does not disturb the outer one's
    // position.
    SwapAndRestore<unsigned> SavePackIdx(S.CurrentPackIndex, Max);
    SwapAndRestore<unsigned> SavePackMax(S.CurrentPackMax, Max);
    size_t StreamPos = S.getCurrentPosition();

    // The first print does two jobs: it writes element 0 and lets the first pack found store its
    // length. For a reference to the pack {int, char} it writes "int&" and sets the length to 2;
    // the loop below adds ", char&".
    Child->print(S);

    // No pack inside: the expansion of something that is not a pack.
    if (S.CurrentPackMax == Max) {
      S += "...";
      return;
    }
    // An empty pack prints nothing at all.
    if (S.CurrentPackMax == 0) {
      // Text around the pack has already been written by the first print, for instance the "&" of
      // a reference, so the stream goes back to where the expansion began.
      S.setCurrentPosition(StreamPos);
      return;
    }
    for (unsigned I = 1, E = S.CurrentPackMax; I < E; ++I) {
      S += ", ";
      // The index is changed while CurrentPackMax keeps its value. That stops
      // initializePackExpansion() from setting the index back to 0 on the next print.
      S.CurrentPackIndex = I;
      Child->print(S);
    }
  }
};

class TemplateArgs final : public Node {
  NodeArray Params;

public:
  TemplateArgs(NodeArray Params) : Node(KTemplateArgs), Params(Params) {}
  void printLeft(OutputStream &S) const override {
    S += "<";
    Params.printWithComma(S);
    // Keeps two closing brackets apart, so nested lists end in "> >": "vector<vector<int> >".
    if (S.back() == '>')
      S += " ";
    S += ">";
  }
};

/// A template parameter named before the arguments it refers to; the parser
/// fills in the target at the end of the encoding's name.
class ForwardTemplateReference final : public Node {
  // Shared by the queries and the print methods. The target may contain this very reference, and a
  // nested call then gives a neutral result: false, this node itself, or no text.
  mutable bool Printing = false;

public:
  size_t Index;
  // Null until the target is known. Each query and print method below dereferences it unless the
  // guard returns first, so it must be set before the tree is printed.
  Node *Ref = nullptr;

  // Nothing is known about the target at this time, so all three caches are Deferred. Nodes built
  // on top of this one copy that value and ask again when printing.
  ForwardTemplateReference(size_t Index)
      : Node(KForwardTemplateReference, Cache::Deferred, Cache::Deferred,
             Cache::Deferred),
        Index(Index) {}

  bool hasRHSComponentSlow(OutputStream &S) const override {
    if (Printing)
      return false;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    return Ref->hasRHSComponent(S);
  }
  bool hasArraySlow(OutputStream &S) const override {
    if (Printing)
      return false;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    return Ref->hasArray(S);
  }
  bool hasFunctionSlow(OutputStream &S) const override {
    if (Printing)
      return false;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    return Ref->hasFunction(S);
  }
  const Node *getSyntaxNode(OutputStream &S) const override {
    if (Printing)
      return this;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    return Ref->getSyntaxNode(S);
  }
  void printLeft(OutputStream &S) const override {
    if (Printing)
      return;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    Ref->printLeft(S);
  }
  void printRight(OutputStream &S) const override {
    if (Printing)
      return;
    SwapAndRestore<bool> SavePrinting(Printing, true);
    Ref->printRight(S);
  }
};

// The arguments are printed but are not part of the base name: the constructor of "X<int>" is
// shown as "X<int>::X".
class NameWithTemplateArgs final : public Node {
  Node *Name;
  Node *TemplateArgs;

public:
  NameWithTemplateArgs(Node *Name, Node *TemplateArgs)
      : Node(KNameWithTemplateArgs), Name(Name), TemplateArgs(TemplateArgs) {}
  StringView getBaseName() const override { return Name->getBaseName(); }
  void printLeft(OutputStream &S) const override {
    Name->print(S);
    TemplateArgs->print(S);
  }
};

// Adds the leading "::" to the text only; the base name is still that of the child.
class GlobalQualifiedName final : public Node {
  Node *Child;

public:
  GlobalQualifiedName(Node *Child) : Node(KGlobalQualifiedName), Child(Child) {}
  StringView getBaseName() const override { return Child->getBaseName(); }
  void printLeft(OutputStream &S) const override {
    S += "::";
    Child->print(S);
  }
};

// Like GlobalQualifiedName but with "std::", which is likewise left out of the base name.
class StdQualifiedName final : public Node {
  Node *Child;

public:
  StdQualifiedName(Node *Child) : Node(KStdQualifiedName), Child(Child) {}
  StringView getBaseName() const override { return Child->getBaseName(); }
  void printLeft(OutputStream &S) const override {
    S += "std::";
    Child->print(S);
  }
};

/// The short and the full text of a standard-library substitution, with the
/// base names constructors and destructors take.
struct SpecialSubText {
  const char *Short;
  const char *ShortBase;
  const char *Expanded;
  const char *ExpandedBase;
};

// SSK is used as a row number without a check, so it must be one of the enumerators: string has
// the value 2 and selects the third row.
inline const SpecialSubText &getSpecialSubText(SpecialSubKind SSK) {
  static const SpecialSubText Table[] = {
      {"std::allocator", "allocator", "std::allocator", "allocator"},
      {"std::basic_string", "basic_string", "std::basic_string",
       "basic_string"},
      {"std::string", "string",
       "std::basic_string<char, std::char_traits<char>, "
       "std::allocator<char> >",
       "basic_string"},
      {"std::istream", "istream",
       "std::basic_istream<char, std::char_traits<char> >", "basic_istream"},
      {"std::ostream", "ostream",
       "std::basic_ostream<char, std::char_traits<char> >", "basic_ostream"},
      {"std::iostream", "iostream",
       "std::basic_iostream<char, std::char_traits<char> >",
       "basic_iostream"},
  };
  return Table[static_cast<unsigned>(SSK)];
}

// The long form, whose base name matches the written-out template. The constructor of the expanded
// string ends in "::basic_string", where SpecialSubstitution would give "std::string::string".
class ExpandedSpecialSubstitution final : public Node {
  SpecialSubKind SSK;

public:
  ExpandedSpecialSubstitution(SpecialSubKind SSK)
      : Node(KExpandedSpecialSubstitution), SSK(SSK) {}
  StringView getBaseName() const override {
    return getSpecialSubText(SSK).ExpandedBase;
  }
  void printLeft(OutputStream &S) const override {
    S += getSpecialSubText(SSK).Expanded;
  }
};

// The short form, such as "std::string". SSK is public, so the kind can be read to build the
// expanded node for the same substitution.
class SpecialSubstitution final : public Node {
public:
  SpecialSubKind SSK;

  SpecialSubstitution(SpecialSubKind SSK)
      : Node(KSpecialSubstitution), SSK(SSK) {}
  StringView getBaseName() const override {
    return getSpecialSubText(SSK).ShortBase;
  }
  void printLeft(OutputStream &S) const override {
    S += getSpecialSubText(SSK).Short;
  }
};

// Takes its text from the base name of the enclosing class, so scopes and template arguments are
// not repeated: for "a::X<int>" it prints "X" or "~X". Variant does not affect the text and is
// available through getVariant().
class CtorDtorName final : public Node {
  const Node *Basename;
  bool IsDtor;
  int Variant;

public:
  CtorDtorName(const Node *Basename, bool IsDtor, int Variant)
      : Node(KCtorDtorName), Basename(Basename), IsDtor(IsDtor),
        Variant(Variant) {}
  int getVariant() const { return Variant; }
  void printLeft(OutputStream &S) const override {
    if (IsDtor)
      S += "~";
    S += Basename->getBaseName();
  }
};

// A destructor named by its own node. Unlike CtorDtorName it prints that node's text instead of
// its base name, so template arguments remain: "~X<int>".
class DtorName final : public Node {
  const Node *Base;

public:
  DtorName(const Node *Base) : Node(KDtorName), Base(Base) {}
  void printLeft(OutputStream &S) const override {
    S += "~";
    Base->printLeft(S);
  }
};

// Count is inserted as it stands and may be empty, so the first such type can be "'unnamed'" and
// another "'unnamed0'".
class UnnamedTypeName final : public Node {
  StringView Count;

public:
  UnnamedTypeName(StringView Count) : Node(KUnnamedTypeName), Count(Count) {}
  void printLeft(OutputStream &S) const override {
    S += "'unnamed";
    S += Count;
    S += "'";
  }
};

class ClosureTypeName final : public Node {
  NodeArray TemplateParams;
  NodeArray Params;
  StringView Count;

public:
  ClosureTypeName(NodeArray TemplateParams, NodeArray Params, StringView Count)
      : Node(KClosureTypeName), TemplateParams(TemplateParams), Params(Params),
        Count(Count) {}
  // Kept apart from printLeft() so that LambdaExpr can show the parameters without the "'lambda'"
  // name. Template parameters appear only if there are some: "<typename $T>($T)" or just "(int)".
  void printDeclarator(OutputStream &S) const {
    if (!TemplateParams.empty()) {
      S += "<";
      TemplateParams.printWithComma(S);
      S += ">";
    }
    S += "(";
    Params.printWithComma(S);
    S += ")";
  }
  void printLeft(OutputStream &S) const override {
    S += "'lambda";
    S += Count;
    S += "'";
    printDeclarator(S);
  }
};

// Prints the bound names as one bracketed list, "[a, b]".
class StructuredBindingName final : public Node {
  NodeArray Bindings;

public:
  StructuredBindingName(NodeArray Bindings)
      : Node(KStructuredBindingName), Bindings(Bindings) {}
  void printLeft(OutputStream &S) const override {
    S += "[";
    Bindings.printWithComma(S);
    S += "]";
  }
};

// Expressions print without precedence: operands go in parentheses.

class BinaryExpr final : public Node {
  const Node *LHS;
  StringView InfixOperator;
  const Node *RHS;

public:
  BinaryExpr(const Node *LHS, StringView InfixOperator, const Node *RHS)
      : Node(KBinaryExpr), LHS(LHS), InfixOperator(InfixOperator), RHS(RHS) {}
  void printLeft(OutputStream &S) const override {
    // A bare '>' would read as the end of a template-argument list.
    bool IsGreater = InfixOperator == StringView(">");
    // For ">" the whole expression gets an extra pair of parentheses, so a and b give "((a) >
    // (b))", while "+" gives "(a) + (b)".
    if (IsGreater)
      S += "(";
    S += "(";
    LHS->print(S);
    S += ") ";
    S += InfixOperator;
    S += " (";
    RHS->print(S);
    S += ")";
    if (IsGreater)
      S += ")";
  }
};

class ArraySubscriptExpr final : public Node {
  const Node *Op1;
  const Node *Op2;

public:
  ArraySubscriptExpr(const Node *Op1, const Node *Op2)
      : Node(KArraySubscriptExpr), Op1(Op1), Op2(Op2) {}
  void printLeft(OutputStream &S) const override {
    S += "(";
    Op1->print(S);
    S += ")[";
    Op2->print(S);
    S += "]";
  }
};

class PostfixExpr final : public Node {
  const Node *Child;
  StringView Operator;

public:
  PostfixExpr(const Node *Child, StringView Operator)
      : Node(KPostfixExpr), Child(Child), Operator(Operator) {}
  void printLeft(OutputStream &S) const override {
    S += "(";
    Child->print(S);
    S += ")";
    S += Operator;
  }
};

class ConditionalExpr final : public Node {
  const Node *Cond;
  const Node *Then;
  const Node *Else;

public:
  ConditionalExpr(const Node *Cond, const Node *Then, const Node *Else)
      : Node(KConditionalExpr), Cond(Cond), Then(Then), Else(Else) {}
  void printLeft(OutputStream &S) const override {
    S += "(";
    Cond->print(S);
    S += ") ? (";
    Then->print(S);
    S += ") : (";
    Else->print(S);
    S += ")";
  }
};

class MemberExpr final : public Node {
  const Node *LHS;
  // The text of the access operator, copied between the two operands. Inside this class the field
  // hides the Node::Kind type.
  StringView Kind;
  const Node *RHS;

public:
  MemberExpr(const Node *LHS, StringView Kind, const Node *RHS)
      : Node(KMemberExpr), LHS(LHS), Kind(Kind), RHS(RHS) {}
  void printLeft(OutputStream &S) const override {
    LHS->print(S);
    S += Kind;
    RHS->print(S);
  }
};

// Prefix and Postfix contain all the punctuation, including any parentheses; nothing is added
// around the operand.
class EnclosingExpr final : public Node {
  StringView Prefix;
  const Node *Infix;
  StringView Postfix;

public:
  EnclosingExpr(StringView Prefix, const Node *Infix, StringView Postfix)
      : Node(KEnclosingExpr), Prefix(Prefix), Infix(Infix), Postfix(Postfix) {}
  void printLeft(OutputStream &S) const override {
    S += Prefix;
    Infix->print(S);
    S += Postfix;
  }
};

class CastExpr final : public Node {
  StringView CastKind;
  const Node *To;
  const Node *From;

public:
  CastExpr(StringView CastKind, const Node *To, const Node *From)
      : Node(KCastExpr), CastKind(CastKind), To(To), From(From) {}
  void printLeft(OutputStream &S) const override {
    S += CastKind;
    S += "<";
    To->print(S);
    S += ">(";
    From->print(S);
    S += ")";
  }
};

// Prints the pack's elements as the operand: for {int, char} the result is "sizeof...(int, char)".
class SizeofParamPackExpr final : public Node {
  const Node *Pack;

public:
  SizeofParamPackExpr(const Node *Pack)
      : Node(KSizeofParamPackExpr), Pack(Pack) {}
  void printLeft(OutputStream &S) const override {
    S += "sizeof...(";
    // A temporary node on the stack is enough, since nothing refers to it after the call.
    // printLeft() suffices because an expansion has no right half.
    ParameterPackExpansion PPE(Pack);
    PPE.printLeft(S);
    S += ")";
  }
};

class CallExpr final : public Node {
  const Node *Callee;
  NodeArray Args;

public:
  CallExpr(const Node *Callee, NodeArray Args)
      : Node(KCallExpr), Callee(Callee), Args(Args) {}
  void printLeft(OutputStream &S) const override {
    Callee->print(S);
    S += "(";
    Args.printWithComma(S);
    S += ")";
  }
};

// ExprList holds the placement arguments and InitList the initializers; each gets parentheses only
// if it is not empty. Placement p, type int and initializer 5 give "new (p)int(5)".
class NewExpr final : public Node {
  NodeArray ExprList;
  Node *Type;
  NodeArray InitList;
  bool IsGlobal;
  bool IsArray;

public:
  NewExpr(NodeArray ExprList, Node *Type, NodeArray InitList, bool IsGlobal,
          bool IsArray)
      : Node(KNewExpr), ExprList(ExprList), Type(Type), InitList(InitList),
        IsGlobal(IsGlobal), IsArray(IsArray) {}
  void printLeft(OutputStream &S) const override {
    if (IsGlobal)
      S += "::operator ";
    S += "new";
    if (IsArray)
      S += "[]";
    S += " ";
    if (!ExprList.empty()) {
      S += "(";
      ExprList.printWithComma(S);
      S += ")";
    }
    Type->print(S);
    if (!InitList.empty()) {
      S += "(";
      InitList.printWithComma(S);
      S += ")";
    }
  }
};

class DeleteExpr final : public Node {
  Node *Op;
  bool IsGlobal;
  bool IsArray;

public:
  DeleteExpr(Node *Op, bool IsGlobal, bool IsArray)
      : Node(KDeleteExpr), Op(Op), IsGlobal(IsGlobal), IsArray(IsArray) {}
  void printLeft(OutputStream &S) const override {
    if (IsGlobal)
      S += "::";
    S += "delete";
    if (IsArray)
      S += "[] ";
    else
      S += " ";
    Op->print(S);
  }
};

// The operand is always put in parentheses, so "-" applied to x prints "-(x)".
class PrefixExpr final : public Node {
  StringView Prefix;
  Node *Child;

public:
  PrefixExpr(StringView Prefix, Node *Child)
      : Node(KPrefixExpr), Prefix(Prefix), Child(Child) {}
  void printLeft(OutputStream &S) const override {
    S += Prefix;
    S += "(";
    Child->print(S);
    S += ")";
  }
};

// A function parameter mentioned in an expression has no name in the mangling, so it appears as
// "fp" and its number: "fp", "fp0" and so on.
class FunctionParam final : public Node {
  StringView Number;

public:
  FunctionParam(StringView Number) : Node(KFunctionParam), Number(Number) {}
  void printLeft(OutputStream &S) const override {
    S += "fp";
    S += Number;
  }
};

// Takes a list so that a conversion with several arguments fits as well: "(T)(a, b)".
class ConversionExpr final : public Node {
  const Node *Type;
  NodeArray Expressions;

public:
  ConversionExpr(const Node *Type, NodeArray Expressions)
      : Node(KConversionExpr), Type(Type), Expressions(Expressions) {}
  void printLeft(OutputStream &S) const override {
    S += "(";
    Type->print(S);
    S += ")(";
    Expressions.printWithComma(S);
    S += ")";
  }
};

class InitListExpr final : public Node {
  const Node *Ty;
  NodeArray Inits;

public:
  InitListExpr(const Node *Ty, NodeArray Inits)
      : Node(KInitListExpr), Ty(Ty), Inits(Inits) {}
  void printLeft(OutputStream &S) const override {
    // Ty is null for a list without a type, which prints as the braces alone, "{1, 2}".
    if (Ty)
      Ty->print(S);
    S += "{";
    Inits.printWithComma(S);
    S += "}";
  }
};

class FoldExpr final : public Node {
  const Node *Pack;
  // Null for a fold without an initial value.
  const Node *Init;
  StringView OperatorName;
  bool IsLeftFold;

public:
  FoldExpr(bool IsLeftFold, StringView OperatorName, const Node *Pack,
           const Node *Init)
      : Node(KFoldExpr), Pack(Pack), Init(Init), OperatorName(OperatorName),
        IsLeftFold(IsLeftFold) {}
  void printLeft(OutputStream &S) const override {
    // The elements are shown as a parenthesized list, using a temporary expansion over the pack.
    auto PrintPack = [&] {
      S += "(";
      ParameterPackExpansion(Pack).print(S);
      S += ")";
    };
    S += "(";
    // The side of the "..." tells the direction. With pack {a, b} and "+", a left fold prints
    // "(... + (a, b))" and a right fold "((a, b) + ...)". An initial value i goes at the outer
    // end: "(i + ... + (a, b))" or "((a, b) + ... + i)".
    if (IsLeftFold) {
      if (Init != nullptr) {
        Init->print(S);
        S += " ";
        S += OperatorName;
        S += " ";
      }
      S += "... ";
      S += OperatorName;
      S += " ";
      PrintPack();
    } else {
      PrintPack();
      S += " ";
      S += OperatorName;
      S += " ...";
      if (Init != nullptr) {
        S += " ";
        S += OperatorName;
        S += " ";
        Init->print(S);
      }
    }
    S += ")";
  }
};

class ThrowExpr final : public Node {
  const Node *Op;

public:
  ThrowExpr(const Node *Op) : Node(KThrowExpr), Op(Op) {}
  void printLeft(OutputStream &S) const override {
    S += "throw ";
    Op->print(S);
  }
};

class UUIDOfExpr final : public Node {
  Node *Operand;

public:
  UUIDOfExpr(Node *Operand) : Node(KUUIDOfExpr), Operand(Operand) {}
  void printLeft(OutputStream &S) const override {
    S += "__uuidof(";
    Operand->print(S);
    S += ")";
  }
};

class BoolExpr final : public Node {
  bool Value;

public:
  BoolExpr(bool Value) : Node(KBoolExpr), Value(Value) {}
  void printLeft(OutputStream &S) const override {
    S += Value ? StringView("true") : StringView("false");
  }
};

// The node holds only the literal's type, not its characters, so the type is shown in their place:
// "<char const [6]>" within quotes.
class StringLiteral final : public Node {
  const Node *Type;

public:
  StringLiteral(const Node *Type) : Node(KStringLiteral), Type(Type) {}
  void printLeft(OutputStream &S) const override {
    S += "\"<";
    Type->print(S);
    S += ">\"";
  }
};

class LambdaExpr final : public Node {
  const Node *Type;

public:
  LambdaExpr(const Node *Type) : Node(KLambdaExpr), Type(Type) {}
  void printLeft(OutputStream &S) const override {
    S += "[]";
    // Only a closure type has parameters to show, giving "[](int){...}". With a type of another
    // kind the output is "[]{...}".
    if (Type->getKind() == KClosureTypeName)
      static_cast<const ClosureTypeName *>(Type)->printDeclarator(S);
    S += "{...}";
  }
};

// Shows a value of a named type, such as an enumeration, as a cast: "(E)3".
class IntegerCastExpr final : public Node {
  const Node *Ty;
  StringView Integer;

public:
  IntegerCastExpr(const Node *Ty, StringView Integer)
      : Node(KIntegerCastExpr), Ty(Ty), Integer(Integer) {}
  void printLeft(OutputStream &S) const override {
    S += "(";
    Ty->print(S);
    S += ")";
    S += Integer;
  }
};

class IntegerLiteral final : public Node {
  StringView Type;
  StringView Value;

public:
  IntegerLiteral(StringView Type, StringView Value)
      : Node(KIntegerLiteral), Type(Type), Value(Value) {}
  void printLeft(OutputStream &S) const override {
    // The length of Type selects the form. Up to three characters it is a literal suffix, so "ul"
    // and 5 give "5ul"; a longer one is a type name put in front as a cast, so "short" gives
    // "(short)5". An empty Type adds nothing.
    if (Type.size() > 3) {
      S += "(";
      S += Type;
      S += ")";
    }
    // The mangling writes a minus sign as 'n', so "n3" becomes "-3".
    if (!Value.empty() && Value[0] == 'n') {
      S += "-";
      S += Value.dropFront(1);
    } else {
      S += Value;
    }
    if (Type.size() <= 3)
      S += Type;
  }
};

/// The digit count, buffer size and format of each floating literal type.
template <class Float> struct FloatData;
// Eight hex digits make the four bytes of a float. "%a" prints the exact value in hexadecimal, and
// the "f" after it is the literal's suffix. The longest finite result, such as
// "-0x1.fffffep+127f", has 17 characters and fits the buffer.
template <> struct FloatData<float> {
  static constexpr size_t MangledSize = 8;
  static constexpr size_t MaxDemangledSize = 24;
  static constexpr const char *Spec = "%af";
  static constexpr Node::Kind NodeKind = Node::KFloatLiteral;
};
template <> struct FloatData<double> {
  static constexpr size_t MangledSize = 16;
  static constexpr size_t MaxDemangledSize = 32;
  static constexpr const char *Spec = "%a";
  static constexpr Node::Kind NodeKind = Node::KDoubleLiteral;
};
// Twenty digits make ten bytes, the x87 extended format. In "%LaL" the first L is the length
// modifier for long double and the last one is printed as the suffix.
template <> struct FloatData<long double> {
  static constexpr size_t MangledSize = 20;
  static constexpr size_t MaxDemangledSize = 40;
  static constexpr const char *Spec = "%LaL";
  static constexpr Node::Kind NodeKind = Node::KLongDoubleLiteral;
};

// The argument must be a hex digit, since there is no error result. Both cases of letter are
// accepted: 'b' and 'B' give 11.
inline unsigned hexDigitValue(char C) {
  if (C >= '0' && C <= '9')
    return static_cast<unsigned>(C - '0');
  if (C >= 'a' && C <= 'f')
    return static_cast<unsigned>(C - 'a' + 10);
  return static_cast<unsigned>(C - 'A' + 10);
}

template <class Float> class FloatLiteralImpl : public Node {
  StringView Contents;

public:
  FloatLiteralImpl(StringView Contents)
      : Node(FloatData<Float>::NodeKind), Contents(Contents) {}
  void printLeft(OutputStream &S) const override {
    constexpr size_t N = FloatData<Float>::MangledSize;
    // With too few digits there is no complete value to rebuild, so nothing is printed.
    if (Contents.size() < N)
      return;
    // The digits spell the value's bytes, most significant first.
    unsigned char Bytes[sizeof(Float)] = {};
    for (size_t I = 0; I != N / 2; ++I) {
      unsigned Hi = hexDigitValue(Contents[2 * I]);
      unsigned Lo = hexDigitValue(Contents[2 * I + 1]);
      // Filled from the end, which turns the most-significant-first digits into little-endian
      // order. For the float "3f800000" the pair "3f" goes to Bytes[3] and "80" to Bytes[2]; on a
      // little-endian host that is 1.0, printed as "0x1p+0f". Bytes not covered by digits keep
      // their initial zero.
      Bytes[N / 2 - 1 - I] = static_cast<unsigned char>((Hi << 4) | Lo);
    }
    Float Value;
    // Copying the bytes is the defined way to reinterpret them as a Float; reading them through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&Value, Bytes, sizeof(Float));
    char Num[FloatData<Float>::MaxDemangledSize] = {0};
    int N2 = std::snprintf(Num, sizeof(Num), FloatData<Float>::Spec, Value);
    if (N2 < 0)
      return;
    size_t Len = static_cast<size_t>(N2);
    // snprintf returns the length the full text would have had, which can exceed the buffer. The
    // length is cut to the characters really stored, without the terminating zero.
    if (Len >= sizeof(Num))
      Len = sizeof(Num) - 1;
    S += StringView(Num, Num + Len);
  }
};

using FloatLiteral = FloatLiteralImpl<float>;
using DoubleLiteral = FloatLiteralImpl<double>;
using LongDoubleLiteral = FloatLiteralImpl<long double>;

// A designated initializer, for an array element "[i]" or a field ".x", followed by its value.
class BracedExpr final : public Node {
  const Node *Elem;
  const Node *Init;
  bool IsArray;

public:
  BracedExpr(const Node *Elem, const Node *Init, bool IsArray)
      : Node(KBracedExpr), Elem(Elem), Init(Init), IsArray(IsArray) {}
  void printLeft(OutputStream &S) const override {
    if (IsArray) {
      S += "[";
      Elem->print(S);
      S += "]";
    } else {
      S += ".";
      Elem->print(S);
    }
    // Chained designators share a single " = ", written by the innermost one. Field a holding
    // element 0 holding 1 prints ".a", then "[0]", then " = 1".
    if (Init->getKind() != KBracedExpr && Init->getKind() != KBracedRangeExpr)
      S += " = ";
    Init->print(S);
  }
};

// The range form of an array designator, "[0 ... 3] = 1". It follows the same rule as BracedExpr
// for leaving out " = " before another designator.
class BracedRangeExpr final : public Node {
  const Node *First;
  const Node *Last;
  const Node *Init;

public:
  BracedRangeExpr(const Node *First, const Node *Last, const Node *Init)
      : Node(KBracedRangeExpr), First(First), Last(Last), Init(Init) {}
  void printLeft(OutputStream &S) const override {
    S += "[";
    First->print(S);
    S += " ... ";
    Last->print(S);
    S += "]";
    if (Init->getKind() != KBracedExpr && Init->getKind() != KBracedRangeExpr)
      S += " = ";
    Init->print(S);
  }
};

} // namespace itanium_demangle
} // namespace oxil

#endif // OXIL_DEMANGLE_ITANIUMNODES_H
