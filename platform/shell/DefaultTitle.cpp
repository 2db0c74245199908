#include "platform/shell/DefaultTitle.h"

#include <climits>
#include <unistd.h>

std::string DefaultTitle(const std::string& executablePath)
{
    const std::string fileName = executablePath.substr(executablePath.rfind('/') + 1);
    std::string title = fileName.substr(0, fileName.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}

std::string ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}
