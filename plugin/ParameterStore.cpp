// Parameter writes and reads: the one path every change of a value takes, whoever makes it.

#include "plugin/SynthPlugin.h"

#include "params/ParameterIndices.h"

#include <atomic>
#include <cmath>

namespace
{
// What a command does besides its action. Every command stores 0 back into params after the write,
// whatever the value written.
constexpr unsigned kRedrawsPage = 1u << 0; // every write marks the page area for redrawing (the bank name)
// A write of a new value sets the modified flags. Only init and paste have it: the other commands
// do not change the program.
constexpr unsigned kSetsModifiedFlags = 1u << 1;

struct CommandEntry
{
    int index;
    void (SynthPlugin::*action)();
    unsigned flags;
};

// The command parameters and the action that the trigger value runs.
constexpr CommandEntry kCommands[] = {
    {kCompareCommand, &SynthPlugin::runCompare, 0},
    {kCopyCommand, &SynthPlugin::runCopy, 0},
    {kPasteCommand, &SynthPlugin::runPaste, kSetsModifiedFlags},
    {kInitCommand, &SynthPlugin::runInit, kSetsModifiedFlags},
    {kBankLoadCommand, &SynthPlugin::readBank, 0},
    {kProgramLoadCommand, &SynthPlugin::readProgram, 0},
    {kProgramSaveCommand, &SynthPlugin::writeProgram, 0},
    {kBankSaveCommand, &SynthPlugin::writeBank, kRedrawsPage},
};

const CommandEntry* findCommand(int index)
{
    for (const CommandEntry& command : kCommands)
        if (command.index == index)
            return &command;
    return nullptr;
}

// The editor's page selectors (multi-envelope, LFO, step modulator and envelope shown): writes to
// these never set the modified flags.
bool isPageSelector(int index)
{
    return index == kShownMultiEnvParam || index == kShownLfoParam || index == kShownStepModParam ||
           index == kShownEnvelopeParam;
}
} // namespace

void SynthPlugin::setParameter(VstInt32 index, float value)
{
    writeParameter(index, value, true);
}

void SynthPlugin::writeParameter(VstInt32 index, float value, bool runCommands)
{
    if (index < 0 || index >= kNumParams)
        return;
    // NaN would pass the clamp below and reach programs and files; it is stored as 0.
    if (std::isnan(value))
        value = 0;
    value = value < 0 ? 0 : (value > 1 ? 1 : value);

    float* params = parameters.params;
    const float old = params[index];
    // The editor reads the values on its own thread while MIDI and automation write them on the
    // audio thread: stored and loaded as relaxed atomics, so a reader sees the old or the new value.
    std::atomic_ref<float>(params[index]).store(value, std::memory_order_relaxed);
    parameters.programs[curProgram].values[index] = value;

    // A command runs only on the exact single-precision trigger value, after clamping.
    const CommandEntry* command = findCommand(index);
    if (command)
    {
        if (runCommands && value == kCommandTrigger)
            (this->*command->action)();
        if (command->flags & kRedrawsPage)
            editorNotices.markPageRedraw();
        std::atomic_ref<float>(params[index]).store(0, std::memory_order_relaxed);
    }
    else if (index >= kStepResetModeFirst && index <= kStepResetModeLast)
    {
        // Any write to a step modulator's reset mode restarts all three step modulators.
        for (auto& voice : sequencer.stepSeqVoicePosition)
            for (float& position : voice)
                position = 0;
        for (float& position : sequencer.stepSeqPosition)
            position = 0;
    }

    const bool setsModifiedFlags =
        command ? (command->flags & kSetsModifiedFlags) != 0 : !isPageSelector(index);
    if (setsModifiedFlags && value != old)
    {
        std::atomic_ref<uint8_t>(files.programModified).store(1, std::memory_order_relaxed);
        std::atomic_ref<uint8_t>(files.bankModified).store(1, std::memory_order_relaxed);
    }

    // The editor re-reads the value at its next idle.
    editorNotices.markParameter(index);
}

float SynthPlugin::getParameter(VstInt32 index)
{
    if (index < 0 || index >= kNumParams)
        return 0;
    return std::atomic_ref<float>(parameters.params[index]).load(std::memory_order_relaxed);
}
