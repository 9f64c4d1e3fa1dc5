#include "gui/WindowDialogs.h"

#include "gui/Controls.h"
#include "gui/Editor.h"
#include "gui/Frame.h"

#include "platform/FolderListing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace gui
{
namespace
{
constexpr CColor kBack{24, 69, 112, 255};
constexpr CColor kDeep{14, 40, 68, 255};
constexpr CColor kLine{122, 199, 253, 255};
constexpr CColor kLit{255, 255, 255, 255};
constexpr long kRowHeight = 15; // file list rows, pixels

void drawBox(CDrawContext* c, const CRect& r, const CColor& fill, const CColor& line)
{
    c->setFillColor(fill);
    c->fillRect(CRect(r.left - 1, r.top - 1, r.right, r.bottom));
    c->setFrameColor(line);
    c->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1));
}

// A framed text button: down while held, reports (value 1) when released over it.
class TextButton : public CControl
{
  public:
    TextButton(const CRect& r, CControlListener* l, long t, const char* label)
        : CControl(r, l, t), text(label)
    {
    }
    void draw(CDrawContext* c) override
    {
        drawBox(c, size, value >= 0.5f ? kLine : kBack, kLine);
        c->setFont(kNormalFontSmall);
        c->setFontColor(value >= 0.5f ? kDeep : kLine);
        c->drawString(text.c_str(), size, false, kCenterText);
        setDirty(false);
    }
    void mouse(CDrawContext* c, CPoint& where, long buttons) override
    {
        if (buttons != -1 && !(buttons & kLButton))
            return;
        value = 1;
        setDirty(true);
        while (c->getMouseButtons() & kLButton)
        {
            doIdleStuff();
            getMouseLocation(c, where);
        }
        getMouseLocation(c, where);
        value = 0;
        setDirty(true);
        if (listener)
            listener->valueChanged(c, this);
    }

  private:
    std::string text;
};

// One line of editable text; takes the keys while it has the focus. Return reports kDialogOk,
// Escape kDialogCancel, through the listener with a pseudo control of that tag.
class TextField : public CControl
{
  public:
    TextField(const CRect& r, CControlListener* l, size_t limit)
        : CControl(r, l, kDialogField), maxLength(limit)
    {
    }
    void draw(CDrawContext* c) override
    {
        drawBox(c, size, kDeep, kLine);
        c->setFont(kNormalFontSmall);
        c->setFontColor(kLit);
        // Shows the end of a text too long for the field.
        size_t first = 0;
        while (first < text.size() && c->getStringWidth(text.c_str() + first) > size.width() - 10)
            ++first;
        CRect inner(size.left + 3, size.top, size.right - 3, size.bottom);
        c->drawString(text.c_str() + first, inner, false, kLeftText);
        const long caret = inner.left + 1 + c->getStringWidth(text.c_str() + first);
        c->setFrameColor(kLine);
        c->drawLine(CPoint(caret, size.top + 3), CPoint(caret, size.bottom - 3));
        setDirty(false);
    }
    void mouse(CDrawContext*, CPoint&, long) override
    {
        if (parentFrame)
            parentFrame->setFocusView(this);
    }
    long onKeyDown(VstKeyCode& key) override
    {
        if (key.virt == VKEY_BACK)
        {
            if (!text.empty())
                text.pop_back();
        }
        else if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER || key.virt == VKEY_ESCAPE)
        {
            CControl pseudo(CRect(), nullptr, key.virt == VKEY_ESCAPE ? kDialogCancel : kDialogOk);
            if (listener)
                listener->valueChanged(nullptr, &pseudo);
            return 1;
        }
        else if (key.virt == 0 && key.character >= 32 && key.character < 256 && text.size() < maxLength)
            text.push_back(static_cast<char>(key.character));
        else
            return -1;
        setDirty(true);
        return 1;
    }
    std::string text;

  private:
    size_t maxLength;
};

// The entries of one folder: sub-folders first (shown with a trailing "/"), then matching files.
class FileList : public CControl
{
  public:
    FileList(const CRect& r, CControlListener* l) : CControl(r, l, kDialogList) {}
    std::vector<platform::FolderEntry> entries;
    long firstRow = 0;
    long picked = -1;

    long rows() const { return (size.height() - 2) / kRowHeight; }
    void draw(CDrawContext* c) override
    {
        drawBox(c, size, kDeep, kLine);
        c->setFont(kNormalFontSmall);
        for (long i = 0; i < rows() && firstRow + i < static_cast<long>(entries.size()); ++i)
        {
            const auto& e = entries[static_cast<size_t>(firstRow + i)];
            CRect row(size.left + 1, size.top + 1 + i * kRowHeight, size.right - 1,
                      size.top + 1 + (i + 1) * kRowHeight);
            if (firstRow + i == picked)
            {
                c->setFillColor(kBack);
                c->fillRect(CRect(row.left - 1, row.top - 1, row.right, row.bottom));
            }
            c->setFontColor(e.isDirectory ? kLine : kLit);
            const std::string label = e.isDirectory ? e.name + "/" : e.name;
            c->drawString(label.c_str(), CRect(row.left + 3, row.top, row.right, row.bottom), false,
                          kLeftText);
        }
        setDirty(false);
    }
    void mouse(CDrawContext* c, CPoint& where, long buttons) override
    {
        if (buttons != -1 && !(buttons & kLButton))
            return;
        const long row = (where.v - size.top - 1) / kRowHeight;
        if (where.v < size.top + 1 || row >= rows() || firstRow + row >= static_cast<long>(entries.size()))
            return;
        picked = firstRow + row;
        setDirty(true);
        if (listener)
            listener->valueChanged(c, this);
    }
    bool onWheel(CDrawContext*, const CPoint&, float distance) override
    {
        scroll(distance > 0 ? -3 : 3);
        return true;
    }
    void scroll(long delta)
    {
        const long maxFirst = std::max(0L, static_cast<long>(entries.size()) - rows());
        firstRow = std::clamp(firstRow + delta, 0L, maxFirst);
        setDirty(true);
    }
};

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool endsWithNoCase(const std::string& text, const std::string& tail)
{
    if (tail.size() > text.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string parentOf(const std::string& folder)
{
    if (folder.size() <= 1)
        return "/";
    std::string f = folder;
    if (f.back() == '/')
        f.pop_back();
    const size_t slash = f.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : f.substr(0, slash);
}
} // namespace

// One dialog being shown: its frame, its controls and its answer.
struct KitDialogs::Session : CControlListener
{
    std::unique_ptr<CFrame> frame;
    bool done = false;
    bool accepted = false;
    TextField* field = nullptr;
    FileList* list = nullptr;
    CTextLabel* folderLabel = nullptr;
    std::function<bool()> onOk; // false keeps the dialog open
    std::function<void(long)> onPick;

    void valueChanged(CDrawContext*, CControl* control) override
    {
        if (control->getTag() == kDialogOk)
        {
            if (!onOk || onOk())
            {
                accepted = true;
                done = true;
            }
        }
        else if (control->getTag() == kDialogCancel)
            done = true;
        else if (control->getTag() == kDialogList && onPick && list)
            onPick(list->picked);
    }

    void makeFrame(AEffGUIEditor* owner, long width, long height, bool window)
    {
        void* parent = nullptr;
        CRect where(0, 0, width, height);
        CFrame* ownerFrame = owner ? owner->getFrame() : nullptr;
        if (window && ownerFrame)
        {
            parent = reinterpret_cast<void*>(static_cast<uintptr_t>(ownerFrame->getRootWindowId()));
            CPoint at;
            if (ownerFrame->getScreenPosition(at))
                where.offset(at.h + (ownerFrame->getWidth() - width) / 2,
                             at.v + (ownerFrame->getHeight() - height) / 3);
        }
        frame = std::make_unique<CFrame>(where, parent, nullptr);
        frame->setBackgroundColor(kBack);
    }
    void addTitle(const char* title)
    {
        auto* label = new CTextLabel(CRect(0, 0, frame->getWidth(), 22), title);
        label->setFont(kNormalFont);
        label->setTxtFace(kBoldFace);
        label->setFontColor(kLit);
        label->setBackColor(kDeep);
        label->setFrameColor(kLine);
        frame->addView(label);
    }
    void addLabel(const CRect& r, const char* text, CHoriTxtAlign align = kLeftText)
    {
        auto* label = new CTextLabel(r, text);
        label->setFont(kNormalFontSmall);
        label->setFontColor(kLine);
        label->setHoriAlign(align);
        label->setTransparency(true);
        frame->addView(label);
    }
    void addButton(const CRect& r, long tag, const char* text)
    {
        frame->addView(new TextButton(r, this, tag, text));
    }
    void addField(const CRect& r, const char* initial, size_t limit)
    {
        field = new TextField(r, this, limit);
        field->text = initial ? initial : "";
        if (field->text.size() > limit)
            field->text.resize(limit);
        frame->addView(field);
        frame->setFocusView(field);
    }
};

KitDialogs::KitDialogs(AEffGUIEditor* editor, platform::Dialogs* previous) : owner(editor), fallback(previous)
{
    char cwd[4096];
    currentFolder = getcwd(cwd, sizeof cwd) ? cwd : "/";
}

bool KitDialogs::usesWindow() const
{
    return owner && owner->getFrame() && owner->getFrame()->getWindowId() != 0;
}

void KitDialogs::run(Session& session, const char* kind)
{
    session.frame->idle();
    if (headlessDriver)
    {
        headlessDriver(*session.frame, kind);
        return;
    }
    CFrame* ownerFrame = owner ? owner->getFrame() : nullptr;
    session.frame->focusKeyboard();
    while (!session.done && session.frame->isOpen())
    {
        session.frame->pumpEvents();
        session.frame->idle();
        if (ownerFrame)
        {
            // The editor keeps painting behind the dialog; its presses are not taken.
            ownerFrame->pumpEventsModal();
            ownerFrame->idle();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

platform::MessageResult KitDialogs::showMessage(const char* caption, const char* text,
                                                platform::MessageButtons buttons)
{
    const bool yesNo = buttons == platform::MessageButtons::YesNo;
    if (!headlessDriver && !usesWindow())
        return fallback ? fallback->showMessage(caption, text, buttons)
                        : (yesNo ? platform::MessageResult::No : platform::MessageResult::Ok);
    std::vector<std::string> lines;
    std::string all = text ? text : "";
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
    const size_t dot = given.rfind('.');
    setup.extension = dot == std::string::npos ? "" : given.substr(dot);
    const std::string proposed = (!save || given.empty() || given[0] == '*') ? "" : given;

    Session s;
    s.makeFrame(owner, 420, 300, !headlessDriver);
    s.addTitle(title ? title : "");
    s.folderLabel = new CTextLabel(CRect(10, 26, 410, 42), "");
    s.folderLabel->setFont(kNormalFontSmall);
    s.folderLabel->setFontColor(kLit);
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
        const auto entry = s.list->entries[static_cast<size_t>(index)];
        if (entry.isDirectory)
            enter(entry.name);
        else
        {
            s.field->text = entry.name;
            s.field->setDirty(true);
        }
    };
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
        const size_t slash = name.rfind('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        if (base.find('.') == std::string::npos)
            path += setup.extension;
        if (!isDirectory(parentOf(path)))
            return false;
        if (isFile(path))
        {
            const std::string question = path + "\nalready exists. Do you want to replace it?";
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
Installed installed;
} // namespace

void installWindowDialogs(AEffGUIEditor* editor)
{
    if (installed.editor)
        return; // one editor's dialogs at a time; the first open editor keeps them
    installed.editor = editor;
    installed.previous = platform::setDialogs(nullptr);
    installed.dialogs = std::make_unique<KitDialogs>(editor, installed.previous);
    platform::setDialogs(installed.dialogs.get());
}

void removeWindowDialogs(AEffGUIEditor* editor)
{
    if (installed.editor != editor || !editor)
        return;
    platform::setDialogs(installed.previous);
    installed.dialogs.reset();
    installed.editor = nullptr;
    installed.previous = nullptr;
}
} // namespace gui
