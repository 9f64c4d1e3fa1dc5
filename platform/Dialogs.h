#pragma once
// User dialogs behind one interface: message boxes, a one-line text entry, and open and save file
// choosers. The program asks platform::dialogs(); the GUI kit installs its own window dialogs while
// an editor window is open, tests install a ScriptedDialogs. With nothing installed, the fallback
// answers every question with its safe choice (No, Cancel, no file) and prints messages on stderr.
// All calls are for the user-interface thread; they return when the user has answered.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace platform
{
enum class MessageButtons
{
    Ok,
    YesNo
};

enum class MessageResult
{
    Ok,
    Yes,
    No
};

class Dialogs
{
  public:
    virtual ~Dialogs() = default;
    // A message with an OK button, or a question with Yes and No. caption may be empty.
    virtual MessageResult showMessage(const char* caption, const char* text, MessageButtons buttons) = 0;
    // Asks for one line of text: text (size bytes) holds the initial text and, after OK, the answer,
    // cut to size - 1 characters. Returns true on OK; on cancel text is unchanged.
    virtual bool askText(const char* title, const char* prompt, char* text, size_t size) = 0;
    // Lets the user pick an existing file matching pattern ("*.fxb"). path (size bytes) receives the
    // full path, or "" when cancelled; returns true when a file was chosen.
    virtual bool chooseOpenFile(const char* title, const char* pattern, char* path, size_t size) = 0;
    // Lets the user name a file to write. defaultName is a file name ("MirnBank.fxb") or a pattern
    // ("*.stp"); its extension is added when the user types none; an existing file is written only
    // after the user confirmed the overwrite question. path as for chooseOpenFile.
    virtual bool chooseSaveFile(const char* title, const char* defaultName, char* path, size_t size) = 0;
};

// The dialogs in use (never null).
Dialogs& dialogs();
// Installs dialogs (not owned); null goes back to the fallback. Returns the previous one (may be null).
Dialogs* setDialogs(Dialogs* dialogs);

// Copies text into out (size bytes), cut and always terminated; nothing for size 0.
void copyText(char* out, size_t size, const char* text);

// A scripted stand-in for tests: it records every call and answers from queues filled beforehand.
// An empty queue answers like the fallback (No / cancel).
class ScriptedDialogs : public Dialogs
{
  public:
    struct Call
    {
        std::string kind; // "message", "text", "open", "save"
        std::string title;
        std::string text; // message text, prompt, pattern or default name
    };

    MessageResult showMessage(const char* caption, const char* text, MessageButtons buttons) override;
    bool askText(const char* title, const char* prompt, char* text, size_t size) override;
    bool chooseOpenFile(const char* title, const char* pattern, char* path, size_t size) override;
    bool chooseSaveFile(const char* title, const char* defaultName, char* path, size_t size) override;

    std::deque<MessageResult> messageAnswers;
    // Entries: {true, text} answers OK with text, {false, ""} cancels.
    std::deque<std::pair<bool, std::string>> textAnswers;
    std::deque<std::string> openAnswers; // "" = cancel
    std::deque<std::string> saveAnswers; // "" = cancel
    std::vector<Call> calls;
};
} // namespace platform
