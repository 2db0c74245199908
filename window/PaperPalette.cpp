#include "window/PaperPalette.h"

#include <QColor>

namespace
{
struct RoleColours {
    QPalette::ColorRole role;
    QRgb enabled; // the active and the inactive group
    QRgb disabled;
};

// The light scheme the window was drawn for: the colours a light desktop
// with Qt's own style gives, so on such a desktop the window looks as it
// always did. The classic names: button face is Button, button highlight
// Light, button shadow Dark, window text WindowText.
constexpr RoleColours Paper[] = {
    {QPalette::WindowText, qRgb(0, 0, 0), qRgb(190, 190, 190)},
    {QPalette::Button, qRgb(239, 239, 239), qRgb(239, 239, 239)},
    {QPalette::Light, qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::Midlight, qRgb(202, 202, 202), qRgb(202, 202, 202)},
    {QPalette::Dark, qRgb(159, 159, 159), qRgb(190, 190, 190)},
    {QPalette::Mid, qRgb(184, 184, 184), qRgb(184, 184, 184)},
    {QPalette::Text, qRgb(0, 0, 0), qRgb(190, 190, 190)},
    {QPalette::BrightText, qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::ButtonText, qRgb(0, 0, 0), qRgb(190, 190, 190)},
    {QPalette::Base, qRgb(255, 255, 255), qRgb(239, 239, 239)},
    {QPalette::Window, qRgb(239, 239, 239), qRgb(239, 239, 239)},
    {QPalette::Shadow, qRgb(118, 118, 118), qRgb(177, 177, 177)},
    {QPalette::Highlight, qRgb(48, 140, 198), qRgb(145, 145, 145)},
    {QPalette::HighlightedText, qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::Link, qRgb(0, 0, 255), qRgb(0, 0, 255)},
    {QPalette::LinkVisited, qRgb(255, 0, 255), qRgb(255, 0, 255)},
    {QPalette::AlternateBase, qRgb(247, 247, 247), qRgb(247, 247, 247)},
    {QPalette::NoRole, qRgb(0, 0, 0), qRgb(0, 0, 0)},
    {QPalette::ToolTipBase, qRgb(255, 255, 220), qRgb(255, 255, 220)},
    {QPalette::ToolTipText, qRgb(0, 0, 0), qRgb(0, 0, 0)},
    {QPalette::PlaceholderText, qRgba(0, 0, 0, 128), qRgba(0, 0, 0, 128)},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    {QPalette::Accent, qRgb(48, 140, 198), qRgb(145, 145, 145)},
#endif
};
} // namespace

QPalette PaperPalette()
{
    QPalette palette;
    // Set for every group at once, the groups share one brush where each
    // would make its own: the window, and so its palette, is made at start.
    for (const auto& [role, enabled, disabled] : Paper) {
        palette.setColor(role, QColor::fromRgba(enabled));
        if (disabled != enabled)
            palette.setColor(QPalette::Disabled, role, QColor::fromRgba(disabled));
    }
    return palette;
}
