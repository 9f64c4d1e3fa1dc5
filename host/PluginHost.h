#pragma once
// A small VST 2.4 host: loads a plug-in .so with dlopen, calls its entry with our callback and
// drives it through the dispatcher. It answers the callback like a simple host (version, time info
// with a settable tempo, position and transport) and records what the plug-in tells it (automation,
// edit brackets, display updates), so tests can check both directions.

#include "host/HostTimeline.h"
#include "sdk/VstAbi.h"

#include <string>
#include <vector>

namespace vsthost
{
struct AutomationRecord
{
    int index;
    float value;
};

class PluginHost
{
public:
    PluginHost();
    ~PluginHost(); // closes the plug-in (effClose) and unloads it
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Loads the module and makes an instance. False with error() set when the file cannot be
    // loaded, has no entry point, or the entry returns null or a bad AEffect.
    bool load(const std::string& path);
    // Loads the module only; instantiate() then makes an instance (so the version answer can be set).
    bool loadModule(const std::string& path);
    bool instantiate();
    // effClose, then forgets the instance; the module stays loaded.
    void closeInstance();
    const std::string& error() const { return lastError; }
    AEffect* effect() const { return plugin; }

    // What the host answers to audioMasterVersion (0 means "no host").
    int versionAnswer = 2400;

    // Dispatcher call.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0);
    std::string getString(VstInt32 opcode, VstInt32 index = 0, size_t bufferSize = 256);
    std::string parameterName(int index) { return getString(effGetParamName, index); }
    std::string parameterDisplay(int index) { return getString(effGetParamDisplay, index); }
    std::string parameterLabel(int index) { return getString(effGetParamLabel, index); }
    float getParameter(int index);
    void setParameter(int index, float value);

    // The usual start-up sequence of a host: open, sample rate, block size, resume.
    void start(float sampleRate, int blockSize);
    // Queues MIDI for the next process call (copied into an event list kept alive for it).
    void sendMidi(const std::vector<VstMidiEvent>& events);
    static VstMidiEvent midiEvent(int deltaFrames, unsigned char status, unsigned char data1,
                                  unsigned char data2);
    // processReplacing into two output channels (resized to frames); advances the transport.
    void process(std::vector<float>& left, std::vector<float>& right, int frames);

    // Transport as reported through audioMasterGetTime, when no timeline is set: the fields below,
    // with ppqPos and samplePos advanced by each process call while playing.
    double tempo = 120;
    double ppqPos = 0;
    double samplePos = 0;
    double sampleRate = 44100;
    bool playing = false;
    bool timeInfoAvailable = true; // false: audioMasterGetTime answers 0 (no time info)
    // A scripted transport (not owned; it must outlive its use here): audioMasterGetTime then
    // answers timeline->timeAt(processedFrames), the first sample of the block being processed.
    const HostTimeline* timeline = nullptr;
    // Frames processed so far.
    int64_t processedFrames = 0;

    // What the plug-in told the host.
    std::vector<AutomationRecord> automation;
    std::vector<int> beginEdits;
    std::vector<int> endEdits;
    int updateDisplayCount = 0;
    int wantMidiCount = 0;
    int getTimeCount = 0;
    int idleCount = 0;

    // Handles one callback; public so a test can call it as the plug-in would.
    VstIntPtr handleCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt);

private:
    void* module = nullptr;
    AEffect* (*entry)(audioMasterCallback) = nullptr;
    AEffect* plugin = nullptr;
    std::string lastError;
    VstTimeInfo timeInfo{};
    // The play and cycle bits of the previous answer, for kVstTransportChanged.
    VstInt32 previousTransport = 0;
    std::vector<VstMidiEvent> pendingEvents;
    std::vector<unsigned char> eventListMemory;
};
} // namespace vsthost
