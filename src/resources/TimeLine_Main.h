// Time lines: moments in steps, each with an action list, and the table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/Object_Event.h"
#include "resources/Resource_Table.h"

class CStream;

class CTimeLine {
public:
  struct Moment {
    int32_t time = 0;
    std::unique_ptr<CEvent> event;
  };

  int32_t Count() const { return static_cast<int32_t>(moments_.size()); }
  // The time of moment i; 0 outside the moments.
  int32_t Time(int64_t i) const;
  // The action list of moment i; none outside.
  CEvent* Event(int64_t i) const;
  // The moment at time t; -1 when none.
  int32_t IndexAt(int64_t t) const;
  // The first moment at or after p (the count when every moment is before).
  int32_t FirstAtOrAfter(double p) const;
  // Adds an empty moment at t, in time order; nothing when one exists.
  // Returns the moment's index.
  int32_t AddMoment(int32_t t);
  // Removes the moment at t and its actions (a running action finishes).
  void ClearMoment(int32_t t);
  // Appends a code action to the moment at t (made when needed) and
  // prepares it; false when the code does not compile.
  bool AddCode(int32_t t, const std::string& code);
  // Prepares every action with the running-event globals naming the time
  // line, the moment's time and the action.
  bool Prepare(int32_t timeLineIndex);

  void Append(int32_t time, const records::EventData& actions);

private:
  std::vector<Moment> moments_;
};

extern CResourceTable<CTimeLine> g_TimeLines;

bool ReadTimeLineSection(CStream& s);
// A new empty time line named "__newtimeline" followed by its index.
int32_t NewTimeLine();
// Empties the slot; instances running the time line stop running it, and
// a moment of it that is running finishes. False when it held none.
bool DeleteTimeLine(int64_t index);
// Prepares the actions of every time line; the first failure stops.
bool CompileTimeLines();
