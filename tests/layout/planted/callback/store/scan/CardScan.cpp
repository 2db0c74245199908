#include "store/CardStore.h"
