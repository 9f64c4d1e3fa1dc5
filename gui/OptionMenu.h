#pragma once
// Option menus: a display of the chosen entry that opens a popup list of entries when clicked.
// Entry texts may start with a prefix the list interprets (and does not show):
//   "-"   alone: a separator (not choosable);
//   "-G"  a greyed entry (shown in the disabled colour, not choosable);
//   "-B"  a column break: the entry starts a new column of the list.
// Indices count every entry, separators included, unless a call says otherwise
// (countSeparator false skips separators). Submenus are entries too.
//
// Choosing: in a window the popup is a real pop-up window list (cascading submenus, chosen on
// release, Escape or a click outside cancels). Headless, or when a test installs one, a chooser
// function decides (gui::setMenuChooser).

#include "gui/Controls.h"

#include <functional>
#include <string>
#include <vector>

class COptionMenu;

// Colours and font of the popup lists. A value type: menus copy the process-wide scheme when they
// are made, so a scheme object may be destroyed while menus made from it still exist.
class COptionMenuScheme
{
  public:
    COptionMenuScheme() = default;
    virtual ~COptionMenuScheme() = default;

    void setColors(const CColor& background, const CColor& selection, const CColor& text,
                   const CColor& hilight, const CColor& disabled)
    {
        backgroundColor = background;
        selectionColor = selection;
        textColor = text;
        hiliteTextColor = hilight;
        disableTextColor = disabled;
    }
    void setFont(CFont id) { font = id; }

    CColor backgroundColor = {255, 255, 255, 255};
    CColor selectionColor = {0, 0, 128, 255};
    CColor textColor = kBlackCColor;
    CColor hiliteTextColor = kWhiteCColor;
    CColor disableTextColor = kGreyCColor;
    CFont font = kNormalFontSmall;

    // Makes a copy of scheme the process-wide scheme that menus made afterwards take; null restores
    // the built-in one.
    static void setGlobalScheme(const COptionMenuScheme* scheme);
    static const COptionMenuScheme& getGlobalScheme();
};

namespace gui
{
struct MenuChoice
{
    COptionMenu* menu = nullptr; // the menu (the opened one or a submenu) the entry was chosen in
    long index = -1;             // entry index in that menu, separators counted
};
// Decides a popup: menu is the opened menu, anchor its rectangle in frame coordinates. A chooser
// returning a menu of null cancels.
using MenuChooser = std::function<MenuChoice(COptionMenu& menu, CFrame* frame, const CRect& anchor)>;
// Installs a chooser for every popup of the process; an empty function restores the default
// (the window popup, or cancel when headless). Returns the previous chooser.
MenuChooser setMenuChooser(MenuChooser chooser);

// Popup list geometry: one rectangle per entry (empty for nothing), in list coordinates.
struct MenuLayout
{
    std::vector<CRect> items;
    long width = 0;
    long height = 0;
};
MenuLayout layoutMenu(const COptionMenu& menu);
// Draws the popup list of menu into context at (0, 0), with entry highlighted (-1 for none).
void drawMenuList(const COptionMenu& menu, const MenuLayout& layout, CDrawContext& context, long highlighted);
// True when entry index of menu can be chosen (not a separator, not greyed, not a submenu).
bool isChoosable(const COptionMenu& menu, long index);
} // namespace gui

class COptionMenu : public CParamDisplay
{
  public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenClicked = nullptr, const long style = 0);
    ~COptionMenu() override; // drops the references to its submenus and bitmaps

    // Appends text (index -1) or inserts it at index; false when the menu is full (kMaxEntries) or
    // the index is beyond the end.
    bool addEntry(const char* text, long index = -1);
    // Appends a submenu entry titled text; the menu takes a reference to submenu.
    bool addEntry(COptionMenu* submenu, const char* text);
    bool addSeparator() { return addEntry("-"); }
    bool removeEntry(long index);
    bool removeAllEntry();
    long getNbEntries() const { return static_cast<long>(entries.size()); }
    // The text of entry index as shown (prefix removed) into text (256 bytes); false out of range.
    bool getEntry(long index, char* text) const;
    // The entry's stored text, prefix included; "" out of range.
    const char* getEntryText(long index) const;
    COptionMenu* getSubMenu(long index) const;
    bool isSeparator(long index) const;
    bool isGreyed(long index) const;
    bool isColumnBreak(long index) const;
    bool checkEntry(long index, bool checked);
    bool isCheckEntry(long index) const;

    // The current entry (-1 for none), optionally its shown text into text (256 bytes).
    long getCurrent(char* text = nullptr, bool countSeparator = true) const;
    // Makes entry index current; an index outside the entries changes nothing.
    bool setCurrent(long index, bool countSeparator = true);
    // The integer part of value becomes the current entry when it names one; else nothing changes.
    void setValue(float value) override;

    // The menu of the last choice made through this menu's popup (this menu or a submenu), with the
    // chosen entry's index (separators counted) in index; null and -1 when the last popup was
    // cancelled or none was opened.
    COptionMenu* getLastItemMenu(long& index) const;

    // Opens the popup on a left or right press, or at once with buttons -1.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    void draw(CDrawContext* context) override;
    // Opens the popup now and returns when the user has chosen or cancelled; a choice becomes the
    // chosen menu's current entry and is reported to its listener (or this menu's).
    void popup(CDrawContext* context);

    // The scheme this menu draws its list with (a copy of the global one at construction).
    void setScheme(const COptionMenuScheme& newScheme) { scheme = newScheme; }
    const COptionMenuScheme& getScheme() const { return scheme; }
    CBitmap* getBackgroundWhenClicked() const { return backgroundWhenClicked; }
    const char* getClassName() const override { return "COptionMenu"; }

    static constexpr long kMaxEntries = 1024;

  private:
    struct Entry
    {
        std::string text;
        COptionMenu* submenu = nullptr;
        bool checked = false;
    };
    std::vector<Entry> entries;
    long currentIndex = -1;
    COptionMenu* lastMenu = nullptr;
    long lastResult = -1;
    CBitmap* backgroundWhenClicked = nullptr;
    COptionMenuScheme scheme;
};
