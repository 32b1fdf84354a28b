//===- SmallVector.h - Vectors with inline storage --------------*- C++ -*-===//
//
// The default sequence container: a growable array whose first N elements
// live inside the object, so short sequences never touch the heap.
// SmallVectorImpl is the interface without N that functions take by
// reference; the character form with text helpers is in SmallString.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_SMALLVECTOR_H
#define OXIL_SUPPORT_SMALLVECTOR_H

#include "support/Compiler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace oxil {

/// The header of every small vector: element pointer, then 32-bit size and
/// capacity, both counted in elements.
class SmallVectorBase {
protected:
  void *BeginX;
  uint32_t Size = 0, Capacity;

  /// The largest size and capacity a small vector can have.
  static constexpr size_t SizeTypeMax() { return UINT32_MAX; }

  SmallVectorBase() = delete;
  SmallVectorBase(void *FirstEl, size_t TotalCapacity)
      : BeginX(FirstEl), Capacity(static_cast<uint32_t>(TotalCapacity)) {}

  /// Allocates a block for the general growth rule and returns it with its
  /// capacity in NewCapacity; the elements are not moved.
  void *mallocForGrow(void *FirstEl, size_t MinSize, size_t TSize,
                      size_t &NewCapacity);

public:
  /// The growth rule of trivially copyable elements: capacity 2C + 1 (at
  /// least MinSize), relocated with one byte copy or one realloc.
  void grow_pod(void *FirstEl, size_t MinSize, size_t TSize);

  size_t size() const { return Size; }
  size_t capacity() const { return Capacity; }
  OXIL_NODISCARD bool empty() const { return !Size; }

  /// Sets the size without constructing or destroying anything.
  void set_size(size_t N) { Size = static_cast<uint32_t>(N); }
};

/// Where the inline buffer of a SmallVector<T, N> starts, whatever N is.
template <class T, typename = void> struct SmallVectorAlignmentAndSize {
  alignas(SmallVectorBase) char Base[sizeof(SmallVectorBase)];
  alignas(T) char FirstEl[sizeof(T)];
};

/// The operations shared by both element classes.
template <typename T, typename = void>
class SmallVectorTemplateCommon : public SmallVectorBase {
  using Base = SmallVectorBase;

protected:
  /// The address of the inline buffer: right after the header.
  void *getFirstEl() const {
    return const_cast<void *>(reinterpret_cast<const void *>(
        reinterpret_cast<const char *>(this) +
        offsetof(SmallVectorAlignmentAndSize<T>, FirstEl)));
  }

  SmallVectorTemplateCommon(size_t Size) : Base(getFirstEl(), Size) {}

  /// Points back at the inline buffer with size and capacity 0.
  void resetToSmall() {
    this->BeginX = getFirstEl();
    this->Size = this->Capacity = 0;
  }

  /// True when Elt points into the current elements.
  bool isReferenceToStorage(const void *V) const {
    const T *Elt = static_cast<const T *>(V);
    return !std::less<const T *>()(Elt, this->begin()) &&
           std::less<const T *>()(Elt, this->end());
  }

  /// Grows to hold N elements when needed; when Elt refers into the vector,
  /// returns its address after growth, else Elt itself.
  template <class U>
  static const T *reserveForParamAndGetAddressImpl(U *This, const T &Elt,
                                                   size_t N) {
    size_t NewSize = This->size() + N;
    if (OXIL_LIKELY(NewSize <= This->capacity()))
      return &Elt;
    bool ReferencesStorage = false;
    size_t Index = 0;
    if (This->isReferenceToStorage(&Elt)) {
      ReferencesStorage = true;
      Index = &Elt - This->begin();
    }
    This->grow(NewSize);
    return ReferencesStorage ? This->begin() + Index : &Elt;
  }

public:
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using value_type = T;
  using iterator = T *;
  using const_iterator = const T *;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using reference = T &;
  using const_reference = const T &;
  using pointer = T *;
  using const_pointer = const T *;

  using Base::capacity;
  using Base::empty;
  using Base::size;

  /// True while the elements live in the inline buffer.
  bool isSmall() const { return this->BeginX == getFirstEl(); }

  iterator begin() { return static_cast<iterator>(this->BeginX); }
  const_iterator begin() const { return static_cast<const_iterator>(this->BeginX); }
  iterator end() { return begin() + size(); }
  const_iterator end() const { return begin() + size(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  size_type size_in_bytes() const { return size() * sizeof(T); }
  size_type max_size() const {
    return std::min(this->SizeTypeMax(), size_type(-1) / sizeof(T));
  }
  size_t capacity_in_bytes() const { return capacity() * sizeof(T); }

  pointer data() { return pointer(begin()); }
  const_pointer data() const { return const_pointer(begin()); }

  reference operator[](size_type Idx) { return begin()[Idx]; }
  const_reference operator[](size_type Idx) const { return begin()[Idx]; }

  reference front() { return begin()[0]; }
  const_reference front() const { return begin()[0]; }
  reference back() { return end()[-1]; }
  const_reference back() const { return end()[-1]; }
};

/// Elements that need move construction and destruction to relocate:
/// growth to the next power of two above C + 2.
template <typename T, bool = std::is_trivially_copyable<T>::value>
class SmallVectorTemplateBase : public SmallVectorTemplateCommon<T> {
  friend class SmallVectorTemplateCommon<T>;

protected:
  static constexpr bool TakesParamByValue = false;
  using ValueParamT = const T &;

  SmallVectorTemplateBase(size_t Size) : SmallVectorTemplateCommon<T>(Size) {}

  /// Destroys [S, E) from the last element to the first.
  static void destroy_range(T *S, T *E) {
    while (S != E) {
      --E;
      E->~T();
    }
  }

  template <typename It1, typename It2>
  static void uninitialized_move(It1 I, It1 E, It2 Dest) {
    std::uninitialized_copy(std::make_move_iterator(I),
                            std::make_move_iterator(E), Dest);
  }

  template <typename It1, typename It2>
  static void uninitialized_copy(It1 I, It1 E, It2 Dest) {
    std::uninitialized_copy(I, E, Dest);
  }

  /// The general growth rule; MinSize 0 means no minimum.
  void grow(size_t MinSize = 0) {
    size_t NewCapacity;
    T *NewElts = static_cast<T *>(this->mallocForGrow(
        this->getFirstEl(), MinSize, sizeof(T), NewCapacity));
    this->uninitialized_move(this->begin(), this->end(), NewElts);
    destroy_range(this->begin(), this->end());
    if (!this->isSmall())
      std::free(this->begin());
    this->BeginX = NewElts;
    this->Capacity = static_cast<uint32_t>(NewCapacity);
  }

  const T *reserveForParamAndGetAddress(const T &Elt, size_t N = 1) {
    return this->reserveForParamAndGetAddressImpl(this, Elt, N);
  }
  T *reserveForParamAndGetAddress(T &Elt, size_t N = 1) {
    return const_cast<T *>(this->reserveForParamAndGetAddressImpl(this, Elt, N));
  }

  static T &&forward_value_param(T &&V) { return std::move(V); }
  static const T &forward_value_param(const T &V) { return V; }

public:
  void push_back(const T &Elt) {
    const T *EltPtr = reserveForParamAndGetAddress(Elt);
    ::new ((void *)this->end()) T(*EltPtr);
    this->set_size(this->size() + 1);
  }

  void push_back(T &&Elt) {
    T *EltPtr = reserveForParamAndGetAddress(Elt);
    ::new ((void *)this->end()) T(std::move(*EltPtr));
    this->set_size(this->size() + 1);
  }

  void pop_back() {
    this->set_size(this->size() - 1);
    this->end()->~T();
  }

  template <typename... ArgTypes> T &growAndEmplaceBack(ArgTypes &&...Args) {
    // The arguments may refer into the vector: construct the new element in
    // the new block before the old elements are moved and released.
    size_t NewCapacity;
    T *NewElts = static_cast<T *>(this->mallocForGrow(
        this->getFirstEl(), this->size() + 1, sizeof(T), NewCapacity));
    ::new ((void *)(NewElts + this->size())) T(std::forward<ArgTypes>(Args)...);
    this->uninitialized_move(this->begin(), this->end(), NewElts);
    destroy_range(this->begin(), this->end());
    if (!this->isSmall())
      std::free(this->begin());
    this->BeginX = NewElts;
    this->Capacity = static_cast<uint32_t>(NewCapacity);
    this->set_size(this->size() + 1);
    return this->back();
  }
};

/// Trivially copyable elements: relocated with byte copies, growth 2C + 1.
template <typename T>
class SmallVectorTemplateBase<T, true> : public SmallVectorTemplateCommon<T> {
  friend class SmallVectorTemplateCommon<T>;

protected:
  // Small trivially copyable values are passed by value, which also makes
  // an argument that refers into the vector safe across growth.
  static constexpr bool TakesParamByValue = sizeof(T) <= 2 * sizeof(void *);
  using ValueParamT =
      typename std::conditional<TakesParamByValue, T, const T &>::type;

  SmallVectorTemplateBase(size_t Size) : SmallVectorTemplateCommon<T>(Size) {}

  static void destroy_range(T *, T *) {}

  template <typename It1, typename It2>
  static void uninitialized_move(It1 I, It1 E, It2 Dest) {
    uninitialized_copy(I, E, Dest);
  }

  template <typename It1, typename It2>
  static void uninitialized_copy(It1 I, It1 E, It2 Dest) {
    std::uninitialized_copy(I, E, Dest);
  }

  template <typename T1, typename T2>
  static void uninitialized_copy(
      T1 *I, T1 *E, T2 *Dest,
      typename std::enable_if<std::is_same<typename std::remove_const<T1>::type,
                                           T2>::value>::type * = nullptr) {
    if (I != E)
      std::memcpy(reinterpret_cast<void *>(Dest), I, (E - I) * sizeof(T));
  }

  /// The trivial growth rule; MinSize 0 means no minimum.
  void grow(size_t MinSize = 0) {
    this->grow_pod(this->getFirstEl(), MinSize, sizeof(T));
  }

  const T *reserveForParamAndGetAddress(const T &Elt, size_t N = 1) {
    return this->reserveForParamAndGetAddressImpl(this, Elt, N);
  }
  T *reserveForParamAndGetAddress(T &Elt, size_t N = 1) {
    return const_cast<T *>(this->reserveForParamAndGetAddressImpl(this, Elt, N));
  }

  static ValueParamT forward_value_param(ValueParamT V) { return V; }

public:
  void push_back(ValueParamT Elt) {
    const T *EltPtr = reserveForParamAndGetAddress(Elt);
    std::memcpy(reinterpret_cast<void *>(this->end()), EltPtr, sizeof(T));
    this->set_size(this->size() + 1);
  }

  void pop_back() { this->set_size(this->size() - 1); }

  template <typename... ArgTypes> T &growAndEmplaceBack(ArgTypes &&...Args) {
    // Build the value before growing: an argument may refer into the vector.
    push_back(T(std::forward<ArgTypes>(Args)...));
    return this->back();
  }
};

/// The size-independent interface of SmallVector.
template <typename T>
class SmallVectorImpl : public SmallVectorTemplateBase<T> {
  using SuperClass = SmallVectorTemplateBase<T>;

public:
  using iterator = typename SuperClass::iterator;
  using const_iterator = typename SuperClass::const_iterator;
  using reference = typename SuperClass::reference;
  using size_type = typename SuperClass::size_type;

protected:
  using SmallVectorTemplateBase<T>::TakesParamByValue;
  using ValueParamT = typename SuperClass::ValueParamT;

  explicit SmallVectorImpl(unsigned N) : SmallVectorTemplateBase<T>(N) {}

  /// Takes RHS's heap block, leaving RHS empty on its inline buffer.
  void assignRemote(SmallVectorImpl &&RHS) {
    this->destroy_range(this->begin(), this->end());
    if (!this->isSmall())
      std::free(this->begin());
    this->BeginX = RHS.BeginX;
    this->Size = RHS.Size;
    this->Capacity = RHS.Capacity;
    RHS.resetToSmall();
  }

  /// Gives a vector left on its inline buffer by a move its inline room
  /// (N elements) back.
  void restoreInlineCapacity(size_t N) {
    if (this->isSmall() && this->Capacity < N)
      this->Capacity = static_cast<uint32_t>(N);
  }

  ~SmallVectorImpl() {
    // Elements were destroyed by SmallVector's destructor.
    if (!this->isSmall())
      std::free(this->begin());
  }

public:
  SmallVectorImpl(const SmallVectorImpl &) = delete;

  /// Destroys every element, last first; the storage stays allocated.
  void clear() {
    this->destroy_range(this->begin(), this->end());
    this->Size = 0;
  }

private:
  template <bool ForOverwrite> void resizeImpl(size_type N) {
    if (N == this->size())
      return;
    if (N < this->size()) {
      this->truncate(N);
      return;
    }
    this->reserve(N);
    for (auto I = this->end(), E = this->begin() + N; I != E; ++I)
      if (ForOverwrite)
        new (&*I) T;
      else
        new (&*I) T();
    this->set_size(N);
  }

public:
  /// Shrinks (destroying the excess) or grows with value-initialised
  /// elements.
  void resize(size_type N) { resizeImpl<false>(N); }

  /// Like resize, but new trivial elements are left uninitialised.
  void resize_for_overwrite(size_type N) { resizeImpl<true>(N); }

  /// Destroys the elements from index N on.
  void truncate(size_type N) {
    this->destroy_range(this->begin() + N, this->end());
    this->set_size(N);
  }

  void resize(size_type N, ValueParamT NV) {
    if (N == this->size())
      return;
    if (N < this->size()) {
      this->truncate(N);
      return;
    }
    this->append(N - this->size(), NV);
  }

  /// Makes room for N elements without changing the size.
  void reserve(size_type N) {
    if (this->capacity() < N)
      this->grow(N);
  }

  void pop_back_n(size_type NumItems) {
    this->destroy_range(this->end() - NumItems, this->end());
    this->set_size(this->size() - NumItems);
  }

  /// Removes the last element and returns it.
  OXIL_NODISCARD T pop_back_val() {
    T Result = std::move(this->back());
    this->pop_back();
    return Result;
  }

  void swap(SmallVectorImpl &RHS);

  /// Appends the range [in_start, in_end), which must not lie inside this
  /// vector.
  template <typename in_iter,
            typename = typename std::enable_if<std::is_convertible<
                typename std::iterator_traits<in_iter>::iterator_category,
                std::input_iterator_tag>::value>::type>
  void append(in_iter in_start, in_iter in_end) {
    size_type NumInputs = std::distance(in_start, in_end);
    if (NumInputs > this->capacity() - this->size())
      this->grow(this->size() + NumInputs);
    this->uninitialized_copy(in_start, in_end, this->end());
    this->set_size(this->size() + NumInputs);
  }

  /// Appends NumInputs copies of Elt, which may refer into this vector.
  void append(size_type NumInputs, ValueParamT Elt) {
    const T *EltPtr = this->reserveForParamAndGetAddress(Elt, NumInputs);
    std::uninitialized_fill_n(this->end(), NumInputs, *EltPtr);
    this->set_size(this->size() + NumInputs);
  }

  void append(std::initializer_list<T> IL) { append(IL.begin(), IL.end()); }

  void append(const SmallVectorImpl &RHS) { append(RHS.begin(), RHS.end()); }

  /// Replaces the contents by NumElts copies of Elt.
  void assign(size_type NumElts, ValueParamT Elt) {
    if (NumElts > this->capacity()) {
      // Elt may be one of the elements about to be destroyed.
      T Copy(Elt);
      clear();
      this->grow(NumElts);
      std::uninitialized_fill_n(this->begin(), NumElts, Copy);
      this->set_size(NumElts);
      return;
    }
    std::fill_n(this->begin(), std::min(NumElts, this->size()), Elt);
    if (NumElts > this->size())
      std::uninitialized_fill_n(this->end(), NumElts - this->size(), Elt);
    else if (NumElts < this->size())
      this->destroy_range(this->begin() + NumElts, this->end());
    this->set_size(NumElts);
  }

  template <typename in_iter,
            typename = typename std::enable_if<std::is_convertible<
                typename std::iterator_traits<in_iter>::iterator_category,
                std::input_iterator_tag>::value>::type>
  void assign(in_iter in_start, in_iter in_end) {
    clear();
    append(in_start, in_end);
  }

  void assign(std::initializer_list<T> IL) {
    clear();
    append(IL);
  }

  void assign(const SmallVectorImpl &RHS) { assign(RHS.begin(), RHS.end()); }

  /// Removes the element at CI; returns the position it held.
  iterator erase(const_iterator CI) {
    iterator I = const_cast<iterator>(CI);
    std::move(I + 1, this->end(), I);
    this->pop_back();
    return I;
  }

  /// Removes [CS, CE); returns the position of the first removed element.
  iterator erase(const_iterator CS, const_iterator CE) {
    iterator S = const_cast<iterator>(CS);
    iterator E = const_cast<iterator>(CE);
    // An empty range would move every later element onto itself.
    if (S == E)
      return S;
    iterator I = std::move(E, this->end(), S);
    this->destroy_range(I, this->end());
    this->set_size(I - this->begin());
    return S;
  }

private:
  template <class ArgType> iterator insert_one_impl(iterator I, ArgType &&Elt) {
    static_assert(
        std::is_same<typename std::remove_const<
                         typename std::remove_reference<ArgType>::type>::type,
                     T>::value,
        "ArgType must be derived from T!");

    if (I == this->end()) {
      this->push_back(std::forward<ArgType>(Elt));
      return this->end() - 1;
    }

    // Grow first, recomputing the position from its index; the address of
    // Elt follows it into the new block when it lies in this vector.
    size_t Index = I - this->begin();
    std::remove_reference_t<ArgType> *EltPtr =
        this->reserveForParamAndGetAddress(Elt);
    I = this->begin() + Index;

    ::new ((void *)this->end()) T(std::move(this->back()));
    std::move_backward(I, this->end() - 1, this->end());
    this->set_size(this->size() + 1);

    // An element at or after I has moved one place towards the end.
    static_assert(!TakesParamByValue || std::is_same<ArgType, T>::value,
                  "ArgType must be 'T' when taking by value!");
    if (!TakesParamByValue && this->isReferenceToStorage(EltPtr) && I <= EltPtr)
      ++EltPtr;

    *I = std::forward<ArgType>(*EltPtr);
    return I;
  }

public:
  iterator insert(iterator I, T &&Elt) {
    return insert_one_impl(I, this->forward_value_param(std::move(Elt)));
  }

  iterator insert(iterator I, const T &Elt) {
    return insert_one_impl(I, this->forward_value_param(Elt));
  }

  /// Inserts NumToInsert copies of Elt at I.
  iterator insert(iterator I, size_type NumToInsert, ValueParamT Elt) {
    size_t InsertElt = I - this->begin();
    if (I == this->end()) {
      append(NumToInsert, Elt);
      return this->begin() + InsertElt;
    }

    if (NumToInsert == 0)
      return I;
    const T *EltPtr = this->reserveForParamAndGetAddress(Elt, NumToInsert);
    I = this->begin() + InsertElt;

    if (size_t(this->end() - I) >= NumToInsert) {
      T *OldEnd = this->end();
      append(std::move_iterator<iterator>(this->end() - NumToInsert),
             std::move_iterator<iterator>(this->end()));
      std::move_backward(I, OldEnd - NumToInsert, OldEnd);
      if (!TakesParamByValue && I <= EltPtr && EltPtr < this->end())
        EltPtr += NumToInsert;
      std::fill_n(I, NumToInsert, *EltPtr);
      return I;
    }

    T *OldEnd = this->end();
    this->set_size(this->size() + NumToInsert);
    size_t NumOverwritten = OldEnd - I;
    this->uninitialized_move(I, OldEnd, this->end() - NumOverwritten);
    if (!TakesParamByValue && I <= EltPtr && EltPtr < this->end())
      EltPtr += NumToInsert;
    std::fill_n(I, NumOverwritten, *EltPtr);
    std::uninitialized_fill_n(OldEnd, NumToInsert - NumOverwritten, *EltPtr);
    return I;
  }

  /// Inserts the range [From, To), which must not lie inside this vector.
  template <typename ItTy,
            typename = typename std::enable_if<std::is_convertible<
                typename std::iterator_traits<ItTy>::iterator_category,
                std::input_iterator_tag>::value>::type>
  iterator insert(iterator I, ItTy From, ItTy To) {
    size_t InsertElt = I - this->begin();
    if (I == this->end()) {
      append(From, To);
      return this->begin() + InsertElt;
    }

    size_t NumToInsert = std::distance(From, To);
    // Nothing to insert; shifting by zero would move elements onto
    // themselves.
    if (NumToInsert == 0)
      return I;
    reserve(this->size() + NumToInsert);
    I = this->begin() + InsertElt;

    if (size_t(this->end() - I) >= NumToInsert) {
      // Enough elements follow: shift the tail up by NumToInsert, then
      // copy the range over the hole.
      T *OldEnd = this->end();
      append(std::move_iterator<iterator>(this->end() - NumToInsert),
             std::move_iterator<iterator>(this->end()));
      std::move_backward(I, OldEnd - NumToInsert, OldEnd);
      std::copy(From, To, I);
      return I;
    }

    // Fewer follow: move them to the end, assign over the places they left
    // and construct the rest of the range in fresh storage.
    T *OldEnd = this->end();
    this->set_size(this->size() + NumToInsert);
    size_t NumOverwritten = OldEnd - I;
    this->uninitialized_move(I, OldEnd, this->end() - NumOverwritten);
    for (T *J = I; NumOverwritten > 0; --NumOverwritten) {
      *J = *From;
      ++J;
      ++From;
    }
    this->uninitialized_copy(From, To, OldEnd);
    return I;
  }

  void insert(iterator I, std::initializer_list<T> IL) {
    insert(I, IL.begin(), IL.end());
  }

  /// Constructs an element at the end from Args; returns it.
  template <typename... ArgTypes> reference emplace_back(ArgTypes &&...Args) {
    if (OXIL_UNLIKELY(this->size() >= this->capacity()))
      return this->growAndEmplaceBack(std::forward<ArgTypes>(Args)...);
    ::new ((void *)this->end()) T(std::forward<ArgTypes>(Args)...);
    this->set_size(this->size() + 1);
    return this->back();
  }

  SmallVectorImpl &operator=(const SmallVectorImpl &RHS);
  SmallVectorImpl &operator=(SmallVectorImpl &&RHS);

  bool operator==(const SmallVectorImpl &RHS) const {
    if (this->size() != RHS.size())
      return false;
    return std::equal(this->begin(), this->end(), RHS.begin());
  }
  bool operator!=(const SmallVectorImpl &RHS) const { return !(*this == RHS); }

  bool operator<(const SmallVectorImpl &RHS) const {
    return std::lexicographical_compare(this->begin(), this->end(),
                                        RHS.begin(), RHS.end());
  }
  bool operator>(const SmallVectorImpl &RHS) const { return RHS < *this; }
  bool operator<=(const SmallVectorImpl &RHS) const { return !(*this > RHS); }
  bool operator>=(const SmallVectorImpl &RHS) const { return !(*this < RHS); }
};

template <typename T>
void SmallVectorImpl<T>::swap(SmallVectorImpl<T> &RHS) {
  if (this == &RHS)
    return;

  // Two heap blocks: swap the headers.
  if (!this->isSmall() && !RHS.isSmall()) {
    std::swap(this->BeginX, RHS.BeginX);
    std::swap(this->Size, RHS.Size);
    std::swap(this->Capacity, RHS.Capacity);
    return;
  }
  this->reserve(RHS.size());
  RHS.reserve(this->size());

  size_t NumShared = this->size();
  if (NumShared > RHS.size())
    NumShared = RHS.size();
  for (size_type i = 0; i != NumShared; ++i)
    std::swap((*this)[i], RHS[i]);

  if (this->size() > RHS.size()) {
    size_t EltDiff = this->size() - RHS.size();
    this->uninitialized_copy(this->begin() + NumShared, this->end(), RHS.end());
    RHS.set_size(RHS.size() + EltDiff);
    this->destroy_range(this->begin() + NumShared, this->end());
    this->set_size(NumShared);
  } else if (RHS.size() > this->size()) {
    size_t EltDiff = RHS.size() - this->size();
    this->uninitialized_copy(RHS.begin() + NumShared, RHS.end(), this->end());
    this->set_size(this->size() + EltDiff);
    this->destroy_range(RHS.begin() + NumShared, RHS.end());
    RHS.set_size(NumShared);
  }
}

template <typename T>
SmallVectorImpl<T> &SmallVectorImpl<T>::operator=(const SmallVectorImpl<T> &RHS) {
  if (this == &RHS)
    return *this;

  size_t RHSSize = RHS.size();
  size_t CurSize = this->size();
  if (CurSize >= RHSSize) {
    // Assign over the first elements and destroy the excess.
    iterator NewEnd;
    if (RHSSize)
      NewEnd = std::copy(RHS.begin(), RHS.begin() + RHSSize, this->begin());
    else
      NewEnd = this->begin();
    this->destroy_range(NewEnd, this->end());
    this->set_size(RHSSize);
    return *this;
  }

  if (this->capacity() < RHSSize) {
    // Nothing to keep: growing would only move elements about to be
    // overwritten.
    this->clear();
    CurSize = 0;
    this->grow(RHSSize);
  } else if (CurSize) {
    std::copy(RHS.begin(), RHS.begin() + CurSize, this->begin());
  }

  this->uninitialized_copy(RHS.begin() + CurSize, RHS.end(),
                           this->begin() + CurSize);
  this->set_size(RHSSize);
  return *this;
}

template <typename T>
SmallVectorImpl<T> &SmallVectorImpl<T>::operator=(SmallVectorImpl<T> &&RHS) {
  if (this == &RHS)
    return *this;

  if (!RHS.isSmall()) {
    this->assignRemote(std::move(RHS));
    return *this;
  }

  // RHS is inline: move its elements one by one.
  size_t RHSSize = RHS.size();
  size_t CurSize = this->size();
  if (CurSize >= RHSSize) {
    iterator NewEnd = this->begin();
    if (RHSSize)
      NewEnd = std::move(RHS.begin(), RHS.end(), NewEnd);
    this->destroy_range(NewEnd, this->end());
    this->set_size(RHSSize);
    RHS.clear();
    return *this;
  }

  if (this->capacity() < RHSSize) {
    this->clear();
    CurSize = 0;
    this->grow(RHSSize);
  } else if (CurSize) {
    std::move(RHS.begin(), RHS.begin() + CurSize, this->begin());
  }

  this->uninitialized_move(RHS.begin() + CurSize, RHS.end(),
                           this->begin() + CurSize);
  this->set_size(RHSSize);
  RHS.clear();
  return *this;
}

/// The inline buffer of N elements, aligned for T.
template <typename T, unsigned N> struct SmallVectorStorage {
  alignas(T) char InlineElts[N * sizeof(T)];
};

/// No inline room at all; the first growth always allocates.
template <typename T> struct alignas(T) SmallVectorStorage<T, 0> {};

/// The inline count used when none is given: as many elements as keep the
/// whole object within 64 bytes, at least one.
template <typename T> struct CalculateSmallVectorDefaultInlinedElements {
  static constexpr size_t PreferredSmallVectorSizeof = 64;
  static constexpr size_t PreferredInlineBytes =
      PreferredSmallVectorSizeof - sizeof(SmallVectorImpl<T>);
  static constexpr size_t NumElementsThatFit = PreferredInlineBytes / sizeof(T);
  static constexpr size_t value =
      NumElementsThatFit == 0 ? 1 : NumElementsThatFit;
};

/// A vector whose first N elements live inside the object.
template <typename T,
          unsigned N = CalculateSmallVectorDefaultInlinedElements<T>::value>
class SmallVector : public SmallVectorImpl<T>, SmallVectorStorage<T, N> {
public:
  SmallVector() : SmallVectorImpl<T>(N) {}

  ~SmallVector() {
    this->destroy_range(this->begin(), this->end());
  }

  explicit SmallVector(size_t Size, const T &Value = T())
      : SmallVectorImpl<T>(N) {
    this->assign(Size, Value);
  }

  template <typename ItTy,
            typename = typename std::enable_if<std::is_convertible<
                typename std::iterator_traits<ItTy>::iterator_category,
                std::input_iterator_tag>::value>::type>
  SmallVector(ItTy S, ItTy E) : SmallVectorImpl<T>(N) {
    this->append(S, E);
  }

  SmallVector(std::initializer_list<T> IL) : SmallVectorImpl<T>(N) {
    this->append(IL);
  }

  SmallVector(const SmallVector &RHS) : SmallVectorImpl<T>(N) {
    if (!RHS.empty())
      SmallVectorImpl<T>::operator=(RHS);
  }

  SmallVector &operator=(const SmallVector &RHS) {
    SmallVectorImpl<T>::operator=(RHS);
    return *this;
  }

  SmallVector(SmallVector &&RHS) : SmallVectorImpl<T>(N) {
    if (!RHS.empty())
      SmallVectorImpl<T>::operator=(std::move(RHS));
    RHS.restoreInlineCapacity(N);
  }

  SmallVector(SmallVectorImpl<T> &&RHS) : SmallVectorImpl<T>(N) {
    if (!RHS.empty())
      SmallVectorImpl<T>::operator=(std::move(RHS));
  }

  SmallVector(const SmallVectorImpl<T> &RHS) : SmallVectorImpl<T>(N) {
    if (!RHS.empty())
      SmallVectorImpl<T>::operator=(RHS);
  }

  SmallVector &operator=(SmallVector &&RHS) {
    SmallVectorImpl<T>::operator=(std::move(RHS));
    RHS.restoreInlineCapacity(N);
    return *this;
  }

  SmallVector &operator=(SmallVectorImpl<T> &&RHS) {
    SmallVectorImpl<T>::operator=(std::move(RHS));
    return *this;
  }

  SmallVector &operator=(const SmallVectorImpl<T> &RHS) {
    SmallVectorImpl<T>::operator=(RHS);
    return *this;
  }

  SmallVector &operator=(std::initializer_list<T> IL) {
    this->assign(IL);
    return *this;
  }
};

template <typename T, unsigned N>
inline size_t capacity_in_bytes(const SmallVector<T, N> &X) {
  return X.capacity_in_bytes();
}

} // namespace oxil

namespace std {

template <typename T>
inline void swap(oxil::SmallVectorImpl<T> &LHS, oxil::SmallVectorImpl<T> &RHS) {
  LHS.swap(RHS);
}

template <typename T, unsigned N>
inline void swap(oxil::SmallVector<T, N> &LHS, oxil::SmallVector<T, N> &RHS) {
  LHS.swap(RHS);
}

} // namespace std

#endif // OXIL_SUPPORT_SMALLVECTOR_H
