#pragma once

#include <QString>

// Texts of the progress display on a terminal.

// 1536 -> "1.5 KiB"; below 1 KiB in bytes.
QString FormatBytes(qint64 bytes);

// Seconds as m:ss or h:mm:ss.
QString FormatDuration(qint64 seconds);

// "[#####-----]" with width characters between the brackets.
QString ProgressBar(int position, int maximum, int width);
