/*
 * Defines the three shared records, which are default-initialized before main runs.
 */
#include "runner/Runner_Global.h"

CGameSettings g_Settings;
CGameIdentity g_Game;
CContainerState g_Container;
