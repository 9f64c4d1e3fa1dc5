#pragma once
// The VST 2.x operations on top of AudioEffect: events, time info, pins, names, canDo, edit brackets.

#include "AudioEffect.h"

class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    // MIDI and other events for the next block; the pointers are valid only during the call.
    virtual VstInt32 processEvents(VstEvents* events)
    {
        (void)events;
        return 0;
    }
    // Announces MIDI input to the host when the plug-in is a synth.
    void resume() override;

    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
    {
        (void)category, (void)index, (void)text;
        return false;
    }
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index, (void)properties;
        return false;
    }
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index, (void)properties;
        return false;
    }
    virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties)
    {
        (void)index, (void)properties;
        return false;
    }
    virtual bool canParameterBeAutomated(VstInt32 index)
    {
        (void)index;
        return true;
    }
    virtual bool string2parameter(VstInt32 index, char* text)
    {
        (void)index, (void)text;
        return false;
    }

    virtual bool getEffectName(char* name) { (void)name; return false; }
    virtual bool getVendorString(char* text) { (void)text; return false; }
    virtual bool getProductString(char* text) { (void)text; return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    // 1 yes, 0 don't know, -1 no.
    virtual VstInt32 canDo(char* text)
    {
        (void)text;
        return 0;
    }
    virtual VstPlugCategory getPlugCategory();
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        (void)index, (void)value, (void)ptr, (void)opt;
        return 0;
    }
    virtual bool setBypass(bool onOff) { (void)onOff; return false; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual bool setProcessPrecision(VstInt32 precision) { return precision == 0; }
    virtual VstInt32 getNumMidiInputChannels() { return 16; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }
    virtual VstInt32 beginSetProgram() { return 0; }
    virtual VstInt32 endSetProgram() { return 0; }

    // Automation gesture bracket (audioMasterBeginEdit / EndEdit); true when the host answered.
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);

    // The host's time info for the given kVst...Valid mask, or null.
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    // Asks the host to re-read names and values (audioMasterUpdateDisplay).
    bool updateDisplay();
    // Asks the host for idle time for the editor (audioMasterIdle).
    void masterIdle();
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }
    // Deprecated MIDI request (audioMasterWantMidi); harmless for hosts that ignore it.
    void wantEvents(VstInt32 filter = 1);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
};
