#pragma once

#include "core/audiooptions.h"

#include <QString>

#include <functional>

class QCheckBox;

// A context menu on the normalise check box (right click or the Menu key):
// the mode (peak to full scale, loudness at a few targets, ReplayGain tags
// only) and whether results are tagged. The choice is written to
// settingsPath (audio.cfg beside cfg.txt) and, once written, handed to
// changed; the box and the layout stay as they are, and its tool tip names
// the mode in force.
void InstallNormalizeMenu(QCheckBox *box, const QString &settingsPath,
                          std::function<void(const AudioOptions &)> changed = {});
