#pragma once
// One kit dialog being shown: its frame, its controls and its answer. KitDialogs builds a session
// per dialog and runs it modally (KitDialogs::run, in DialogSession.cpp).

#include "gui/Control.h"
#include "gui/WindowDialogs.h"

#include <functional>
#include <memory>

class CTextLabel;

namespace gui
{
class FileList;
class TextField;

struct KitDialogs::Session : CControlListener
{
    Session();
    ~Session() override;

    std::unique_ptr<CFrame> frame;
    bool done = false;
    bool accepted = false;
    TextField* field = nullptr;
    FileList* list = nullptr;
    CTextLabel* folderLabel = nullptr;
    std::function<bool()> onOk; // false keeps the dialog open
    std::function<void(long)> onPick;

    // kDialogOk ends the dialog accepted (when onOk agrees), kDialogCancel ends it refused, a pick
    // in the file list goes to onPick.
    void valueChanged(CDrawContext*, CControl* control) override;

    // A frame of width x height pixels. With window set and an owner frame on screen, a top-level
    // window placed over the owner's (centred across, a third down); else a headless frame.
    void makeFrame(AEffGUIEditor* owner, long width, long height, bool window);
    // The title bar across the top, 22 pixels high.
    void addTitle(const char* title);
    void addLabel(const CRect& r, const char* text, CHoriTxtAlign align = kLeftText);
    void addButton(const CRect& r, long tag, const char* text);
    // The text field, holding initial cut to limit characters; it takes the keyboard focus.
    void addField(const CRect& r, const char* initial, size_t limit);
};
} // namespace gui
