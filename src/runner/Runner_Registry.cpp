/*
 * Registers the runtime's built-in constants, variables and functions in one pass, one
 * registration function per area.
 */
#include "runner/Runner_Registry.h"

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "functions/Function_Action.h"
#include "functions/Function_Data_Structures.h"
#include "functions/Function_Date.h"
#include "functions/Function_Dialogs.h"
#include "functions/Function_File.h"
#include "functions/Function_Dynamic.h"
#include "functions/Function_Math.h"
#include "functions/Function_Registry.h"
#include "functions/Function_String.h"
#include "functions/Function_System.h"
#include "graphics/Function_Draw.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Function_Text.h"
#include "graphics/Function_Window.h"
#include "graphics/Room_Draw.h"
#include "graphics3d/Function_3D.h"
#include "motion/Function_Planning.h"
#include "motion/Motion_Main.h"
#include "multiplayer/Function_DPlay.h"
#include "particles/Function_Particles.h"
#include "resources/Function_Background.h"
#include "resources/Function_Font.h"
#include "resources/Function_Object.h"
#include "resources/Function_Path.h"
#include "resources/Function_Room.h"
#include "resources/Function_Script.h"
#include "resources/Function_SoundResource.h"
#include "resources/Function_Sprite.h"
#include "resources/Function_TimeLine.h"
#include "run/Event_Main.h"
#include "run/Input_State.h"
#include "run/Instance_Main.h"
#include "run/Function_Score.h"
#include "run/Run_Main.h"
#include "functions/Function_Interaction.h"
#include "runner/Function_Help.h"
#include "runner/Runner_Splash.h"
#include "sound/Function_Sound.h"

void RegisterBuiltins() {
  // The static flag turns every call after the first into a no-op, so registering twice never adds
  // an entry twice.
  static bool done = false;
  if (done) return;
  done = true;
  // Constants and built-in variables are registered before any function area.
  DefineBuiltinConstants();
  RegisterBuiltinVariables();
  RegisterCodeFunctions();
  RegisterMathFunctions();
  RegisterStringFunctions();
  RegisterDataStructureFunctions();
  RegisterFileFunctions();
  RegisterEventFunctions();
  RegisterInstanceFunctions();
  RegisterRunFunctions();
  RegisterRoomDrawFunctions();
  RegisterMotionFunctions();
  RegisterPlanningFunctions();
  RegisterInputFunctions();
  RegisterGraphicsFunctions();
  RegisterWindowFunctions();
  RegisterDrawFunctions();
  RegisterTextFunctions();
  RegisterD3DFunctions();
  RegisterSoundFunctions();
  RegisterCDFunctions();
  RegisterSpriteFunctions();
  RegisterBackgroundFunctions();
  RegisterFontFunctions();
  RegisterSoundResourceFunctions();
  RegisterPathFunctions();
  RegisterScriptFunctions();
  RegisterTimeLineFunctions();
  RegisterObjectFunctions();
  RegisterRoomFunctions();
  RegisterScoreFunctions();
  RegisterHelpFunctions();
  RegisterInteractionFunctions();
  RegisterSplashFunctions();
  RegisterDialogFunctions();
  RegisterDateFunctions();
  RegisterRegistryFunctions();
  RegisterSystemFunctions();
  RegisterDynamicFunctions();
  RegisterParticleFunctions();
  RegisterMultiplayerFunctions();
  // The actions call the functions above.
  RegisterActionFunctions();
}
