// What the game reads of a session: the shared data, values by index 0 to
// 1000000 that any player writes for everyone (an entry never written
// reads as the real 0), and the queue of messages received.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "code/Variable_Value.h"

namespace dplay {

constexpr int64_t kMaxDataIndex = 1000000;

class CSharedData {
public:
  static bool InRange(int64_t index) { return index >= 0 && index <= kMaxDataIndex; }
  // The real 0 outside the range and for entries never written.
  RValue Get(int64_t index) const;
  // Grows the table as far as the index; nothing outside the range.
  void Set(int64_t index, const RValue& value);
  void Clear() { values_.clear(); }

private:
  std::vector<RValue> values_;
};

// The longest the message queue gets.
constexpr size_t kMaxQueue = 4000;

struct RQueuedMessage {
  uint32_t player = 0;  // the sender
  int32_t id = 0;
  RValue value;
  bool read = false;
};

// Messages in the order they arrived, each read at most once. Player 0
// stands for every player.
class CMessageQueue {
public:
  // A full queue first drops the messages read; when it is still full,
  // the new message is lost.
  void Add(uint32_t player, int32_t id, RValue value);
  // The oldest unread message from the player, marked read; nothing when
  // there is none.
  const RQueuedMessage* Take(uint32_t from);
  int32_t Count(uint32_t from) const;
  // Marks the player's messages read and drops every message read.
  void Clear(uint32_t from);
  size_t Size() const { return messages_.size(); }
  void Reset() {
    messages_.clear();
    firstUnread_ = 0;
  }

private:
  static bool Matches(const RQueuedMessage& m, uint32_t from) { return from == 0 || m.player == from; }
  void DropRead();
  std::deque<RQueuedMessage> messages_;
  size_t firstUnread_ = 0;  // every message before it has been read
};

}  // namespace dplay
