#pragma once

#include "ZipReader.h"

#include <QString>
#include <QXmlStreamReader>

#include <functional>

// An XML member of an archive parsed as it inflates, piece by piece, so that no member is
// ever held whole. `onToken` sees the reader after each token; it throws SpreadsheetRefusal
// to stop. Faults of the archive or of the XML are thrown the same way.
namespace schedule {

// Without `namespaces` the reader skips resolving them (a third faster on large sheets):
// names then carry their prefix, which localName takes off.
void readXmlMember(ZipReader& zip, const QString& name, const std::function<void(QXmlStreamReader&)>& onToken,
                   bool namespaces = true);
QStringView localName(const QXmlStreamReader& xml);

// Text gathered from a run of character tokens, kept to one character past the cell bound
// (its length is all that matters beyond that).
class BoundedText {
public:
    void clear() { FText.clear(); }
    void add(QStringView text);
    bool tooLong() const;
    const QString& text() const { return FText; }

private:
    QString FText;
};

} // namespace schedule
