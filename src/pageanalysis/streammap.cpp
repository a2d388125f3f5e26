#include "pageanalysis/streammap.h"
#include "pageanalysis/bytetext.h"
#include "pageanalysis/formats.h"
#include "pageanalysis/urltext.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace {

// The stream-map match: from the first `stream_map"` (any case) up to, not
// including, the next "&"; the linear form of "stream_map\"([^&]*)".
bool StreamMap(const QByteArray &page, QByteArrayView &match) {
    const qsizetype start = IndexOfAsciiCi(page, "stream_map\"");
    if (start < 0)
        return false;
    const void *amp = std::memchr(page.constData() + start, '&', size_t(page.size() - start));
    const qsizetype end = amp ? static_cast<const char *>(amp) - page.constData() : page.size();
    match = QByteArrayView(page).sliced(start, end - start);
    return true;
}

// Steps 1 and 2 of the piece chain in one pass: every \u0026 becomes "&",
// and in an inner piece every "," too. (A replaced "&" never forms a new
// \u0026, so one pass gives what repeated replacing gives.)
QByteArray Ampersands(QByteArrayView p, bool commas) {
    ByteWriter out(p.size());
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == '\\' && p.sliced(i).startsWith("\\u0026")) {
            out.put('&');
            i += 5;
        } else {
            out.put(commas && p[i] == ',' ? '&' : p[i]);
        }
    }
    return out.take();
}

// The piece chain up to the reachability test.
void Piece(QByteArrayView piece, bool last, const QByteArrayList &removalList,
           QList<StreamCandidate> &candidates) {
    QByteArray p = Ampersands(piece, !last);
    if (last)
        p = DecodeStreamUrl(p);
    const qsizetype sig = p.indexOf("&sig=");
    if (sig < 0)
        return; // no signature: nothing can come of this piece
    p.replace(sig, 5, "&title=DMS&signature=");
    p = RemoveListedParameters(p, removalList);
    const QByteArray tested =
        SignatureCutAddress(last ? DropRepeatedParameters(p) : DropRepeatedNames(p));
    if (tested.isEmpty())
        return;
    const bool strip = tested.size() > 10 && IsFinalChar(tested.back());
    const QByteArray listed = strip ? tested.chopped(1) : tested;
    // An unknown format is never listed, so its address need not be tested.
    if (const StreamFormat *format = FindFormat(FormatNumber(listed)))
        candidates.append({tested, listed, format});
}

} // namespace

bool StreamCandidates(const QByteArray &page, const QByteArrayList &removalList,
                      QList<StreamCandidate> &candidates) {
    candidates.clear();
    QByteArrayView match;
    if (!StreamMap(page, match))
        return false;
    const QByteArray decoded = PercentDecode(match);
    const QByteArrayView buscar =
        QByteArrayView(decoded).sliced(qMin<qsizetype>(11, decoded.size()));
    qsizetype pos = FindBytes(buscar, "url=");
    if (pos < 0)
        return false;
    pos += 4;
    for (;;) {
        const qsizetype next = FindBytes(buscar, "url=", pos);
        if (next < 0) {
            Piece(buscar.sliced(pos), true, removalList, candidates);
            break;
        }
        Piece(buscar.sliced(pos, next - pos), false, removalList, candidates);
        pos = next + 4;
    }
    return true;
}

namespace {

// The distinct addresses to test in page order, at most kMaxTests: of every
// slot its addresses from the page's last one backwards, the slots taken in turn.
QByteArrayList AddressesToTest(const QList<StreamCandidate> &candidates, qsizetype *untested) {
    QHash<QByteArray, qsizetype> firstSeen;
    std::array<QByteArrayList, SlotCount + 1> bySlot; // distinct, the page's last one first
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        const StreamCandidate &c = candidates[i];
        if (!firstSeen.contains(c.tested))
            bySlot[c.format->slot].append(c.tested);
        firstSeen.insert(c.tested, i);
    }
    const qsizetype distinct = firstSeen.size();
    QByteArrayList chosen;
    for (qsizetype rank = 0; chosen.size() < qMin<qsizetype>(distinct, kMaxTests); ++rank) {
        for (int s = 1; s <= SlotCount && chosen.size() < kMaxTests; ++s) {
            if (rank < bySlot[s].size())
                chosen.append(bySlot[s][rank]);
        }
    }
    std::sort(chosen.begin(), chosen.end(), [&](const QByteArray &a, const QByteArray &b) {
        return firstSeen.value(a) < firstSeen.value(b);
    });
    if (untested)
        *untested = distinct - chosen.size();
    return chosen;
}

} // namespace

StreamTests PlanStreamTests(const QByteArray &page, const QByteArrayList &removalList) {
    StreamTests tests;
    if (StreamCandidates(page, removalList, tests.candidates) && !tests.candidates.isEmpty())
        tests.addresses = AddressesToTest(tests.candidates, &tests.untested);
    return tests;
}

bool ListAnswered(const StreamTests &tests, const QList<bool> &answers, QList<Quality> &qualities) {
    qualities.clear();
    // Each chosen address is tested once; the answers are applied in page
    // order, so the slots come out as testing one stream after the other would
    // leave them.
    QHash<QByteArray, bool> answered;
    for (qsizetype i = 0; i < tests.addresses.size(); ++i)
        answered.insert(tests.addresses[i], i < answers.size() && answers[i]);

    std::array<const StreamCandidate *, SlotCount + 1> bySlot{};
    for (const StreamCandidate &c : tests.candidates) {
        if (answered.value(c.tested, false))
            bySlot[c.format->slot] = &c;
    }
    for (int s = 1; s <= SlotCount; ++s) {
        if (bySlot[s])
            qualities.append(StreamMapQuality(*bySlot[s]->format, bySlot[s]->listed));
    }
    return !qualities.isEmpty();
}
