// The language's high-score functions: the settings of the table window,
// showing it, adding and reading places, and drawing the table in a room.
#pragma once

// Enters the highscore_ functions and draw_highscore into the function
// table.
void RegisterScoreFunctions();
