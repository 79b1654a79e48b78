// The fourth compile phase: `var` binding, simple variables and constant
// folding; then the interpreter's preparation of the final tree.
#pragma once

class CCode;

// False after an error was recorded.
bool ResolveCode(CCode& code);
// Works out each node's operation and the `var` slots of the code.
void PrepareCode(CCode& code);
