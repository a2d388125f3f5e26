#pragma once

#include <QString>

class QCheckBox;

// A context menu on the normalise check box (right click or the Menu key):
// the mode (peak to full scale, loudness at a few targets, ReplayGain tags
// only) and whether results are tagged. The choice goes to settingsPath
// (audio.cfg beside cfg.txt), which each Download reads; the box and the
// layout stay as they are, and its tool tip names the mode in force.
void InstallNormalizeMenu(QCheckBox *box, const QString &settingsPath);
