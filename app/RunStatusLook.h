#pragma once
// How the window shows a pass mode: the colour of the file tool bar and the image of
// the job's status item, by the pass mode the engine last announced (-2 to 7; 6 is
// also the idle state after a pass or a halt, 7 the automatic mode).
#include "jobs/state/PageDisplay.h"

class QStyle;
class QIcon;

namespace kv {

struct RunStatusLook {
  Rgb color;
  int imageIndex = 172;  // the index in the program's old image list, kept for the trials
};

// The look of a pass mode; a mode outside -2 to 7 looks idle.
RunStatusLook StatusLook(int passMode);
// The image shown for a pass mode, from the style's standard images.
QIcon StatusIcon(const QStyle& style, int passMode);

}  // namespace kv
