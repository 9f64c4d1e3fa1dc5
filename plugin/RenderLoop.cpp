// The per-block audio entry. Until the voices and effects render, the loop performs the queued MIDI
// events at their sample and writes silence.

#include "plugin/SynthPlugin.h"

#include "platform/FloatEnvironment.h"
#include "plugin/AudioThread.h"

#include <cstring>

void SynthPlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    (void)inputs; // an instrument: the inputs may be dummy buffers and are never read
    if (!outputs || sampleFrames <= 0)
        return;
    platform::ScopedFlushDenormals denormalsOff;
    AudioThreadScope audioThread;
    // A program change made on another thread left its engine resets for this block to run.
    runPendingEngineReset();

    timeInfo = getTimeInfo(kVstPpqPosValid | kVstTempoValid);

    float* left = outputs[0];
    float* right = outputs[1];
    for (VstInt32 i = 0; i < sampleFrames; ++i)
    {
        if (midi.eventCount > 0)
            processMidiQueue();
        ++timing.sampleCounter;
        if (left)
            left[i] = 0;
        if (right)
            right[i] = 0;
    }
}
