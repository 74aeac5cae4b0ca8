# Tests of the grid layer.
