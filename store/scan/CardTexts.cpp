#include "store/scan/CardTexts.h"

#include "platform/io/LineCursor.h"
#include "platform/io/PackedTexts.h"
#include "platform/io/TextFile.h"
#include "store/format/CardFileBytes.h"

#include <cstring>

namespace
{

const char* FindByte(const char* from, const char* end, char byte)
{
    const void* found = std::memchr(from, byte, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

} // namespace

PackedTexts EveryCardBody(TextFile& file)
{
    PackedTexts bodies;
    // The bodies are some of the file's bytes: room for them all at once.
    bodies.reserveBytes(static_cast<std::size_t>(file.sizeAtOpen()));
    // A body runs from its header to the next line holding "[", as when the
    // card is read; lines after such a line that is not listed belong to no
    // card. Only the lines that hold a "[" are looked at one by one.
    bool inBody = false;
    while (!file.atEnd()) {
        const std::string_view lines = file.readWholeLines();
        const char* end = lines.data() + lines.size();
        for (const char* at = lines.data(); at < end;) {
            const char* bracket = FindByte(at, end, CardStart);
            const char* lineStart = bracket == end ? end : LineStartBefore(at, bracket);
            if (inBody)
                bodies.extendLast({at, static_cast<std::size_t>(lineStart - at)});
            if (bracket == end)
                break;
            const char* lineEnd = FindByte(bracket, end, CarriageReturn);
            inBody = IsListedHeader({lineStart, static_cast<std::size_t>(lineEnd - lineStart)});
            if (inBody)
                bodies.append(std::string_view());
            at = lineEnd == end ? end : lineEnd + 1;
            at += at < end && *at == LineFeed ? 1 : 0;
        }
    }
    bodies.shrinkToFit();
    return bodies;
}
