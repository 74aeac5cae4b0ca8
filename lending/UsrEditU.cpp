#include "UsrEditU.h"
