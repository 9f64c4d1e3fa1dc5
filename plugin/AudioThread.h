#pragma once
// Which thread is running an instance's processReplacing. Work that must differ by thread asks
// onAudioThread(): a program change resets the engine at once there and hands the resets over
// otherwise, and each side keeps its own pending file path.
//
// The mark is the running thread's id in an atomic word of the instance, not a thread_local: in a
// module loaded with dlopen a thread_local is reached through __tls_get_addr, which allocates on a
// thread's first access, and a host may call processReplacing from a thread it has just made.

#include <atomic>
#include <cstdint>

class AudioThreadMark
{
  public:
    // True while the calling thread is inside this instance's processReplacing.
    bool onAudioThread() const;

  private:
    friend class AudioThreadScope;
    std::atomic<uint64_t> owner{0}; // id of the thread inside processReplacing; 0 = none
};

// Held by processReplacing for the length of a block; nests, restoring the mark it found.
class AudioThreadScope
{
  public:
    explicit AudioThreadScope(AudioThreadMark& mark);
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;

  private:
    AudioThreadMark& mark;
    uint64_t previous;
};
