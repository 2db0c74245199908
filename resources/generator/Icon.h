#pragma once

#include <QImage>

// The program's icon at the given side: a light-grey card with dark text
// lines and a red mark, a white clock face in front. At 32 it is drawn
// sharp in the sixteen colours; other sizes are smoothed.
QImage ProgramIconAt(int side);
