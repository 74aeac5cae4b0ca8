#include "BookEditU.h"
