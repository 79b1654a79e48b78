// The language's popup menus and system dialogs: show_menu, show_menu_pos,
// get_color, get_open_filename, get_save_filename, get_directory and
// get_directory_alt. Each is modal and clears the input state once closed.
#pragma once

// Enters the menu and dialog functions into the function table.
void RegisterDialogFunctions();
