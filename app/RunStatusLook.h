#pragma once
// How the window shows a pass mode: the colour of the file tool bar and the image of
// the job's status item, by the pass mode the engine last announced (DeleteTargets is
// also the idle state after a pass or a halt, MirrorVersions the automatic mode).
#include "engine/PassMode.h"
#include "jobs/state/PageDisplay.h"

class QStyle;
class QIcon;

namespace kv {

struct RunStatusLook {
  Rgb color;
  int imageIndex = 172;  // the index in the program's old image list, kept for the trials
};

// The look of a pass mode.
RunStatusLook StatusLook(PassMode passMode);
// The image shown for a pass mode, from the style's standard images.
QIcon StatusIcon(const QStyle& style, PassMode passMode);

}  // namespace kv
