#pragma once

#include <QByteArray>
#include <QUrlQuery>

// Fault modes a client selects with query options on any served path; they
// combine freely.
struct Faults {
    int status = 0;        // status=CODE: answer with that status and a small body
    int redirects = 0;     // redirects=N: N chained 302 answers before the real one
    bool noLength = false; // nolength=1: no Content-Length, end of body by close
    bool chunked = false;  // chunked=1: chunked transfer encoding
    bool stall = false;    // stall=1: headers and part of the body, then silence
    bool reset = false;    // reset=1: connection reset in mid-body
    bool truncate = false; // truncate=1: Content-Length promises more than is sent
    qint64 rate = 0;       // rate=B: at most B body bytes per second
    int burstMs = 0;       // burst=MS: with rate, the budget comes in steps of MS (a bursty shaper)
    int delayMs = 0;       // delay=MS: wait before answering

    // Faults of one response rather than of the resource: a client that
    // resumes with Range gets further each time.
    qint64 resetEvery = 0; // resetevery=N: reset after N body bytes of each response
    qint64 stallAfter = 0; // stallafter=N: silence after N body bytes of each response

    // Faults that depend on the requests before (counted per path).
    int busy = 0;           // busy=K: the first K requests get 503
    int retryAfter = -1;    // retryafter=S: with busy, a Retry-After of S seconds
    int changes = 0;        // changes=K: the first K requests each see a new version
    int maxConnections = 0; // maxconn=K: a request beyond K at once gets 503

    bool noRange = false;   // norange=1: Range is ignored, no Accept-Ranges
    bool onlyFirst = false; // onlyfirst=1: every request after the first gets 503

    // Range answers past byte 0 that are broken in one way each.
    qint64 shift = 0;          // shift=N: the range sent starts N bytes later than asked
    bool rangeFrom0 = false;   // rangefrom0=1: a range past byte 0 gets the whole body (200)
    qint64 cap = 0;            // cap=N: each answer sends at most N bytes, as a shorter range
    bool unknownTotal = false; // unknowntotal=1: Content-Range totals read "*"
    qint64 maxRange = 0;       // maxrange=N: a request for more than N bytes (or no Range) gets 403

    // Validators and codings.
    bool noValidators = false; // novalidators=1: neither ETag nor Last-Modified
    bool weak = false;         // weak=1: a weak ETag and no Last-Modified
    bool gzip = false;         // gzip=1: the whole body gzip-coded, whatever was asked

    int redirectPort = 0; // redirectport=P: a 302 to the same target on 127.0.0.1:P
    QByteArray badChunk;  // badchunk=TEXT: chunked, the second chunk-size line is TEXT
    bool empty = false;   // empty=1: 200 with an empty body

    static Faults fromQuery(const QUrlQuery &query);

    // How much of a body of the given size is sent before a stall, reset or
    // truncation: half of it, at most 256 KiB. The point lies in the
    // resource, not in one response: a resumed request gets no further.
    qint64 cutOff(qint64 size) const;
};
