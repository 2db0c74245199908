/*
 * Ties caption and control together; the name is copied once, at the call.
 */
#include "window/ControlLabel.h"

#include "platform/controls/TLabel3D.h"

void LabelControl(TLabel3D* caption, QWidget* control)
{
    caption->setBuddy(control);
    control->setAccessibleName(caption->caption());
}
