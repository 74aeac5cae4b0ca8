#include "LioU.h"
