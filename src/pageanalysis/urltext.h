#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The address-cleaning routines of the stream map. All work on bytes and in
// time linear in their input.

// Drops every parameter whose name part (its text up to and including the
// first "=", or empty) was seen before, the head's name part included.
// 'h?a=1&b=2&a=3' gives 'h?a=1&b=2&'.
QByteArray DropRepeatedNames(const QByteArray &address);

// Drops every parameter that repeats the head or an earlier parameter
// exactly. 'h?a=1&b=2&a=1' gives 'h?a=1&b=2&'.
QByteArray DropRepeatedParameters(const QByteArray &address);

// Removes, for each entry of the removal list in turn, its first occurrence
// up to and including the next "&"; nothing when no "&" follows.
QByteArray RemoveListedParameters(const QByteArray &address, const QByteArrayList &removalList);

// The address QuitaFinal tests: cut after the signature value, or empty when
// there is no "&signature" or the cut text lacks "&title=DMS&signature=".
QByteArray SignatureCutAddress(const QByteArray &address);

// The module's own percent-decoder: "%" and the next two characters (fewer
// at the end) become that byte when they read as a hexadecimal value from 1
// to 255; otherwise the whole escape is dropped. "+" stays "+".
QByteArray DecodeStreamUrl(const QByteArray &address);

// True for the characters that step 7 of the piece chain strips from the end
// of an address: " & ' * + , / : ; < = > ? [ \ ] |
bool IsFinalChar(char c);
