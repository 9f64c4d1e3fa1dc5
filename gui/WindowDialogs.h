#pragma once
// The kit's own dialogs: message boxes, a text entry and open / save file choosers, drawn with the
// kit in a window of their own, modal while the editor's window stays painted. AEffGUIEditor::open
// installs them as platform::dialogs() and close removes them; while the editor has no real window
// they hand every call to the dialogs installed before them.
//
// Tests run them headless: with a headless driver set, each dialog is built in a headless frame and
// the driver is called with it (and the dialog's kind) to click and type, instead of a window loop.

#include "platform/Dialogs.h"

#include <functional>
#include <string>

class AEffGUIEditor;
class CFrame;

namespace gui
{
// Tags of the dialogs' controls, for drivers that look them up.
enum DialogTag : long
{
    kDialogOk = 1,     // OK, Yes
    kDialogCancel = 2, // Cancel, No
    kDialogField = 3,  // the text field (name or text)
    kDialogList = 4,   // the file list
};

class KitDialogs : public platform::Dialogs
{
  public:
    // owner: the editor whose window the dialogs belong to (may be null for headless use).
    explicit KitDialogs(AEffGUIEditor* owner, platform::Dialogs* fallback = nullptr);

    platform::MessageResult showMessage(const char* caption, const char* text,
                                        platform::MessageButtons buttons) override;
    bool askText(const char* title, const char* prompt, char* text, size_t size) override;
    bool chooseOpenFile(const char* title, const char* pattern, char* path, size_t size) override;
    bool chooseSaveFile(const char* title, const char* defaultName, char* path, size_t size) override;

    // The folder the next file dialog starts in (the last one used, else the working folder).
    void setFolder(const std::string& folder) { currentFolder = folder; }
    const std::string& getFolder() const { return currentFolder; }

    // kind: "message", "text", "open" or "save".
    std::function<void(CFrame& frame, const char* kind)> headlessDriver;

  private:
    struct Session; // DialogSession.h

    bool usesWindow() const;
    bool chooseFile(const char* title, const char* nameOrPattern, char* path, size_t size, bool save);
    // Shows the session's frame until it is done: hands it to the headless driver when one is set,
    // else pumps its window (and keeps the owner's window painted) every 10 ms.
    void run(Session& session, const char* kind);

    AEffGUIEditor* owner;
    platform::Dialogs* fallback;
    std::string currentFolder;
};

void installWindowDialogs(AEffGUIEditor* editor);
void removeWindowDialogs(AEffGUIEditor* editor);
} // namespace gui
