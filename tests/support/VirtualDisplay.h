#pragma once
// A virtual X server for the window tests: starts Xvfb on a display number it picks itself and
// points DISPLAY at it. display stays null when Xvfb (or xdotool, which the tests click with) is
// missing or cannot start; the tests then skip.

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support
{
class VirtualDisplay
{
  public:
    VirtualDisplay()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
            return;
        // Xvfb picks a free display number itself and writes it to the pipe once it accepts
        // connections, so test processes that start servers at the same time never share one.
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char number[16] = {};
        size_t length = 0;
        // Up to 10 s for the number (a line ending in a line feed).
        for (int i = 0; i < 200 && pid > 0; ++i)
        {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(ready[0], &readable);
            timeval wait = {0, 50000};
            if (select(ready[0] + 1, &readable, nullptr, nullptr, &wait) > 0)
            {
                const ssize_t got = read(ready[0], number + length, sizeof number - 1 - length);
                if (got <= 0)
                    break; // the server ended without a display
                length += static_cast<size_t>(got);
                if (std::memchr(number, '\n', length) || length == sizeof number - 1)
                    break;
            }
        }
        close(ready[0]);
        const int displayNumber = std::atoi(number);
        if (length > 0 && displayNumber >= 0)
        {
            char text[24];
            std::snprintf(text, sizeof text, ":%d", displayNumber);
            name = text;
            display = XOpenDisplay(name.c_str());
        }
        if (display)
            setenv("DISPLAY", name.c_str(), 1);
    }
    ~VirtualDisplay()
    {
        if (display)
            XCloseDisplay(display);
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    Display* display = nullptr;
    std::string name;
    pid_t pid = -1;
};
} // namespace testing_support
