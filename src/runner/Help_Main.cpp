#include "runner/Help_Main.h"

#include "runner/Runner_Format.h"
#include "runner/Support_Record.h"

CGameInformation g_GameInformation;

bool ReadGameInformation(CStream& s) {
  if (ReadInt(s) != format::kGameInformationVersion) return false;
  CGameInformation info;
  CRecordReader reader(s);
  VisitGameInformation(info, reader);
  g_GameInformation = std::move(info);
  return true;
}
