/*
 * Binds the mplay_ script functions to the global g_Multiplayer object. Each builtin converts its
 * arguments with the args helpers, forwards them to one g_Multiplayer call and returns a flag,
 * number or text. Player arguments go through PlayerArg, so a name that no player has makes send,
 * receive and clear return false and count return 0, without reaching g_Multiplayer. The message
 * getters all read fields of g_Multiplayer.Current().
 */
#include "multiplayer/Function_DPlay.h"

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "multiplayer/DPlay_Main.h"
#include "platform/Platform_Net.h"

namespace {

using args::Int64;
using args::Return;
using args::ReturnFlag;
using args::ReturnText;
using args::Text;
using dplay::g_Multiplayer;

// A player argument: a string names a player (looked up in a fresh
// listing), a real is an id with 0 for everyone. Nothing for a name that
// no player has.
std::optional<uint32_t> PlayerArg(const RValue& v) {
  if (v.IsString()) return g_Multiplayer.PlayerByName(Text(v));
  // Any value that is not a string is taken as an id, with no check that such a player exists.
  return static_cast<uint32_t>(Int64(v));
}

// Only TCP/IP exists here: the other connections are not available.
KV_BUILTIN(F_Unavailable) { ReturnFlag(result, false); }

// Passes the text argument on and returns InitTcpip's result as a flag.
KV_BUILTIN(F_InitTcpip) { ReturnFlag(result, g_Multiplayer.InitTcpip(Text(a[0]))); }
KV_BUILTIN(F_ConnectStatus) { Return(result, g_Multiplayer.ConnectionKind()); }
KV_BUILTIN(F_End) {
  // The connection is read before End, so the result tells whether there was one to end: false
  // when already disconnected.
  const bool connected = g_Multiplayer.ConnectionKind() != dplay::kNoConnection;
  g_Multiplayer.End();
  ReturnFlag(result, connected);
}

KV_BUILTIN(F_SessionMode) {
  // Any nonzero value turns the mode on; the builtin always reports true.
  g_Multiplayer.SetSessionMode(Int64(a[0]) != 0);
  ReturnFlag(result, true);
}
KV_BUILTIN(F_SessionCreate) {
  // The three arguments pass across in order as text, integer and text.
  ReturnFlag(result, g_Multiplayer.CreateSession(Text(a[0]), Int64(a[1]), Text(a[2])));
}
KV_BUILTIN(F_SessionFind) { Return(result, g_Multiplayer.FindSessions()); }
KV_BUILTIN(F_SessionName) { ReturnText(result, g_Multiplayer.SessionName(Int64(a[0]))); }
KV_BUILTIN(F_SessionJoin) { ReturnFlag(result, g_Multiplayer.JoinSession(Int64(a[0]), Text(a[1]))); }
KV_BUILTIN(F_SessionStatus) { Return(result, g_Multiplayer.SessionStatus()); }
KV_BUILTIN(F_SessionEnd) {
  // Same pattern as F_End: the status is sampled first, so ending when no session is open returns
  // false.
  const bool open = g_Multiplayer.SessionStatus() != 0;
  g_Multiplayer.EndSession();
  ReturnFlag(result, open);
}

KV_BUILTIN(F_PlayerFind) { Return(result, g_Multiplayer.FindPlayers()); }
KV_BUILTIN(F_PlayerName) { ReturnText(result, g_Multiplayer.PlayerName(Int64(a[0]))); }
KV_BUILTIN(F_PlayerId) { Return(result, g_Multiplayer.PlayerId(Int64(a[0]))); }

KV_BUILTIN(F_DataWrite) { ReturnFlag(result, g_Multiplayer.DataWrite(Int64(a[0]), a[1])); }
KV_BUILTIN(F_DataRead) { result = g_Multiplayer.DataRead(Int64(a[0])); }
KV_BUILTIN(F_DataMode) {
  g_Multiplayer.SetDataMode(Int64(a[0]) != 0);
  ReturnFlag(result, true);
}

// One body serves both send functions. Guaranteed is fixed at registration: false for
// mplay_message_send and true for mplay_message_send_guaranteed.
template <bool Guaranteed>
KV_BUILTIN(F_MessageSend) {
  const std::optional<uint32_t> to = PlayerArg(a[0]);
  // The && stops at an unresolved name, so nothing is sent. The message id is narrowed to 32 bits
  // before the call.
  ReturnFlag(result, to && g_Multiplayer.Send(*to, static_cast<int32_t>(Int64(a[1])), a[2], Guaranteed));
}
KV_BUILTIN(F_MessageReceive) {
  const std::optional<uint32_t> from = PlayerArg(a[0]);
  ReturnFlag(result, from && g_Multiplayer.Receive(*from));
}
KV_BUILTIN(F_MessageId) { Return(result, g_Multiplayer.Current().id); }
KV_BUILTIN(F_MessageValue) { result = g_Multiplayer.Current().value; }
KV_BUILTIN(F_MessagePlayer) { Return(result, g_Multiplayer.Current().player); }
KV_BUILTIN(F_MessageName) {
  // Finds the sender's name by refreshing the player list and matching ids by position. A sender
  // of 0 never matches, and neither does an id missing from the fresh list; both give "(unknown)".
  const uint32_t sender = g_Multiplayer.Current().player;
  const int32_t count = g_Multiplayer.FindPlayers();
  for (int32_t i = 0; i < count; ++i)
    if (sender != 0 && g_Multiplayer.PlayerId(i) == sender) return ReturnText(result, g_Multiplayer.PlayerName(i));
  ReturnText(result, "(unknown)");
}
KV_BUILTIN(F_MessageCount) {
  const std::optional<uint32_t> from = PlayerArg(a[0]);
  // An unresolved name counts as 0 messages rather than an error.
  Return(result, from ? g_Multiplayer.Count(*from) : 0);
}
KV_BUILTIN(F_MessageClear) {
  const std::optional<uint32_t> from = PlayerArg(a[0]);
  if (from) g_Multiplayer.Clear(*from);
  // The flag tells whether the player argument resolved, not whether any message was cleared.
  ReturnFlag(result, from.has_value());
}

KV_BUILTIN(F_IpAddress) { ReturnText(result, platform::net::LocalAddressText()); }

}  // namespace

// Each entry pairs a script name, a builtin and its argument count. The three unavailable
// connection kinds share F_Unavailable but keep their own counts of 0, 2 and 5.
void RegisterMultiplayerFunctions() {
  RegisterFunction("mplay_init_ipx", F_Unavailable, 0);
  RegisterFunction("mplay_init_tcpip", F_InitTcpip, 1);
  RegisterFunction("mplay_init_modem", F_Unavailable, 2);
  RegisterFunction("mplay_init_serial", F_Unavailable, 5);
  RegisterFunction("mplay_connect_status", F_ConnectStatus, 0);
  RegisterFunction("mplay_end", F_End, 0);
  RegisterFunction("mplay_session_mode", F_SessionMode, 1);
  RegisterFunction("mplay_session_create", F_SessionCreate, 3);
  RegisterFunction("mplay_session_find", F_SessionFind, 0);
  RegisterFunction("mplay_session_name", F_SessionName, 1);
  RegisterFunction("mplay_session_join", F_SessionJoin, 2);
  RegisterFunction("mplay_session_status", F_SessionStatus, 0);
  RegisterFunction("mplay_session_end", F_SessionEnd, 0);
  RegisterFunction("mplay_player_find", F_PlayerFind, 0);
  RegisterFunction("mplay_player_name", F_PlayerName, 1);
  RegisterFunction("mplay_player_id", F_PlayerId, 1);
  RegisterFunction("mplay_data_write", F_DataWrite, 2);
  RegisterFunction("mplay_data_read", F_DataRead, 1);
  RegisterFunction("mplay_data_mode", F_DataMode, 1);
  // The same template body is registered twice, once for each value of Guaranteed.
  RegisterFunction("mplay_message_send", F_MessageSend<false>, 3);
  RegisterFunction("mplay_message_send_guaranteed", F_MessageSend<true>, 3);
  RegisterFunction("mplay_message_receive", F_MessageReceive, 1);
  RegisterFunction("mplay_message_id", F_MessageId, 0);
  RegisterFunction("mplay_message_value", F_MessageValue, 0);
  RegisterFunction("mplay_message_player", F_MessagePlayer, 0);
  RegisterFunction("mplay_message_name", F_MessageName, 0);
  RegisterFunction("mplay_message_count", F_MessageCount, 1);
  RegisterFunction("mplay_message_clear", F_MessageClear, 1);
  RegisterFunction("mplay_ipaddress", F_IpAddress, 0);
}
