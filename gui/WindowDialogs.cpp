/*
 * Builds message, text entry and file chooser boxes from kit controls and blocks until they are
 * answered. The public methods take the same route: with neither a headless driver nor a real
 * editor window the call goes to the fallback; otherwise a Session on the stack gets its controls,
 * run shows it, and accepted gives the outcome. Opening and saving share chooseFile, whose lambdas
 * keep folder, list and name field in step. One Installed record ties the dialogs to an editor and
 * remembers what to put back.
 */
#include "gui/WindowDialogs.h"

#include "gui/Controls.h"
#include "gui/DialogControls.h"
#include "gui/DialogSession.h"
#include "gui/Editor.h"
#include "gui/FilePaths.h"
#include "gui/Frame.h"

#include "platform/FolderListing.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace gui
{
// The working folder is the start for file dialogs until setFolder or an accepted choice replaces
// it; "/" is used when getcwd fails. Neither pointer is owned, so both must outlive this object.
KitDialogs::KitDialogs(AEffGUIEditor* editor, platform::Dialogs* previous) : owner(editor), fallback(previous)
{
    char cwd[4096];
    currentFolder = getcwd(cwd, sizeof cwd) ? cwd : "/";
}

bool KitDialogs::usesWindow() const
{
    return owner && owner->getFrame() && owner->getFrame()->getWindowId() != 0;
}

platform::MessageResult KitDialogs::showMessage(const char* caption, const char* text,
                                                platform::MessageButtons buttons)
{
    const bool yesNo = buttons == platform::MessageButtons::YesNo;
    // With no fallback either, a question counts as answered No.
    if (!headlessDriver && !usesWindow())
        return fallback ? fallback->showMessage(caption, text, buttons)
                        : (yesNo ? platform::MessageResult::No : platform::MessageResult::Ok);
    std::vector<std::string> lines;
    std::string all = text ? text : "";
    // Cuts the text at newlines and stops after 20 lines. "a\nb" gives two lines, a trailing
    // newline gives an empty last line, and empty text gives one empty line.
    for (size_t start = 0;;)
    {
        const size_t end = all.find('\n', start);
        lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos || lines.size() >= 20)
            break;
        start = end + 1;
    }
    CDrawContext measure(nullptr, nullptr);
    measure.setFont(kNormalFontSmall);
    long width = 240;
    for (const auto& line : lines)
        width = std::max(width, std::min(780L, measure.getStringWidth(line.c_str()) + 40));
    // Rows are 16 high from y = 30, with 40 left below them for the buttons: two lines give a
    // height of 102, rows at 30 and 46, and buttons from 72 to 94.
    const long height = 70 + static_cast<long>(lines.size()) * 16;
    Session s;
    s.makeFrame(owner, width, height, !headlessDriver);
    s.addTitle(caption ? caption : "");
    for (size_t i = 0; i < lines.size(); ++i)
        s.addLabel(CRect(10, 30 + static_cast<long>(i) * 16, width - 10, 46 + static_cast<long>(i) * 16),
                   lines[i].c_str(), kCenterText);
    const long y = height - 30;
    if (yesNo)
    {
        s.addButton(CRect(width / 2 - 90, y, width / 2 - 10, y + 22), kDialogOk, "Yes");
        s.addButton(CRect(width / 2 + 10, y, width / 2 + 90, y + 22), kDialogCancel, "No");
    }
    else
        s.addButton(CRect(width / 2 - 40, y, width / 2 + 40, y + 22), kDialogOk, "OK");
    run(s, "message");
    if (!yesNo)
        return platform::MessageResult::Ok;
    return s.accepted ? platform::MessageResult::Yes : platform::MessageResult::No;
}

bool KitDialogs::askText(const char* title, const char* prompt, char* text, size_t size)
{
    if (!text || size == 0)
        return false;
    if (!headlessDriver && !usesWindow())
        return fallback && fallback->askText(title, prompt, text, size);
    Session s;
    s.makeFrame(owner, 360, 120, !headlessDriver);
    s.addTitle(title ? title : "");
    s.addLabel(CRect(10, 28, 350, 44), prompt ? prompt : "");
    // One byte is kept for the terminating zero, so a 64 byte buffer takes 63 characters.
    s.addField(CRect(10, 48, 350, 68), text, size - 1);
    s.addButton(CRect(90, 84, 170, 106), kDialogOk, "OK");
    s.addButton(CRect(190, 84, 270, 106), kDialogCancel, "Cancel");
    run(s, "text");
    if (!s.accepted)
        return false;
    platform::copyText(text, size, s.field->text.c_str());
    return true;
}

namespace
{
struct FileDialogSetup
{
    bool save = false;
    std::string extension; // ".fxb"
};
} // namespace

bool KitDialogs::chooseOpenFile(const char* title, const char* pattern, char* path, size_t size)
{
    return chooseFile(title, pattern, path, size, false);
}

bool KitDialogs::chooseSaveFile(const char* title, const char* defaultName, char* path, size_t size)
{
    return chooseFile(title, defaultName, path, size, true);
}

bool KitDialogs::chooseFile(const char* title, const char* nameOrPattern, char* path, size_t size, bool save)
{
    platform::copyText(path, size, "");
    if (!path || size == 0)
        return false;
    if (!headlessDriver && !usesWindow())
    {
        if (!fallback)
            return false;
        return save ? fallback->chooseSaveFile(title, nameOrPattern, path, size)
                    : fallback->chooseOpenFile(title, nameOrPattern, path, size);
    }
    const std::string given = nameOrPattern ? nameOrPattern : "";
    FileDialogSetup setup;
    setup.save = save;
    // The extension starts at the last dot: "*.fxb" and "bank.fxb" both give ".fxb". A leading '*'
    // marks a pattern, which is not proposed as a name.
    const size_t dot = given.rfind('.');
    setup.extension = dot == std::string::npos ? "" : given.substr(dot);
    const std::string proposed = (!save || given.empty() || given[0] == '*') ? "" : given;

    Session s;
    s.makeFrame(owner, 420, 300, !headlessDriver);
    s.addTitle(title ? title : "");
    s.folderLabel = new CTextLabel(CRect(10, 26, 410, 42), "");
    s.folderLabel->setFont(kNormalFontSmall);
    s.folderLabel->setFontColor(kDialogLit);
    s.folderLabel->setHoriAlign(kLeftText);
    s.folderLabel->setTransparency(true);
    s.frame->addView(s.folderLabel);
    s.list = new FileList(CRect(10, 44, 410, 226), &s);
    s.frame->addView(s.list);
    s.addLabel(CRect(10, 234, 60, 252), "Name");
    s.addField(CRect(60, 234, 410, 252), proposed.c_str(), 1023);
    s.addLabel(CRect(10, 264, 220, 282), ("Files: *" + setup.extension).c_str());
    s.addButton(CRect(230, 264, 310, 286), kDialogOk, save ? "Save" : "Open");
    s.addButton(CRect(320, 264, 400, 286), kDialogCancel, "Cancel");

    std::string folder = isDirectory(currentFolder) ? currentFolder : "/";
    std::string chosen;
    KitDialogs& dialogs = *this;
    // Lists "..", except at the root, then folders not starting with a dot, then files with the
    // extension. Scroll position and picked row are reset because old indexes now mean other
    // entries. The lambdas capture locals by reference, so they are valid only while chooseFile
    // runs.
    auto refill = [&]()
    {
        std::vector<platform::FolderEntry> all;
        platform::listFolder(folder, all);
        s.list->entries.clear();
        if (folder != "/")
            s.list->entries.push_back({"..", true});
        for (const auto& e : all)
            if (e.isDirectory && e.name[0] != '.')
                s.list->entries.push_back(e);
        for (const auto& e : all)
            if (!e.isDirectory && endsWithNoCase(e.name, setup.extension))
                s.list->entries.push_back(e);
        s.list->firstRow = 0;
        s.list->picked = -1;
        s.list->setDirty(true);
        s.folderLabel->setText(folder.c_str());
    };
    auto enter = [&](const std::string& target)
    {
        folder = target == ".." ? parentOf(folder) : joinPath(folder, target);
        refill();
    };
    s.onPick = [&](long index)
    {
        if (index < 0 || index >= static_cast<long>(s.list->entries.size()))
            return;
        // Copied because entering a folder runs refill, which clears the vector the entry came
        // from.
        const auto entry = s.list->entries[static_cast<size_t>(index)];
        if (entry.isDirectory)
            enter(entry.name);
        else
        {
            s.field->text = entry.name;
            s.field->setDirty(true);
        }
    };
    // Returns true only when chosen holds the final path. A folder name is entered instead, and
    // the field is emptied for the next name.
    s.onOk = [&]()
    {
        std::string name = s.field->text;
        if (name.empty())
            return false;
        std::string path = joinPath(folder, name);
        if (isDirectory(path))
        {
            folder = path;
            s.field->text.clear();
            s.field->setDirty(true);
            refill();
            return false;
        }
        if (!setup.save)
        {
            if (!isFile(path))
                return false; // only existing files can be opened
            chosen = path;
            return true;
        }
        // Only the part after the last slash decides whether an extension is missing: "v1.2/bank"
        // gets ".fxb" appended, "bank.old" stays as it is.
        const size_t slash = name.rfind('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        if (base.find('.') == std::string::npos)
            path += setup.extension;
        if (!isDirectory(parentOf(path)))
            return false;
        if (isFile(path))
        {
            const std::string question = path + "\nalready exists. Do you want to replace it?";
            // Runs a second session inside this one; a headless driver is called again for it,
            // with kind "message".
            if (dialogs.showMessage("Confirm Save As", question.c_str(), platform::MessageButtons::YesNo) !=
                platform::MessageResult::Yes)
                return false;
        }
        chosen = path;
        return true;
    };
    refill();
    run(s, save ? "save" : "open");
    if (!s.accepted || chosen.empty())
        return false;
    currentFolder = folder;
    // The terminating zero needs a place too: 255 characters fit in 256 bytes, 256 do not.
    if (chosen.size() >= size)
        return false; // a cut path would name another file
    platform::copyText(path, size, chosen.c_str());
    return true;
}

namespace
{
struct Installed
{
    AEffGUIEditor* editor = nullptr;
    std::unique_ptr<KitDialogs> dialogs;
    platform::Dialogs* previous = nullptr;
};
// A set editor field marks the record as taken.
Installed installed;
} // namespace

void installWindowDialogs(AEffGUIEditor* editor)
{
    if (installed.editor)
        return; // one editor's dialogs at a time; the first open editor keeps them
    installed.editor = editor;
    // The replaced dialogs are needed as the fallback before the KitDialogs can be made, hence one
    // call with null and a second with the new object.
    installed.previous = platform::setDialogs(nullptr);
    installed.dialogs = std::make_unique<KitDialogs>(editor, installed.previous);
    platform::setDialogs(installed.dialogs.get());
}

void removeWindowDialogs(AEffGUIEditor* editor)
{
    if (installed.editor != editor || !editor)
        return;
    // The previous dialogs go back before the reset, or the platform would briefly point to a
    // deleted object.
    platform::setDialogs(installed.previous);
    installed.dialogs.reset();
    installed.editor = nullptr;
    installed.previous = nullptr;
}
} // namespace gui
