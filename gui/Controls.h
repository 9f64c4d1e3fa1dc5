#pragma once
// The standard controls: a parameter display, a text label, knobs (drawn and film-strip), a kick
// button and an on/off button.

#include "gui/Control.h"

class CBitmap;

// Display styles (bits, combinable).
enum CParamDisplayStyle : long
{
    k3DIn = 1 << 0,
    k3DOut = 1 << 1,
    kPopupStyle = 1 << 2,  // option menus: the list opens at the menu's top edge
    kCheckStyle = 1 << 3,  // option menus: the current entry shows a check mark
    kNoTextStyle = 1 << 4, // draws no text
    kShadowText = 1 << 5,  // text with a shadow one pixel down and right
    kNoDrawStyle = 1 << 6, // draws nothing at all
    kNoFrame = 1 << 7,     // no outline around the background colour
    kMultipleCheckStyle = 1 << 8,
};

// When an on/off button tells its listener: before (pre) or after (post) the redraw.
enum CButtonUpdateStyle : long
{
    kPreListenerUpdate = 0,
    kPostListenerUpdate = 1,
};

// Shows its value as text ("%2.2f" unless a converter is set) on a background picture or colour.
class CParamDisplay : public CControl
{
  public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, const long style = 0);

    void draw(CDrawContext* context) override;
    // Draws background and text as draw does, with the given text.
    virtual void drawText(CDrawContext* context, const char* text);

    void setFont(CFont id) { fontID = id; }
    CFont getFont() const { return fontID; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& color) { shadowColor = color; }
    CColor getShadowColor() const { return shadowColor; }
    void setHoriAlign(CHoriTxtAlign align) { horiTxtAlign = align; }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    void setStyle(long newStyle) { style = newStyle; }
    long getStyle() const { return style; }
    void setTxtFace(long face) { txtFace = face; }
    long getTxtFace() const { return txtFace; }
    // With transparent text (the default) the text leaves what is under it unpainted.
    void setTextTransparency(bool state) { textTransparencyEnabled = state; }
    bool getTextTransparency() const { return textTransparencyEnabled; }
    // Value to text: writes at most 255 characters and a terminator.
    void setStringConvert(void (*convert)(float value, char* text)) { stringConvert = convert; }

    const char* getClassName() const override { return "CParamDisplay"; }

  protected:
    CHoriTxtAlign horiTxtAlign = kCenterText;
    long style = 0;
    CFont fontID = kNormalFont;
    long txtFace = kNormalFace;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kRedCColor;
    bool textTransparencyEnabled = true;
    void (*stringConvert)(float value, char* text) = nullptr;
};

// A display of a fixed text (at most 255 characters kept).
class CTextLabel : public CParamDisplay
{
  public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               const long style = 0);
    void setText(const char* text);
    const char* getText() const { return text; }
    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "CTextLabel"; }

  private:
    char text[256] = {};
};

// A knob drawn as a line (or a handle picture) on its background. Angles in radians: the value
// min lies at startAngle, max at startAngle + rangeAngle (counter-clockwise positive, 0 = right).
class CKnob : public CControl
{
  public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint(0, 0));
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    // Drag: linear (up and right increase, 1/200 of the range per pixel, zoomFactor finer with
    // shift) in kLinearMode, else by the angle of the pointer around the centre.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    long onKeyDown(VstKeyCode& keyCode) override;

    void setStartAngle(float angle) { startAngle = angle; }
    float getStartAngle() const { return startAngle; }
    void setRangeAngle(float angle) { rangeAngle = angle; }
    float getRangeAngle() const { return rangeAngle; }
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    void setInsetValue(long inset) { insetValue = inset; }
    long getInsetValue() const { return insetValue; }
    void setColorHandle(const CColor& color) { colorHandle = color; }
    void setColorShadowHandle(const CColor& color) { colorShadowHandle = color; }
    void setHandleBitmap(CBitmap* bitmap);

    // Value <-> point on the knob's circle (view coordinates relative to the knob's top-left).
    void valueToPoint(CPoint& point) const;
    float valueFromPoint(const CPoint& point) const;

    const char* getClassName() const override { return "CKnob"; }

  protected:
    virtual void drawHandle(CDrawContext* context);
    // A wheel or key step: moves the value by distance wheel increments (a tenth of that when fine),
    // limits it to the range and reports it as an edit when that changed it from the value last drawn.
    void stepValue(CDrawContext* context, float distance, bool fine);

    CPoint offset;
    CBitmap* handle = nullptr;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = kGreyCColor;
    float startAngle = 3.14159265f * 5 / 4;
    float rangeAngle = -3.14159265f * 3 / 2;
    float zoomFactor = 1.5f;
    long insetValue = 3;
};

// A knob drawn from a film strip of subPixmaps images, each heightOfOneImage high; the value picks
// the image int(value x (subPixmaps - 1)), limited to the strip.
class CAnimKnob : public CKnob
{
  public:
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    // The image height is the control's height; the count follows from the strip's height.
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    void setNumSubPixmaps(long count) { subPixmaps = count; }
    long getNumSubPixmaps() const { return subPixmaps; }
    void setHeightOfOneImage(CCoord height) { heightOfOneImage = height; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    void setInverseBitmap(bool state) { inverseBitmap = state; }
    // The strip image shown for the current value.
    long getImageIndex() const;
    const char* getClassName() const override { return "CAnimKnob"; }

  protected:
    long subPixmaps = 1;
    CCoord heightOfOneImage = 1;
    bool inverseBitmap = false;
};

// A two-image button: image 0 (top) up, image 1 down. While the left button is held on it the value
// is 1 (0 when the pointer leaves it) and each change is reported; at the release the value
// becomes 0 and is reported once more.
class CKickButton : public CControl
{
  public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));
    // The image height is the control's height.
    CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CKickButton"; }

  protected:
    CPoint offset;
    CCoord heightOfOneImage = 0;
};

// A two-state button on a picture of two images (upper: value 0, lower: value 1). A left click
// toggles the value and reports it, before (kPreListenerUpdate) or after the redraw.
class COnOffButton : public CControl
{
  public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 long style = kPreListenerUpdate);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "COnOffButton"; }

  private:
    long style;
};
