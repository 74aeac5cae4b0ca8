#include "DateConv.h"
