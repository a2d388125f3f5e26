/*
 * Finds ffmpeg's success marker in output that arrives in chunks and is thrown away in between.
 */
#include "media/ffmpegtail.h"

namespace {

const QByteArray kMarker = QByteArrayLiteral("muxing overhead");

} // namespace

void OutputTail::clear() {
    tail_.clear();
    carry_.clear();
    seen_ = false;
}

void OutputTail::append(const QByteArray &chunk) {
    if (tail_.size() > kLimit) {
        seen_ = succeeded();
        // 14 of the marker's 15 bytes: enough to complete a marker cut here.
        carry_ = tail_.right(kMarker.size() - 1);
        tail_.clear();
    }
    tail_ += chunk;
}

bool OutputTail::succeeded() const {
    return seen_ || (carry_ + tail_).contains(kMarker);
}
