#include "SqlQuote.h"
