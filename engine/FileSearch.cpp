#include "engine/FileSearch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string NormalizePath(const char* name)
{
    std::string path = name ? name : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return path;
}

namespace {

// The file under folder named by rest, each '\' in it taken as a separator or as part
// of a name, whichever names something there; '/' always separates.
std::filesystem::path Resolve(const std::filesystem::path& folder, const std::string& rest)
{
    namespace fs = std::filesystem;
    for (size_t end = 0; end <= rest.size(); ++end) {
        bool last = end == rest.size();
        if (!last && rest[end] != '\\' && rest[end] != '/')
            continue;
        std::string part = rest.substr(0, end);
        if (part.empty() || part == "." || part == "..")
            return {};
        std::error_code error;
        fs::file_status status = fs::status(folder / part, error);
        if (last && fs::is_regular_file(status))
            return folder / part;
        if (!last && fs::is_directory(status)) {
            fs::path found = Resolve(folder / part, rest.substr(end + 1));
            if (!found.empty())
                return found;
        }
        if (!last && rest[end] == '/')
            return {};
    }
    return {};
}

} // namespace

std::filesystem::path FindRealFile(const std::filesystem::path& folder, const char* name)
{
    std::string rest = name ? name : "";
    while (rest.rfind("./", 0) == 0 || rest.rfind(".\\", 0) == 0)
        rest.erase(0, 2);
    return Resolve(folder, rest);
}

std::vector<gfxFileEntry> FindFiles(const char* pattern, std::string* failure)
{
    namespace fs = std::filesystem;
    std::vector<gfxFileEntry> found;
    std::string path = NormalizePath(pattern);
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only "*" followed by a literal tail is supported, which is all the program asks.
    if (mask.empty() || mask[0] != '*')
        return found;
    std::string tail = Lower(mask.substr(1));

    auto fail = [&](const std::error_code& error) {
        if (failure)
            *failure = "Can't list the folder " + folder + ": " + error.message();
        return std::vector<gfxFileEntry>();
    };
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        // A folder that is not there at all holds nothing; one that is there (a file,
        // a broken or looping link, a folder that can't be read) can't be listed.
        std::error_code statusError;
        return fs::exists(fs::symlink_status(folder, statusError)) ? fail(error) : found;
    }
    try {
        for (; it != fs::directory_iterator(); it.increment(error)) {
            std::string name = it->path().filename().string();
            std::string lower = Lower(name);
            if (lower.size() < tail.size() || lower.compare(lower.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            // Links are followed. What is neither a file nor a folder once they are (a
            // broken link, a pipe, a device) could not be read as a picture: not listed.
            std::error_code typeError;
            fs::file_status status = fs::status(it->path(), typeError);
            if (fs::is_directory(status) || fs::is_regular_file(status))
                found.push_back({name, fs::is_directory(status)});
        }
        if (error)
            return fail(error);
    } catch (const std::exception& exception) {
        if (failure)
            *failure = "Can't list the folder " + folder + ": " + exception.what();
        return {};
    }
    std::sort(found.begin(), found.end(), [](const gfxFileEntry& a, const gfxFileEntry& b) {
        std::string la = Lower(a.name), lb = Lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return found;
}

std::vector<gfxFileEntry> FindFilesOrInData(const char* pattern, const std::string& dataFolder, std::string* failure)
{
    namespace fs = std::filesystem;
    std::string path = NormalizePath(pattern);
    size_t slash = path.rfind('/');
    std::error_code error;
    // The data folder is searched only when the working folder has nothing by the
    // folder's name: a file or a broken link there is the user's and fails the search.
    if (dataFolder.empty() || slash == std::string::npos ||
        fs::exists(fs::symlink_status(path.substr(0, slash), error)))
        return FindFiles(path.c_str(), failure);
    return FindFiles((fs::path(dataFolder) / path).string().c_str(), failure);
}
