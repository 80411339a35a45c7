// Console output through DOS.
#pragma once

#include "platform/machine.h"

// Prints a text ending in '$' (not printed) through DOS function 9.
void print_dos(pc::Machine& m, const char* text);
// Prints one character through DOS function 2.
void print_char(pc::Machine& m, char c);
