/*
 * Lists the entries of one folder in the real file system whose names end in a literal tail after
 * "*". NormalizePath turns backslashes into slashes and strips leading "./". FindFiles splits the
 * folder from the mask, matches the tail without regard to case and sorts the result.
 * FindFilesOrInData runs the same search under the data folder when the working folder lacks the
 * pattern's folder.
 */
#include "platform/FileSearch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace {

std::string Lower(std::string s)
{
    // Each char is cast to unsigned char first, because tolower is undefined for negative values
    // other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string NormalizePath(const char* name)
{
    std::string path = name ? name : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    // The loop strips repeated prefixes, so "././a" becomes "a".
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return path;
}

std::vector<gfxFileEntry> FindFiles(const char* pattern)
{
    std::vector<gfxFileEntry> found;
    std::string path = NormalizePath(pattern);
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only "*" followed by a literal tail is supported, which is all the program asks.
    if (mask.empty() || mask[0] != '*')
        return found;
    std::string tail = Lower(mask.substr(1));

    std::error_code error;
    // The error-code form makes a missing or unreadable folder give an empty list instead of
    // throwing.
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return found;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        std::string lower = Lower(name);
        // Names shorter than the tail are skipped before the suffix is compared on the lower-cased
        // name.
        if (lower.size() < tail.size() || lower.compare(lower.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        std::error_code typeError;
        // If the entry's type can't be read, it is listed as not a folder.
        found.push_back({name, entry.is_directory(typeError)});
    }
    std::sort(found.begin(), found.end(), [](const gfxFileEntry& a, const gfxFileEntry& b) {
        std::string la = Lower(a.name), lb = Lower(b.name);
        // Names that differ only in case are ordered by the case-sensitive comparison, so "A.png"
        // comes before "a.png" every time.
        return la != lb ? la < lb : a.name < b.name;
    });
    return found;
}

std::vector<gfxFileEntry> FindFilesOrInData(const char* pattern, const std::string& dataFolder)
{
    std::string path = NormalizePath(pattern);
    size_t slash = path.rfind('/');
    std::error_code error;
    // The data folder is searched only when one is given, the pattern names a folder, and that
    // folder is not in the working folder. The names returned stay bare file names either way.
    if (dataFolder.empty() || slash == std::string::npos || std::filesystem::is_directory(path.substr(0, slash), error))
        return FindFiles(path.c_str());
    return FindFiles((std::filesystem::path(dataFolder) / path).string().c_str());
}
