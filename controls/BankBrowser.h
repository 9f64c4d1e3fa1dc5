#pragma once
// The bank file browser of the presets page. It lists the drives, or the sub-folders ("+name") and
// the bank files (the name without ".fxb") of folderPath, in one column of 10 rows, or two columns
// in a smaller font when the listing is longer; the bank loaded last is drawn in white. A left
// click walks into a drive or folder, or picks a bank file: pickedPath gets its full path and the
// listener hears value 1 at the press and 0 after the release (the editor then loads the bank).
//
// Paths use '/'. The drives are the file system's root "/" and the user's home folder, as entries
// ">/" and ">/home/name/". The listing is read from the disk at every redraw and sorted: folders
// first, each group by name regardless of case. Hidden items (a name that begins with '.') are
// left out. A path that would not fit its buffer is refused, never cut: such a folder or file is
// not listed or not entered, and such a pick is not made.

#include "gui/Control.h"

class CBankBrowser : public CControl
{
  public:
    static constexpr int kMaxEntries = 400;
    static constexpr int kEntrySize = 256;       // 255 characters and the terminator
    static constexpr int kFolderPathSize = 1024; // 1023 characters
    static constexpr int kPickedPathSize = 256;  // 255 characters
    static constexpr int kRowsPerColumn = 10;

    // Tag 9999; the folder "/" is shown.
    CBankBrowser(const CRect& size, CControlListener* listener);
    ~CBankBrowser() override = default;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CBankBrowser"; }

    // The parent folder; from "/" the drive list; nothing from the drive list.
    void goUp();
    // The listing from its first entry, one entry down (while the last entry is not shown in the
    // last row of the right column) and one entry up. Each redraws only when it moved.
    void scrollToTop();
    void scrollDown();
    void scrollUp();

    // Rebuilds entries from folderPath (the drives when it is empty), as draw does.
    void readListing();
    // The drive entries as listed ("/" and the home folder, each ending in '/', after the '>').
    static int listDrives(char (*out)[kEntrySize], int capacity);

    // Full path of the bank file picked last (folderPath + entry + ".fxb").
    char pickedPath[kPickedPathSize] = "";
    // The folder shown, ending in '/'; empty for the drive list. Writers redraw the view.
    char folderPath[kFolderPathSize] = "/";
    char entries[kMaxEntries][kEntrySize] = {};
    int entryCount = 0;
    int folderCount = 0; // in a folder listing, the first folderCount entries are folders
    int firstShown = 0;  // the scroll position; kept when the listing shrinks
    const int rowsPerColumn = kRowsPerColumn;
};
