#include "platform/WholeFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads from fd until capacity bytes or the end; size gets the count. False on a read error, or
// when the file holds more than capacity bytes.
bool readAll(int fd, uint8_t* buffer, size_t capacity, size_t& size)
{
    size = 0;
    while (size < capacity)
    {
        const ssize_t n = read(fd, buffer + size, capacity - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        size += static_cast<size_t>(n);
    }
    // The buffer is full: the file must end here.
    uint8_t extra;
    ssize_t n;
    do
        n = read(fd, &extra, 1);
    while (n < 0 && errno == EINTR);
    return n == 0;
}

// Opens path for reading without blocking on a named pipe; -1 unless it is a regular file. The
// file's size at opening goes to length.
int openRegular(const char* path, off_t& length)
{
    if (!path)
        return -1;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return -1;
    }
    length = info.st_size;
    return fd;
}
} // namespace

ReadStatus readWholeFile(const char* path, uint8_t* buffer, size_t capacity, size_t& size)
{
    size = 0;
    off_t length = 0;
    const int fd = openRegular(path, length);
    if (fd < 0)
        return ReadStatus::Unreadable;
    ReadStatus status = ReadStatus::Ok;
    if (length < 0 || static_cast<unsigned long long>(length) > capacity)
        status = ReadStatus::TooLarge;
    else if (!readAll(fd, buffer, capacity, size))
        // A file that grew past the buffer since fstat is too large as well; a failed read is not.
        status = size == capacity ? ReadStatus::TooLarge : ReadStatus::Unreadable;
    close(fd);
    if (status != ReadStatus::Ok)
        size = 0;
    return status;
}

bool readWholeFileExact(const char* path, uint8_t* buffer, size_t size)
{
    off_t length = 0;
    const int fd = openRegular(path, length);
    if (fd < 0)
        return false;
    size_t got = 0;
    // A file that grew or shrank since fstat is not the file that was checked.
    const bool ok = length == static_cast<off_t>(size) && readAll(fd, buffer, size, got) && got == size;
    close(fd);
    return ok;
}

bool replaceFileContents(const char* path, const uint8_t* data, size_t size)
{
    if (!path || !path[0] || strnlen(path, kMaxPathLength + 1) > kMaxPathLength)
        return false;
    struct stat target = {};
    const bool exists = stat(path, &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        return false;
    if (exists && !S_ISREG(target.st_mode))
    {
        // A device or pipe cannot be replaced by renaming (and must not be): it is written in place.
        const int fd = open(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        const bool written = writeAll(fd, data, size);
        return (close(fd) == 0) && written;
    }

    char temp[kMaxPathLength + 32];
    const int length = std::snprintf(temp, sizeof temp, "%s.saving-%d", path, static_cast<int>(getpid()));
    if (length < 0 || static_cast<size_t>(length) >= sizeof temp)
        return false;
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (exists)
        fchmod(fd, target.st_mode & 07777); // keep the replaced file's permissions; best effort
    bool ok = writeAll(fd, data, size) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = rename(temp, path) == 0;
    if (!ok)
        unlink(temp);
    return ok;
}
} // namespace platform
