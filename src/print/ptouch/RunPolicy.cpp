/*
 * Turns what is known of a printer and what the user chose into the decisions of a print run:
 * which model the job is for, whether the printer can print now, and the encoder's options. The
 * checks that return text give a sentence for the user, and an empty one means go on. readCut
 * fills the RunSettings that jobOptions later turns into JobOptions; no state is kept between
 * calls.
 */
#include "RunPolicy.h"

#include "QuotedText.h"

#include <algorithm>

namespace printing::ptouch {
namespace {

constexpr int kMaxCutEvery = 99;   // what ESC i A takes

QString capitalisedName(QString text)
{
    // An empty text has no first letter to index.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

bool sameHead(const Model& a, const Model& b)
{
    return a.headPins == b.headPins && a.dpi == b.dpi;
}

} // namespace

QString nameTheModel(Asker asker)
{
    switch (asker) {
    case Asker::CommandLine: return QStringLiteral("name it with --model (%1)").arg(modelNames());
    case Asker::Dialog: return QStringLiteral("choose its model when adding it by its address (%1)").arg(modelNames());
    }
    return {};
}

const Model* resolveModel(const QString& printer, const Model* usbModel, const Status* status, const Model* named,
                          Asker asker, QString* error)
{
    // The USB id outranks the user's word. Both serve only where the printer's own report names no
    // model in the table.
    const Model* known = usbModel ? usbModel : named;
    if (!status) {
        if (!known)
            *error = QStringLiteral("%1 cannot be asked which model it is; %2.").arg(capitalisedName(printer), nameTheModel(asker));
        return known;
    }
    const Model* reported = modelWithStatusCode(status->modelCode);
    // Only a differing head is refused: two models with equal pins and dpi pass, and the reported
    // one is used. The user's word is not compared, so a report that contradicts it simply wins.
    if (reported && usbModel && !sameHead(*reported, *usbModel)) {
        *error = QStringLiteral("%1 reports itself as a %2 (%3 dpi head), but its USB id is a %4's (%5 dpi head); "
                                "nothing is sent to it.")
                     .arg(capitalisedName(printer), QString::fromLatin1(reported->name)).arg(reported->dpi)
                     .arg(QString::fromLatin1(usbModel->name)).arg(usbModel->dpi);
        return nullptr;
    }
    if (reported)
        return reported;
    if (!known)
        *error = QStringLiteral("%1 reports itself as model 0x%2, which this program does not know; %3.")
                     .arg(capitalisedName(printer)).arg(status->modelCode, 2, 16, QLatin1Char('0')).arg(nameTheModel(asker));
    return known;
}

QString notReadyReason(const Status& status)
{
    if (const QString error = errorText(status); !error.isEmpty())
        return error;
    if (status.type == StatusType::Error)
        return QStringLiteral("it reports an error");
    // Asked before the media type is looked at, so that an empty printer is not said to hold an
    // unknown tape.
    if (!status.hasTape())
        return QStringLiteral("there is no tape in it");
    if (status.mediaType == 0xFF)
        return QStringLiteral("it calls the tape incompatible");
    if (!knownMediaType(status.mediaType))
        return QStringLiteral("it reports a kind of tape this program does not know (0x%1)")
            .arg(status.mediaType, 2, 16, QLatin1Char('0'));
    // The kind is known but no medium matches. Only the part of the tape text before its first
    // comma goes into the sentence.
    if (!loadedMedium(status))
        return QStringLiteral("it reports %1, which this program does not know").arg(tapeText(status).section(u',', 0, 0));
    return {};
}

QString checkHalfCut(const Model& model, bool halfCut)
{
    if (halfCut && !model.halfCut)
        return QStringLiteral("The %1 cannot half-cut.").arg(QString::fromLatin1(model.name));
    return {};
}

QString readCut(const QString& word, RunSettings* settings)
{
    if (word == QStringLiteral("label")) {
        settings->cutAtEnd = false;
        settings->cutEvery = 1;
        return {};
    }
    if (word == QStringLiteral("end")) {
        // cutEvery keeps its old value, since jobOptions picks the cut at the end without looking
        // at it.
        settings->cutAtEnd = true;
        return {};
    }
    // Digits only: no sign, no blanks, no other base.
    const bool digits = !word.isEmpty() && word.size() <= 2
                        && std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // With two digits at most, toInt cannot overflow. "07" gives 7, while "0", "100" and "+5" end
    // in the refusal below with the settings untouched.
    const int every = digits ? word.toInt() : 0;
    if (every < 1 || every > kMaxCutEvery)
        return QStringLiteral("The cut must be label, end or a number of labels from 1 to %1, not %2.")
            .arg(kMaxCutEvery).arg(report::quotedText(word));
    settings->cutAtEnd = false;
    settings->cutEvery = every;
    return {};
}

JobOptions jobOptions(const RunSettings& settings)
{
    JobOptions o;
    // Settings can also be filled without readCut, so the range is enforced here too: 0 becomes 1
    // and cuts after every label, 150 becomes 99.
    const int every = std::clamp(settings.cutEvery, 1, kMaxCutEvery);
    o.cut = settings.cutAtEnd ? Cut::AtEnd : every > 1 ? Cut::EveryN : Cut::EveryLabel;
    o.cutEvery = every;
    o.halfCut = settings.halfCut;
    o.chain = settings.chain;
    o.margin = std::clamp(settings.margin, report::Mm(kMinMarginMm), report::Mm(kMaxMarginMm));
    return o;
}

} // namespace printing::ptouch
