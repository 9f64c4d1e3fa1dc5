#pragma once
// What the editor must hear of changes made anywhere in the plug-in: one dirty bit per parameter
// and three flags. Any thread marks them (the audio thread among them: MIDI writes parameters and
// changes programs); the editor's idle drains them on the user-interface thread and refreshes its
// controls. Marking is a single relaxed-or-release atomic OR: it never blocks, allocates or calls
// the editor, so the plug-in can mark from inside processReplacing.

#include "params/ParameterIndices.h"

#include <atomic>
#include <cstdint>

class EditorNotices
{
  public:
    static constexpr int kParameterCount = kNumParams;

    // Marks parameter index (0..kParameterCount-1; others are ignored) as changed.
    void markParameter(int index)
    {
        if (index < 0 || index >= kParameterCount)
            return;
        dirty[index / 64].fetch_or(uint64_t{1} << (index % 64), std::memory_order_release);
    }
    // Every control must re-read its value (a program change, a bank load, init, paste).
    void markRefreshAll() { flags.fetch_or(kRefreshAll, std::memory_order_release); }
    // The program names changed (a bank load): the program menu must be rebuilt.
    void markProgramMenu() { flags.fetch_or(kProgramMenu, std::memory_order_release); }
    // The page area must be redrawn (the bank name shown there may have changed).
    void markPageRedraw() { flags.fetch_or(kPageRedraw, std::memory_order_release); }

    // The editor's side. Calls visit(index) once for each parameter marked since the last drain,
    // in index order, clearing its bit first: a mark made during the visit is seen by the next drain.
    template <class Visit> void drainParameters(Visit&& visit)
    {
        for (int word = 0; word < kWords; ++word)
        {
            if (dirty[word].load(std::memory_order_relaxed) == 0)
                continue;
            uint64_t bits = dirty[word].exchange(0, std::memory_order_acquire);
            while (bits)
            {
                const int bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                visit(word * 64 + bit);
            }
        }
    }
    // Each returns whether its flag was set, and clears it.
    bool takeRefreshAll() { return take(kRefreshAll); }
    bool takeProgramMenu() { return take(kProgramMenu); }
    bool takePageRedraw() { return take(kPageRedraw); }

  private:
    static constexpr int kWords = (kParameterCount + 63) / 64;
    static constexpr uint32_t kRefreshAll = 1, kProgramMenu = 2, kPageRedraw = 4;

    bool take(uint32_t flag) { return (flags.fetch_and(~flag, std::memory_order_acquire) & flag) != 0; }

    std::atomic<uint64_t> dirty[kWords]{};
    std::atomic<uint32_t> flags{0};
};
