// The display, window, mouse and screen functions of the language.
#pragma once

void RegisterWindowFunctions();
