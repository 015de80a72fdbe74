// Name resolution against the file system, as the toolkit does it on a
// case-insensitive file system.
#pragma once

#include <string>

namespace granite {
namespace detail {

// Resolves a name folder by folder, each part matched without regard to
// case (an exact match first); "/" and "\" both separate. When the last part
// matches nothing, the newest "<part>.<n>" (n a version number) is taken.
// Answers the path found, or an empty string.
std::string resolveName(const std::string& name);

// The last part of a path (after the last "/" or "\").
std::string fileNameOf(const std::string& path);
// The folder of a path (before the last separator); "." for a bare name.
std::string folderOf(const std::string& path);
// A file name without numeric version suffix and without extension:
// "bracket.prt.3" -> "bracket".
std::string stemOf(const std::string& fileName);
// "1", "12" ...: a digit from 1 to 9, then digits.
bool isVersionNumber(const std::string& text);

} // namespace detail
} // namespace granite
