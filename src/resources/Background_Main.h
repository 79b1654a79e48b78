#pragma once

#include "resources/Resource_Records.h"
#include "resources/Resource_Table.h"

class CBackground : public records::BackgroundData {
public:
  int32_t texture = -1;
};

extern CResourceTable<CBackground> g_Backgrounds;
