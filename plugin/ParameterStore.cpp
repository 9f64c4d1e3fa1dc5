// Parameter writes and reads.

#include "plugin/SynthPlugin.h"

#include "editor/SynthEditor.h"

#include <cmath>

void SynthPlugin::setParameter(VstInt32 index, float value)
{
    if (index < 0 || index >= kNumParams)
        return;
    if (std::isnan(value))
        value = 0;
    value = value < 0 ? 0 : (value > 1 ? 1 : value);
    parameters.params[index] = value;
    if (curProgram >= 0 && curProgram < kNumPrograms)
        parameters.programs[curProgram].values[index] = value;
    if (SynthEditor* ed = synthEditor())
        ed->setParameter(index, value);
}

float SynthPlugin::getParameter(VstInt32 index)
{
    if (index < 0 || index >= kNumParams)
        return 0;
    return parameters.params[index];
}
