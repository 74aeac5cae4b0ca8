#include "UsrU.h"
