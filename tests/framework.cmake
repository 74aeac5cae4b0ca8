# Tests of the framework layer.
