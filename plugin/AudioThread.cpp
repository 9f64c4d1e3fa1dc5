#include "plugin/AudioThread.h"

#include <pthread.h>

namespace
{
// pthread_self reads the thread pointer: no system call, no allocation. A valid id is never 0.
uint64_t currentThreadId()
{
    return static_cast<uint64_t>(pthread_self());
}
} // namespace

bool AudioThreadMark::onAudioThread() const
{
    return owner.load(std::memory_order_relaxed) == currentThreadId();
}

AudioThreadScope::AudioThreadScope(AudioThreadMark& mark)
    : mark(mark), previous(mark.owner.exchange(currentThreadId(), std::memory_order_relaxed))
{
}

AudioThreadScope::~AudioThreadScope()
{
    mark.owner.store(previous, std::memory_order_relaxed);
}
