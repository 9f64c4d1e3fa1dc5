// The host-facing operations that are not about parameters or programs: sample rate, names and
// version, canDo, output pins, indexed program names, the edit bracket and the MIDI intake.

#include "plugin/SynthPlugin.h"

#include "voice/FilterCoefficients.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float kMinSampleRate = 1;
constexpr float kMaxSampleRate = 512000;
constexpr float kDefaultSampleRate = 44100;

void copyText(char* out, const char* text, size_t size)
{
    std::snprintf(out, size, "%s", text);
}
} // namespace

void SynthPlugin::setSampleRate(float rate)
{
    // A rate that is not a number, or infinite, is treated like one below 1.
    if (!std::isfinite(rate) || rate < kMinSampleRate)
        rate = kDefaultSampleRate;
    else if (rate > kMaxSampleRate)
        rate = kMaxSampleRate;
    // The engine renders from the rate, so the audio thread takes it over at its next block (a host
    // may call this while a block runs on another thread); the last rate set before then counts.
    pendingSampleRate.store(rate, std::memory_order_release);
}

void SynthPlugin::applySampleRate(float rate)
{
    timing.sampleRateHz = rate;
    timing.inverseSampleRate = 1.0f / rate;
    timing.rateScale110 = 110.0f / rate;
    // The reverb units set their lengths and clear their fixed buffers (nothing is allocated); the
    // filters keep their state and recompute their coefficients at their next update; the
    // equaliser's shelves are computed for the new rate at once.
    reverbUnits.setReverbSampleRate(rate);
    invalidateFilterCoefficients(filters);
    updateEqCoefficients();
}

bool SynthPlugin::getEffectName(char* name)
{
    copyText(name, kProductName, kVstMaxEffectNameLen);
    return true;
}

bool SynthPlugin::getProductString(char* text)
{
    copyText(text, kProductName, kVstMaxProductStrLen);
    return true;
}

bool SynthPlugin::getVendorString(char* text)
{
    copyText(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

VstInt32 SynthPlugin::getVendorVersion()
{
    return kMirnVendorVersion;
}

VstInt32 SynthPlugin::canDo(char* text)
{
    static const char* const kYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"};
    for (const char* feature : kYes)
        if (std::strcmp(text, feature) == 0)
            return 1;
    return 0;
}

bool SynthPlugin::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (index < 0 || index >= 2)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "%s %d", kProductName, index + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool SynthPlugin::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
{
    (void)category;
    if (index < 0 || index >= kNumPrograms)
        return false;
    // At most 23 characters and the terminator: the host's buffer is kVstMaxProgNameLen bytes.
    copyText(text, parameters.programs[index].name, kVstMaxProgNameLen);
    return true;
}

VstInt32 SynthPlugin::processEvents(VstEvents* events)
{
    if (!events || events->numEvents <= 0)
        return 1;
    int freeSearchStart = 1;
    for (VstInt32 e = 0; e < events->numEvents; ++e)
    {
        const VstEvent* event = events->events[e];
        if (!event || event->type != kVstMidiType)
            continue;
        if (midi.eventCount >= kMaxQueuedEvents)
            break; // the pool is full: the rest of this call is dropped
        int slot = freeSearchStart;
        while (slot < kEventPoolSize && midi.eventPool[slot].deltaFrames != kEventFree)
            ++slot;
        if (slot >= kEventPoolSize)
            break;
        freeSearchStart = slot + 1;

        const auto& in = *reinterpret_cast<const VstMidiEvent*>(event);
        VstMidiEvent& entry = midi.eventPool[slot];
        entry.type = in.type;
        entry.byteSize = in.byteSize;
        // A negative offset (or the free marker itself) would leave the entry stuck or free, so
        // such events are taken as due at the start of the block.
        entry.deltaFrames = in.deltaFrames < 0 ? 0 : in.deltaFrames;
        entry.flags = in.flags;
        entry.noteLength = in.noteLength;
        entry.noteOffset = in.noteOffset;
        std::memcpy(entry.midiData, in.midiData, sizeof entry.midiData);
        entry.detune = in.detune;
        entry.noteOffVelocity = in.noteOffVelocity;
        entry.reserved2 = in.reserved2;
        ++midi.eventCount;
    }
    return 1;
}
