#pragma once

// Windows' C library has owners in struct stat (st_uid, a short) but no
// type for them.
#include_next <sys/types.h>

typedef short uid_t;
