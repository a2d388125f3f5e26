#pragma once

#include "pageanalysis/formats.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QStringList>
#include <functional>

// One stream the map offers, after the piece chain: the address the
// reachability test is given, the address that is listed when it answers,
// and its place in the quality list.
struct StreamCandidate {
    QByteArray tested;
    QByteArray listed;
    QString label;
    int slot;
};

// The streams of a page's map in page order; only those whose address has a
// signature and whose format is in the table. False when the page has no
// stream map or the map no "url=". pump runs at the start of every piece.
bool DameCandidatos(const QByteArray &Url, const QByteArrayList &QuitaT,
                    QList<StreamCandidate> &candidates, const std::function<void()> &pump = {});

// Tests a list of addresses; entry i of the result answers address i.
using Reachability = std::function<QList<bool>(const QByteArrayList &addresses)>;

// A Reachability that asks a predicate about one address at a time.
Reachability EachAddress(std::function<bool(const QByteArray &)> test);

// The reachability tests one call of DameTodo makes at most: the list holds
// one stream per slot, so a page cannot make us ask its hosts for more.
constexpr int kMaxTests = 2 * SlotCount;

// Fills Tipos and Cades, index by index in slot order, with the streams of
// the page whose address passes the reachability test; a later stream of a
// format replaces an earlier one that answered. At most kMaxTests distinct
// addresses are tested: of each slot the last ones of the page first (those
// that would win), taking the slots in turn; *untested (when given) is how
// many addresses were left untested. True when at least one stream was listed.
bool DameTodo(const QByteArray &Url, QStringList &Tipos, QByteArrayList &Cades,
              const QByteArrayList &QuitaT, const Reachability &test,
              const std::function<void()> &pump = {}, qsizetype *untested = nullptr);
