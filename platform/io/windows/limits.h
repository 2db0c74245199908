#pragma once

// A name within a folder is at most 255 characters on NTFS too.
#include_next <limits.h>

#define NAME_MAX 255
