/*
 * Routes questions to the user through one process-wide pointer: dialogs() hands out the installed
 * object, or a static fallback that answers at once without asking. ScriptedDialogs logs each call
 * before it looks at its answer queue, so cancelled calls are recorded too, and then serves the
 * answers first in, first out. Paths and texts handed back here pass through copyText, which cuts
 * and terminates them.
 */
#include "platform/Dialogs.h"

#include <cstdio>
#include <cstring>

namespace platform
{
namespace
{
class FallbackDialogs : public Dialogs
{
  public:
    MessageResult showMessage(const char* caption, const char* text, MessageButtons buttons) override
    {
        std::fprintf(stderr, "%s%s%s\n", caption ? caption : "", caption && *caption ? ": " : "",
                     text ? text : "");
        return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No;
    }
    bool askText(const char*, const char*, char*, size_t) override { return false; }
    bool chooseOpenFile(const char*, const char*, char* path, size_t size) override
    {
        // Leaves an empty string, so a caller that reads path after the refusal finds no stale
        // bytes.
        copyText(path, size, "");
        return false;
    }
    bool chooseSaveFile(const char*, const char*, char* path, size_t size) override
    {
        copyText(path, size, "");
        return false;
    }
};

FallbackDialogs fallback;
Dialogs* installed = nullptr;

std::string safe(const char* text)
{
    return text ? text : "";
}
} // namespace

Dialogs& dialogs()
{
    return installed ? *installed : fallback;
}

Dialogs* setDialogs(Dialogs* d)
{
    // Handing back the old pointer lets a caller reinstall it when its own dialogs go away.
    Dialogs* previous = installed;
    installed = d;
    return previous;
}

void copyText(char* out, size_t size, const char* text)
{
    if (!out || size == 0)
        return;
    // Since size is at least 1, size - 1 cannot wrap, and it keeps a byte for the terminator:
    // "abcdef" into size 4 gives n = 3 and "abc".
    const size_t n = text ? strnlen(text, size - 1) : 0;
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

MessageResult ScriptedDialogs::showMessage(const char* caption, const char* text, MessageButtons buttons)
{
    calls.push_back({"message", safe(caption), safe(text)});
    if (messageAnswers.empty())
        return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No;
    const MessageResult r = messageAnswers.front();
    messageAnswers.pop_front();
    return r;
}

bool ScriptedDialogs::askText(const char* title, const char* prompt, char* text, size_t size)
{
    calls.push_back({"text", safe(title), safe(prompt)});
    if (textAnswers.empty())
        return false;
    const auto answer = textAnswers.front();
    textAnswers.pop_front();
    // The cancel entry has been used up by now, but text keeps its initial content.
    if (!answer.first)
        return false;
    copyText(text, size, answer.second.c_str());
    return true;
}

bool ScriptedDialogs::chooseOpenFile(const char* title, const char* pattern, char* path, size_t size)
{
    calls.push_back({"open", safe(title), safe(pattern)});
    std::string answer;
    if (!openAnswers.empty())
    {
        answer = openAnswers.front();
        openAnswers.pop_front();
    }
    copyText(path, size, answer.c_str());
    return !answer.empty();
}

bool ScriptedDialogs::chooseSaveFile(const char* title, const char* defaultName, char* path, size_t size)
{
    calls.push_back({"save", safe(title), safe(defaultName)});
    std::string answer;
    if (!saveAnswers.empty())
    {
        answer = saveAnswers.front();
        saveAnswers.pop_front();
    }
    copyText(path, size, answer.c_str());
    return !answer.empty();
}
} // namespace platform
