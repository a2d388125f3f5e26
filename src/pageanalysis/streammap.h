#pragma once

#include "pageanalysis/formats.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

// One stream the map offers, after the piece chain: the address the
// reachability test is given, the address that is listed when it answers,
// and its place in the quality list.
struct StreamCandidate {
    QByteArray tested;
    QByteArray listed;
    const StreamFormat *format;
};

// The streams of a page's map in page order; only those whose address has a
// signature and whose format is in the table. False when the page has no
// stream map or the map no "url=".
bool StreamCandidates(const QByteArray &page, const QByteArrayList &removalList,
                      QList<StreamCandidate> &candidates);

// The reachability tests one page's check makes at most: the list holds one
// stream per slot, so a page cannot make us ask its hosts for more.
constexpr int kMaxTests = 2 * SlotCount;

// The reachability tests a page's stream map asks for. At most kMaxTests
// distinct addresses are tested: of each slot the last ones of the page first
// (those that would win), taking the slots in turn, in page order.
struct StreamTests {
    QList<StreamCandidate> candidates;
    QByteArrayList addresses; // to test
    qsizetype untested = 0;   // distinct addresses left untested
};

// The tests for the page; none when the page lists no candidate stream.
StreamTests PlanStreamTests(const QByteArray &page, const QByteArrayList &removalList);

// Fills qualities in slot order with the candidates whose address answered
// (answers[i] for tests.addresses[i]; an address left untested counts as not
// answering); a later stream of a format replaces an earlier one that
// answered. True when at least one stream was listed.
bool ListAnswered(const StreamTests &tests, const QList<bool> &answers, QList<Quality> &qualities);
