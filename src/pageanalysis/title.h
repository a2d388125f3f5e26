#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The video title from a page's <title> element, cleaned for use as a file
// name: entities and two doubly encoded letters repaired, ": " turned into
// "-", control characters (C0 and DEL, a NUL among them) removed, blanks
// tidied, the characters a Windows file name cannot hold removed, leading
// blanks and dots removed. "No title" when the page has no title element.
// UTF-8 bytes in and out.
QByteArray PageTitle(const QByteArray &page);

// The text routines below take their text by value and work in place, so a
// caller that moves its text in costs no copy of a large title.

// Runs of blanks, CR and LF become one blank; trailing blanks go, but never
// the first character.
QByteArray RemExcessSpaces(QByteArray S);

// The text without its control characters (C0 and DEL) other than CR and LF,
// which RemExcessSpaces turns into blanks.
QByteArray RemoveControls(QByteArray S);

// The text without the characters a file name must not hold:
// " * / : < > ? \ |
QByteArray TestFileName(QByteArray FileName);

// One replacement rule of the title: replace the first occurrence of search,
// then search again from the start, until none is left. Linear in the text;
// the replacement must be no longer than search.
QByteArray ReplaceRepeatedly(QByteArray text, QByteArrayView search, QByteArrayView replacement);
