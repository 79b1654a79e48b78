/*
 * Turns the language's popup menus and system dialogs into calls on the platform UI. Each builtin
 * reads its arguments from the argument array, shows the menu or dialog and returns what was
 * picked. The colour, file and folder dialogs call ClearInputState after the dialog returns. File
 * and folder names come back as text, which is empty when nothing was picked.
 */
#include "functions/Function_Dialogs.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "functions/Support_Dialogs.h"
#include "functions/Support_Menu.h"
#include "platform/Platform_UI.h"
#include "run/Input_State.h"

namespace {

// show_menu(str, def)
KV_BUILTIN(F_ShowMenu) { args::Return(result, ShowPopupMenu(args::Text(a[0]), args::Int(a[1]))); }

// show_menu_pos(x, y, str, def)
KV_BUILTIN(F_ShowMenuPos) {
  // The position pair is built from the first two arguments, and the menu text and default come
  // after them; show_menu passes no position at all.
  args::Return(result, ShowPopupMenu(args::Text(a[2]), args::Int(a[3]), std::pair(args::Int(a[0]), args::Int(a[1]))));
}

// get_color(defcol): the colour, or -1 when cancelled. Only the three
// colour bytes of the preset count.
KV_BUILTIN(F_GetColor) {
  // Masking keeps only the low 24 bits. For example, a preset of -1 goes through Int64 and uint32
  // to 0xFFFFFFFF and ends as 0xFFFFFF.
  const uint32_t preset = static_cast<uint32_t>(args::Int64(a[0])) & 0xFFFFFF;
  const std::optional<uint32_t> color = platform::UI().Dialogs().PickColor(preset);
  ClearInputState();
  args::Return(result, color ? static_cast<double>(*color) : -1.0);
}

// This is the shared end of the name dialogs. A dialog that gives no value returns the empty
// string rather than failing.
void ReturnName(RValue& result, const std::optional<std::string>& name) {
  ClearInputState();
  args::ReturnText(result, name.value_or(std::string()));
}

// The first argument is parsed as a filter list and the second is the starting name; `save`
// chooses the save form of the dialog.
void PickFile(RValue& result, RValue* a, bool save) {
  platform::FileRequest request;
  request.save = save;
  request.filters = ParseFileFilter(args::Text(a[0]));
  request.name = args::Text(a[1]);
  ReturnName(result, platform::UI().Dialogs().PickFile(request));
}

// get_open_filename(filter, fname), get_save_filename(filter, fname)
KV_BUILTIN(F_GetOpenFilename) { PickFile(result, a, false); }
KV_BUILTIN(F_GetSaveFilename) { PickFile(result, a, true); }

// get_directory(dname)
KV_BUILTIN(F_GetDirectory) { ReturnName(result, platform::UI().Dialogs().PickDirectory(args::Text(a[0]))); }

// get_directory_alt(capt, root)
KV_BUILTIN(F_GetDirectoryAlt) {
  ReturnName(result, platform::UI().Dialogs().BrowseFolder(args::Text(a[0]), args::Text(a[1])));
}

}  // namespace

void RegisterDialogFunctions() {
  RegisterFunction("show_menu", F_ShowMenu, 2);
  RegisterFunction("show_menu_pos", F_ShowMenuPos, 4);
  RegisterFunction("get_color", F_GetColor, 1);
  RegisterFunction("get_open_filename", F_GetOpenFilename, 2);
  RegisterFunction("get_save_filename", F_GetSaveFilename, 2);
  RegisterFunction("get_directory", F_GetDirectory, 1);
  RegisterFunction("get_directory_alt", F_GetDirectoryAlt, 2);
}
