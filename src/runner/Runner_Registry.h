// Entering the built-in functions, variables and constants into their
// tables, once, before any code is compiled. Function and variable numbers
// follow from this order.
#pragma once

void RegisterBuiltins();
