// Program (.fxp) and bank (.fxb) files: the four file commands and the pending path they consume.
//
// Loading reads the whole file into the instance's image buffer and checks it before anything is
// applied: only its size decides (10056 bytes for a program, 321948 for a bank; headers are not
// compared, so files from other writers load). Saving writes the whole image to a temporary file in
// the target's folder, checks every write, the flush and the close, and only then renames it over the
// target, so a failed save leaves the old file as it was (platform/WholeFiles.h). Failures go to the
// message sink, which never blocks: a bank load may run on the audio thread (MIDI bank select). For
// the same reason these paths allocate nothing.

#include "plugin/SynthPlugin.h"

#include "formats/FxFormat.h"
#include "platform/MessageSink.h"
#include "platform/WholeFiles.h"
#include "plugin/AudioThread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
constexpr char kInvalidProgramFile[] = "Invalid .fxp file!";
constexpr char kInvalidBankFile[] = "Invalid .fxb file!";
constexpr char kProgramSaveFailed[] = "Could not save the .fxp file!";
constexpr char kBankSaveFailed[] = "Could not save the .fxb file!";

// The bank's display name from its path: cut at the last '.', then what follows the last '/' or,
// when there is none, the last '\'; empty when there is neither. At most size - 1 characters.
void bankNameFromPath(const char* path, char* out, size_t size)
{
    const char* end = std::strrchr(path, '.');
    if (!end)
        end = path + std::strlen(path);
    const char* start = nullptr;
    for (const char* c = path; c < end; ++c)
        if (*c == '/')
            start = c + 1;
    if (!start)
        for (const char* c = path; c < end; ++c)
            if (*c == '\\')
                start = c + 1;
    size_t n = start ? static_cast<size_t>(end - start) : 0;
    if (n > size - 1)
        n = size - 1;
    if (n)
        std::memcpy(out, start, n);
    out[n] = 0;
}

// Makes name (terminated, shorter than kBankPathSize) the bank display name. The version counter is
// odd while the bytes change, so a reader on another thread can tell a mixed copy and take it again.
// The bytes are written as relaxed atomics, the counter orders them; nothing here waits.
void publishBankDisplayName(FileState& files, const char* name)
{
    const uint32_t version = files.bankDisplayNameVersion.load(std::memory_order_relaxed);
    files.bankDisplayNameVersion.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < kBankPathSize; ++i)
    {
        std::atomic_ref<char>(files.bankDisplayName[i]).store(name[i], std::memory_order_relaxed);
        if (name[i] == 0)
            break;
    }
    files.bankDisplayNameVersion.store(version + 2, std::memory_order_release);
}

// Names the current program with the 28 name bytes of a file (byte 27 is NUL). When the name was
// taken as it is, the bytes behind its NUL are kept too, so that saving it again writes the file's
// own bytes.
void nameFromFile(SynthPlugin& plugin, char* fileName)
{
    plugin.setProgramName(fileName);
    char* area = plugin.parameters.programs[plugin.getProgram()].name;
    if (std::strcmp(area, fileName) == 0)
        std::memcpy(area, fileName, fxformat::kNameSize);
}
} // namespace

bool SynthPlugin::setPendingFilePath(const char* path)
{
    char* slot = audioThread.onAudioThread() ? files.audioPendingFilePath : files.pendingFilePath;
    const size_t length = path ? strnlen(path, kPendingPathSize) : kPendingPathSize;
    if (length >= kPendingPathSize)
    {
        // Refused rather than cut: a cut path names another file.
        slot[0] = 0;
        return false;
    }
    std::memcpy(slot, path, length + 1);
    return true;
}

bool SynthPlugin::takePendingFilePath(char* out)
{
    char* slot = audioThread.onAudioThread() ? files.audioPendingFilePath : files.pendingFilePath;
    const size_t length = strnlen(slot, kPendingPathSize);
    const bool ok = length > 0 && length < kPendingPathSize;
    if (ok)
        std::memcpy(out, slot, length + 1);
    else
        out[0] = 0;
    slot[0] = 0;
    return ok;
}

void SynthPlugin::writeProgram()
{
    char path[kPendingPathSize];
    if (!takePendingFilePath(path))
        return;
    uint8_t* image = files.fileImage[audioThread.onAudioThread() ? 1 : 0];
    // The current values, not the record: params[kProgramSaveCommand] still holds the trigger value
    // here, so a program saved by the command carries it there (it runs nothing when the file is applied).
    fxformat::writeProgramImage(image, parameters.programs[curProgram].name, parameters.params);
    if (!platform::replaceFileContents(path, image, fxformat::kProgramFileSize))
        platform::postMessage(kProgramSaveFailed);
}

void SynthPlugin::readProgram()
{
    char path[kPendingPathSize];
    if (!takePendingFilePath(path))
        return;
    uint8_t* image = files.fileImage[audioThread.onAudioThread() ? 1 : 0];
    if (!platform::readWholeFileExact(path, image, fxformat::kProgramFileSize))
    {
        platform::postMessage(kInvalidProgramFile);
        return;
    }
    const VstInt32 p = curProgram;
    char name[fxformat::kNameSize];
    fxformat::readProgramImage(image, name, parameters.programs[p].values);
    setProgram(p);
    nameFromFile(*this, name);
    updateDisplay();
    files.programModified = 0;
    editorNotices.markProgramMenu();
}

void SynthPlugin::writeBank()
{
    char path[kPendingPathSize];
    if (!takePendingFilePath(path))
        return;
    uint8_t* image = files.fileImage[audioThread.onAudioThread() ? 1 : 0];
    fxformat::writeBankHeader(image);
    for (int i = 0; i < kNumPrograms; ++i)
        fxformat::writeProgramImage(fxformat::bankProgramImage(image, i), parameters.programs[i].name,
                                    parameters.programs[i].values);
    if (!platform::replaceFileContents(path, image, fxformat::kBankFileSize))
    {
        platform::postMessage(kBankSaveFailed);
        return;
    }
    files.bankModified = 0;
    files.programModified = 0;
}

void SynthPlugin::applyBankPrograms(const uint8_t* image)
{
    for (int i = 0; i < kNumPrograms; ++i)
    {
        char name[fxformat::kNameSize];
        fxformat::readProgramImage(fxformat::bankProgramImage(image, i), name, parameters.programs[i].values);
        // Each program is applied and named while it is current; the engine is reset once, when
        // the caller makes program 0 current.
        applyProgram(i, false);
        nameFromFile(*this, name);
    }
}

void SynthPlugin::readBank()
{
    char path[kPendingPathSize];
    if (!takePendingFilePath(path))
        return;
    uint8_t* image = files.fileImage[audioThread.onAudioThread() ? 1 : 0];
    if (!platform::readWholeFileExact(path, image, fxformat::kBankFileSize))
    {
        platform::postMessage(kInvalidBankFile);
        return;
    }
    applyBankPrograms(image);
    setProgram(0);
    updateDisplay();
    files.programModified = 0;
    files.bankModified = 0;
    editorNotices.markProgramMenu();
    char name[kBankPathSize];
    bankNameFromPath(path, name, sizeof name);
    publishBankDisplayName(files, name);
}

void SynthPlugin::copyBankDisplayName(char* out, size_t size) const
{
    if (!out || size == 0)
        return;
    constexpr int kTries = 64;
    char* shared = const_cast<char*>(files.bankDisplayName);
    for (int attempt = 0; attempt < kTries; ++attempt)
    {
        const uint32_t before = files.bankDisplayNameVersion.load(std::memory_order_acquire);
        if (before & 1)
            continue; // a write is under way
        char copy[kBankPathSize];
        for (int i = 0; i < kBankPathSize; ++i)
        {
            copy[i] = std::atomic_ref<char>(shared[i]).load(std::memory_order_relaxed);
            if (copy[i] == 0)
                break;
        }
        copy[kBankPathSize - 1] = 0;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (files.bankDisplayNameVersion.load(std::memory_order_relaxed) != before)
            continue;
        const size_t n = std::min(std::strlen(copy), size - 1);
        std::memcpy(out, copy, n);
        out[n] = 0;
        return;
    }
    out[0] = 0;
}
