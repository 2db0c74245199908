#pragma once

// The POSIX open flags the file layer passes, which Windows' C library
// lacks; WindowsCalls.cpp gives each its meaning there.
#include_next <fcntl.h>

#define O_CLOEXEC O_NOINHERIT
#define O_NONBLOCK 0x10000
#define O_NOFOLLOW 0x20000
#define O_DIRECTORY 0x40000
#define O_NOCTTY 0

#define LOCK_EX 2
#define LOCK_NB 4
