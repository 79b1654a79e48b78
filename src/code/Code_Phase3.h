// The third compile phase: the grammar, from classified tokens to the tree.
#pragma once

#include "code/Code_Phase2.h"

class CCode;

// Parses the tokens as the code's kind (program or expression) into its
// root. False after a syntax error was recorded.
bool ParseCode(CCode& code, const RTokenList2& tokens);
