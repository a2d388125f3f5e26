#pragma once

#include <QList>
#include <QPair>
#include <QtGlobal>

// Which bytes of a body are still to come, as segments [next, end) that
// together cover everything not yet written. A connection works on one
// segment at a time; an idle one takes a segment nobody works on, or the
// larger half of the biggest remaining one.
class SegmentPlan {
public:
    struct Segment {
        qint64 next = 0; // the first byte still missing
        qint64 end = -1; // one past the last byte; -1 while the length is unknown
        int owner = -1;  // the connection working on it, -1 for none
        qint64 remaining() const { return end < 0 ? -1 : end - next; }
        bool done() const { return end >= 0 && next >= end; }
    };

    using Range = QPair<qint64, qint64>; // [first, end)

    // One segment from 0: the whole body (length -1 when unknown).
    void reset(qint64 length);
    // The segments missing between the filled ranges (sorted, disjoint) of a
    // body of length; with the length unknown, what follows the last range.
    void restore(qint64 length, const QList<Range> &filled);
    // The bytes written, as sorted disjoint ranges: what the segments miss.
    QList<Range> filled() const;
    // The length became known: the open segment ends there.
    void setLength(qint64 length);

    Segment &at(int index) { return segments_[index]; }
    const Segment &at(int index) const { return segments_.at(index); }

    // A segment nobody works on, not done, the biggest; -1 when none.
    int unowned() const;
    // Splits the biggest segment whose remaining bytes are at least
    // 2 * smallest: its owner keeps the smaller first half, the new segment
    // (returned, without owner) is the larger second half; -1 when none is
    // big enough.
    int split(qint64 smallest);
    // True when every segment is done.
    bool complete() const;
    // Releases the connection's segments, leaving them to others.
    void release(int owner);
    // The segment that starts at offset with nothing of it written; -1 when none.
    int untouchedAt(qint64 offset) const;
    // Whether every byte of [from, to) is written.
    bool written(qint64 from, qint64 to) const;
    // The first byte still missing: every byte before it is written.
    qint64 prefix() const;
    // One segment again, from prefix() to the end, owned by owner: what
    // others wrote past the prefix is fetched anew. Returns its index (0).
    int collapse(int owner);

private:
    QList<Segment> segments_;
};
