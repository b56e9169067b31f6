' Each grouping parenthesis holds a marker on the value stack; 2048 entries fit.
