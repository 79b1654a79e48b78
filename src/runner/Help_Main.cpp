#include "runner/Help_Main.h"

#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

CGameInformation g_GameInformation;

bool ReadGameInformation(CStream& s) {
  if (ReadInt(s) != format::kGameInformationVersion) return false;
  CGameInformation info;
  info.backgroundColor = ReadInt(s);
  info.showInGameWindow = ReadBool(s);
  info.caption = ReadString(s);
  info.left = ReadInt(s);
  info.top = ReadInt(s);
  info.width = ReadInt(s);
  info.height = ReadInt(s);
  info.showBorder = ReadBool(s);
  info.sizeable = ReadBool(s);
  info.stayOnTop = ReadBool(s);
  info.pauseGame = ReadBool(s);
  CStream text = ReadCompressed(s);
  info.text.assign(reinterpret_cast<const char*>(text.Data()), text.Size());
  g_GameInformation = std::move(info);
  return true;
}
