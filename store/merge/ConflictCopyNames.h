#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

// The names sync tools give the copy they keep beside a file when two
// computers changed it before hearing from each other. Every tool's rule is
// here and nowhere else.
enum class SyncTool { Syncthing, Nextcloud, OwnCloudOld, Dropbox, Seafile };

class ConflictCopyNames final
{
public:
    // For the file named original (a name, no folder), such as "cards.txt".
    explicit ConflictCopyNames(const std::string& original);

    // The tool whose conflict copy of the file name is, or none.
    std::optional<SyncTool> toolOf(const std::string& name) const;

private:
    struct Rule {
        SyncTool tool;
        std::regex pattern;
    };
    // Made on the first name that may be a copy: compiling the patterns
    // costs more than the rest of a start without cards, and nearly every
    // folder holds none.
    const std::vector<Rule>& rules() const;

    std::string stem_;
    std::string extension_;
    mutable std::vector<Rule> rules_;
};
