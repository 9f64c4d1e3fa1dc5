// Nothing on the audio thread allocates, frees, locks or waits: the module is loaded with dlopen and
// driven from a thread made just for the blocks, while this program counts every call that thread
// (and a second watched thread, where a test has one) makes to the allocator, pthread_mutex_lock
// and sem_wait.

#include "sdk/VstAbi.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <vector>

namespace
{
// A pthread id cast to an integer, with 0 for no thread. The watched thread stores its own id, so
// relaxed loads are enough: a thread sees its own store, and another thread's id does not match
// it.
std::atomic<uint64_t> watchedThread{0};
std::atomic<uint64_t> secondWatchedThread{0};
// Both watched threads add to this one count. The tests set it to zero before those threads start
// and read it after the join.
std::atomic<int> forbiddenCalls{0};

// Runs inside malloc and pthread_mutex_lock themselves, so it must neither allocate nor lock, or
// it would call itself without end. Lock-free atomics keep to that.
void noteCall()
{
    const auto self = static_cast<uint64_t>(pthread_self());
    if (watchedThread.load(std::memory_order_relaxed) == self ||
        secondWatchedThread.load(std::memory_order_relaxed) == self)
        forbiddenCalls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if !MIRN_SANITIZED
// Symbols defined in the program are found before libc's, so calls the loaded module makes to
// these names land here as well. The work is passed to the __libc_ entry points, since calling
// malloc by name would recurse.
extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);

    void* malloc(size_t size)
    {
        noteCall();
        return __libc_malloc(size);
    }
    void free(void* p)
    {
        // Freeing null does nothing, so it is not counted.
        if (p)
            noteCall();
        __libc_free(p);
    }
    void* calloc(size_t count, size_t size)
    {
        noteCall();
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, size_t size)
    {
        noteCall();
        return __libc_realloc(p, size);
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteCall();
        return __libc_memalign(alignment, size);
    }
    void* memalign(size_t alignment, size_t size)
    {
        noteCall();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        noteCall();
        *out = __libc_memalign(alignment, size);
        // The failure is reported through the return value, as posix_memalign does, and not
        // through a null result alone.
        return *out ? 0 : ENOMEM;
    }
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        noteCall();
        // RTLD_NEXT skips this definition and finds the library's own. The lookup happens at the
        // first call and the pointer is kept for later ones.
        static auto real =
            reinterpret_cast<int (*)(pthread_mutex_t*)>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        return real(mutex);
    }
    int sem_wait(sem_t* semaphore)
    {
        noteCall();
        static auto real = reinterpret_cast<int (*)(sem_t*)>(dlsym(RTLD_NEXT, "sem_wait"));
        return real(semaphore);
    }
}
#endif

namespace
{
// The callback hands out its address, so a change made here is seen by the module without another
// call. Once a render thread runs, only that thread may write it.
VstTimeInfo hostTime{};

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(&hostTime);
    default:
        return 0;
    }
}

// A block's worth of MIDI, made before the audio thread starts.
struct EventList
{
    // list holds pointers into this vector and itself lies in memory, so neither may grow after
    // the constructor, and a copy would still point at the original's storage.
    std::vector<VstMidiEvent> events;
    std::vector<unsigned char> memory;
    VstEvents* list = nullptr;

    explicit EventList(int blockFrames)
    {
        // Note 72 starts after controller 123 (all notes off) and gets no note-off, so a key is
        // still held when the list ends.
        const unsigned char messages[][3] = {
            {0x90, 60, 100}, {0x90, 64, 90}, {0xB0, 1, 64},  {0xE0, 0, 80}, {0xD0, 50, 0}, {0x80, 60, 0},
            {0xB0, 64, 127}, {0x90, 67, 1},  {0xB0, 123, 0}, {0xC0, 5, 0},  {0xF8, 0, 0},  {0x90, 72, 127}};
        for (size_t i = 0; i < std::size(messages); ++i)
        {
            VstMidiEvent e{};
            e.type = kVstMidiType;
            e.byteSize = sizeof e;
            // Spreads the events over the block in rising order, below blockFrames: with 512
            // frames and 12 messages, event 1 falls at 42 and event 11 at 469.
            e.deltaFrames = static_cast<VstInt32>(i * blockFrames / std::size(messages));
            std::memcpy(e.midiData, messages[i], 3);
            events.push_back(e);
        }
        // One pointer per event on top of the whole struct, so there is room whatever length its
        // own array is declared with.
        memory.resize(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
        list = reinterpret_cast<VstEvents*>(memory.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        // Pointers are taken only now, because push_back may move the elements while the vector
        // grows.
        for (size_t i = 0; i < events.size(); ++i)
            list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
};

// The module loaded with dlopen and started as a host starts it (open, rate, block size, resume);
// suspended, closed and unloaded at the end of the scope. effect is null when it could not load.
struct RunningModule
{
    RunningModule(float rate, int frames)
    {
        // RTLD_NOW resolves the module's functions at load, so no symbol lookup is left for the
        // first block on the audio thread.
        module = dlopen(MIRN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(module, nullptr) << dlerror();
        if (!module)
            return;
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
        EXPECT_NE(entry, nullptr);
        effect = entry ? entry(hostCallback) : nullptr;
        if (!effect)
            return;
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
        effect->dispatcher(effect, effSetBlockSize, 0, frames, nullptr, 0);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
    }
    // Undoes the constructor in reverse. dlclose comes last because the dispatcher's code lives in
    // the module; with a null effect only the module is released.
    ~RunningModule()
    {
        if (effect)
        {
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0);
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
        }
        if (module)
            dlclose(module);
    }
    // A copy would close the same effect and module twice.
    RunningModule(const RunningModule&) = delete;
    RunningModule& operator=(const RunningModule&) = delete;

    void* module = nullptr;
    AEffect* effect = nullptr;
};
} // namespace

// The control for the other tests: a count of zero there means something only if the counters do
// catch calls.
TEST(Realtime, TheCountingWorksOnTheWatchedThreadOnly)
{
    if (MIRN_SANITIZED)
        GTEST_SKIP() << "the sanitizers bring their own allocator";
    forbiddenCalls = 0;
    std::mutex mutex;
    std::thread(
        [&]
        {
            // Set from inside the thread, so what the main thread allocates to start it is not
            // counted; cleared before the end, so neither is the thread's own clean-up.
            watchedThread = static_cast<uint64_t>(pthread_self());
            {
                std::lock_guard lock(mutex);
            }
            // The volatile pointer keeps the compiler from removing an allocation that is freed
            // unused.
            void* (*volatile allocate)(size_t) = malloc;
            std::free(allocate(16));
            watchedThread = 0;
        })
        .join();
    EXPECT_EQ(forbiddenCalls.load(), 3); // the lock, the allocation and its release
    {                                    // the main thread is not watched
        std::lock_guard lock(mutex);
    }
    EXPECT_EQ(forbiddenCalls.load(), 3);
}

// The thread is new, so anything set up lazily per thread at its first block or event would be
// counted too.
TEST(Realtime, BlocksAndEventsOnAFreshThreadAllocateLockAndWaitNever)
{
    if (MIRN_SANITIZED)
        GTEST_SKIP() << "the sanitizers bring their own allocator";
    constexpr int kFrames = 512;
    RunningModule running(48000.0f, kFrames);
    ASSERT_NE(running.effect, nullptr);
    AEffect* effect = running.effect;
    hostTime.sampleRate = 48000;
    hostTime.tempo = 128;
    hostTime.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;

    EventList events(kFrames);
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    forbiddenCalls = 0;
    std::thread(
        [&]
        {
            watchedThread = static_cast<uint64_t>(pthread_self());
            for (int block = 0; block < 200; ++block)
            {
                if (block % 3 == 0)
                    effect->dispatcher(effect, effProcessEvents, 0, 0, events.list, 0);
                // Quarter notes per block: 512 * 128 / 60 / 48000 is about 0.0228, so 200 blocks
                // cover some 4.55 beats.
                hostTime.ppqPos += kFrames * 128.0 / 60.0 / 48000.0;
                effect->processReplacing(effect, nullptr, outputs, kFrames);
            }
            watchedThread = 0;
        })
        .join();
    EXPECT_EQ(forbiddenCalls.load(), 0);
}

// Both threads are watched, so a rate change may not allocate, lock or wait on the calling side
// either.
TEST(Realtime, SampleRateChangesFromAnotherThreadWhileRenderingAllocateNothing)
{
    if (MIRN_SANITIZED)
        GTEST_SKIP() << "the sanitizers bring their own allocator";
    constexpr int kFrames = 256;
    RunningModule running(44100.0f, kFrames);
    ASSERT_NE(running.effect, nullptr);
    AEffect* effect = running.effect;
    // FX A runs the Reverb and FX B the Amp Sim from the first note on, with the equaliser on:
    // every part that follows the rate is working while it changes.
    effect->setParameter(effect, 1409, (9 + 0.5f) / 19.99f);
    // Aims at the middle of a step: 12.5 / 19.99 is about 0.625, half a step from either
    // neighbour, so float rounding cannot tip it over.
    effect->setParameter(effect, 1410, (12 + 0.5f) / 19.99f);
    effect->setParameter(effect, 1418, 1.0f);
    hostTime.sampleRate = 44100;
    hostTime.tempo = 128;
    hostTime.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;

    EventList events(kFrames);
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    std::atomic<bool> rendering{true};
    std::atomic<int> rateChanges{0};
    // Plain bool, because only the audio thread writes it and it is read after the join. Once
    // false it stays false.
    bool finite = true;
    forbiddenCalls = 0;
    std::thread audio(
        [&]
        {
            watchedThread = static_cast<uint64_t>(pthread_self());
            for (int block = 0; block < 400; ++block)
            {
                if (block % 3 == 0)
                    effect->dispatcher(effect, effProcessEvents, 0, 0, events.list, 0);
                effect->processReplacing(effect, nullptr, outputs, kFrames);
                for (int n = 0; n < kFrames; ++n)
                    finite = finite && std::isfinite(left[n]) && std::isfinite(right[n]);
            }
            watchedThread = 0;
            // Ends the host loop, so rate changes go on for as long as blocks are rendered.
            rendering = false;
        });
    std::thread host(
        [&]
        {
            secondWatchedThread = static_cast<uint64_t>(pthread_self());
            const float rates[] = {48000, 96000, 22050, 192000, 512000, 44100, 8000};
            for (int i = 0; rendering.load(); ++i)
            {
                effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rates[i % 7]);
                rateChanges.fetch_add(1);
                // Spaces the changes out while the audio thread goes on rendering.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            secondWatchedThread = 0;
        });
    audio.join();
    host.join();
    EXPECT_EQ(forbiddenCalls.load(), 0);
    // More than seven changes means that each rate in the list was set at least once and the first
    // one came round again.
    EXPECT_GT(rateChanges.load(), 7);
    EXPECT_TRUE(finite);
}
