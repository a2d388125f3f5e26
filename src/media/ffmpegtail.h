#pragma once

#include <QByteArray>

// The tail of one run's merged output (outputTail): emptied once it has grown beyond
// 2000 bytes before the next chunk is added, so the success test scans a short
// text. The success marker "muxing overhead" is remembered even when the
// emptying threw it away, or cut it in two, before the run ended.
class OutputTail {
public:
    static constexpr qsizetype kLimit = 2000;

    void clear();
    void append(const QByteArray &chunk);
    const QByteArray &text() const { return tail_; }
    // True once the run's output has contained "muxing overhead".
    bool succeeded() const;

private:
    QByteArray tail_;
    QByteArray carry_; // the last bytes emptied out, for a marker cut at the emptying
    bool seen_ = false;
};
