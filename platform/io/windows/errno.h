#pragma once

// A quota is no separate error on Windows; the number only keeps the POSIX
// table of error codes whole.
#include_next <errno.h>

#define EDQUOT 122
