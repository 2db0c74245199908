#include "window/CardBook.h"
