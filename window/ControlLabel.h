#pragma once

class TLabel3D;
class QWidget;

// Makes a caption the label of the control it stands over, for assistive
// technology: the caption reads as that control's label, and the control is
// known by the caption's text, list views included, whose interface does not
// look for a label of its own.
void LabelControl(TLabel3D* caption, QWidget* control);
