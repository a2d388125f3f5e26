#include "streammap.h"
#include "bytetext.h"
#include "formats.h"
#include "urltext.h"

#include <QHash>
#include <array>

namespace {

// The stream-map match: from the first `stream_map"` (any case) up to, not
// including, the next "&"; the linear form of "stream_map\"([^&]*)".
bool StreamMap(const QByteArray &page, QByteArrayView &match) {
    const qsizetype start = IndexOfAsciiCi(page, "stream_map\"");
    if (start < 0)
        return false;
    qsizetype end = page.indexOf('&', start);
    if (end < 0)
        end = page.size();
    match = QByteArrayView(page).sliced(start, end - start);
    return true;
}

// The piece chain up to the reachability test.
void Piece(QByteArray p, bool last, const QByteArrayList &QuitaT,
           QList<StreamCandidate> &candidates) {
    p.replace("\\u0026", "&"); // a replacement cannot form a new \u0026
    if (last)
        p = DecodeUrl2(p);
    else
        p.replace(',', '&');
    const qsizetype sig = p.indexOf("&sig=");
    if (sig < 0)
        return; // no signature: nothing can come of this piece
    p.replace(sig, 5, "&title=DMS&signature=");
    p = QuitaTexto(p, QuitaT);
    const QByteArray tested = QuitaFinalCandidato(last ? NoDup(p) : NoDup2(p));
    if (tested.isEmpty())
        return;
    QByteArray listed = tested;
    if (listed.size() > 10 && IsFinalChar(listed.back()))
        listed.chop(1);
    int slot = -1;
    const QString label = AgregaTipo(listed, slot);
    // An unknown format is never listed, so its address need not be tested.
    if (slot != -1)
        candidates.append({tested, listed, label, slot});
}

} // namespace

bool DameCandidatos(const QByteArray &Url, const QByteArrayList &QuitaT,
                    QList<StreamCandidate> &candidates, const std::function<void()> &pump) {
    candidates.clear();
    QByteArrayView match;
    if (!StreamMap(Url, match))
        return false;
    const QByteArray decoded = PercentDecode(match);
    const QByteArrayView buscar =
        QByteArrayView(decoded).sliced(qMin<qsizetype>(11, decoded.size()));
    qsizetype pos = buscar.indexOf("url=");
    if (pos < 0)
        return false;
    pos += 4;
    for (;;) {
        if (pump)
            pump();
        const qsizetype next = buscar.indexOf("url=", pos);
        if (next < 0) {
            Piece(buscar.sliced(pos).toByteArray(), true, QuitaT, candidates);
            break;
        }
        Piece(buscar.sliced(pos, next - pos).toByteArray(), false, QuitaT, candidates);
        pos = next + 4;
    }
    return true;
}

Reachability EachAddress(std::function<bool(const QByteArray &)> test) {
    return [test = std::move(test)](const QByteArrayList &addresses) {
        QList<bool> answers;
        answers.reserve(addresses.size());
        for (const QByteArray &a : addresses)
            answers.append(test(a));
        return answers;
    };
}

bool DameTodo(const QByteArray &Url, QStringList &Tipos, QByteArrayList &Cades,
              const QByteArrayList &QuitaT, const Reachability &test,
              const std::function<void()> &pump) {
    Tipos.clear();
    Cades.clear();
    QList<StreamCandidate> candidates;
    if (!DameCandidatos(Url, QuitaT, candidates, pump) || candidates.isEmpty())
        return false;

    // Each distinct address is tested once; the answers are applied in page
    // order, so the bySlot come out as testing one stream after the other would
    // leave them.
    QHash<QByteArray, qsizetype> index;
    QByteArrayList addresses;
    for (const StreamCandidate &c : candidates) {
        if (!index.contains(c.tested)) {
            index.insert(c.tested, addresses.size());
            addresses.append(c.tested);
        }
    }
    const QList<bool> answers = test(addresses);

    std::array<const StreamCandidate *, SlotCount + 1> bySlot{};
    for (const StreamCandidate &c : candidates) {
        const qsizetype i = index.value(c.tested);
        if (i < answers.size() && answers[i])
            bySlot[c.slot] = &c;
    }
    for (int s = 1; s <= SlotCount; ++s) {
        if (bySlot[s]) {
            Tipos.append(bySlot[s]->label);
            Cades.append(bySlot[s]->listed);
        }
    }
    return !Cades.isEmpty();
}
