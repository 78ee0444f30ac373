#include "decimal/decimal.h"
