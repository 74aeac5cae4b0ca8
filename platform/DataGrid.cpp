#include "DataGrid.h"
