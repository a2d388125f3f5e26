/*
 * Keeps the account of which bytes of a body are still missing, so that several connections can
 * fill it at once. A plan begins with reset() or restore(); connections then take segments through
 * unowned() or split() and give them back with release(). Writers move a segment's next forward,
 * and filled(), written(), prefix() and complete() derive their answers from that alone. Segments
 * are appended as they are split, so their order in the list is not their order in the body.
 */
#include "pipelines/segmentplan.h"

#include <algorithm>
#include <limits>

void SegmentPlan::reset(qint64 length) {
    segments_ = {Segment{0, length, -1}};
}

// With length 100 and the ranges [0, 10) and [40, 60) filled, the segments become [10, 40) and
// [60, 100).
void SegmentPlan::restore(qint64 length, const QList<Range> &filled) {
    segments_.clear();
    qint64 at = 0;
    for (const Range &r : filled) {
        if (r.first > at)
            segments_.append(Segment{at, r.first, -1});
        at = r.second;
    }
    if (length < 0 || at < length)
        segments_.append(Segment{at, length, -1});
    // An empty list would make filled() and prefix() report 0 bytes; a finished segment at the end
    // keeps the length known.
    if (segments_.isEmpty())
        segments_.append(Segment{length, length, -1}); // every byte is there
}

QList<SegmentPlan::Range> SegmentPlan::filled() const {
    QList<Range> missing;
    qint64 end = 0;
    for (const Segment &s : segments_) {
        end = qMax(end, s.end);
        if (!s.done())
            missing.append({s.next, s.end < 0 ? std::numeric_limits<qint64>::max() : s.end});
    }
    // Splitting leaves the list unsorted, and the sweep below needs the gaps in body order.
    // Missing [10, 50) and [70, 100) of 100 bytes gives filled [0, 10) and [50, 70).
    std::sort(missing.begin(), missing.end());
    QList<Range> filled;
    qint64 at = 0;
    for (const Range &m : std::as_const(missing)) {
        if (m.first > at)
            filled.append({at, m.first});
        at = qMax(at, m.second);
    }
    if (at < end)
        filled.append({at, end});
    return filled;
}

void SegmentPlan::setLength(qint64 length) {
    for (Segment &s : segments_)
        if (s.end < 0)
            s.end = length;
}

int SegmentPlan::unowned() const {
    int best = -1;
    for (int i = 0; i < segments_.size(); ++i) {
        const Segment &s = segments_.at(i);
        // A segment of unknown length has remaining() -1, so it is picked only when no segment of
        // known length is free.
        if (s.owner < 0 && !s.done() && (best < 0 || s.remaining() > at(best).remaining()))
            best = i;
    }
    return best;
}

int SegmentPlan::split(qint64 smallest) {
    int biggest = -1;
    for (int i = 0; i < segments_.size(); ++i) {
        const qint64 left = segments_.at(i).remaining();
        if (left >= 2 * smallest && (biggest < 0 || left > at(biggest).remaining()))
            biggest = i;
    }
    if (biggest < 0)
        return -1;
    Segment &victim = segments_[biggest];
    // With 101 bytes left from 0, the owner keeps [0, 50) and the new segment is [50, 101). The
    // owner's end moves while it works, so its connection must stop at the new end.
    const qint64 middle = victim.next + victim.remaining() / 2;
    const Segment taken{middle, victim.end, -1};
    victim.end = middle;
    segments_.append(taken);
    return int(segments_.size() - 1);
}

bool SegmentPlan::complete() const {
    for (const Segment &s : segments_)
        if (!s.done())
            return false;
    return true;
}

void SegmentPlan::release(int owner) {
    for (Segment &s : segments_)
        if (s.owner == owner)
            s.owner = -1;
}

bool SegmentPlan::written(qint64 from, qint64 to) const {
    // An unfinished segment matters only if its missing part overlaps [from, to); an open one
    // reaches without limit.
    for (const Segment &s : segments_)
        if (!s.done() && s.next < to && (s.end < 0 || s.end > from))
            return false;
    return true;
}

qint64 SegmentPlan::prefix() const {
    qint64 first = -1;
    qint64 end = 0;
    for (const Segment &s : segments_) {
        end = qMax(end, s.end);
        if (!s.done() && (first < 0 || s.next < first))
            first = s.next;
    }
    return first >= 0 ? first : end;
}

int SegmentPlan::collapse(int owner) {
    // Taken before the list is replaced, since it is derived from the old segments.
    const qint64 from = prefix();
    qint64 end = 0;
    // One open segment makes the end -1, and it stays -1 whatever follows.
    for (const Segment &s : segments_)
        end = s.end < 0 ? -1 : (end < 0 ? -1 : qMax(end, s.end));
    segments_ = {Segment{from, end, owner}};
    return 0;
}

int SegmentPlan::untouchedAt(qint64 offset) const {
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_.at(i).next == offset && !segments_.at(i).done())
            return i;
    return -1;
}
