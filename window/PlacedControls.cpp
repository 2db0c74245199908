/*
 * Makes the window's labels and buttons as children of the form, which thereby owns and deletes
 * them. Both kinds of button go through Place() for name, geometry and hint.
 */
#include "window/PlacedControls.h"

#include "platform/controls/TLabel3D.h"
#include "platform/controls/TTransparentButton.h"
#include "platform/controls/TktBevelButton.h"

TLabel3D* Label(QWidget* form, const char* name, const QString& caption, const QPoint& place)
{
    auto* label = new TLabel3D(caption, form);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    return label;
}

TktBevelButton* BevelButton(QWidget* form, const char* name, const QString& caption,
                            const QRect& geometry, const QString& hint)
{
    // Place() returns the type it was given, so the button's own setters remain usable without a
    // cast.
    auto* button = Place(new TktBevelButton(caption, form), name, geometry, hint);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TTransparentButton* GlyphButton(QWidget* form, const char* name, Glyph glyph, const QRect& geometry,
                                const QString& hint)
{
    auto* button = Place(new TTransparentButton(form), name, geometry, hint);
    // The glyph comes as a picture strip from GlyphStrip(), not as a caption.
    button->setGlyph(GlyphStrip(glyph));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
