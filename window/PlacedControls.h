#pragma once

#include "resources/Pictures.h"

#include <QRect>
#include <QString>

class QWidget;
class TLabel3D;
class TTransparentButton;
class TktBevelButton;

// The reminder window's controls made in their places, each under the name
// the window's layout gives it.

template <class Control>
Control* Place(Control* control, const char* name, const QRect& geometry, const QString& hint = {})
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    control->setToolTip(hint);
    return control;
}

// A label sizes itself to its caption in the window's font; only its place is set.
TLabel3D* Label(QWidget* form, const char* name, const QString& caption, const QPoint& place);

TktBevelButton* BevelButton(QWidget* form, const char* name, const QString& caption,
                            const QRect& geometry, const QString& hint);

TTransparentButton* GlyphButton(QWidget* form, const char* name, Glyph glyph, const QRect& geometry,
                                const QString& hint = {});
