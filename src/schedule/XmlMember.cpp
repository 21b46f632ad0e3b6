/*
 * Feeds an archive member to a QXmlStreamReader as it inflates and passes the tokens to a
 * callback. Each piece is added and then drained until the parser runs out of bytes, so tokens
 * arrive in document order while the archive is still being read. The callback can therefore act
 * before the member's checksum is known, and its results count just when readXmlMember returns
 * without throwing.
 */
#include "XmlMember.h"

#include "QuotedText.h"
#include "ScheduleLimits.h"
#include "SheetBuilder.h"

namespace schedule {

void readXmlMember(ZipReader& zip, const QString& name, const std::function<void(QXmlStreamReader&)>& onToken,
                   bool namespaces)
{
    QXmlStreamReader xml;
    xml.setNamespaceProcessing(namespaces);
    bool ended = false;
    // The reader keeps a token's bytes until the token ends: one that never ends would hold
    // the whole part.
    std::int64_t sinceToken = 0;
    auto drain = [&]() {
        while (!ended) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                // Running out of input is normal between pieces: the parser resumes at the next
                // addData. Any other error is final.
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return;
                throw SpreadsheetRefusal(QStringLiteral("The file's part %1 is not well-formed XML (line %2).")
                                             .arg(report::quotedText(name)).arg(xml.lineNumber()));
            }
            if (token == QXmlStreamReader::DTD)
                throw SpreadsheetRefusal(QStringLiteral("The file's part %1 declares XML entities, which a spreadsheet never does.").arg(report::quotedText(name)));
            if (token == QXmlStreamReader::EndDocument) {
                ended = true;
                return;
            }
            // Each finished token restarts the count, so the bound applies to a single text or tag
            // and not to the part.
            sinceToken = 0;
            onToken(xml);
        }
    };
    const QString refusal = zip.stream(name, [&](QByteArrayView piece) {
        sinceToken += piece.size();
        if (sinceToken > kMaxXmlTokenBytes)
            throw SpreadsheetRefusal(QStringLiteral("The file's part %1 holds a text or tag of more than %2 MB, which no spreadsheet writes.")
                                         .arg(report::quotedText(name)).arg(kMaxXmlTokenBytes / (1024 * 1024)));
        // A copy is needed, because the inflater overwrites its buffer with the next piece.
        xml.addData(QByteArray(piece.data(), piece.size()));
        drain();
        return true;
    });
    if (!refusal.isEmpty())
        throw SpreadsheetRefusal(refusal);
    // Also reached by an empty member, which never brings a piece.
    if (!ended)
        throw SpreadsheetRefusal(QStringLiteral("The file's part %1 ends before its XML does.").arg(report::quotedText(name)));
}

// "x:row" gives "row"; a name without a prefix is returned whole.
QStringView localName(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

void BoundedText::add(QStringView text)
{
    // Room for one character past the bound; once it is used up, further text is dropped without
    // growing the string.
    const qsizetype room = kMaxCellChars + 1 - FText.size();
    if (room > 0)
        FText.append(text.left(room));
}

bool BoundedText::tooLong() const { return FText.size() > kMaxCellChars; }

} // namespace schedule
