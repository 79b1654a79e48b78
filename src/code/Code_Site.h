// Where a piece of the game's stored code is kept, so that an error in it
// can be traced back to its place in the game, and which stored code is
// running at the top (below any scripts it calls).
#pragma once

#include <cstdint>

struct RCodeSite {
  enum Kind : uint8_t { None, Script, Object, TimeLine, Room, Instance, Library, Constant };
  Kind kind = None;
  int32_t resource = 0;   // the script, object, time line or room; the library's or constant's index
  int32_t type = 0;       // an object's event type
  int32_t number = 0;     // an object's event number, a time line's moment, an instance's id
  int32_t action = -1;    // the action in the event or moment
  int32_t argument = -1;  // the action's argument, when the code is one
};

// The stored code running at the top: null outside any, kRunningEvent for
// the event named by the running-event globals, or a creation code.
extern const RCodeSite* g_RunningCode;
extern const RCodeSite kRunningEvent;

// Makes `site` the running code for its lifetime.
class CRunningCode {
public:
  explicit CRunningCode(const RCodeSite* site) : saved_(g_RunningCode) { g_RunningCode = site; }
  ~CRunningCode() { g_RunningCode = saved_; }
  CRunningCode(const CRunningCode&) = delete;
  CRunningCode& operator=(const CRunningCode&) = delete;

private:
  const RCodeSite* saved_;
};
