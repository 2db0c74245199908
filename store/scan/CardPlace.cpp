/*
 * Reads the file once, numbering listed headers from 0 and keeping the closest match.
 */
#include "store/scan/CardPlace.h"

#include "platform/io/TextFile.h"
#include "store/format/CardFileBytes.h"

std::optional<std::size_t> NearestCardPlace(const std::string& fileName, std::size_t place,
                                            const std::string& header)
{
    // The places are unsigned: subtracting the larger would wrap.
    const auto distance = [place](std::size_t other) {
        return other > place ? other - place : place - other;
    };
    std::optional<std::size_t> nearest;
    std::size_t listed = 0;
    TextFile file;
    file.openForReading(fileName);
    while (!file.atEnd()) {
        const std::string_view line = file.readLine();
        if (!IsListedHeader(line))
            continue;
        // Strictly less, so for place 5 a match at 4 stays over one at 6.
        if (line == header && (!nearest || distance(listed) < distance(*nearest)))
            nearest = listed;
        ++listed;
    }
    file.close();
    return nearest;
}
