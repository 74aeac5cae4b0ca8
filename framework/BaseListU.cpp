#include "BaseListU.h"
