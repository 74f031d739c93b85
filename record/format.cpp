/*
 * Chooses a recording format from the path's extension, ignoring case. A dot inside a directory
 * name does not count, so "dir.v2/run" gives false. A false result leaves out unchanged, and
 * "Run.PNG" gives Apng.
 */
#include "record/encoder.hpp"

#include <algorithm>
#include <cctype>

namespace record {

bool format_of(const std::string& path, Format& out) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "mp4") out = Format::Mp4;
    else if (ext == "webm") out = Format::WebM;
    else if (ext == "gif") out = Format::Gif;
    else if (ext == "apng" || ext == "png") out = Format::Apng;
    else return false;
    return true;
}

} // namespace record
