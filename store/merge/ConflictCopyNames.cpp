#include "store/merge/ConflictCopyNames.h"

namespace
{

// The name as a pattern that matches only itself.
std::string Literal(std::string_view text)
{
    static const std::string Special = R"(\^$.|?*+()[]{})";
    std::string escaped;
    for (const char c : text) {
        if (Special.find(c) != std::string::npos)
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

} // namespace

ConflictCopyNames::ConflictCopyNames(const std::string& original)
{
    // The tools put their mark between the name's stem and its extension.
    const std::size_t dot = original.rfind('.');
    const bool noExtension = dot == std::string::npos || dot == 0;
    stem_ = noExtension ? original : original.substr(0, dot);
    extension_ = noExtension ? std::string() : original.substr(dot);
}

const std::vector<ConflictCopyNames::Rule>& ConflictCopyNames::rules() const
{
    if (!rules_.empty())
        return rules_;
    const std::string stem = Literal(stem_);
    const std::string extension = Literal(extension_);
    const std::string ymd = R"(\d{8})";
    const std::string isoDate = R"(\d{4}-\d{2}-\d{2})";
    const std::string hms = R"(\d{6})";
    const auto rule = [&](SyncTool tool, const std::string& mark) {
        rules_.push_back({tool, std::regex(stem + mark + extension)});
    };
    // cards.sync-conflict-20240131-093000-ABCDEF1.txt; releases before the
    // device's short id was added leave it out.
    rule(SyncTool::Syncthing, R"(\.sync-conflict-)" + ymd + "-" + hms + R"((-[A-Z0-9]+)?)");
    // cards (conflicted copy 2024-01-31 093000).txt
    rule(SyncTool::Nextcloud, R"( \(conflicted copy )" + isoDate + " " + hms + R"(\))");
    // cards_conflict-20240131-093000.txt, as older ownCloud and Nextcloud
    // clients name it.
    rule(SyncTool::OwnCloudOld, "_conflict-" + ymd + "-" + hms);
    // cards (Ann's conflicted copy 2024-01-31).txt, the date left out by some
    // releases, a number added when the name was taken.
    rule(SyncTool::Dropbox, R"( \(.+'s conflicted copy( )" + isoDate + R"()?\)( \(\d+\))?)");
    // cards (SFConflict ann@example.com 2024-01-31-09-30-00).txt; Seafile's
    // own guide shows the mark after the whole name as well.
    const std::string seafile = R"( \(SFConflict \S+ \d{4}(-\d{2}){5}\))";
    rule(SyncTool::Seafile, seafile);
    rules_.push_back({SyncTool::Seafile, std::regex(stem + extension + seafile)});
    return rules_;
}

std::optional<SyncTool> ConflictCopyNames::toolOf(const std::string& name) const
{
    // Every copy's name starts with the stem and ends with the extension or
    // with the mark's closing parenthesis, which the lock file beside the
    // file and most other names do not.
    const auto endsWith = [&](std::string_view end) {
        return name.size() >= end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (name.size() <= stem_.size() + extension_.size() ||
        name.compare(0, stem_.size(), stem_) != 0 || !(endsWith(extension_) || endsWith(")")))
        return std::nullopt;
    for (const Rule& rule : rules())
        if (std::regex_match(name, rule.pattern))
            return rule.tool;
    return std::nullopt;
}
