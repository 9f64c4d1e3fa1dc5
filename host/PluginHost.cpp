/*
 * Runs one VST plug-in instance from dlopen to dlclose and answers the calls it makes back.
 * Control flows out through dispatch and the function pointers in the AEffect, and comes back in
 * through hostCallback, which finds the right PluginHost and passes the call to handleCallback.
 * The order is loadModule, instantiate, start, then sendMidi before the process call that is to
 * play those events. Both directions share the transport fields: process advances them and the
 * time request reports them. With no instance, the calls into the plug-in do nothing or give zero.
 */
#include "PluginHost.h"

#include <cstring>
#include <dlfcn.h>

namespace vsthost
{
namespace
{
// The host being loaded: the entry point calls back with a null effect before it has an AEffect.
thread_local PluginHost* loadingHost = nullptr;

// The plug-in receives this as a bare function pointer with no user data, so the owner has to be
// found from the effect or, during loading, from loadingHost.
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Like Carla and Ardour, we keep our own pointer in the AEffect's resvd1.
    PluginHost* host = effect && effect->resvd1 ? reinterpret_cast<PluginHost*>(effect->resvd1) : loadingHost;
    // With neither pointer there is no versionAnswer to read, so a fixed version is given and
    // other opcodes get 0.
    if (!host)
        return opcode == audioMasterVersion ? 2400 : 0;
    return host->handleCallback(effect, opcode, index, value, ptr, opt);
}
} // namespace

PluginHost::PluginHost() = default;

PluginHost::~PluginHost()
{
    // The instance must close first, because its dispatcher code lives in the module that dlclose
    // unmaps.
    closeInstance();
    if (module)
        dlclose(module);
}

bool PluginHost::load(const std::string& path)
{
    return loadModule(path) && instantiate();
}

bool PluginHost::loadModule(const std::string& path)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call during
    // processing; RTLD_LOCAL keeps the plug-in's symbols from satisfying those of libraries loaded
    // later.
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        // dlerror clears its message once read, so it is called once and the result kept; it can
        // also be null.
        const char* why = dlerror();
        lastError = std::string("cannot load ") + path + ": " + (why ? why : "unknown error");
        return false;
    }
    // VSTPluginMain is preferred; older plug-ins export the same entry under the name main.
    void* symbol = dlsym(module, "VSTPluginMain");
    if (!symbol)
        symbol = dlsym(module, "main");
    if (!symbol)
    {
        lastError = "no VSTPluginMain or main in " + path;
        return false;
    }
    entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(symbol);
    return true;
}

bool PluginHost::instantiate()
{
    if (!entry)
    {
        lastError = "no module loaded";
        return false;
    }
    // Set only around the entry call, which runs on this thread. Clearing it afterwards keeps a
    // later callback without an effect from reaching this host.
    loadingHost = this;
    AEffect* made = entry(hostCallback);
    loadingHost = nullptr;
    if (!made)
    {
        lastError = "the plug-in's entry returned no AEffect";
        return false;
    }
    // The magic number is checked before any other field is used, so plugin stays null and resvd1
    // is not written when the entry returned something else.
    if (made->magic != kEffectMagic)
    {
        lastError = "the AEffect has a bad magic number";
        return false;
    }
    plugin = made;
    // From here on callbacks that pass this effect find the host by themselves, even from other
    // threads, where loadingHost is null.
    plugin->resvd1 = reinterpret_cast<VstIntPtr>(this);
    return true;
}

void PluginHost::closeInstance()
{
    if (plugin)
    {
        // Processing is switched off before effClose. That call ends the AEffect's life, so plugin
        // is cleared straight after it and a second closeInstance does nothing.
        AEffect* closing = plugin;
        dispatch(effMainsChanged, 0, 0);
        closing->dispatcher(closing, effClose, 0, 0, nullptr, 0);
        plugin = nullptr;
    }
}

VstIntPtr PluginHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return plugin ? plugin->dispatcher(plugin, opcode, index, value, ptr, opt) : 0;
}

std::string PluginHost::getString(VstInt32 opcode, VstInt32 index, size_t bufferSize)
{
    // The buffer starts zeroed, so an opcode the plug-in ignores, or a missing instance, gives an
    // empty string. The extra byte ends a text that fills all bufferSize characters.
    std::vector<char> buffer(bufferSize + 1, 0);
    dispatch(opcode, index, 0, buffer.data());
    buffer[bufferSize] = 0;
    return buffer.data();
}

float PluginHost::getParameter(int index)
{
    return plugin ? plugin->getParameter(plugin, index) : 0;
}

void PluginHost::setParameter(int index, float value)
{
    if (plugin)
        plugin->setParameter(plugin, index, value);
}

void PluginHost::start(float rate, int blockSize)
{
    // Stored before the first dispatch, so a plug-in that asks for the rate while opening already
    // gets the new one.
    sampleRate = rate;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
}

VstMidiEvent PluginHost::midiEvent(int deltaFrames, unsigned char status, unsigned char data1, unsigned char data2)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

void PluginHost::sendMidi(const std::vector<VstMidiEvent>& events)
{
    if (!plugin || events.empty())
        return;
    // The list holds pointers, not events, so the events are copied into a member first. Both
    // members must stay unchanged until the next process call has used them.
    pendingEvents = events;
    // VstEvents is followed by room for one pointer per event, since the struct alone has a fixed
    // size.
    eventListMemory.assign(sizeof(VstEvents) + sizeof(VstEvent*) * events.size(), 0);
    auto* list = reinterpret_cast<VstEvents*>(eventListMemory.data());
    list->numEvents = static_cast<VstInt32>(pendingEvents.size());
    for (size_t i = 0; i < pendingEvents.size(); ++i)
        list->events[i] = reinterpret_cast<VstEvent*>(&pendingEvents[i]);
    dispatch(effProcessEvents, 0, 0, list);
}

void PluginHost::process(std::vector<float>& left, std::vector<float>& right, int frames)
{
    // Zero-filling first means the caller gets silence when there is no instance.
    left.assign(static_cast<size_t>(frames), 0.0f);
    right.assign(static_cast<size_t>(frames), 0.0f);
    if (!plugin || frames <= 0)
        return;
    // Both input channels point at the same silent buffer, as an instrument takes no audio.
    std::vector<float> silentIn(static_cast<size_t>(frames), 0.0f);
    float* inputs[2] = {silentIn.data(), silentIn.data()};
    float* outputs[2] = {left.data(), right.data()};
    plugin->processReplacing(plugin, inputs, outputs, frames);
    processedFrames += frames;
    samplePos += frames;
    // Quarter notes passed are seconds times beats per second: 512 frames at 44100 Hz and 120 BPM
    // add 512 / 44100 * 120 / 60, about 0.0232.
    if (playing)
        ppqPos += frames / sampleRate * tempo / 60.0;
}

VstIntPtr PluginHost::handleCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                     void* ptr, float opt)
{
    (void)effect;
    switch (opcode)
    {
    case audioMasterVersion:
        return versionAnswer;
    case audioMasterAutomate:
        automation.push_back({index, opt});
        return 0;
    case audioMasterBeginEdit:
        beginEdits.push_back(index);
        return 1;
    case audioMasterEndEdit:
        endEdits.push_back(index);
        return 1;
    case audioMasterUpdateDisplay:
        ++updateDisplayCount;
        return 1;
    case audioMasterWantMidi:
        ++wantMidiCount;
        return 1;
    case audioMasterIdle:
        ++idleCount;
        return 0;
    case audioMasterGetTime:
    {
        // Counted even when the answer is 0, so a test can see that the plug-in asked.
        ++getTimeCount;
        if (!timeInfoAvailable)
            return 0;
        (void)value; // the filter: we always fill everything we know
        if (timeline)
        {
            // A timeline replaces the tempo, position and playing fields entirely.
            timeInfo = timeline->timeAt(processedFrames);
        }
        else
        {
            timeInfo = {};
            timeInfo.samplePos = samplePos;
            timeInfo.sampleRate = sampleRate;
            timeInfo.ppqPos = ppqPos;
            timeInfo.tempo = tempo;
            timeInfo.timeSigNumerator = 4;
            timeInfo.timeSigDenominator = 4;
            timeInfo.flags =
                kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | (playing ? kVstTransportPlaying : 0);
        }
        // Changed: the play or cycle state differs from the previous answer.
        const VstInt32 transport = timeInfo.flags & (kVstTransportPlaying | kVstTransportCycleActive);
        // Each answer is compared with the one before, so the changed flag shows once per change:
        // with playing set, the first request carries it and the second does not.
        if (transport != previousTransport)
            timeInfo.flags |= kVstTransportChanged;
        previousTransport = transport;
        // The pointer leads to a member, so it outlives this call, but the next request overwrites
        // what it points to.
        return reinterpret_cast<VstIntPtr>(&timeInfo);
    }
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(sampleRate);
    case audioMasterGetBlockSize:
        return 1024;
    case audioMasterGetVendorString:
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), "Mirn");
        return 1;
    case audioMasterGetProductString:
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), "mirn-host");
        return 1;
    case audioMasterCanDo:
        if (ptr)
        {
            // Here ptr is an input, the name of a feature; only the three sending abilities get a
            // yes.
            const char* feature = static_cast<const char*>(ptr);
            return (std::strcmp(feature, "sendVstEvents") == 0 || std::strcmp(feature, "sendVstMidiEvent") == 0 ||
                    std::strcmp(feature, "sendVstTimeInfo") == 0)
                       ? 1
                       : 0;
        }
        return 0;
    default:
        return 0;
    }
}
} // namespace vsthost
