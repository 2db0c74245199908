#include "ControlLabel.h"

#include "TLabel3D.h"

void LabelControl(TLabel3D* caption, QWidget* control)
{
    caption->setBuddy(control);
    control->setAccessibleName(caption->caption());
}
