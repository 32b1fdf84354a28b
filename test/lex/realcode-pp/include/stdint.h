/* Stand-in for the compiler's stdint.h wrapper: the C library's own. */
#include_next <stdint.h>
