/* Stand-in for the compiler's stdbool.h, for scripts/realcode-pp. */
#ifndef QUORL_STANDIN_STDBOOL_H
#define QUORL_STANDIN_STDBOOL_H
#ifndef __cplusplus
#define bool _Bool
#define true 1
#define false 0
#endif
#define __bool_true_false_are_defined 1
#endif
