// The sprite functions of the language.
#pragma once

void RegisterSpriteFunctions();
