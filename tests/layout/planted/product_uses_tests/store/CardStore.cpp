#include "tests/store/CardFolder.h"
