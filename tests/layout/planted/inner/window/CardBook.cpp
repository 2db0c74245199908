#include "store/rewrite/FileChanges.h"
