/*
 * Shows the subfolders and .fxb banks of one folder, lets the user walk the tree and reports a
 * picked bank. folderPath steers it: empty means the list of starting points, otherwise it ends in
 * '/', so a name can be appended directly. draw rereads the folder on each pass and fills entries,
 * entryCount and folderCount; mouse and the scroll methods work on what the last draw left there.
 * They change the path or position and mark the control dirty, and the next draw brings the list
 * up to date.
 */
#include "controls/BankBrowser.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/PlayViewSupport.h"
#include "platform/FolderListing.h"
#include "plugin/SynthPlugin.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr long kHeadingBottom = 14; // clicks above this line do nothing
constexpr long kFirstRowTop = 20;
constexpr long kRowHeight = 13;
constexpr size_t kLeftAlignedPathLength = 42; // longer folder paths are right-aligned
constexpr char kBankExtension[] = ".fxb";
constexpr size_t kExtensionLength = 4;

// Copies text into out (size bytes) only when it fits whole; false otherwise (out unchanged).
bool copyWhole(char* out, size_t size, const std::string& text)
{
    // Equal sizes fail too, because the terminator needs a byte: 8 bytes hold at most 7
    // characters.
    if (text.size() >= size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// Compares without case, then by length, then by exact bytes, so that names differing only in case
// keep a definite order: "Bass" comes before "bass", and both before "Bass 2".
bool lessIgnoringCase(const platform::FolderEntry& a, const platform::FolderEntry& b)
{
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i)
    {
        // The cast is needed because tolower is undefined for negative values, which bytes above
        // 127 become where char is signed.
        const int ca = std::tolower(static_cast<unsigned char>(a.name[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b.name[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}

bool endsWithBankExtension(const std::string& name)
{
    // The match is case-sensitive: "Lead.fxb" is listed, "Lead.FXB" is not.
    return name.size() >= kExtensionLength &&
           name.compare(name.size() - kExtensionLength, kExtensionLength, kBankExtension) == 0;
}

// Takes HOME when it is an absolute path, otherwise the user's passwd entry, and returns it with a
// trailing '/'. Empty when neither gives an absolute path.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
    {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    std::string folder = home;
    if (folder.back() != '/')
        folder += '/';
    return folder;
}
} // namespace

CBankBrowser::CBankBrowser(const CRect& rect, CControlListener* controlListener)
    : CControl(rect, controlListener, controls::kUnboundTag, nullptr)
{
}

int CBankBrowser::listDrives(char (*out)[kEntrySize], int capacity)
{
    int count = 0;
    auto add = [&](const std::string& folder)
    {
        // The entry must fit with its '>', and the folder must fit folderPath when picked.
        if (count < capacity && folder.size() < kFolderPathSize &&
            copyWhole(out[count], kEntrySize, ">" + folder))
            ++count;
    };
    add("/");
    const std::string home = homeFolder();
    // A home of "/" would repeat the root entry.
    if (!home.empty() && home != "/")
        add(home);
    return count;
}

void CBankBrowser::readListing()
{
    entryCount = 0;
    if (folderPath[0] == 0)
    {
        // folderCount is not set here, so mouse must test for an empty folderPath before it looks
        // at folderCount.
        entryCount = listDrives(entries, kMaxEntries);
        return;
    }
    std::vector<platform::FolderEntry> items;
    if (!platform::listFolder(folderPath, items))
    {
        folderCount = 0;
        return; // a folder that cannot be read shows empty
    }
    std::stable_sort(items.begin(), items.end(), lessIgnoringCase);
    // Folders go in before banks, so index < folderCount alone tells the two apart. A name that is
    // too long is skipped, and later ones still get in.
    for (const platform::FolderEntry& item : items)
        if (item.isDirectory && item.name[0] != '.' && entryCount < kMaxEntries &&
            copyWhole(entries[entryCount], kEntrySize, "+" + item.name))
            ++entryCount;
    folderCount = entryCount;
    // Banks are stored without prefix or extension, which lets draw compare them with the loaded
    // bank's name; mouse puts the extension back.
    for (const platform::FolderEntry& item : items)
        if (!item.isDirectory && item.name[0] != '.' && endsWithBankExtension(item.name) &&
            entryCount < kMaxEntries &&
            copyWhole(entries[entryCount], kEntrySize,
                      item.name.substr(0, item.name.size() - kExtensionLength)))
            ++entryCount;
}

void CBankBrowser::draw(CDrawContext* context)
{
    SynthPlugin* plugin = controls::pluginOf(*this);
    if (!plugin)
    {
        setDirty(false);
        return;
    }
    const long L = size.left, T = size.top, R = size.right, B = size.bottom;
    context->setFillColor(controls::kPanelColor);
    context->fillRect(size);
    context->setFont(kNormalFont);
    context->setFontColor(controls::kHighlightColor);
    context->drawString("Banks", CRect(L, T, R, T + 13), false, kLeftText);
    context->setFont(kNormalFontSmall);
    context->setFontColor(controls::kLineColor);
    context->drawString(folderPath, CRect(L + 41, T, R, T + 12), false,
                        std::strlen(folderPath) > kLeftAlignedPathLength ? kRightText : kLeftText);
    context->setFrameColor(controls::kLineColor);
    context->drawRect(CRect(L, T + 14, R - 1, B - 1));

    readListing();
    // The bank load of a MIDI bank select may rename it meanwhile on the audio thread.
    char loaded[kEntrySize];
    plugin->copyBankDisplayName(loaded, sizeof loaded);

    const bool twoColumns = entryCount > rowsPerColumn;
    const long middle = (L + R - 1) / 2;
    if (twoColumns)
    {
        context->setFrameColor(controls::kDividerColor);
        context->drawLine(CPoint(middle, T + 16), CPoint(middle, B - 3));
        context->setFont(kNormalFontSmaller);
    }
    for (int column = 0; column < (twoColumns ? 2 : 1); ++column)
        for (int row = 0; row < rowsPerColumn; ++row)
        {
            // The second column continues the first: with 10 rows a column and firstShown 3, row 2
            // of column 1 shows entry 3 + 10 + 2 = 15.
            const long index = static_cast<long>(firstShown) + column * rowsPerColumn + row;
            if (index < 0 || index >= entryCount)
                break;
            const long top = T + kFirstRowTop + kRowHeight * row;
            CRect rect = !twoColumns   ? CRect(L + 7, top, R - 5, top + 12)
                         : column == 0 ? CRect(L + 2, top, middle - 1, top + 12)
                                       : CRect(middle + 2, top, R - 2, top + 12);
            const char* text = entries[index];
            context->setFontColor(std::strcmp(text, loaded) == 0 ? controls::kHighlightColor
                                                                 : controls::kLineColor);
            context->drawString(text, rect, false, kLeftText);
        }
    setDirty(false);
}

void CBankBrowser::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftButton(context, buttons))
        return;
    const long y = where.v - size.top;
    if (y < kHeadingBottom)
        return;
    // Division truncates toward zero, so y 14..19, just above the first row, still gives row 0; y
    // 45 gives 25 / 13 = 1 and y 46 gives 2.
    const long row = (y - kFirstRowTop) / kRowHeight;
    if (row >= rowsPerColumn)
        return;
    long index = static_cast<long>(firstShown) + row;
    if (entryCount > rowsPerColumn && where.h >= (size.left + size.right) / 2)
        index += rowsPerColumn;
    if (index < 0 || index >= entryCount)
        return;
    const char* entry = entries[index];

    if (folderPath[0] == 0)
    {
        // A drive: its entry behind the '>'.
        copyWhole(folderPath, sizeof folderPath, entry + 1);
        setDirty(true);
        return;
    }
    if (index < folderCount)
    {
        // Skips the '+' and adds the '/' that folderPath must end in: "/home/" and "+banks" give
        // "/home/banks/". When the result does not fit, the browser stays where it is.
        if (copyWhole(folderPath, sizeof folderPath, std::string(folderPath) + (entry + 1) + "/"))
        {
            firstShown = 0;
            setDirty(true);
        }
        return;
    }
    if (!copyWhole(pickedPath, sizeof pickedPath, std::string(folderPath) + entry + kBankExtension))
        return; // the full path would not fit: no pick
    // pickedPath is complete before the report, so whoever handles it can read the path.
    controls::reportKickPress(*this, context);
}

void CBankBrowser::goUp()
{
    size_t length = std::strlen(folderPath);
    if (length == 0)
        return;
    if (std::strcmp(folderPath, "/") == 0)
    {
        folderPath[0] = 0; // the root's parent: the drive list
        setDirty(true);
        return;
    }
    // "/home/banks/" becomes "/home/banks", whose last '/' then marks the end of the parent,
    // "/home/".
    folderPath[--length] = 0; // the trailing separator
    char* slash = std::strrchr(folderPath, '/');
    if (!slash)
    {
        // No parent to go to: length is already one less, so this puts the cut separator back.
        // Paths that start at an entry of listDrives begin with '/' and do not get here.
        folderPath[length] = '/';
        folderPath[length + 1] = 0;
        return;
    }
    slash[1] = 0;
    firstShown = 0;
    setDirty(true);
}

void CBankBrowser::scrollToTop()
{
    if (firstShown != 0)
    {
        firstShown = 0;
        setDirty(true);
    }
}

void CBankBrowser::scrollDown()
{
    // Stops once two full columns reach the end of the list: with 50 entries and 20 rows a column,
    // firstShown goes no further than 10. A list that fits in two columns does not scroll.
    if (firstShown < entryCount - 2 * rowsPerColumn)
    {
        ++firstShown;
        setDirty(true);
    }
}

void CBankBrowser::scrollUp()
{
    if (firstShown > 0)
    {
        --firstShown;
        setDirty(true);
    }
}
