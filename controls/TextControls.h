#pragma once
// The text controls: a one-line display whose owner sets its text, a fixed label, a switch that
// steps through a few texts on each click, and the kit's option menu drawn in the instrument's style
// with an optional fixed title. Text is drawn on one line, vertically centred, transparent.

#include "gui/Controls.h"
#include "gui/OptionMenu.h"

#include <cstddef>

// A display of a text its owner writes (the status line with the hover readout, the algorithm
// name). Left aligned in kNormalFont and the line colour; on its background picture, or on a box
// when it has none (the text then keeps 3 pixels from either side). Tag 0, no listener.
class CTextDisplay : public CParamDisplay
{
  public:
    static constexpr size_t kTextSize = 256; // 255 characters and the terminator

    CTextDisplay(const CRect& size, CBitmap* background);

    // Copies text (null as empty), cut to kTextSize - 1 characters, and sets the display dirty.
    void setText(const char* text);
    const char* getText() const { return text; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CTextDisplay"; }

    // Always terminated; writers that fill it directly keep within kTextSize and call setDirty.
    char text[kTextSize] = {};
};

// A fixed label in kNormalFontSmall and the line colour, left aligned, on a flat panel-coloured box
// (or its background picture). Tag 0, no listener.
class CStaticText : public CParamDisplay
{
  public:
    static constexpr size_t kTextSize = 256;
    static constexpr size_t kMaxLength = 254; // characters kept of a text

    // Copies text (null as empty), cut to kMaxLength characters.
    CStaticText(const CRect& size, const char* text);

    // Copies text as the constructor does and sets the label dirty.
    void setText(const char* text);
    const char* getText() const { return text; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CStaticText"; }

    char text[kTextSize] = {};
};

// A selector control of count texts: text i stands for the value (i + 0.5) / ((count - 1) + 0.99),
// and a value v shows text trunc(v x ((count - 1) + 0.99)), the value clamped to 0..1 first. Any
// mouse button steps to the next text (after the last, the first) and reports to the listener; the
// switch brackets no edit. The text whose index is highlight is drawn white, the others in the line
// colour (-1: none). A count below 1 or a null table draws only the background and ignores clicks.
class CTextSwitch : public CParamDisplay
{
  public:
    // texts: count text pointers (entries may be null), not owned; the table must outlive the switch.
    CTextSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                const char* const* texts, int count, int highlight);

    // Gives the switch another table (not owned) and sets it dirty; the value stays.
    void setTexts(const char* const* texts, int count);
    // The text index the value stands for, 0..count - 1 (0 for a count below 1).
    int textIndex() const;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CTextSwitch"; }

    const char* const* texts = nullptr;
    int count = 0;
    int highlight = -1;
};

// The kit's option menu on a box (or its background picture) in the line colour. It shows its
// title when the title is not empty, else its current entry. A title beginning with '>' is drawn as
// a small arrow before the rest of the title, both centred. Entries, the popup and the current
// entry are the kit's; a value naming no entry is ignored by the kit.
class CTextOptionMenu : public COptionMenu
{
  public:
    static constexpr size_t kTitleSize = 128; // 127 characters and the terminator

    CTextOptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                    CBitmap* backgroundWhenClicked = nullptr, const long style = 0);

    // Copies at most 127 characters of text (null as empty) into the title and sets the menu dirty;
    // an empty title shows the current entry again.
    void setTitle(const char* text);
    const char* getTitle() const { return title; }

    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "CTextOptionMenu"; }

  private:
    char title[kTitleSize] = {};
};
