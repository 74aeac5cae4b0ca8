# Tests of the people and lending-record forms.
