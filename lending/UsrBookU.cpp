#include "UsrBookU.h"
