// Parameter writes and reads: the one path every change of a value takes, whoever makes it.

#include "plugin/SynthPlugin.h"

#include "params/ParameterIndices.h"

#include <cmath>

namespace
{
// Writes to these never set the modified flags: the editor's page selectors (multi-envelope, LFO,
// step modulator and envelope shown) and the commands that do not change the program. Init and paste
// are not among them, so an executed init or paste marks the program and the bank as changed.
bool isModifiedExempt(int index)
{
    switch (index)
    {
    case 1411:
    case 1412:
    case 1413:
    case 1417:
    case kCompareCommand:
    case kBankSaveCommand:
    case kProgramSaveCommand:
    case kProgramLoadCommand:
    case kBankLoadCommand:
    case kCopyCommand:
        return true;
    default:
        return false;
    }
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
    params[index] = value;
    parameters.programs[curProgram].values[index] = value;

    // A command runs only on the exact single-precision trigger value, after clamping.
    const bool trigger = runCommands && value == kCommandTrigger;
    switch (index)
    {
    case kCompareCommand:
    case kCopyCommand:
    case kPasteCommand:
    case kInitCommand:
        if (trigger)
        {
            if (index == kCompareCommand)
                runCompare();
            else if (index == kCopyCommand)
                runCopy();
            else if (index == kPasteCommand)
                runPaste();
            else
                runInit();
        }
        params[index] = 0;
        break;
    case kBankLoadCommand:
    case kProgramLoadCommand:
    case kProgramSaveCommand:
    case kBankSaveCommand:
        if (trigger)
        {
            if (index == kBankLoadCommand)
                readBank();
            else if (index == kProgramLoadCommand)
                readProgram();
            else if (index == kProgramSaveCommand)
                writeProgram();
            else
                writeBank();
        }
        if (index == kBankSaveCommand)
            editorNotices.markPageRedraw();
        params[index] = 0;
        break;
    default:
        // Any write to a step modulator's reset mode restarts all three step modulators.
        if (index >= kStepResetModeFirst && index <= kStepResetModeLast)
        {
            for (auto& voice : sequencer.stepSeqVoicePosition)
                for (float& position : voice)
                    position = 0;
            for (float& position : sequencer.stepSeqPosition)
                position = 0;
        }
        break;
    }

    if (!isModifiedExempt(index) && value != old)
    {
        files.programModified = 1;
        files.bankModified = 1;
    }

    // The editor re-reads the value at its next idle.
    editorNotices.markParameter(index);
}

float SynthPlugin::getParameter(VstInt32 index)
{
    if (index < 0 || index >= kNumParams)
        return 0;
    return parameters.params[index];
}
