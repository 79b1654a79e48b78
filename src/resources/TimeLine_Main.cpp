/*
 * Keeps the time line table and each time line's moments, every moment owning the action list run
 * at its time. AddMoment keeps the moments in time order, which IndexAt, FirstAtOrAfter and the
 * callers walking them rely on. A moment or a time line that is removed is retired rather than
 * destroyed at once, since its own code may be the code doing the removing. The section reader
 * fills the table at the records' indices, and CompileTimeLines prepares every action of every
 * time line.
 */
#include "code/Code_Error.h"
#include "resources/TimeLine_Main.h"

#include <algorithm>

#include "resources/Resource_Retired.h"
#include "resources/Resource_Section.h"
#include "run/Run_Global.h"
#include "runner/Runner_Format.h"

CResourceTable<CTimeLine> g_TimeLines;

int32_t CTimeLine::Time(int64_t i) const { return i >= 0 && i < Count() ? moments_[static_cast<size_t>(i)].time : 0; }

CEvent* CTimeLine::Event(int64_t i) const {
  return i >= 0 && i < Count() ? moments_[static_cast<size_t>(i)].event.get() : nullptr;
}

// A linear scan; t is 64-bit, so a time beyond the 32-bit range finds no moment.
int32_t CTimeLine::IndexAt(int64_t t) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (moments_[static_cast<size_t>(i)].time == t) return i;
  return -1;
}

// With moments at 0, 10 and 20, p = 10.5 gives 2 and p = 25 gives 3.
int32_t CTimeLine::FirstAtOrAfter(double p) const {
  if (moments_.empty()) return 0;
  // Past the last moment the count is returned without a scan.
  if (moments_.back().time < p) return Count();
  for (int32_t i = 0; i < Count(); ++i)
    if (moments_[static_cast<size_t>(i)].time >= p) return i;
  return Count();
}

int32_t CTimeLine::AddMoment(int32_t t) {
  if (int32_t existing = IndexAt(t); existing >= 0) return existing;
  // Since an equal time was ruled out above, this finds the first later moment; with 0, 10, 20 and
  // t = 15 the new moment goes in at index 2.
  auto at = std::find_if(moments_.begin(), moments_.end(), [t](const Moment& m) { return m.time >= t; });
  at = moments_.insert(at, Moment{t, std::make_unique<CEvent>()});
  return static_cast<int32_t>(at - moments_.begin());
}

void CTimeLine::ClearMoment(int32_t t) {
  int32_t i = IndexAt(t);
  if (i < 0) return;
  // The moment may be the one running the code that clears it.
  RetireLater(std::move(moments_[static_cast<size_t>(i)].event));
  moments_.erase(moments_.begin() + i);
}

bool CTimeLine::AddCode(int32_t t, const std::string& code) {
  // AddMoment gives the index of the moment at t, whether it was there or has just been made.
  return moments_[static_cast<size_t>(AddMoment(t))].event->AddCodeAction(code);
}

void CTimeLine::Append(int32_t time, const records::EventData& actions) {
  auto event = std::make_unique<CEvent>();
  event->Append(actions);
  // Appended in call order with no sorting or merging; the ordered lookups above assume the calls
  // come in time order.
  moments_.push_back(Moment{time, std::move(event)});
}

bool CTimeLine::Prepare(int32_t timeLineIndex) {
  bool ok = true;
  for (const Moment& m : moments_) {
    // Set before each moment so that anything reading the running-event globals while it is
    // prepared sees this moment.
    g_EventObject = timeLineIndex;
    g_EventType = kTimeLineEventType;
    g_EventNumber = m.time;
    if (m.event->Prepare({RCodeSite::TimeLine, timeLineIndex, 0, m.time})) continue;
    ok = false;
    // When the error state is checking, preparation goes on to reach every moment; otherwise the
    // first failure ends it.
    if (!g_Error.checking) return false;
  }
  return ok;
}

namespace {

bool ReadTimeLineRecord(CStream& s, int32_t index, const std::string& name) {
  records::TimeLineData data;
  if (!records::ReadTimeLine(s, data)) return false;
  auto timeLine = std::make_unique<CTimeLine>();
  for (const records::Moment& m : data.moments) timeLine->Append(m.time, m.actions);
  // The time line goes into the record's own index, in a table sized beforehand by the lambda
  // below.
  g_TimeLines.Set(index, std::move(timeLine), name);
  return true;
}

}  // namespace

bool ReadTimeLineSection(CStream& s) {
  g_TimeLines.Clear();
  return ReadResourceSection(s, format::kTimeLineSectionVersion, ReadTimeLineRecord,
                             [](int32_t count) { g_TimeLines.Resize(count); });
}

int32_t NewTimeLine() { return g_TimeLines.AppendNamed(std::make_unique<CTimeLine>(), "__newtimeline"); }

bool DeleteTimeLine(int64_t index) {
  // Take empties the slot and hands over the time line, so the table no longer reaches it.
  std::unique_ptr<CTimeLine> timeLine = g_TimeLines.Take(index);
  if (!timeLine) return false;
  // One of its moments may be running the code that deletes it.
  RetireLater(std::move(timeLine));
  return true;
}

bool CompileTimeLines() {
  bool ok = true;
  for (int32_t i = 0; i < g_TimeLines.Count(); ++i) {
    CTimeLine* timeLine = g_TimeLines.Get(i);
    // Empty slots are skipped; a failure goes on to the next time line only while the error state
    // is checking.
    if (!timeLine || timeLine->Prepare(i)) continue;
    ok = false;
    if (!g_Error.checking) break;
  }
  return ok;
}
