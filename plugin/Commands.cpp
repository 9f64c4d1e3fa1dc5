// The program commands: compare, copy, paste and init. setParameter runs them when their parameter
// receives the trigger value; the file commands live with the file formats.

#include "plugin/SynthPlugin.h"

#include "params/ParameterIndices.h"

#include <cstdio>
#include <cstring>

void SynthPlugin::runCompare()
{
    ProgramRecord& record = parameters.programs[curProgram];
    // Cleared first, so the exchange never carries the trigger value into the copy or the record.
    parameters.params[kCompareCommand] = 0;
    record.values[kCompareCommand] = 0;
    files.programModified = !files.programModified;
    for (int j = 0; j < kNumParams; ++j)
    {
        const float current = parameters.params[j];
        parameters.params[j] = parameters.compareCopy[j];
        parameters.compareCopy[j] = current;
        record.values[j] = parameters.params[j];
    }
    editorNotices.markRefreshAll();
}

void SynthPlugin::runCopy()
{
    parameters.params[kCopyCommand] = 0;
    parameters.programs[curProgram].values[kCopyCommand] = 0;
    std::memcpy(parameters.copyBuffer, parameters.params, sizeof parameters.copyBuffer);
    std::snprintf(parameters.copyBufferName, kCopyBufferNameSize, "%s", parameters.programs[curProgram].name);
}

void SynthPlugin::runPaste()
{
    ProgramRecord& record = parameters.programs[curProgram];
    for (int j = 0; j < kNumParams; ++j)
    {
        const float value = j == kCopyCommand ? 0.0f : parameters.copyBuffer[j];
        parameters.params[j] = value;
        record.values[j] = value;
    }
    char name[kCopyBufferNameSize];
    std::memcpy(name, parameters.copyBufferName, sizeof name);
    name[kCopyBufferNameSize - 1] = 0;
    setProgramName(name);
    setProgram(curProgram);
    updateDisplay();
}

void SynthPlugin::runInit()
{
    ProgramRecord& record = parameters.programs[curProgram];
    std::memcpy(parameters.params, parameters.initTemplate, sizeof parameters.params);
    std::memcpy(record.values, parameters.initTemplate, sizeof record.values);
    char name[kProgramNameSize];
    std::snprintf(name, sizeof name, "Default %d", static_cast<int>(curProgram) + 1);
    setProgramName(name);
}
