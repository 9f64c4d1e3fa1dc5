#pragma once
// The controls the kit's dialogs are built from: a text button, a one-line text field and a file
// list, drawn in the dialogs' own colours. Their tags are the DialogTag values of WindowDialogs.h.

#include "gui/Control.h"

#include "platform/FolderListing.h"

#include <string>
#include <vector>

namespace gui
{
inline constexpr CColor kDialogBack{24, 69, 112, 255};
inline constexpr CColor kDialogDeep{14, 40, 68, 255};
inline constexpr CColor kDialogLine{122, 199, 253, 255};
inline constexpr CColor kDialogLit{255, 255, 255, 255};

// A framed text button: down while held, reports (value 1) when released over it.
class TextButton : public CControl
{
  public:
    TextButton(const CRect& r, CControlListener* l, long t, const char* label);
    void draw(CDrawContext* c) override;
    void mouse(CDrawContext* c, CPoint& where, long buttons) override;

  private:
    std::string text;
};

// One line of editable text; takes the keys while it has the focus. Return reports kDialogOk,
// Escape kDialogCancel, through the listener with a pseudo control of that tag. Printable Latin-1
// characters are added while the text is shorter than limit; Backspace takes the last one away.
class TextField : public CControl
{
  public:
    TextField(const CRect& r, CControlListener* l, size_t limit);
    void draw(CDrawContext* c) override;
    // Any press takes the keyboard focus.
    void mouse(CDrawContext* c, CPoint& where, long buttons) override;
    long onKeyDown(VstKeyCode& key) override;

    std::string text;

  private:
    size_t maxLength;
};

// The entries of one folder, one a row: sub-folders are shown with a trailing "/". A left press on
// a row picks it and reports; the wheel scrolls three rows a step.
class FileList : public CControl
{
  public:
    FileList(const CRect& r, CControlListener* l);
    void draw(CDrawContext* c) override;
    void mouse(CDrawContext* c, CPoint& where, long buttons) override;
    bool onWheel(CDrawContext* c, const CPoint& where, float distance) override;

    // Rows that fit in the list.
    long rows() const;
    // Moves the first shown row by delta rows, limited so that the list stays filled.
    void scroll(long delta);

    std::vector<platform::FolderEntry> entries;
    long firstRow = 0;
    long picked = -1; // index into entries, -1 for none

    static constexpr long kRowHeight = 15; // pixels
};
} // namespace gui
