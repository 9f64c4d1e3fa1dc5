#pragma once
// Controls: views with a value in a range, a tag (the parameter they stand for), a default value and
// a listener that hears of every change the user makes.
//
// Dirty rule: a control is dirty when its value differs from the value it last drew (the old value)
// or when its dirty flag is set; setDirty (false) records the value as drawn. So a changed value
// is redrawn at the next idle without an explicit setDirty, and "isDirty after setValue" tells a
// caller whether the value really changed.

#include "gui/View.h"

class CControl;

class CControlListener
{
  public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A modifier click; return non-zero to tell the control it was handled.
    virtual long controlModifierClicked(CDrawContext* context, CControl* control, long button)
    {
        (void)context, (void)control, (void)button;
        return 0;
    }
};

class CControl : public CView
{
  public:
    // The control takes a reference to background (may be null).
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
             CBitmap* background = nullptr);
    ~CControl() override = default;

    // Stores value as it is (no clamping, no redraw request); see the dirty rule above.
    virtual void setValue(float value) { this->value = value; }
    virtual float getValue() const { return value; }
    virtual void setMin(float value) { vmin = value; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float value) { vmax = value; }
    virtual float getMax() const { return vmax; }
    virtual void setOldValue(float value) { oldValue = value; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float value) { defaultValue = value; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setTag(long newTag) { tag = newTag; }
    long getTag() const { return tag; }
    virtual void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }
    void setWheelInc(float increment) { wheelInc = increment; }
    float getWheelInc() const { return wheelInc; }

    // Limits the value to min..max.
    virtual void bounceValue();
    // With the mouse word exactly control + left button, sets the default value, reports it when it
    // changed the value and returns true.
    virtual bool checkDefaultValue(CDrawContext* context, long button);

    bool isDirty() const override;
    void setDirty(bool state = true) override;

    // Start and end of a user edit: the control becomes the frame's focus view, and its tag goes to
    // the editor's automation bracket.
    virtual void beginEdit();
    virtual void endEdit();
    // A user edit made in one step (a wheel step, a key, a click): the listener hears of the value
    // between beginEdit and endEdit. Nothing at all (no bracket either) without a listener.
    void reportEdit(CDrawContext* context);
    // The gate of a left-button press: false when the mouse is off for this control or the left
    // button is not held; a buttons word of -1 is read from the context first.
    bool takesLeftButton(CDrawContext* context, long& buttons) const;
    // True when this press follows the previous press of this control within the double-click time.
    virtual bool isDoubleClick();
    // The frame's idle processing (see CFrame::doIdleStuff); nothing without a frame.
    void doIdleStuff();

    const char* getClassName() const override { return "CControl"; }

    // Presses closer than this count as a double click, milliseconds.
    static constexpr long kDoubleClickMs = 400;

  protected:
    CControlListener* listener = nullptr;
    long tag = 0;
    float oldValue = 1.0f;
    float defaultValue = 0.5f;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;
    long lastTicks = -1;
    long delta = kDoubleClickMs;
};
