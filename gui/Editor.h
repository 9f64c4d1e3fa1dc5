#pragma once
// The plug-in editor base of the kit: an AEffEditor whose window is a CFrame. A derived editor
// makes its frame in open (new CFrame (rect, parent, this)) and deletes it in close. All work runs
// on the host's user-interface thread from effEditOpen / effEditIdle / effEditClose: idle() pumps
// the window's events, shows messages queued with platform::postMessage and redraws dirty views;
// the kit starts no thread of its own.

#include "sdk/AudioEffect.h"

#include <cstdint>

class CFrame;

enum CKnobMode
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode
};

class AEffGUIEditor : public AEffEditor
{
  public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    // Answers the editor's rectangle (rect), also while closed.
    bool getRect(ERect** rect) override;
    // Stores the parent window; the derived editor makes its frame. Returns true.
    bool open(void* ptr) override;
    // Forgets the parent window; the derived editor deletes its frame first.
    void close() override;
    // Event pump, queued messages and frame redraw; does nothing inside doIdleStuff.
    void idle() override;
    // Keys from the host go to the frame's focus view; true when it took them.
    bool onKeyDown(int character, int virtualKey, int modifiers) override;
    bool onKeyUp(int character, int virtualKey, int modifiers) override;
    // A wheel turn from the host, at the mouse position; true when a view took it.
    virtual bool onWheel(float distance);

    // Automation bracket for parameter index, passed to the plug-in (AudioEffectX::beginEdit).
    virtual void beginEdit(long index);
    virtual void endEdit(long index);

    // The idle processing of modal loops: window events (presses not dispatched), the frame's
    // redraw, the editor's own idle work (idle() of the derived editor) and the host's idle call.
    // Paces itself to at most one pass per kIdleIntervalMs of the frame's clock when a real window
    // is shown.
    virtual void doIdleStuff();

    // Knob drag mode for all knobs of the process (CKnobMode); returns true.
    virtual long setKnobMode(int mode);
    static long getKnobMode();

    CFrame* getFrame() const { return frame; }
    uint32_t getTicks() const;

    static constexpr uint32_t kIdleIntervalMs = 10;

  protected:
    ERect rect{0, 0, 0, 0};
    CFrame* frame = nullptr;
    uint32_t lLastTicks = 0;
    bool inIdleStuff = false;
};
