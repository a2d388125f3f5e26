#pragma once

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
    int delayMs = 0;       // delay=MS: wait before answering

    static Faults fromQuery(const QUrlQuery &query);

    // How much of a body of the given size is sent before a stall, reset or
    // truncation: half of it, at most 256 KiB.
    qint64 cutOff(qint64 size) const;
};
