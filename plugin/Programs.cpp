// Programs: applying one, its name, and the engine resets a program change hands to the audio thread.

#include "plugin/SynthPlugin.h"

#include "params/ParameterIndices.h"
#include "plugin/AudioThread.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float kUpgradedLoopValue = 0.9f;
} // namespace

void SynthPlugin::setProgram(VstInt32 program)
{
    applyProgram(program, true);
}

void SynthPlugin::applyProgram(VstInt32 program, bool resetEngineNow)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    // The nested writes set the flags as they go; a program change keeps the bank's flag as it was.
    const uint8_t keptBankModified = files.bankModified;
    // The editor asks for the current program on its own thread while MIDI changes it.
    std::atomic_ref<VstInt32>(curProgram).store(program, std::memory_order_relaxed);
    const ProgramRecord& record = parameters.programs[program];
    for (int j = 0; j < kNumParams; ++j)
    {
        writeParameter(j, record.values[j], false);
        parameters.compareCopy[j] = parameters.params[j];
    }

    // Programs from before the M-Env loop values existed carry 1.0 at the upgrade flag: they get
    // loops of 0.9 in the current values, while the record and the compare copy keep what they hold.
    if (parameters.params[kLoopUpgradeIndex] > 0.5f)
    {
        std::atomic_ref<float>(parameters.params[kLoopUpgradeIndex]).store(0, std::memory_order_relaxed);
        for (int m = 0; m < kMenvCount; ++m)
            std::atomic_ref<float>(parameters.params[kMenvLoopFirst + m])
                .store(kUpgradedLoopValue, std::memory_order_relaxed);
    }

    // The resets touch state the audio thread renders from, so they run there: at once when this is
    // the audio thread (a MIDI program change), else at the start of its next block.
    engineResetPending.store(true, std::memory_order_release);
    if (resetEngineNow && audioThread.onAudioThread())
        runPendingEngineReset();

    std::atomic_ref<uint8_t>(files.bankModified).store(keptBankModified, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(files.programModified).store(0, std::memory_order_relaxed);
    editorNotices.markRefreshAll();
}

void SynthPlugin::runPendingEngineReset()
{
    if (!engineResetPending.exchange(false, std::memory_order_acq_rel))
        return;
    for (EffectSlot& slot : fx.slots)
        clearDelayLines(slot);
    // Gates, the Legato list, the arpeggiator list and the last pitch.
    clearNotesForProgramChange(notes);
    for (float& level : envelopes.envelopeOutput[kEnvelopeSlotVolume])
        level = 0;                   // the volume envelope: no release tail
    resetArpeggiatorForProgram(arp); // its note counter and swing phase
    // The equaliser's shelves follow the new program here, between two of its steps.
    updateEqCoefficients();
}

void SynthPlugin::setProgramName(char* name)
{
    if (!name)
        return;
    char* stored = parameters.programs[curProgram].name;
    const size_t length = strnlen(name, kProgramNameSize - 1);
    std::memcpy(stored, name, length);
    stored[length] = 0;
    // Trailing blanks go (other white space and leading blanks stay).
    for (size_t end = length; end > 0 && stored[end - 1] == ' '; --end)
        stored[end - 1] = 0;
    editorNotices.markRefreshAll();
}

void SynthPlugin::getProgramName(char* name)
{
    if (!name)
        return;
    // The host's buffer holds kVstMaxProgNameLen bytes: at most 23 characters and the terminator.
    const VstInt32 program = std::atomic_ref<VstInt32>(curProgram).load(std::memory_order_relaxed);
    std::snprintf(name, kVstMaxProgNameLen, "%s", parameters.programs[program].name);
}
