#pragma once
// A virtual X server for the window tests: starts Xvfb on a free display number and points DISPLAY
// at it. display stays null when Xvfb (or xdotool, which the tests click with) is missing or
// cannot start; the tests then skip.

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace editortest
{
class VirtualDisplay
{
  public:
    VirtualDisplay()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
            return;
        for (int n = 171; n < 240 && !display; ++n)
        {
            char lock[64], socket[64], number[16];
            std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
            std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", n);
            std::snprintf(number, sizeof number, ":%d", n);
            struct stat st;
            if (stat(lock, &st) == 0 || stat(socket, &st) == 0)
                continue;
            name = number;
            pid = fork();
            if (pid == 0)
            {
                execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 100 && !display; ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                display = XOpenDisplay(name.c_str());
                int status;
                if (!display && waitpid(pid, &status, WNOHANG) == pid)
                {
                    pid = -1; // this number was taken after all: try the next
                    break;
                }
            }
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
} // namespace editortest
