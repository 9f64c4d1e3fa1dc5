// Programs: applying one, its name, and the engine resets a program change hands to the audio thread.

#include "plugin/SynthPlugin.h"

#include "params/ParameterIndices.h"
#include "plugin/AudioThread.h"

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
    curProgram = program;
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
        parameters.params[kLoopUpgradeIndex] = 0;
        for (int m = 0; m < kMenvCount; ++m)
            parameters.params[kMenvLoopFirst + m] = kUpgradedLoopValue;
    }

    // The resets touch state the audio thread renders from, so they run there: at once when this is
    // the audio thread (a MIDI program change), else at the start of its next block.
    engineResetPending.store(true, std::memory_order_release);
    if (resetEngineNow && audioThread.onAudioThread())
        runPendingEngineReset();

    files.bankModified = keptBankModified;
    files.programModified = 0;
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
    std::snprintf(name, kVstMaxProgNameLen, "%s", parameters.programs[curProgram].name);
}
