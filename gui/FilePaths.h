#pragma once
// Path names as the kit's file dialogs handle them: POSIX paths, '/' separated, no "." or ".."
// folding beyond taking the parent of a folder.

#include <string>

namespace gui
{
// True when path names an existing folder (links followed).
bool isDirectory(const std::string& path);
// True when path names an existing regular file (links followed).
bool isFile(const std::string& path);
// True when text ends with tail, letters compared without case (ASCII); an empty tail always matches.
bool endsWithNoCase(const std::string& text, const std::string& tail);
// name inside folder; an absolute name ("/...") is returned as it is.
std::string joinPath(const std::string& folder, const std::string& name);
// The folder above folder ("/a/b/" and "/a/b" give "/a"); the root, "" and names without a folder
// part give "/".
std::string parentOf(const std::string& folder);
} // namespace gui
