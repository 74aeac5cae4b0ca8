# Tests of the catalogue, the item editor, lend-out and return.
