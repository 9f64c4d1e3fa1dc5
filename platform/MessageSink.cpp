/*
 * Passes short texts from many threads to one reader through a ring of slots. A producer claims a
 * ticket from head, copies its text into slot ticket % 32 and publishes it through the slot's
 * sequence. takeMessage follows the same tickets in order through tail and frees each slot for the
 * next lap.
 */
#include "MessageSink.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace platform
{
namespace
{
// A bounded multi-producer, single-consumer queue: each slot has a sequence number that says whether
// it is free for the producer of a given ticket or ready for the consumer.
struct Slot
{
    std::atomic<uint64_t> sequence{0};
    char text[kMaxMessageLength + 1]{};
};

struct Queue
{
    Queue()
    {
        for (size_t i = 0; i < kMessageQueueSlots; ++i)
            slots[i].sequence.store(i, std::memory_order_relaxed);
    }
    Slot slots[kMessageQueueSlots];
    std::atomic<uint64_t> head{0}; // next ticket for a producer
    std::atomic<uint64_t> tail{0}; // next ticket for the consumer
};

Queue& queue()
{
    static Queue instance;
    return instance;
}
} // namespace

bool postMessage(const char* text)
{
    Queue& q = queue();
    uint64_t ticket = q.head.load(std::memory_order_relaxed);
    for (;;)
    {
        Slot& slot = q.slots[ticket % kMessageQueueSlots];
        const uint64_t seq = slot.sequence.load(std::memory_order_acquire);
        if (seq == ticket)
        {
            // Winning the exchange gives this thread sole use of the slot; on failure ticket
            // receives the current head and the loop tries again.
            if (q.head.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed))
            {
                size_t n = text ? strnlen(text, kMaxMessageLength) : 0;
                if (n)
                    std::memcpy(slot.text, text, n);
                slot.text[n] = 0;
                // Stored after the text, with release order, so a reader that sees ticket + 1 sees
                // the whole message.
                slot.sequence.store(ticket + 1, std::memory_order_release);
                return true;
            }
        }
        else if (seq < ticket)
            return false; // full
        else
            ticket = q.head.load(std::memory_order_relaxed);
    }
}

bool takeMessage(char* out, size_t size)
{
    Queue& q = queue();
    const uint64_t ticket = q.tail.load(std::memory_order_relaxed);
    Slot& slot = q.slots[ticket % kMessageQueueSlots];
    // Also false while a producer has claimed this ticket but not yet published it, even if later
    // slots are ready.
    if (slot.sequence.load(std::memory_order_acquire) != ticket + 1)
        return false;
    if (out && size)
    {
        const size_t n = strnlen(slot.text, size - 1);
        std::memcpy(out, slot.text, n);
        out[n] = 0;
    }
    // Ticket 3 leaves 35 here, the next ticket that maps to slot 3.
    slot.sequence.store(ticket + kMessageQueueSlots, std::memory_order_release);
    q.tail.store(ticket + 1, std::memory_order_relaxed);
    return true;
}

size_t pendingMessageCount()
{
    Queue& q = queue();
    return static_cast<size_t>(q.head.load(std::memory_order_acquire) - q.tail.load(std::memory_order_acquire));
}
} // namespace platform
