// Page 0 (Presets): the program list on the left, the bank browser on the right, a row of text
// buttons under each and four arrow buttons that move the browser. The editor does no file work
// itself: it asks for a path, hands it to the plug-in as the pending file path and writes the file
// command's trigger value; the plug-in loads or saves inside that write. Only the program name, the
// preset label and the stored bank folder are handled here.

#include "controls/BankBrowser.h"
#include "controls/Buttons.h"
#include "controls/ControlStyle.h"
#include "controls/PresetList.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/PlayingPages.h"
#include "gui/Bitmap.h"
#include "platform/Dialogs.h"
#include "plugin/SynthPlugin.h"
#include "plugin/UserSettings.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace pages
{
namespace
{
constexpr int kPage = 0;
constexpr long kArrowImageHeight = 16;
constexpr size_t kTextSize = 256; // what the user types: 255 characters and the terminator
constexpr char kBankSetting[] = "Bank";
constexpr char kOverwriteQuestion[] =
    "Do you want to load a new bank? \nUnsaved changes of the current bank\nwill be overwritten!";

bool pressed(const CControl* control)
{
    return control->getValue() >= 0.5f;
}

template <class Button> Button* makeArrow(SynthEditor& editor, long x, long pictureId)
{
    auto* picture = new CBitmap(pictureId);
    picture->setTransparentColor(kTransparentCColor);
    const CRect rect(x, 165, x + picture->getWidth(), 165 + picture->getHeight() / 2);
    Button* button;
    if constexpr (std::is_same_v<Button, CRepeatButton>)
        button = new CRepeatButton(rect, &editor, kArrowImageHeight, picture, CPoint(0, 0));
    else
        button =
            new CKickButton(rect, &editor, controls::kUnboundTag, kArrowImageHeight, picture, CPoint(0, 0));
    picture->forget(); // the button holds the only reference
    return editor.ownOnPage(kPage, button);
}

// The stored bank folder as the browser shows it: ending in '/', "/" when nothing is stored. False
// when it would not fit the browser's path (then nothing is shown from it).
bool storedBankFolder(char* folder, size_t size)
{
    char stored[kTextSize];
    SynthEditor::readSetting(kBankSetting, stored, sizeof stored);
    const size_t n = std::strlen(stored);
    const bool slash = n > 0 && stored[n - 1] == '/';
    if (n + (slash ? 0 : 1) + 1 > size)
        return false;
    std::snprintf(folder, size, "%s%s", stored, slash ? "" : "/");
    return true;
}

void showFolder(CBankBrowser& browser, const char* folder)
{
    std::snprintf(browser.folderPath, sizeof browser.folderPath, "%s", folder);
    browser.setDirty(true);
}

// Hands path to the plug-in and runs command. A path that does not fit the pending path is
// refused, as a cancel: a cut path would name another file.
void runFileCommand(SynthEditor& editor, const char* path, int command)
{
    SynthPlugin* plugin = editor.getPlugin();
    if (!path[0] || !plugin->setPendingFilePath(path))
        return;
    editor.automate(command, kCommandTrigger);
}

// The open dialog, then command for a file that can be read.
void loadFile(SynthEditor& editor, const char* title, const char* pattern, int command)
{
    if (!editor.getPlugin())
        return;
    // One byte more than the pending path holds, so that a path too long for it is seen and refused.
    char path[kPendingPathSize + 1] = {};
    platform::dialogs().chooseOpenFile(title, pattern, path, sizeof path);
    if (!path[0])
        return;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return;
    std::fclose(file);
    runFileCommand(editor, path, command);
}

void saveFile(SynthEditor& editor, const char* title, const char* defaultName, int command)
{
    char path[kPendingPathSize + 1] = {};
    platform::dialogs().chooseSaveFile(title, defaultName, path, sizeof path);
    runFileCommand(editor, path, command);
}

void renameProgram(SynthEditor& editor)
{
    SynthPlugin& plugin = *editor.getPlugin();
    char name[kTextSize] = {};
    plugin.getProgramName(name);
    name[kTextSize - 1] = 0;
    platform::dialogs().askText("Preset Name", "New Preset Name", name, sizeof name);
    if (!name[0])
        return;
    std::fputs("presetRename\n", stdout);
    plugin.setProgramName(name);
    plugin.updateDisplay();
}

// The preset label: one character per parameter from kPresetLabelBase, its code / 256; codes 1..31
// are no characters, 0 ends the label.
void editPresetLabel(SynthEditor& editor)
{
    SynthPlugin& plugin = *editor.getPlugin();
    char label[kTextSize] = {};
    size_t length = 0;
    for (int i = 0; i < CPresetList::kLabelLength; ++i)
    {
        const int code = static_cast<int>(plugin.getParameter(kPresetLabelBase + i) * 256.0f);
        if (code == 0)
            break;
        if (code >= 32)
            label[length++] = static_cast<char>(code);
    }
    platform::dialogs().askText("Preset Label", "Enter Preset Label", label, sizeof label);
    if (!label[0])
        return;
    int k = 0;
    for (int j = 0; j < CPresetList::kLabelLength; ++j)
    {
        const unsigned code = static_cast<unsigned char>(label[j]);
        if (code == 0)
            break;
        if (code < 32)
            continue;
        editor.automate(kPresetLabelBase + k, static_cast<float>(code) * 0.00390625f);
        ++k;
    }
    editor.automate(kPresetLabelBase + k, 0.0f);
}

// A bank picked in the browser: loaded after the user agreed to lose unsaved changes of the bank.
void loadPickedBank(SynthEditor& editor, CBankBrowser& browser)
{
    SynthPlugin& plugin = *editor.getPlugin();
    if (std::atomic_ref<uint8_t>(plugin.files.bankModified).load(std::memory_order_relaxed) &&
        platform::dialogs().showMessage("", kOverwriteQuestion, platform::MessageButtons::YesNo) !=
            platform::MessageResult::Yes)
        return;
    runFileCommand(editor, browser.pickedPath, kBankLoadCommand);
}

void goToStoredFolder(CBankBrowser& browser)
{
    char folder[CBankBrowser::kFolderPathSize];
    if (!storedBankFolder(folder, sizeof folder))
        return;
    showFolder(browser, folder);
    browser.scrollToTop();
}

void storeFolder(const CBankBrowser& browser)
{
    char folder[CBankBrowser::kFolderPathSize];
    std::snprintf(folder, sizeof folder, "%s", browser.folderPath);
    const size_t n = std::strlen(folder);
    if (n > 0 && folder[n - 1] == '/')
        folder[n - 1] = 0;
    writeSetting(kBankSetting, folder);
}
} // namespace

void buildPresetsPage(SynthEditor& editor)
{
    editor.presetList = editor.ownOnPage(kPage, new CPresetList(CRect(11, 4, 512, 162), &editor));
    editor.bankBrowser = editor.ownOnPage(kPage, new CBankBrowser(CRect(521, 4, 768, 162), &editor));
    char folder[CBankBrowser::kFolderPathSize];
    showFolder(*editor.bankBrowser, storedBankFolder(folder, sizeof folder) ? folder : "/");

    struct ButtonSpec
    {
        CTextKickButton** field;
        long x, width;
        const char* text;
    };
    const ButtonSpec buttons[] = {
        {&editor.renameButton, 11, 61, "Rename"},       {&editor.copyButton, 85, 61, "Copy"},
        {&editor.pasteButton, 158, 61, "Paste"},        {&editor.clearButton, 232, 61, "Clear"},
        {&editor.programLoadButton, 305, 61, "Load"},   {&editor.programSaveButton, 378, 61, "Save"},
        {&editor.compareButton, 451, 61, "Compare"},    {&editor.goDefaultButton, 596, 40, "Go Def"},
        {&editor.setDefaultButton, 640, 40, "Set Def"}, {&editor.bankLoadButton, 684, 40, "Load"},
        {&editor.bankSaveButton, 728, 40, "Save"},
    };
    for (const ButtonSpec& b : buttons)
        *b.field = makeButton(editor, kPage, CRect(b.x, 165, b.x + b.width, 181), b.text);

    editor.browserScrollUpButton = makeArrow<CRepeatButton>(editor, 521, 10060);
    editor.browserScrollDownButton = makeArrow<CRepeatButton>(editor, 538, 10061);
    editor.browserTopButton = makeArrow<CKickButton>(editor, 556, 10062);
    editor.browserParentButton = makeArrow<CKickButton>(editor, 574, 10063);
}

void loadPresetFile(SynthEditor& editor)
{
    loadFile(editor, "Preset Loader", "*.fxp", kProgramLoadCommand);
}

void loadBankFile(SynthEditor& editor)
{
    loadFile(editor, "Bank Loader", "*.fxb", kBankLoadCommand);
}

bool handlePresetsPage(SynthEditor& editor, CControl* control)
{
    SynthPlugin* plugin = editor.getPlugin();
    if (!control || !plugin)
        return false;
    CBankBrowser* browser = editor.bankBrowser;
    const CControl* own[] = {editor.presetList,
                             editor.renameButton,
                             editor.programLoadButton,
                             editor.programSaveButton,
                             editor.compareButton,
                             editor.copyButton,
                             editor.pasteButton,
                             editor.clearButton,
                             editor.browserScrollUpButton,
                             editor.browserScrollDownButton,
                             editor.browserTopButton,
                             editor.browserParentButton,
                             editor.bankLoadButton,
                             editor.bankSaveButton,
                             editor.setDefaultButton,
                             editor.goDefaultButton,
                             browser};
    bool mine = false;
    for (const CControl* c : own)
        mine = mine || (c && c == control);
    if (!mine)
        return false;
    if (!pressed(control))
        return true;

    if (control == editor.presetList)
        editPresetLabel(editor);
    else if (control == editor.renameButton)
        renameProgram(editor);
    else if (control == editor.programLoadButton)
        loadPresetFile(editor);
    else if (control == editor.programSaveButton)
    {
        char name[kTextSize] = {};
        plugin->getProgramName(name);
        name[kTextSize - 1] = 0;
        char defaultName[kTextSize + 4];
        std::snprintf(defaultName, sizeof defaultName, "%s.fxp", name);
        saveFile(editor, "Preset Save", defaultName, kProgramSaveCommand);
    }
    else if (control == editor.compareButton)
        editor.automate(kCompareCommand, kCommandTrigger);
    else if (control == editor.copyButton)
        editor.automate(kCopyCommand, kCommandTrigger);
    else if (control == editor.pasteButton)
        editor.automate(kPasteCommand, kCommandTrigger);
    else if (control == editor.clearButton)
        editor.automate(kInitCommand, kCommandTrigger);
    else if (control == editor.bankLoadButton)
        loadBankFile(editor);
    else if (control == editor.bankSaveButton)
        saveFile(editor, "Bank Save", "MirnBank.fxb", kBankSaveCommand);
    else if (browser)
    {
        if (control == editor.browserScrollUpButton)
            browser->scrollUp();
        else if (control == editor.browserScrollDownButton)
            browser->scrollDown();
        else if (control == editor.browserTopButton)
            browser->scrollToTop();
        else if (control == editor.browserParentButton)
            browser->goUp();
        else if (control == editor.setDefaultButton)
            storeFolder(*browser);
        else if (control == editor.goDefaultButton)
            goToStoredFolder(*browser);
        else if (control == browser)
            loadPickedBank(editor, *browser);
    }
    return true;
}
} // namespace pages
