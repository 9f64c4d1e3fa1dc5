#pragma once
// The own buttons. All carry the unbound tag and write no parameter: they report presses to their
// listener (the editor), which decides what a press does.
//   CTextKickButton   framed text, value 1 while the left button is held, 0 after the release;
//   CTextSelectButton framed text tab that only switches itself on (the editor switches it off);
//   CStateButton      picture of three images (dimmed, up, down) with auto-repeat while held;
//   CRepeatButton     the kit's kick button (two images) with the same auto-repeat.

#include "gui/Controls.h"

#include <cstddef>

// Framed text button: text in kNormalFontSmall, white while the value is 0.5 or more, else in the
// line colour, centred on a box. Every left press reports twice: value 1 at the press, value 0 after
// the release (at once when a modifier key or another button is held).
class CTextKickButton : public CControl
{
  public:
    static constexpr size_t kTextSize = 256; // 255 characters and the terminator

    // Copies text (null as empty), cut to 255 characters.
    CTextKickButton(const CRect& size, CControlListener* listener, const char* text);

    const char* getText() const { return text; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CTextKickButton"; }

  private:
    char text[kTextSize] = {};
};

// Framed text tab, drawn as CTextKickButton. Any button press sets value 1 and reports it; a press
// while the value is already 1 does nothing.
class CTextSelectButton : public CControl
{
  public:
    static constexpr size_t kTextSize = 256;

    CTextSelectButton(const CRect& size, CControlListener* listener, const char* text);

    const char* getText() const { return text; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CTextSelectButton"; }

  private:
    char text[kTextSize] = {};
};

// The auto-repeat press of the state and repeat buttons: with the left button alone held, the edit
// bracket opens, value 1 is reported at the press, again at the first loop pass later than 300 ms
// after it and then every max(10, 150 - (t - 300) / 10) ms (t: ms since the press, taken at each
// repeat), until the release closes the bracket; then value 0 is reported. A press with a modifier
// or another button gives only the report of value 0.
void runRepeatPress(CControl& button, CDrawContext* context, long buttons);

// A picture button of three images one above the other, each as high as the button: image 0
// dimmed, image 1 up, image 2 down. Dimmed after construction; the editor's idle clears and sets
// dimmed (and sets the button dirty) as the mouse comes over and leaves the menu it belongs to.
class CStateButton : public CControl
{
  public:
    CStateButton(const CRect& size, CControlListener* listener, CBitmap* background);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CStateButton"; }

    bool dimmed = true;
};

// The kit's kick button (image 0 up, image 1 down by the value) with the auto-repeat press.
class CRepeatButton : public CKickButton
{
  public:
    CRepeatButton(const CRect& size, CControlListener* listener, CCoord heightOfOneImage, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CRepeatButton"; }
};
