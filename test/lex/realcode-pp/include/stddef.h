/* Stand-in for the compiler's stddef.h, for scripts/realcode-pp: only what
   the preprocessor sees matters, so the types are plain. */
#ifndef QUORL_STANDIN_STDDEF_H
#define QUORL_STANDIN_STDDEF_H
typedef long ptrdiff_t;
typedef unsigned long size_t;
#ifndef __cplusplus
typedef int wchar_t;
#endif
typedef struct { long long a; long double b; } max_align_t;
#if defined(__cplusplus) && __cplusplus >= 201103L
typedef decltype(nullptr) nullptr_t;
#endif
#undef NULL
#ifdef __cplusplus
#define NULL __null
#else
#define NULL ((void *)0)
#endif
#define offsetof(t, m) __builtin_offsetof(t, m)
#endif
