#pragma once
// Marks the calling thread as the audio thread while it runs an instance's processReplacing. Work
// that must differ by thread asks onAudioThread(): a program change resets the engine at once there
// and hands the resets over otherwise, and each side keeps its own pending file path.

// True while the calling thread is inside processReplacing (of any instance).
bool onAudioThread();

// Held by processReplacing for the length of a block; nests.
class AudioThreadScope
{
public:
    AudioThreadScope();
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;

private:
    bool previous;
};
