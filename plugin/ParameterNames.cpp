// The host's parameter names, display texts and labels, formatted from the current values.

#include "plugin/SynthPlugin.h"

#include "params/ParameterMap.h"
#include "params/ParameterText.h"

void SynthPlugin::getParameterName(VstInt32 index, char* text)
{
    formatParameterName(parameters.params, index, text, kParameterNameSize);
}

void SynthPlugin::getParameterDisplay(VstInt32 index, char* text)
{
    formatParameterDisplay(parameters.params, index, text, kParameterDisplaySize);
}

void SynthPlugin::getParameterLabel(VstInt32 index, char* label)
{
    // Every unit is part of the display text.
    if (label)
        label[0] = 0;
}
