#include "ReverbUnits.h"

#include <cmath>

const int32_t reverbCombTunings[kReverbCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 1680, 1046};
const int32_t reverbAllpassTunings[kReverbAllpasses] = {556, 441, 341, 225};

namespace
{
int32_t scaledLength(int32_t tuning, float rate)
{
    const long length = std::lround(static_cast<double>(tuning) * rate / 44100.0);
    return length < 1 ? 1 : static_cast<int32_t>(length);
}

template <typename Record> void makeBuffer(Record& record, int32_t length)
{
    record.buffer = std::make_unique<float[]>(static_cast<size_t>(length)); // zero-filled
    record.length = length;
    record.position = 0;
}
} // namespace

void ReverbUnits::setupReverbUnit(int32_t unit)
{
    if (unit < 0 || unit >= kReverbUnits || sampleRate <= 0)
        return;
    for (int i = 0; i < kReverbCombs; ++i)
    {
        makeBuffer(combsLeft[unit][i], scaledLength(reverbCombTunings[i], sampleRate));
        makeBuffer(combsRight[unit][i], scaledLength(reverbCombTunings[i] + kReverbStereoSpread, sampleRate));
        combsLeft[unit][i].filterStore = 0;
        combsRight[unit][i].filterStore = 0;
    }
    for (int i = 0; i < kReverbAllpasses; ++i)
    {
        makeBuffer(allpassesLeft[unit][i], scaledLength(reverbAllpassTunings[i], sampleRate));
        makeBuffer(allpassesRight[unit][i], scaledLength(reverbAllpassTunings[i] + kReverbStereoSpread, sampleRate));
    }
}

void ReverbUnits::setReverbSampleRate(float rate)
{
    if (rate == 0 || rate == sampleRate || !std::isfinite(rate))
        return;
    sampleRate = rate;
    setupReverbUnit(0);
    setupReverbUnit(1);
}

void ReverbUnits::setReverbRoomSize(int32_t unit, float value)
{
    if (unit < 0 || unit >= kReverbUnits)
        return;
    roomSize[unit] = static_cast<float>(std::log10(20.0 * value + 1.0) * 0.249579 + 0.65);
    writeCombSettings(unit);
}

void ReverbUnits::setReverbDamping(int32_t unit, float value)
{
    if (unit < 0 || unit >= kReverbUnits)
        return;
    damping[unit] = 0.55f * value;
    writeCombSettings(unit);
}

void ReverbUnits::writeCombSettings(int32_t unit)
{
    for (ReverbComb* channel : {combsLeft[unit], combsRight[unit]})
    {
        for (int i = 0; i < kReverbCombs; ++i)
        {
            channel[i].feedback = roomSize[unit];
            channel[i].damp1 = damping[unit];
            channel[i].damp2 = 1 - damping[unit];
        }
    }
}
