/*
 * Drives a plug-in editor's window from the host's calls and from modal loops. The host calls
 * open, then idle again and again, then close; keys and wheel turns go on to frame, which a
 * derived editor sets. Modal loops call doIdleStuff, which raises inIdleStuff so that the base
 * idle() returns at once and dispatches no events in the middle of a control's handling. Handlers
 * can close the window, so frame is tested again after calls that may run them.
 */
#include "gui/Editor.h"

#include "gui/Frame.h"
#include "gui/WindowDialogs.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "sdk/AudioEffectX.h"

#include <chrono>
#include <thread>

namespace
{
long knobMode = kCircularMode;
} // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor() = default;

// The caller gets a pointer to the member rect, so it is valid only while the editor lives.
bool AEffGUIEditor::getRect(ERect** result)
{
    if (!result)
        return false;
    *result = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    systemWindow = ptr;
    gui::installWindowDialogs(this);
    return true;
}

void AEffGUIEditor::close()
{
    gui::removeWindowDialogs(this);
    systemWindow = nullptr;
}

uint32_t AEffGUIEditor::getTicks() const
{
    // The frame comes first so that a test clock set there is used here too.
    return frame ? frame->getTicks() : platform::tickCountMs();
}

void AEffGUIEditor::idle()
{
    if (inIdleStuff || !frame)
        return;
    frame->pumpEvents();
    if (!frame)
        return; // an event handler closed the window
    // Messages raised on any thread since the last idle are shown now, on this thread.
    char text[platform::kMaxMessageLength + 1];
    while (platform::takeMessage(text, sizeof text))
        platform::dialogs().showMessage("", text, platform::MessageButtons::Ok);
    if (frame)
        frame->idle();
}

namespace
{
// A key as the host forwards it (effEditKeyDown/Up): ASCII character, virtual key, modifier bits.
VstKeyCode makeKeyCode(int character, int virtualKey, int modifiers)
{
    VstKeyCode key;
    key.character = character;
    key.virt = static_cast<unsigned char>(virtualKey);
    key.modifier = static_cast<unsigned char>(modifiers);
    return key;
}
} // namespace

bool AEffGUIEditor::onKeyDown(int character, int virtualKey, int modifiers)
{
    if (!frame)
        return false;
    VstKeyCode key = makeKeyCode(character, virtualKey, modifiers);
    return frame->onKeyDown(key) != -1;
}

bool AEffGUIEditor::onKeyUp(int character, int virtualKey, int modifiers)
{
    if (!frame)
        return false;
    VstKeyCode key = makeKeyCode(character, virtualKey, modifiers);
    return frame->onKeyUp(key) != -1;
}

bool AEffGUIEditor::onWheel(float distance)
{
    if (!frame)
        return false;
    CPoint where;
    frame->getCurrentLocation(where);
    CDrawContext context(frame, nullptr);
    return frame->onWheel(&context, where, distance);
}

void AEffGUIEditor::beginEdit(long index)
{
    // An effect that is not an AudioEffectX gives a null cast, and nothing is called.
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
        fx->beginEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::endEdit(long index)
{
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
        fx->endEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::doIdleStuff()
{
    if (!frame)
        return;
    frame->advanceScriptedInput();
    if (frame->getWindowId() != 0)
    {
        // A modal loop polls the pointer; pace it so that it does not spin the processor.
        const uint32_t now = frame->getTicks();
        // The unsigned difference stays right when the clock wraps. With lLastTicks 100 and now
        // 104, 4 is below 10, so the thread sleeps 6 ms.
        if (now - lLastTicks < kIdleIntervalMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs - (now - lLastTicks)));
        lLastTicks = frame->getTicks();
        frame->pumpEventsModal();
    }
    // The old value is restored rather than false, so a nested call does not lift the outer call's
    // guard.
    const bool wasInIdleStuff = inIdleStuff;
    inIdleStuff = true;
    // A derived idle() does its own work here while the base part returns at once, hence the
    // separate frame->idle() below.
    idle();
    if (frame)
        frame->idle();
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
        fx->masterIdle();
    inIdleStuff = wasInIdleStuff;
}

long AEffGUIEditor::setKnobMode(int mode)
{
    knobMode = mode;
    return 1;
}

long AEffGUIEditor::getKnobMode()
{
    return knobMode;
}
