// Programs: selecting one, and its name.

#include "plugin/SynthPlugin.h"

#include "editor/SynthEditor.h"

#include <cstdio>

void SynthPlugin::setProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    curProgram = program;
    for (int i = 0; i < kNumParams; ++i)
        setParameter(i, parameters.programs[program].values[i]);
    for (int i = 0; i < kNumParams; ++i)
        parameters.compareCopy[i] = parameters.params[i];
    files.programModified = 0;
    if (SynthEditor* ed = synthEditor())
        ed->refreshAllControls();
}

void SynthPlugin::setProgramName(char* name)
{
    std::snprintf(parameters.programs[curProgram].name, kProgramNameSize, "%s", name);
}

void SynthPlugin::getProgramName(char* name)
{
    std::snprintf(name, kVstMaxProgNameLen, "%s", parameters.programs[curProgram].name);
}
