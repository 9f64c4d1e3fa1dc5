#pragma once
// State of the plug-in core: parameter sets, program records, file and bank state, MIDI intake.

#include "formats/FxFormat.h"
#include "params/ParameterIndices.h"
#include "sdk/VstAbi.h"

#include <atomic>
#include <cstdint>

constexpr int kNumPrograms = 32;
constexpr int kProgramNameSize = 68; // name area of a program record; files carry 28 of it
constexpr int kEventPoolSize = 251;  // entry 0 is never used
constexpr int kMaxQueuedEvents = 250;
constexpr int32_t kEventFree = -99;   // deltaFrames of a free pool entry
constexpr int kPendingPathSize = 513; // 512 characters and the terminator
constexpr int kBankPathSize = 255;
constexpr int kMaxUserBanks = 1024;
constexpr int kCopyBufferNameSize = 256;
constexpr int kUnboundTag = 9999;

// One stored program: all parameter values and its name.
struct ProgramRecord
{
    float values[kNumParams]{};
    char name[kProgramNameSize]{};
};

struct ParameterState
{
    float params[kNumParams]{};       // current values 0..1
    float initTemplate[kNumParams]{}; // default of every control; source of the init command
    float compareCopy[kNumParams]{};  // values last applied by setProgram
    float copyBuffer[kNumParams]{};
    char copyBufferName[kCopyBufferNameSize]{};
    ProgramRecord programs[kNumPrograms]{};
};

struct FileState
{
    uint8_t programModified = 0;
    uint8_t bankModified = 0;
    uint8_t modifiedShown = 0;
    // The path for the next file command issued from the user-interface side (the editor's dialogs).
    char pendingFilePath[kPendingPathSize]{};
    // The same for a file command issued on the audio thread (MIDI bank select), so that neither
    // thread can consume a path the other one placed.
    char audioPendingFilePath[kPendingPathSize]{};
    // Whole-file images for loading and saving, one per side (0 user interface, 1 audio thread), made
    // with the instance so that a bank load on the audio thread allocates nothing.
    uint8_t fileImage[2][fxformat::kBankFileSize]{};
    // The name of the bank loaded last. A bank select can write it on the audio thread while the
    // editor reads it, so it is written only through publishBankDisplayName and read across threads
    // through SynthPlugin::copyBankDisplayName: its version counter is odd while a write runs.
    char bankDisplayName[kBankPathSize]{};
    std::atomic<uint32_t> bankDisplayNameVersion{0};
    char bankFolder[kBankPathSize]{};
    char userBankList[kMaxUserBanks][kBankPathSize]{};
};

struct MidiIntakeState
{
    // Queued events; an entry is free while its deltaFrames is kEventFree. The constructor frees them all.
    VstMidiEvent eventPool[kEventPoolSize]{};
    int32_t eventCount = 0;
    uint8_t holdPedal = 0; // 1 while the hold pedal (controller 64) is down
    uint8_t holdPedalPrevious = 0;
    float modWheel = 0; // controller 1 / 127
    // The latest control change: its number, its value / 127, and the parameter the controller map
    // decoded for it (0 = none).
    int32_t ccNumber = 0;
    float ccValue = 0;
    int32_t learnedParameter = 0;

    // Calls visit(entry) for each queued entry in pool order, not time order (entry 0 is never
    // used), and stops once it has seen as many entries as were queued when it began.
    template <class Visit> void forEachQueued(Visit&& visit)
    {
        int busyLeft = eventCount;
        for (int slot = 1; slot < kEventPoolSize && busyLeft > 0; ++slot)
            if (eventPool[slot].deltaFrames != kEventFree)
            {
                --busyLeft;
                visit(eventPool[slot]);
            }
    }
    template <class Visit> void forEachQueued(Visit&& visit) const
    {
        const_cast<MidiIntakeState*>(this)->forEachQueued([&](const VstMidiEvent& entry) { visit(entry); });
    }
};
