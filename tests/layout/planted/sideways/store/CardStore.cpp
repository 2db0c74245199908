#include "resources/Pictures.h"
