#pragma once

#include <QString>

// A text the user typed, quoted in a sentence: whole when it is short, otherwise its head and
// its length, so that a megabyte pasted into a field never becomes a megabyte of message.
namespace report {

inline constexpr int kQuotedHead = 25;   // characters of a long text that are shown

// "P01" -> "\"P01\""; a long text -> "\"XXXXXXXXXXXXXXXXXXXXXXXXX...\" (1 000 000 characters)".
// Line breaks and other control characters in the head are shown as blanks.
QString quotedText(const QString& typed);

} // namespace report
