#include "BookU.h"
