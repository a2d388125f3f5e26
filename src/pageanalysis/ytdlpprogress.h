#pragma once

#include <QByteArrayView>

#include <optional>

// Follows the --newline progress lines of a yt-dlp download
// ("[download]  37.1% of ~ 1.20MiB at ..."). A download of a pair fetches
// its parts one after the other, each from 0 to 100 %; the whole runs from 0
// to 100 over all parts and never goes back, even when an estimated size
// grows. Any other line is ignored.
class YtdlpProgress {
public:
    explicit YtdlpProgress(int parts = 1) : parts_(parts < 1 ? 1 : parts) {}

    // The whole's percentage after this line, when the line moved it.
    std::optional<int> feed(QByteArrayView line);

private:
    int parts_;
    int done_ = 0; // parts finished
    int shown_ = -1;
};
