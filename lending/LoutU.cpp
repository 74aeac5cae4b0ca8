#include "LoutU.h"
