/*
 * Keeps a menu's entries, lays them out, draws them and turns a pick into a new value. The entry
 * text carries meaning: "-" is a separator, "-G" greys an entry and "-B" starts a column. A click
 * goes from mouse() to popup(), which asks the installed chooser or else the frame, checks the
 * answer with isChoosable(), updates the chosen menu and calls a listener. Submenus are reference
 * counted, with one remember() for each entry that holds one.
 */
#include "gui/OptionMenu.h"

#include "gui/Bitmap.h"
#include "gui/FontRaster.h"
#include "gui/Frame.h"
#include "gui/WindowBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
COptionMenuScheme& globalScheme()
{
    static COptionMenuScheme scheme;
    return scheme;
}

gui::MenuChooser& chooser()
{
    static gui::MenuChooser installed;
    return installed;
}

// Text shown for a stored entry text: the prefixes "-G" and "-B" are dropped.
const char* shownText(const std::string& text)
{
    // "-GCut" is shown as "Cut", while the separator "-" is too short to match. The result points
    // into text and lasts no longer than it.
    if (text.size() >= 2 && text[0] == '-' && (text[1] == 'G' || text[1] == 'B'))
        return text.c_str() + 2;
    return text.c_str();
}

constexpr long kTextMargin = 14;     // left of the text: room for the check mark
constexpr long kRightMargin = 16;    // right of the text: room for the submenu arrow
constexpr long kSeparatorHeight = 7; // pixels
constexpr long kItemPadding = 4;     // added to the font's line height
} // namespace

void COptionMenuScheme::setGlobalScheme(const COptionMenuScheme* scheme)
{
    // The scheme is copied, so the caller's object may go away afterwards; null brings back the
    // defaults.
    globalScheme() = scheme ? *scheme : COptionMenuScheme();
}

const COptionMenuScheme& COptionMenuScheme::getGlobalScheme()
{
    return globalScheme();
}

namespace gui
{
MenuChooser setMenuChooser(MenuChooser newChooser)
{
    // The old chooser is handed back so that the caller can restore it; installing an empty one
    // makes popup() use the frame again.
    MenuChooser previous = std::move(chooser());
    chooser() = std::move(newChooser);
    return previous;
}

bool isChoosable(const COptionMenu& menu, long index)
{
    // An entry that holds a submenu is no choice itself, and an index such as -1 fails before any
    // entry is looked up.
    return index >= 0 && index < menu.getNbEntries() && !menu.isSeparator(index) && !menu.isGreyed(index) &&
           !menu.getSubMenu(index);
}

MenuLayout layoutMenu(const COptionMenu& menu)
{
    MenuLayout layout;
    CDrawContext measure(nullptr, nullptr);
    measure.setFont(menu.getScheme().font);
    const fonts::Metrics m = fonts::metrics(static_cast<int>(measure.getFontSize()), 0);
    const long itemHeight = m.ascent + m.descent + kItemPadding;
    // First pass: columns and their widths.
    std::vector<long> columnOf(static_cast<size_t>(menu.getNbEntries()));
    std::vector<long> columnWidths(1, 0);
    for (long i = 0; i < menu.getNbEntries(); ++i)
    {
        // A break on entry 0 is ignored, because the first column exists already.
        if (menu.isColumnBreak(i) && i > 0)
            columnWidths.push_back(0);
        columnOf[static_cast<size_t>(i)] = static_cast<long>(columnWidths.size()) - 1;
        char text[256];
        menu.getEntry(i, text);
        // A text 50 pixels wide needs 50 + 14 + 16 + 2 = 82.
        const long w =
            menu.isSeparator(i) ? 20 : measure.getStringWidth(text) + kTextMargin + kRightMargin + 2;
        columnWidths.back() = std::max(columnWidths.back(), w);
    }
    // Columns start at 1, inside the border, with one spare pixel between them for the dividing
    // line. Widths 82 and 60 give left edges 1 and 84 and a menu width of 84 + 60 + 1 = 145.
    std::vector<long> columnLeft(columnWidths.size(), 1);
    for (size_t c = 1; c < columnWidths.size(); ++c)
        columnLeft[c] = columnLeft[c - 1] + columnWidths[c - 1] + 1;
    // Each column has its own running y, and the tallest one sets the height. Heights of 19, 7 and
    // 19 in one column end at 46, so the menu is 47 high.
    std::vector<long> columnY(columnWidths.size(), 1);
    long bottom = 1;
    for (long i = 0; i < menu.getNbEntries(); ++i)
    {
        const size_t c = static_cast<size_t>(columnOf[static_cast<size_t>(i)]);
        const long h = menu.isSeparator(i) ? kSeparatorHeight : itemHeight;
        layout.items.emplace_back(columnLeft[c], columnY[c], columnLeft[c] + columnWidths[c], columnY[c] + h);
        columnY[c] += h;
        bottom = std::max(bottom, columnY[c]);
    }
    layout.width = columnLeft.back() + columnWidths.back() + 1;
    layout.height = bottom + 1;
    // With no entries the sums above give a box of 2 by 2, so a fixed width and the height of one
    // item replace them.
    if (menu.getNbEntries() == 0)
    {
        layout.width = 40;
        layout.height = itemHeight + 2;
    }
    return layout;
}

void drawMenuList(const COptionMenu& menu, const MenuLayout& layout, CDrawContext& context, long highlighted)
{
    // The layout must come from layoutMenu() for the same entries, since its items are indexed by
    // entry without a check. A highlighted value such as -1 lights nothing.
    const COptionMenuScheme& s = menu.getScheme();
    context.setFillColor(s.backgroundColor);
    context.fillRect(CRect(-1, -1, layout.width, layout.height));
    context.setFrameColor(s.textColor);
    context.drawRect(CRect(0, 0, layout.width - 1, layout.height - 1));
    context.setFont(s.font);
    for (long i = 0; i < menu.getNbEntries(); ++i)
    {
        const CRect& r = layout.items[static_cast<size_t>(i)];
        if (menu.isColumnBreak(i) && i > 0)
        {
            context.setFrameColor(s.disableTextColor);
            context.drawLine(CPoint(r.left - 1, 1), CPoint(r.left - 1, layout.height - 1));
        }
        if (menu.isSeparator(i))
        {
            context.setFrameColor(s.disableTextColor);
            const long y = (r.top + r.bottom) / 2;
            context.drawLine(CPoint(r.left + 2, y), CPoint(r.right - 2, y));
            continue;
        }
        const bool lit = i == highlighted && !menu.isGreyed(i);
        if (lit)
        {
            context.setFillColor(s.selectionColor);
            context.fillRect(CRect(r.left - 1, r.top - 1, r.right, r.bottom));
            context.setFrameColor(s.hiliteTextColor);
            context.drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1));
        }
        CColor color = menu.isGreyed(i) ? s.disableTextColor : (lit ? s.hiliteTextColor : s.textColor);
        context.setFontColor(color);
        char text[256];
        menu.getEntry(i, text);
        CRect textRect(r.left + kTextMargin, r.top, r.right - kRightMargin, r.bottom);
        context.drawString(text, textRect, false, kLeftText);
        // An entry is marked by its own flag or, with kCheckStyle, by being the current one. The
        // mark spans r.left + 4 to r.left + 11, inside the 14 pixels of kTextMargin.
        if (menu.isCheckEntry(i) || ((menu.getStyle() & kCheckStyle) && menu.getCurrent() == i))
        {
            // A small check mark left of the text.
            context.setFrameColor(color);
            const long cx = r.left + 4, cy = (r.top + r.bottom) / 2;
            context.drawLine(CPoint(cx, cy), CPoint(cx + 2, cy + 3));
            context.drawLine(CPoint(cx + 2, cy + 2), CPoint(cx + 7, cy - 4));
        }
        if (menu.getSubMenu(i))
        {
            // A right-pointing triangle at the right edge.
            context.setFrameColor(color);
            const long x = r.right - 10, cy = (r.top + r.bottom) / 2;
            // Each line moves one pixel right and loses one at both ends, so the spans are 7, 5, 3
            // and 1.
            for (long k = 0; k < 4; ++k)
                context.drawLine(CPoint(x + k, cy - 3 + k), CPoint(x + k, cy + 4 - k));
        }
    }
}
} // namespace gui

COptionMenu::COptionMenu(const CRect& rect, CControlListener* controlListener, long controlTag,
                         CBitmap* bitmap, CBitmap* bitmapWhenClicked, const long displayStyle)
    : CParamDisplay(rect, bitmap, displayStyle), scheme(COptionMenuScheme::getGlobalScheme())
{
    listener = controlListener;
    tag = controlTag;
    backgroundWhenClicked = bitmapWhenClicked;
    // This reference is given back in the destructor.
    if (backgroundWhenClicked)
        backgroundWhenClicked->remember();
}

COptionMenu::~COptionMenu()
{
    removeAllEntry();
    if (backgroundWhenClicked)
        backgroundWhenClicked->forget();
}

bool COptionMenu::addEntry(const char* text, long index)
{
    if (getNbEntries() >= kMaxEntries || index > getNbEntries() || index < -1)
        return false;
    Entry e;
    e.text = text ? text : "";
    // 255 bytes and the terminator fill the 256-byte buffers that getEntry() writes to.
    if (e.text.size() > 255)
        e.text.resize(255);
    if (index == -1)
        entries.push_back(std::move(e));
    else
    {
        entries.insert(entries.begin() + index, std::move(e));
        // Keeps the same entry current: with current 2, an insert at 1 makes it 3.
        if (currentIndex >= index)
            ++currentIndex;
    }
    return true;
}

bool COptionMenu::addEntry(COptionMenu* submenu, const char* text)
{
    // The text is added last, so a refused submenu leaves no entry behind. The new entry is then
    // the one at the back.
    if (!submenu || submenu == this || !addEntry(text))
        return false;
    submenu->remember();
    entries.back().submenu = submenu;
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    COptionMenu* submenu = entries[static_cast<size_t>(index)].submenu;
    entries.erase(entries.begin() + index);
    if (submenu)
    {
        // Cleared before forget(), which may delete the submenu; otherwise getLastItemMenu() could
        // return a dead pointer.
        if (lastMenu == submenu)
            lastMenu = nullptr;
        submenu->forget();
    }
    // Removing the current entry leaves none current; removing an earlier one shifts it, so 3
    // becomes 2.
    if (currentIndex == index)
        currentIndex = -1;
    else if (currentIndex > index)
        --currentIndex;
    setDirty(true);
    return true;
}

bool COptionMenu::removeAllEntry()
{
    std::vector<Entry> old;
    // The list is emptied first, so code reached from forget() does not see entries whose submenus
    // are already released.
    old.swap(entries);
    for (Entry& e : old)
        if (e.submenu)
            e.submenu->forget();
    currentIndex = -1;
    lastMenu = nullptr;
    lastResult = -1;
    setDirty(true);
    return true;
}

bool COptionMenu::getEntry(long index, char* text) const
{
    if (index < 0 || index >= getNbEntries())
    {
        if (text)
            text[0] = 0;
        return false;
    }
    // The caller's buffer must hold 256 bytes; a null text only tests the index.
    if (text)
        std::snprintf(text, 256, "%s", shownText(entries[static_cast<size_t>(index)].text));
    return true;
}

const char* COptionMenu::getEntryText(long index) const
{
    // An index out of range gives "", which is no separator and has no prefix, so the three tests
    // below need no range check.
    return index >= 0 && index < getNbEntries() ? entries[static_cast<size_t>(index)].text.c_str() : "";
}

COptionMenu* COptionMenu::getSubMenu(long index) const
{
    return index >= 0 && index < getNbEntries() ? entries[static_cast<size_t>(index)].submenu : nullptr;
}

bool COptionMenu::isSeparator(long index) const
{
    return std::strcmp(getEntryText(index), "-") == 0;
}

bool COptionMenu::isGreyed(long index) const
{
    return std::strncmp(getEntryText(index), "-G", 2) == 0;
}

bool COptionMenu::isColumnBreak(long index) const
{
    return std::strncmp(getEntryText(index), "-B", 2) == 0;
}

bool COptionMenu::checkEntry(long index, bool checked)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries[static_cast<size_t>(index)].checked = checked;
    return true;
}

bool COptionMenu::isCheckEntry(long index) const
{
    return index >= 0 && index < getNbEntries() && entries[static_cast<size_t>(index)].checked;
}

long COptionMenu::getCurrent(char* text, bool countSeparator) const
{
    if (currentIndex < 0 || currentIndex >= getNbEntries())
    {
        if (text)
            text[0] = 0;
        return -1;
    }
    if (text)
        getEntry(currentIndex, text);
    if (countSeparator)
        return currentIndex;
    long separators = 0;
    // Separators before the current entry are taken off: for "A", "-", "B" with "B" current, 2
    // becomes 1.
    for (long i = 0; i < currentIndex; ++i)
        separators += isSeparator(i) ? 1 : 0;
    return currentIndex - separators;
}

bool COptionMenu::setCurrent(long index, bool countSeparator)
{
    long raw = index;
    if (!countSeparator && index >= 0)
    {
        // Turns a position among the non-separators into an entry index: for "A", "-", "B",
        // position 1 gives 2. A position past the end leaves -1, which is refused below.
        raw = -1;
        for (long i = 0, n = 0; i < getNbEntries(); ++i)
        {
            if (isSeparator(i))
                continue;
            if (n++ == index)
            {
                raw = i;
                break;
            }
        }
    }
    if (raw < 0 || raw >= getNbEntries())
        return false;
    currentIndex = raw;
    value = static_cast<float>(raw);
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float newValue)
{
    // The negated test refuses NaN as well as negative values.
    if (!(newValue >= 0) || newValue >= static_cast<float>(getNbEntries()))
        return;
    // The index drops the fraction but value keeps it: 2.7 selects entry 2.
    currentIndex = static_cast<long>(newValue);
    value = newValue;
}

COptionMenu* COptionMenu::getLastItemMenu(long& index) const
{
    index = lastMenu ? lastResult : -1;
    return lastMenu;
}

void COptionMenu::draw(CDrawContext* context)
{
    char text[256] = "";
    if (!(style & kNoTextStyle))
        getEntry(currentIndex, text);
    drawText(context, text);
}

void COptionMenu::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!mouseEnabled)
        return;
    // A value of -1 passes without a button test; otherwise the left or right button must be held.
    if (buttons != -1 && !(buttons & (kLButton | kRButton)))
        return;
    popup(context);
}

void COptionMenu::popup(CDrawContext* context)
{
    // Reset first, so a cancelled popup leaves getLastItemMenu() with null and -1.
    lastMenu = nullptr;
    lastResult = -1;
    const CRect anchor(parentToFrame(size.getTopLeft()), CPoint(size.width(), size.height()));
    gui::MenuChoice choice;
    if (chooser())
        choice = chooser()(*this, parentFrame, anchor);
    else if (parentFrame)
        choice = parentFrame->runMenu(*this, anchor);
    // Only entries of this menu or of its submenus can be chosen.
    COptionMenu* m = choice.menu;
    // A null menu means that nothing was chosen. The index is checked here because an installed
    // chooser can return any value.
    if (!m || !gui::isChoosable(*m, choice.index))
        return;
    // The choice is stored in the menu that holds the entry; when that is a submenu, this menu's
    // own current entry stays as it was.
    m->currentIndex = choice.index;
    m->value = static_cast<float>(choice.index);
    m->setDirty(true);
    lastMenu = m;
    lastResult = choice.index;
    setDirty(true);
    // A submenu without a listener reports through this menu's. The call comes last, so the
    // listener already finds the new value and the getLastItemMenu() result in place.
    CControlListener* target = m->listener ? m->listener : listener;
    if (target)
        target->valueChanged(context, m);
}
