// The language's date functions over date values (see Support_Date.h):
// the current date and time, dates made from parts and checked, amounts
// added, parts read back, spans, comparisons, the text forms and the
// calendar questions. Integer arguments are rounded; no call fails.
#pragma once

// Enters the date functions into the function table.
void RegisterDateFunctions();
