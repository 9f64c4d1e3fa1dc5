// The kit's dialogs driven headless (clicks and keys into their frames), the scripted stand-in,
// and messages posted on another thread shown at the editor's next idle.
#include "GuiTestSupport.h"

#include "gui/WindowDialogs.h"
#include "platform/MessageSink.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using gui::KitDialogs;

namespace
{
// Looks only at the container's own children, in index order. The cast skips views that are not
// controls, and the first control with the tag wins; without a match the result is nullptr, which
// clickTag turns into a test failure.
CControl* findTag(CViewContainer& container, long tag)
{
    for (long i = 0; i < container.getNbViews(); ++i)
        if (auto* c = dynamic_cast<CControl*>(container.getView(i)); c && c->getTag() == tag)
            return c;
    return nullptr;
}

// The point is relative to the control's top left corner. A negative h selects the middle of the
// control instead, and v is then ignored. For example, CPoint(20, 51) on a control at (10, 30)
// clicks the frame at (30, 81).
void clickTag(CFrame& frame, long tag, CPoint inside = CPoint(-1, -1))
{
    CControl* control = findTag(frame, tag);
    // A failed ASSERT leaves only this helper, before the null pointer is used; the driver that
    // called it carries on.
    ASSERT_NE(control, nullptr) << tag;
    CRect r;
    control->getViewSize(r);
    const CPoint at = inside.h >= 0 ? CPoint(r.left + inside.h, r.top + inside.v)
                                    : CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    gui::testing::click(frame, at);
}

// Backspaces go first, so a caller can erase the preset text and then type its own. An empty text
// sends the backspaces alone.
void type(CFrame& frame, const char* text, int backspaces = 0)
{
    for (int i = 0; i < backspaces; ++i)
        gui::testing::key(frame, VKEY_BACK);
    // The cast keeps bytes above 127 from arriving as negative key codes.
    for (const char* p = text; *p; ++p)
        gui::testing::key(frame, 0, static_cast<unsigned char>(*p));
}

// Runs the queued drivers in order, one per dialog shown, checking its kind.
struct Script
{
    // Pairs of the expected kind and the driver for that dialog, used from the front. Tests push a
    // step before the call that shows its dialog.
    std::deque<std::pair<std::string, std::function<void(CFrame&)>>> steps;
    void attach(KitDialogs& dialogs)
    {
        // The closure keeps this Script's address, so the Script must neither move nor die while
        // the dialogs can still be shown.
        dialogs.headlessDriver = [this](CFrame& frame, const char* kind)
        {
            ASSERT_FALSE(steps.empty()) << "unexpected dialog " << kind;
            // Copied and removed before it runs: a driver's click can open a second dialog, which
            // enters this hook again and must find the next step at the front.
            auto step = steps.front();
            steps.pop_front();
            EXPECT_EQ(step.first, kind);
            step.second(frame);
        };
    }
};

// The process id keeps parallel test runs apart. Two objects in one process would share the path,
// and the first one destroyed would delete the files of the other.
struct TempFolder
{
    fs::path path = fs::temp_directory_path() / ("mirn-dialogs-" + std::to_string(::getpid()));
    TempFolder()
    {
        // Leftovers of an earlier process with the same id would otherwise show up in the file
        // lists.
        fs::remove_all(path);
        fs::create_directories(path / "sub");
        // The upper case name checks that matching ignores case, and notes.txt that other
        // extensions are dropped. Each temporary stream closes at the end of its statement, so the
        // files are complete when the constructor returns.
        for (const char* name : {"a.fxb", "B.FXB", "notes.txt"})
            std::ofstream(path / name) << "x";
        std::ofstream(path / "sub" / "deep.fxb") << "x";
    }
    ~TempFolder() { fs::remove_all(path); }
};
} // namespace

TEST(KitDialogs, TextEntryOkEnterAndCancel)
{
    KitDialogs dialogs(nullptr);
    Script script;
    script.attach(dialogs);
    // Room for 15 characters and the terminator, which is where the long name typed below is cut.
    char text[16] = "Old";
    script.steps.push_back({"text", [](CFrame& f)
                            {
                                // Three backspaces erase "Old" before the new name is typed.
                                type(f, "New name that is far too long", 3);
                                clickTag(f, gui::kDialogOk);
                            }});
    EXPECT_TRUE(dialogs.askText("Preset Name", "New Preset Name", text, sizeof text));
    EXPECT_STREQ(text, "New name that i"); // cut to the buffer
    script.steps.push_back({"text", [](CFrame& f)
                            {
                                // Twenty backspaces are more than the 15 characters present, so
                                // the last ones meet an empty field. Cancel must then leave the
                                // caller's buffer as it was.
                                type(f, "x", 20);
                                clickTag(f, gui::kDialogCancel);
                            }});
    EXPECT_FALSE(dialogs.askText("Preset Name", "New Preset Name", text, sizeof text));
    EXPECT_STREQ(text, "New name that i");
    script.steps.push_back({"text", [](CFrame& f)
                            {
                                // Only erases. Return accepts the dialog as OK does, and an empty
                                // text is a valid answer: the call gives true with "".
                                type(f, "", 20);
                                gui::testing::key(f, VKEY_RETURN);
                            }});
    EXPECT_TRUE(dialogs.askText("Preset Label", "Enter Preset Label", text, sizeof text));
    EXPECT_STREQ(text, "");
}

TEST(KitDialogs, MessageBoxes)
{
    KitDialogs dialogs(nullptr);
    Script script;
    script.attach(dialogs);
    // All three steps are queued ahead, one per showMessage call below. In a YesNo box the OK tag
    // answers Yes and the Cancel tag answers No.
    script.steps.push_back({"message", [](CFrame& f) { clickTag(f, gui::kDialogOk); }});
    script.steps.push_back({"message", [](CFrame& f) { clickTag(f, gui::kDialogCancel); }});
    script.steps.push_back({"message", [](CFrame& f)
                            {
                                // Compared before the click, while the dialog is still open.
                                guitest::expectMatchesReference(f.getBackBuffer(), "dialog-question");
                                clickTag(f, gui::kDialogOk);
                            }});
    EXPECT_EQ(dialogs.showMessage("", "Invalid .fxb file!", platform::MessageButtons::Ok),
              platform::MessageResult::Ok);
    const char* question =
        "Do you want to load a new bank? \nUnsaved changes of the current bank\nwill be overwritten!";
    EXPECT_EQ(dialogs.showMessage("", question, platform::MessageButtons::YesNo),
              platform::MessageResult::No);
    EXPECT_EQ(dialogs.showMessage("", question, platform::MessageButtons::YesNo),
              platform::MessageResult::Yes);
    // An empty queue shows that no expected box was left out; a surplus one would have failed
    // inside the Script.
    EXPECT_TRUE(script.steps.empty());
}

TEST(KitDialogs, SaveAddsTheExtensionAndAsksBeforeOverwriting)
{
    TempFolder temp;
    KitDialogs dialogs(nullptr);
    dialogs.setFolder(temp.path.string());
    Script script;
    script.attach(dialogs);
    char path[255];
    struct Case
    {
        const char* defaultName;
        const char* typed;
        int backspaces;
        const char* expectedName;
    };
    // Twelve backspaces erase "MirnBank.fxb", and "mybank" then gets the extension of the default
    // name. A pattern such as "*.stp" supplies only the extension and leaves nothing to erase. A
    // name that already has an extension keeps it, even one unlike the pattern's: "curve.txt"
    // stays.
    for (Case tc : {Case{"MirnBank.fxb", "mybank", 12, "mybank.fxb"}, Case{"*.stp", "setup", 0, "setup.stp"},
                    Case{"Pad 1.2.fxp", "", 0, "Pad 1.2.fxp"}, Case{"*.env", "curve.txt", 0, "curve.txt"}})
    {
        script.steps.push_back({"save", [tc](CFrame& f)
                                {
                                    type(f, tc.typed, tc.backspaces);
                                    clickTag(f, gui::kDialogOk);
                                }});
        ASSERT_TRUE(dialogs.chooseSaveFile("Bank Save", tc.defaultName, path, sizeof path)) << tc.defaultName;
        EXPECT_EQ(fs::path(path), temp.path / tc.expectedName);
    }
    // An existing file: No keeps the dialog open (then Cancel gives ""), Yes takes it.
    script.steps.push_back({"save", [](CFrame& f)
                            {
                                // "a" becomes "a.fxb", which TempFolder has created, so OK leads
                                // to the question.
                                type(f, "a", 12);
                                clickTag(f, gui::kDialogOk);
                                clickTag(f, gui::kDialogCancel);
                            }});
    // The question is asked inside the OK click, so its driver runs before the Cancel click.
    script.steps.push_back({"message", [](CFrame& f) { clickTag(f, gui::kDialogCancel); }});
    EXPECT_FALSE(dialogs.chooseSaveFile("Bank Save", "MirnBank.fxb", path, sizeof path));
    // The buffer still held the path of the last loop case, so this shows that a cancelled call
    // clears it.
    EXPECT_STREQ(path, "");
    script.steps.push_back({"save", [](CFrame& f)
                            {
                                type(f, "a", 12);
                                clickTag(f, gui::kDialogOk);
                            }});
    script.steps.push_back({"message", [](CFrame& f) { clickTag(f, gui::kDialogOk); }});
    EXPECT_TRUE(dialogs.chooseSaveFile("Bank Save", "MirnBank.fxb", path, sizeof path));
    EXPECT_EQ(fs::path(path), temp.path / "a.fxb");
    EXPECT_TRUE(script.steps.empty());
}

TEST(KitDialogs, OpenListsFoldersAndMatchingFiles)
{
    TempFolder temp;
    KitDialogs dialogs(nullptr);
    dialogs.setFolder(temp.path.string());
    Script script;
    script.attach(dialogs);
    char path[255];
    // Rows: "..", "sub/", "B.FXB", "a.fxb" (byte order; notes.txt is filtered out).
    script.steps.push_back({"open", [](CFrame& f)
                            {
                                auto* list = dynamic_cast<CControl*>(findTag(f, gui::kDialogList));
                                ASSERT_NE(list, nullptr);
                                // Taken before the first click, so the picture shows the list as
                                // it opens.
                                guitest::expectMatchesReference(gui::testing::renderView(*list),
                                                                "dialog-file-list-rows");
                                // Rows are 15 pixels high below a 1 pixel edge, so row n, counted
                                // from 0, starts at 1 + 15 * n. Here y = 51 lies in row 3, which
                                // covers 46 to 60.
                                clickTag(f, gui::kDialogList, CPoint(20, 1 + 15 * 3 + 5)); // a.fxb
                                clickTag(f, gui::kDialogOk);
                            }});
    ASSERT_TRUE(dialogs.chooseOpenFile("Bank Loader", "*.fxb", path, sizeof path));
    EXPECT_EQ(fs::path(path), temp.path / "a.fxb");
    script.steps.push_back({"open", [](CFrame& f)
                            {
                                // One click enters the folder and refills the list with ".." and
                                // "deep.fxb", so the same point at y = 21 hits the file the second
                                // time.
                                clickTag(f, gui::kDialogList, CPoint(20, 1 + 15 * 1 + 5)); // sub/
                                clickTag(f, gui::kDialogList, CPoint(20, 1 + 15 * 1 + 5)); // deep.fxb
                                clickTag(f, gui::kDialogOk);
                            }});
    ASSERT_TRUE(dialogs.chooseOpenFile("Bank Loader", "*.fxb", path, sizeof path));
    EXPECT_EQ(fs::path(path), temp.path / "sub" / "deep.fxb");
    EXPECT_EQ(fs::path(dialogs.getFolder()), temp.path / "sub"); // the next dialog starts there
    // A name that does not exist is not accepted; a too small buffer gives "".
    script.steps.push_back({"open", [](CFrame& f)
                            {
                                // OK leaves the dialog open for a missing file, so the Cancel
                                // click is needed to end it.
                                type(f, "missing.fxb");
                                clickTag(f, gui::kDialogOk);
                                clickTag(f, gui::kDialogCancel);
                            }});
    EXPECT_FALSE(dialogs.chooseOpenFile("Bank Loader", "*.fxb", path, sizeof path));
    EXPECT_STREQ(path, "");
    // "deep.fxb" alone needs 9 bytes with its terminator, and the full path is longer still. The
    // file exists in the current folder, so only the size makes the call fail.
    char tiny[8];
    script.steps.push_back({"open", [](CFrame& f)
                            {
                                type(f, "deep.fxb");
                                clickTag(f, gui::kDialogOk);
                            }});
    EXPECT_FALSE(dialogs.chooseOpenFile("Bank Loader", "*.fxb", tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

TEST(KitDialogs, ScriptedStandInRecordsAndAnswers)
{
    platform::ScriptedDialogs scripted;
    // The installed dialogs are global, so the earlier ones are kept here to be put back at the
    // end.
    platform::Dialogs* previous = platform::setDialogs(&scripted);
    scripted.saveAnswers.push_back("/tmp/x.fxb");
    scripted.textAnswers.push_back({true, "Lead"});
    char path[255], text[32] = "Init";
    EXPECT_TRUE(platform::dialogs().chooseSaveFile("Bank Save", "MirnBank.fxb", path, sizeof path));
    EXPECT_STREQ(path, "/tmp/x.fxb");
    // No answer is queued for opening, so the call acts as cancelled and clears the path left by
    // the save above.
    EXPECT_FALSE(platform::dialogs().chooseOpenFile("Bank Loader", "*.fxb", path, sizeof path));
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(platform::dialogs().askText("Preset Name", "New Preset Name", text, sizeof text));
    EXPECT_STREQ(text, "Lead");
    ASSERT_EQ(scripted.calls.size(), 3u);
    // The unanswered open call is recorded too, with its pattern as the text.
    EXPECT_EQ(scripted.calls[1].text, "*.fxb");
    // Must happen before scripted goes out of scope, or the global pointer would dangle.
    platform::setDialogs(previous);
}

namespace
{
// The least an editor needs for idle() to be driven without a window: a small empty frame on
// whatever parent pointer it is given, here null.
class HeadlessEditor : public AEffGUIEditor
{
  public:
    HeadlessEditor() : AEffGUIEditor(nullptr) {}
    bool open(void* ptr) override
    {
        AEffGUIEditor::open(ptr);
        frame = new CFrame(CRect(0, 0, 100, 50), ptr, this);
        return true;
    }
    void close() override
    {
        // Closing undoes open() in reverse: the frame goes first, then the base class closes. The
        // pointer is cleared so that nothing reaches the deleted frame.
        delete frame;
        frame = nullptr;
        AEffGUIEditor::close();
    }
};
} // namespace

TEST(KitDialogs, MessagesPostedOnAnotherThreadShowAtTheNextIdle)
{
    platform::ScriptedDialogs scripted;
    platform::Dialogs* previous = platform::setDialogs(&scripted);
    char drain[300];
    // The message queue is shared by the whole process. Messages left by earlier tests would also
    // appear at the idle call and break the count of one.
    while (platform::takeMessage(drain, sizeof drain))
    {
    }
    HeadlessEditor editor;
    editor.open(nullptr);
    // The join ensures the message has been posted before the next check, which therefore shows
    // that posting alone opens no dialog.
    std::thread([] { platform::postMessage("Invalid .fxp file!"); }).join();
    EXPECT_TRUE(scripted.calls.empty());
    // Takes the message from the queue and shows it on this thread, through the dialogs installed
    // above.
    editor.idle();
    ASSERT_EQ(scripted.calls.size(), 1u);
    EXPECT_EQ(scripted.calls[0].kind, "message");
    EXPECT_EQ(scripted.calls[0].text, "Invalid .fxp file!");
    editor.close();
    platform::setDialogs(previous);
}
