/* Stand-in for the compiler's stdarg.h, for scripts/realcode-pp. */
#ifndef QUORL_STANDIN_STDARG_H
#define QUORL_STANDIN_STDARG_H
/* Maps the standard variable-argument names onto compiler builtins; the type also gets
   __gnuc_va_list, the name glibc headers use. */
typedef __builtin_va_list va_list;
typedef __builtin_va_list __gnuc_va_list;
#define va_start(ap, last) __builtin_va_start(ap, last)
#define va_end(ap) __builtin_va_end(ap)
#define va_arg(ap, type) __builtin_va_arg(ap, type)
#define va_copy(d, s) __builtin_va_copy(d, s)
#endif
