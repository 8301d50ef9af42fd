// placeholder
#include "karvona/karvona.h"
