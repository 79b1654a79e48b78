/*
 * Stores a session's shared values and its received messages. CSharedData is a growable table of
 * RValues indexed 0 to kMaxDataIndex. CMessageQueue keeps messages in arrival order and only marks
 * them read on Take; it erases them only in DropRead, which Add calls on a full queue and Clear
 * calls at its end.
 */
#include "multiplayer/DPlay_Shared.h"

namespace dplay {

RValue CSharedData::Get(int64_t index) const {
  if (!InRange(index) || static_cast<size_t>(index) >= values_.size()) return RValue(0.0);
  return values_[static_cast<size_t>(index)];
}

void CSharedData::Set(int64_t index, const RValue& value) {
  if (!InRange(index)) return;
  const size_t i = static_cast<size_t>(index);
  if (i >= values_.size()) values_.resize(i + 1);
  values_[i] = value;
}

void CMessageQueue::Add(uint32_t player, int32_t id, RValue value) {
  if (messages_.size() >= kMaxQueue) DropRead();
  if (messages_.size() >= kMaxQueue) return;
  messages_.push_back(RQueuedMessage{player, id, std::move(value), false});
}

const RQueuedMessage* CMessageQueue::Take(uint32_t from) {
  for (size_t i = firstUnread_; i < messages_.size(); ++i) {
    RQueuedMessage& m = messages_[i];
    if (m.read || !Matches(m, from)) continue;
    m.read = true;
    while (firstUnread_ < messages_.size() && messages_[firstUnread_].read) ++firstUnread_;
    return &m;
  }
  return nullptr;
}

int32_t CMessageQueue::Count(uint32_t from) const {
  int32_t n = 0;
  for (size_t i = firstUnread_; i < messages_.size(); ++i)
    n += !messages_[i].read && Matches(messages_[i], from) ? 1 : 0;
  return n;
}

void CMessageQueue::Clear(uint32_t from) {
  for (RQueuedMessage& m : messages_)
    if (Matches(m, from)) m.read = true;
  DropRead();
}

void CMessageQueue::DropRead() {
  std::erase_if(messages_, [](const RQueuedMessage& m) { return m.read; });
  // After the erase only unread messages remain, so index 0 keeps the firstUnread_ invariant.
  firstUnread_ = 0;
}

}  // namespace dplay
