#include "LinU.h"
