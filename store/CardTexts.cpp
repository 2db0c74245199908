#include "CardTexts.h"

#include "CardLines.h"
#include "TextFile.h"

std::vector<std::string> EveryCardBody(TextFile& file)
{
    std::vector<std::string> bodies;
    // A body runs from its header to the next line holding "[", as when the
    // card is read; lines after such a line that is not listed belong to no
    // card.
    bool inBody = false;
    while (!file.atEnd()) {
        const std::string_view line = file.readLine();
        if (IsListedHeader(line)) {
            bodies.emplace_back();
            inBody = true;
        } else if (EndsBody(line)) {
            inBody = false;
        } else if (inBody) {
            std::string& body = bodies.back();
            if (!body.empty())
                body += '\n';
            body += line;
        }
    }
    return bodies;
}
