/*
 * Talks to the print system through libcups: lists the queues, gathers what a queue and its driver
 * file report into a PrinterInfo, sends a document as a job and asks how that job is getting on.
 * printOnQueue ties these together: it looks the queue up, gives submit to printRun and jobStatus
 * to followJobs, and returns the outcome. Requests share libcups's default connection and its
 * record of the last error, so that error has to be read before another request replaces it.
 * Without the CUPS headers, stubs with the same signatures report failure instead.
 */
#include "CupsPrinters.h"

#include "PageSizes.h"
#include "TapeMedia.h"
#include "Units.h"

#if __has_include(<cups/cups.h>) && !defined(_WIN32)
// Set only when the CUPS header is found at compile time; it chooses between the libcups code and
// the stubs further down.
#define TW_WITH_CUPS 1
// The PPD interface is the only way CUPS reports a driver's own options (auto cut, chain
// printing, margins) on this CUPS version; it is marked deprecated in its favour of IPP.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>
#endif

#include <QFile>

#include <cmath>
#include <memory>
#include <utility>

namespace printing::cups {

#ifdef TW_WITH_CUPS
namespace {

// Owns the array that cupsGetDests2 allocates and frees it with the same count. Copying is deleted
// because two owners would free the array twice.
struct DestList {
    cups_dest_t* dests = nullptr;
    int count = 0;
    DestList() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~DestList() { cupsFreeDests(count, dests); }
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;
};

// The system's words for the last failure, as a clause: callers end the sentence.
QString lastError()
{
    QString text = systemClause(QString::fromUtf8(cupsLastErrorString()));
    // An empty text would leave the caller's sentence without an ending, so a general clause
    // stands in.
    if (text.isEmpty())
        text = QStringLiteral("the print system did not answer");
    return text;
}

// Fills in the loaded media and whether the queue takes the CUPS PDF format. Nothing here is an
// error: when the destination cannot be queried, or the media name has no known size, the fields
// concerned keep the values they had.
void readMedia(cups_dest_t* dest, PrinterInfo& info)
{
    cups_dinfo_t* dinfo = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!dinfo)
        return;
    if (ipp_attribute_t* formats = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, dinfo, "document-format"))
        info.sizePerPageInOneJob = ippContainsString(formats, "application/vnd.cups-pdf") != 0;
    // What is loaded, where the printer says; else what the queue is set up for.
    const char* mediaName = nullptr;
    ipp_attribute_t* ready = cupsFindDestReady(CUPS_HTTP_DEFAULT, dest, dinfo, "media");
    if (ready && ippGetCount(ready) > 0)
        mediaName = ippGetString(ready, 0, nullptr);
    // The ready list can be missing or empty, as many printers do not report what is loaded. Only
    // then does the queue's default media count.
    if (!mediaName) {
        if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, dinfo, "media"))
            mediaName = ippGetString(def, 0, nullptr);
    }
    if (mediaName) {
        if (pwg_media_t* pwg = pwgMediaForPWG(mediaName); pwg && pwg->width > 0) {
            // PWG sizes are hundredths of a millimetre.
            const report::Mm w(pwg->width / 100.0);
            const report::Mm l(pwg->length / 100.0);
            // The shorter side becomes the width whichever way round the size is stated: 9000 by
            // 1200 gives 90 and 12 mm, so the width is 12 and the length 90. A length of 0 is
            // passed over, and both fields then get the stated width.
            info.loadedWidth = std::min(w, l > report::Mm(0) ? l : w);
            info.loadedLength = std::max(w, l);
            info.loadedMediaName = QString::fromUtf8(pwg->ppd ? pwg->ppd : mediaName);
        }
    }
    // mediaName points into attributes that dinfo owns, so dinfo may be freed only after the last
    // use of the name.
    cupsFreeDestInfo(dinfo);
}

// Appends one driver option with its choices to info.options. An option with fewer than two
// choices is left out because there is nothing to choose. Where the driver gives no readable text,
// the keyword is shown instead.
void addOption(ppd_option_t* o, const QString& group, PrinterInfo& info)
{
    const QByteArray key(o->keyword);
    // Page sizes and resolution come from the pages themselves.
    if (key == "PageSize" || key == "PageRegion" || key == "Resolution" || o->num_choices < 2)
        return;
    DriverOption opt;
    opt.keyword = key;
    opt.text = QString::fromUtf8(o->text[0] ? o->text : o->keyword);
    opt.group = group;
    opt.defaultChoice = QByteArray(o->defchoice);
    for (int c = 0; c < o->num_choices; ++c) {
        const ppd_choice_t& ch = o->choices[c];
        opt.choices.push_back({QByteArray(ch.choice), QString::fromUtf8(ch.text[0] ? ch.text : ch.choice)});
    }
    info.options.push_back(std::move(opt));
}

// What a driver file says, with the queue's own settings (`options`) over its defaults.
bool readDriverFile(const char* path, int numOptions, cups_option_t* options, PrinterInfo& info)
{
    ppd_file_t* ppd = ppdOpenFile(path);
    if (ppd) {
        // The order matters: the file's defaults are marked first and the queue's settings over
        // them. ppdFindMarkedChoice below then finds the queue's choice where it has one, and the
        // file's default elsewhere.
        ppdMarkDefaults(ppd);
        cupsMarkOptions(ppd, numOptions, options);
        // Only -90 turns the page the other way; every other value in the file counts as plus 90.
        info.turn = ppd->landscape == -90 ? Turn::Minus90 : Turn::Plus90;
        // custom_min[1] is the shortest custom length, in points of 1/72 inch: 72 points come to
        // 25.4 mm. Without custom sizes, or with a minimum of 0, minLength is left alone.
        if (ppd->variable_sizes && ppd->custom_min[1] > 0)
            info.minLength = report::Points(ppd->custom_min[1]).toMm();
        info.customSizes = ppd->variable_sizes != 0;
        for (int s = 0; s < ppd->num_sizes; ++s) {
            const ppd_size_t& size = ppd->sizes[s];
            // The width is tested as well as the shorter side, so a size that is short but wider
            // than any tape is skipped too.
            const report::Points narrow(std::min(size.width, size.length));
            if (narrow.toMm() > kMaxTapeWidth || report::Points(size.width).toMm() > kMaxTapeWidth)
                continue;
            info.tapePrinter = true;
            // The custom size stands for pages of any size; it is no tape of its own.
            if (size.width > 0 && QByteArray(size.name) != "Custom" && int(info.tapeSizes.size()) < kMaxTapePageSizes)
                info.tapeSizes.push_back({QByteArray(size.name), report::Points(size.width), report::Points(size.length)});
        }
        for (int g = 0; g < ppd->num_groups; ++g) {
            ppd_group_t& group = ppd->groups[g];
            const QString groupText = QString::fromUtf8(group.text[0] ? group.text : group.name);
            for (int o = 0; o < group.num_options; ++o)
                addOption(&group.options[o], groupText, info);
            // Options in a subgroup are filed under the parent group's text, so the list has one
            // level of groups. Deeper nesting is not followed.
            for (int sg = 0; sg < group.num_subgroups; ++sg) {
                for (int o = 0; o < group.subgroups[sg].num_options; ++o)
                    addOption(&group.subgroups[sg].options[o], groupText, info);
            }
        }
        // The queue's own defaults count over the driver file's.
        for (DriverOption& opt : info.options) {
            if (ppd_choice_t* marked = ppdFindMarkedChoice(ppd, opt.keyword.constData()))
                opt.defaultChoice = QByteArray(marked->choice);
        }
        // The names and texts were copied into QByteArray and QString above, so nothing in info
        // points into the data freed here.
        ppdClose(ppd);
    }
    return ppd != nullptr;
}

// Fetches the queue's driver file, reads it with the options saved for the queue and removes the
// fetched copy. A driver file that cannot be fetched or opened adds nothing to info and is not
// reported as an error.
void readDriver(const QString& name, cups_dest_t* dest, PrinterInfo& info)
{
    time_t modtime = 0;
    char path[1024] = "";
    // With an empty path, cupsGetPPD3 chooses a temporary file and writes its name into the
    // buffer. A modtime of 0 asks for the file whatever its age.
    if (cupsGetPPD3(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), &modtime, path, sizeof path) != HTTP_STATUS_OK)
        return;   // a queue without a driver file: no driver options to offer
    readDriverFile(path, dest->num_options, dest->options, info);
    // The temporary file is the caller's to delete, so it goes whether or not it could be read;
    // otherwise each lookup would leave one behind.
    QFile::remove(QString::fromLocal8Bit(path));
}

// Collects the values of an attribute; a null attribute gives an empty list. IPP sends the keyword
// "none" when there is no reason to give, so it is dropped and an empty list means nothing to
// report.
QStringList stringsOf(ipp_attribute_t* attr)
{
    QStringList out;
    for (int i = 0; attr && i < ippGetCount(attr); ++i) {
        const QString v = QString::fromUtf8(ippGetString(attr, i, nullptr));
        if (!v.isEmpty() && v != QLatin1String("none"))
            out << v;
    }
    return out;
}

// IPP_TAG_ZERO matches an attribute of any type, so text and name values are both found. Only the
// first value is taken; an attribute that is absent gives an empty string.
QString stringOf(ipp_t* response, const char* name)
{
    ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO);
    return attr ? QString::fromUtf8(ippGetString(attr, 0, nullptr)).trimmed() : QString();
}

// The defaults, running and accepting jobs, stand for whatever the scheduler leaves out of its
// answer.
struct QueueState {
    bool stopped = false;
    bool accepting = true;
    QString message;
    QStringList reasons;
};

// Puts value in place of the %s in resourceFormat and escapes what a URI may not hold, so that a
// space becomes %20. The result names the object a request is about; the connection it travels on
// is chosen separately.
QString uriFor(const char* resourceFormat, const QByteArray& value)
{
    char uri[HTTP_MAX_URI] = "";
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resourceFormat,
                     value.constData());
    return QString::fromUtf8(uri);
}

// Asks for the live state of one queue. No answer and an answer with an error status both give
// nullopt, so a caller can tell "unknown" from "running".
std::optional<QueueState> queueState(const QString& name)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = uriFor("/printers/%s", name.toUtf8()).toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof wanted / sizeof *wanted), nullptr, wanted);
    // cupsDoRequest frees the request whether or not it succeeds; only the response is left to
    // delete here.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return std::nullopt;
    std::optional<QueueState> out;
    // IPP's success codes end at IPP_STATUS_OK_EVENTS_COMPLETE. A higher status is an error, and
    // out then stays empty.
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        out.emplace();
        if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            out->stopped = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            out->accepting = ippGetBoolean(accepting, 0) != 0;
        out->message = stringOf(response, "printer-state-message");
        out->reasons = stringsOf(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
    }
    ippDelete(response);
    return out;
}

// Whether the scheduler knows the queue; nullopt when it does not answer.
std::optional<bool> queueExists(const QString& name)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = uriFor("/printers/%s", name.toUtf8()).toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    // Only the status of the answer is used, so a single attribute is enough to ask for.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return std::nullopt;
    const ipp_status_t status = ippGetStatusCode(response);
    ippDelete(response);
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        return false;
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return true;
    // Any other error proves neither that the queue exists nor that it is missing, so the question
    // stays open.
    return std::nullopt;
}

} // namespace

bool available() { return true; }

bool readDriverFile(const QString& ppdPath, PrinterInfo& info)
{
    return readDriverFile(QFile::encodeName(ppdPath).constData(), 0, nullptr, info);
}

QStringList printerNames(QString* defaultName)
{
    DestList list;
    QStringList names;
    QString def;
    for (int i = 0; i < list.count; ++i) {
        // An instance is a saved set of options for a queue, not a queue of its own; keeping it
        // would list the same name twice.
        if (list.dests[i].instance)
            continue;
        const QString n = QString::fromUtf8(list.dests[i].name);
        // The default goes to the front and the others keep their order: A, B, C with B as the
        // default gives B, A, C.
        if (list.dests[i].is_default) {
            def = n;
            names.prepend(n);
        } else {
            names.append(n);
        }
    }
    if (defaultName)
        *defaultName = def;
    return names;
}

// Only the first lookup can fail the call. After it, media, driver file and live state are read in
// turn, and a step that gets no answer leaves its fields as they were, so a printer that is found
// is still described as far as possible.
std::optional<PrinterInfo> printerInfo(const QString& name, QString* error, bool* notFound)
{
    if (notFound)
        *notFound = false;
    // cupsGetNamedDest hands over a single destination, which is freed as an array of one. The
    // smart pointer does this on both ways out.
    std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr),
        [](cups_dest_t* d) { cupsFreeDests(1, d); });
    if (!dest) {
        // libcups says "does not exist" whether the queue is missing or the scheduler is:
        // the scheduler's own answer tells them apart.
        const std::optional<bool> exists = queueExists(name);
        // Without an answer from the scheduler exists is empty, so notFound becomes true only on a
        // definite no.
        if (notFound)
            *notFound = exists && !*exists;
        if (error)
            *error = !exists ? QStringLiteral("The printer \"%1\" cannot be reached: the print system does not answer.").arg(name)
                     : !*exists ? QStringLiteral("There is no printer \"%1\" in the print system.").arg(name)
                                : QStringLiteral("The printer \"%1\" cannot be reached: %2.").arg(name, lastError());
        return std::nullopt;
    }
    PrinterInfo info;
    info.name = name;
    info.isDefault = dest->is_default != 0;
    if (const char* model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options))
        info.description = QString::fromUtf8(model);
    readMedia(dest.get(), info);
    readDriver(name, dest.get(), info);
    if (const auto state = queueState(name)) {
        info.stopped = state->stopped;
        info.acceptingJobs = state->accepting;
        info.stateMessage = state->message;
        info.stateReasons = state->reasons;
    }
    return info;
}

// Creates the job, opens its one document, sends the data and closes it. Any failure after
// creation cancels the job, so no half-sent document is left waiting in the queue, and the caller
// gets 0.
int submit(const QString& printer, const JobDocument& doc, QString* error)
{
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsAddOption may move the array and returns the new count, so both are carried from one
    // turn to the next.
    for (const auto& [key, value] : doc.options)
        count = cupsAddOption(key.constData(), value.constData(), count, &options);
    const QByteArray name = printer.toUtf8();
    const QByteArray title = doc.title.toUtf8();
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), count, options);
    bool ok = false;
    // The final 1 says that this is the job's last document, so the scheduler does not wait for
    // more. HTTP_STATUS_CONTINUE means it is ready to take the data.
    if (id > 0 && cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), id, title.constData(),
                                    doc.format.constData(), 1) == HTTP_STATUS_CONTINUE) {
        const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, doc.data.constData(),
                                                  size_t(doc.data.size())) == HTTP_STATUS_CONTINUE;
        // Always read the answer, so that the connection is left in order.
        const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) == IPP_STATUS_OK;
        ok = written && finished;
    }
    cupsFreeOptions(count, options);
    if (!ok) {
        // The error is read before the cancel request below, whose own result would replace it.
        if (error)
            *error = lastError();
        if (id > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), id, 0);
        return 0;
    }
    return id;
}

// Makes one status from two requests, first the job and then its queue. Without the job's state
// there is nothing to report and the result is nullopt; without the queue's answer the printer
// fields keep their defaults and the job's state still counts.
std::optional<JobStatus> jobStatus(const QString& printer, int jobId)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = uriFor("/jobs/%s", QByteArray::number(jobId)).toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                         "job-printer-state-message", "job-printer-state-reasons",
                                         "job-impressions-completed"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof wanted / sizeof *wanted), nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return std::nullopt;
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    if (ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE || !state) {
        ippDelete(response);
        return std::nullopt;
    }
    JobStatus st;
    // Counted from the driver's own page reports: how far a long run has got.
    if (ipp_attribute_t* done = ippFindAttribute(response, "job-impressions-completed", IPP_TAG_INTEGER))
        st.pagesDone = ippGetInteger(done, 0);
    switch (ippGetInteger(state, 0)) {
    case IPP_JSTATE_HELD: st.state = JobState::Held; break;
    case IPP_JSTATE_PROCESSING: st.state = JobState::Processing; break;
    case IPP_JSTATE_STOPPED: st.state = JobState::Stopped; break;
    case IPP_JSTATE_CANCELED: st.state = JobState::Canceled; break;
    case IPP_JSTATE_ABORTED: st.state = JobState::Aborted; break;
    case IPP_JSTATE_COMPLETED: st.state = JobState::Completed; break;
    // A pending job ends up here, and so does any state value not listed above.
    default: st.state = JobState::Pending; break;
    }
    // The printer's message at the job's end is the filter's or backend's own error; the
    // job's message is the scheduler's summary.
    st.reason = stringOf(response, "job-printer-state-message");
    if (st.reason.isEmpty())
        st.reason = stringOf(response, "job-state-message");
    if (st.reason.isEmpty()) {
        // Keywords that say why, not the ones that only say how far the job got.
        QStringList reasons = stringsOf(ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD));
        // With "job-printing" and "media-empty-error" given, only the second remains. If all are
        // progress keywords, the reason stays empty.
        reasons.removeIf([](const QString& r) {
            return r == QLatin1String("job-printing") || r == QLatin1String("job-incoming") || r == QLatin1String("job-queued")
                || r == QLatin1String("job-transforming") || r == QLatin1String("job-interpreting")
                || r == QLatin1String("processing-to-stop-point");
        });
        st.reason = reasons.join(QStringLiteral(", "));
    }
    ippDelete(response);
    if (const auto queue = queueState(printer)) {
        st.printerStopped = queue->stopped;
        // The queue's own message is preferred; without one its reason keywords are joined, as in
        // "media-empty, offline".
        st.printerReason = !queue->message.isEmpty() ? queue->message : queue->reasons.join(QStringLiteral(", "));
    }
    return st;
}

#else

bool available() { return false; }

bool readDriverFile(const QString&, PrinterInfo&) { return false; }

QStringList printerNames(QString* defaultName)
{
    if (defaultName)
        defaultName->clear();
    return {};
}

std::optional<PrinterInfo> printerInfo(const QString& name, QString* error, bool* notFound)
{
    // Nothing was asked of a print system, so the queue cannot be said to be missing.
    if (notFound)
        *notFound = false;
    if (error)
        *error = QStringLiteral("This build does not print through CUPS.");
    return std::nullopt;
}

int submit(const QString&, const JobDocument&, QString* error)
{
    if (error)
        *error = QStringLiteral("this build does not print through CUPS");
    return 0;
}

std::optional<JobStatus> jobStatus(const QString&, int) { return std::nullopt; }

#endif

PrintOutcome printOnQueue(const report::PreparedReport& report, const PrinterInfo& printer, PrintSettings settings,
                          const FollowOptions& follow)
{
    // An empty list means every page. It is filled in here, so printRun is given the pages by
    // number.
    if (settings.pages.empty())
        settings.pages = allPages(report);
    // printRun comes first and creates its jobs through submit; what it returns goes to
    // followJobs, which asks after them through jobStatus.
    return followJobs(printer, printRun(report, printer, settings, submit), jobStatus, follow);
}

PrintOutcome printOnQueue(const report::PreparedReport& report, const QString& queue, PrintSettings settings,
                          const FollowOptions& follow)
{
    PrintOutcome outcome;
    // When the lookup fails, its sentence is already in outcome.error and the function returns
    // before anything is submitted.
    const std::optional<PrinterInfo> printer = printerInfo(queue, &outcome.error);
    if (!printer)
        return outcome;
    return printOnQueue(report, *printer, std::move(settings), follow);
}

} // namespace printing::cups
