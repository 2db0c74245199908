#include "CardTexts.h"

#include "CardLines.h"
#include "HeaderLines.h"
#include "LineCursor.h"
#include "TextFile.h"

#include <string>

HeaderLines EveryCardBody(TextFile& file)
{
    HeaderLines bodies;
    // A body runs from its header to the next line holding "[", as when the
    // card is read; lines after such a line that is not listed belong to no
    // card.
    std::string body;
    bool inBody = false;
    const auto endBody = [&] {
        if (inBody)
            bodies.append(body);
        body.clear();
    };
    while (!file.atEnd()) {
        for (LineCursor cursor(file.readWholeLines()); !cursor.atEnd();) {
            const std::string_view line = cursor.next();
            if (IsListedHeader(line) || EndsBody(line)) {
                endBody();
                inBody = IsListedHeader(line);
            } else if (inBody) {
                if (!body.empty())
                    body += '\n';
                body += line;
            }
        }
    }
    endBody();
    bodies.shrinkToFit();
    return bodies;
}
