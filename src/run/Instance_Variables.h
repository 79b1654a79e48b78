// The built-in variables of instances.
#pragma once

// Enters the instance variables into the built-in table, in table order;
// they come before every other built-in variable.
void RegisterInstanceVariables();
