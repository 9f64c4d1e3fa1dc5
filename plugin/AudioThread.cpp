#include "plugin/AudioThread.h"

namespace
{
thread_local bool insideAudioBlock = false;
} // namespace

bool onAudioThread()
{
    return insideAudioBlock;
}

AudioThreadScope::AudioThreadScope() : previous(insideAudioBlock)
{
    insideAudioBlock = true;
}

AudioThreadScope::~AudioThreadScope()
{
    insideAudioBlock = previous;
}
