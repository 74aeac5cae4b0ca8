#include "UsrBookOverU.h"
