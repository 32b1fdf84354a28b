//===- Compiler.h - Compiler-specific macros --------------------*- C++ -*-===//
//
// Macros every support header may use to tell the compiler about branch
// likelihood, inlining and allocation results. Only GCC-compatible
// compilers are supported, so each macro maps onto one attribute.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_COMPILER_H
#define OXIL_SUPPORT_COMPILER_H

/// Branch hints for conditions that almost never (or almost always) hold.
#define OXIL_LIKELY(EXPR) __builtin_expect(static_cast<bool>(EXPR), true)
#define OXIL_UNLIKELY(EXPR) __builtin_expect(static_cast<bool>(EXPR), false)

#define OXIL_ATTRIBUTE_ALWAYS_INLINE inline __attribute__((always_inline))
#define OXIL_ATTRIBUTE_NOINLINE __attribute__((noinline))
#define OXIL_ATTRIBUTE_RETURNS_NONNULL __attribute__((returns_nonnull))
/// The result points at fresh memory no other pointer aliases.
#define OXIL_ATTRIBUTE_RETURNS_NOALIAS __attribute__((malloc))
#define OXIL_ATTRIBUTE_UNUSED __attribute__((unused))
#define OXIL_NODISCARD [[nodiscard]]

#endif // OXIL_SUPPORT_COMPILER_H
