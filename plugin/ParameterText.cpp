// Parameter names, display texts and labels for the host.

#include "plugin/SynthPlugin.h"

#include <cstdio>

// Builds the host's texts from the index and stored value alone, so index 7 is named P7.
void SynthPlugin::getParameterName(VstInt32 index, char* text)
{
    std::snprintf(text, kVstMaxParamStrLen, "P%d", static_cast<int>(index));
}

void SynthPlugin::getParameterDisplay(VstInt32 index, char* text)
{
    // Shows the stored value unscaled: 0.5 gives 0.500.
    std::snprintf(text, kVstMaxParamStrLen, "%.3f", static_cast<double>(parameters.params[index]));
}

void SynthPlugin::getParameterLabel(VstInt32 index, char* label)
{
    (void)index;
    label[0] = 0;
}
