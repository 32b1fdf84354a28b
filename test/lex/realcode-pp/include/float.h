/* Stand-in for the compiler's float.h, for scripts/realcode-pp. */
#ifndef QUORL_STANDIN_FLOAT_H
#define QUORL_STANDIN_FLOAT_H
/* Describes float and double by the limits of IEEE 754 single and double precision with radix 2;
   long double gets no macros. */
#define FLT_RADIX 2
#define FLT_MANT_DIG 24
#define DBL_MANT_DIG 53
#define FLT_DIG 6
#define DBL_DIG 15
#define FLT_EPSILON 1.19209290e-7F
#define DBL_EPSILON 2.2204460492503131e-16
#define FLT_MAX 3.40282347e+38F
#define DBL_MAX 1.7976931348623157e+308
#define FLT_MIN 1.17549435e-38F
#define DBL_MIN 2.2250738585072014e-308
#endif
