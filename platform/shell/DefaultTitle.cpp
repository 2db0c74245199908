/*
 * Cuts the file name out of a path and lowers its ASCII capitals after the first character.
 */
#include "platform/shell/DefaultTitle.h"

std::string DefaultTitle(const std::string& executablePath)
{
    // Without a slash, rfind's npos plus 1 wraps to 0.
    const std::string fileName = executablePath.substr(executablePath.rfind('/') + 1);
    std::string title = fileName.substr(0, fileName.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}
