#pragma once
// Messages for the user ("Invalid .fxb file!") raised on any thread, the audio thread included.
// postMessage never blocks and never allocates: it copies the text into a fixed slot of a lock-free
// queue. The user-interface side drains the queue at its idle time and shows each message.

#include <cstddef>

namespace platform
{
constexpr size_t kMaxMessageLength = 255;
constexpr size_t kMessageQueueSlots = 32;

// Queues text (cut to kMaxMessageLength). Returns false when the queue is full; the message is lost.
bool postMessage(const char* text);

// Takes the oldest queued message into out (size bytes, NUL-terminated); false when none is queued.
// Meant for one consumer thread at a time.
bool takeMessage(char* out, size_t size);

// Messages queued and not yet taken.
size_t pendingMessageCount();
} // namespace platform
