#pragma once

#include <QImage>

// Light beige paper grain, 64 x 91, seamless when tiled.
QImage PaperGrain();
