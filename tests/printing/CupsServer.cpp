/*
 * Runs a cupsd of its own for tests and talks to it through the command-line tools and libcups.
 * start() must succeed first: it makes the scratch folder, picks the port, writes the
 * configuration and waits for an answer, and the other methods build on that folder and port.
 * Queues are added with lpadmin and normally write to files under "out", while the job queries ask
 * libcups, which use() has pointed at this scheduler. Most failures come back as false with the
 * reason in `why`, often with the end of the scheduler's log.
 */
#include "CupsServer.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Replaces what the file held. A short write counts as a failure too, so a caller never goes on
// with half a configuration.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// Lets the kernel choose: binding to port 0 (sin_port is zero from the initialiser) assigns an
// unused port, and getsockname reads back which. The socket is closed before returning so that
// cupsd can bind the port itself. Returns 0 on failure, which start() checks for.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace

CupsServer::CupsServer() = default;

// Stops the scheduler while its folder still exists; the members go afterwards, FProcess before
// FDir, so the folder is removed last.
CupsServer::~CupsServer() { stop(); }

QString CupsServer::server() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }

// Needs the folder made by start(). A queue "tape" writes to out/tape.out; addQueue() and
// addQueueWithPpd() build the device address from this same path, so tests read where the queue
// writes.
QString CupsServer::outputFile(const QString& queue) const
{
    return FDir->filePath(QStringLiteral("out/%1.out").arg(queue));
}

QString CupsServer::errorLog() const
{
    // start() may fail before there is a folder, and its callers may still ask for the log.
    if (!FDir)
        return {};
    QFile f(FDir->filePath("log/error_log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The job and error lines, which say why a job failed.
    QStringList lines;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Keeps errors and job lines but drops the debug lines listing each filter's environment
        // and arguments, which would crowd out the reason for a failure.
        if (line.startsWith("E ") || (line.contains("[Job ") && !line.contains("envp[") && !line.contains("argv[")))
            lines << QString::fromUtf8(line);
    }
    // The last 60 lines at most: of 200 kept lines it starts at 140, of 12 at 0, as max() stops
    // the start from going negative.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join('\n');
}

bool CupsServer::start(QString* why)
{
    // /usr/sbin is often missing from an ordinary user's PATH, so the usual place is tried before
    // the search.
    const QString cupsd = QFileInfo::exists("/usr/sbin/cupsd") ? QStringLiteral("/usr/sbin/cupsd")
                                                                : QStandardPaths::findExecutable("cupsd");
    if (cupsd.isEmpty()) {
        *why = "cupsd is not installed (Debian package cups-daemon)";
        return false;
    }
    if (QStandardPaths::findExecutable("lpadmin").isEmpty()) {
        *why = "lpadmin is not installed (Debian package cups-client)";
        return false;
    }
    FDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tw-cups-XXXXXX");
    if (!FDir->isValid()) {
        *why = "no scratch folder";
        return false;
    }
    const QString root = FDir->path();
    // All but "out" and "ppd" are named in cups-files.conf below, so a change here must be made
    // there too. "out" takes the queues' output and "ppd" the driver files made by addSlowQueue().
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "out", "ppd"})
        QDir(root).mkpath(sub);
    // The scheduler runs filters as its own user (lp when started by root): they must reach
    // the scratch folder and write the output files.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The four hex digits stand for owner, user, group and other, and 7 is read, write and
    // execute. The filters' user has to create files in both folders, not just read them.
    const auto all = QFileDevice::Permissions(0x7777);
    QFile::setPermissions(root + "/out", all);
    QFile::setPermissions(root + "/tmp", all);

    FPort = freeLoopbackPort();
    if (FPort == 0) {
        *why = "no free loopback port";
        return false;
    }
    // The debug level is what puts the "[Job" lines into the log for errorLog(). Access is open
    // and no authentication is asked for, so lpadmin can add queues without a password prompt that
    // would hang the test.
    const QByteArray conf = QStringLiteral(
        "Listen 127.0.0.1:%1\n"
        "LogLevel debug\n"
        "WebInterface No\n"
        "Browsing No\n"
        "DefaultAuthType None\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n").arg(FPort).toUtf8();
    const QByteArray files = QStringLiteral(
        "FileDevice Yes\n"
        "ServerRoot %1\n"
        "RequestRoot %1/spool\n"
        "CacheDir %1/cache\n"
        "StateDir %1/state\n"
        "TempDir %1/tmp\n"
        "ErrorLog %1/log/error_log\n"
        "AccessLog %1/log/access_log\n"
        "PageLog %1/log/page_log\n"
        "Printcap %1/printcap\n").arg(root).toUtf8();
    if (!writeFile(root + "/cupsd.conf", conf) || !writeFile(root + "/cups-files.conf", files)) {
        *why = "cannot write the scheduler's configuration";
        return false;
    }

    FProcess.setProgram(cupsd);
    // "-f" keeps cupsd in the foreground. Otherwise it would fork away, and FProcess would no
    // longer hold the state and process id that signal() and stop() work with.
    FProcess.setArguments({"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test program die, the scheduler goes with it.
    FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FProcess.start();
    if (!FProcess.waitForStarted(10000)) {
        *why = "cupsd did not start: " + FProcess.errorString();
        return false;
    }
    // Done before waiting, so the environment and libcups already name this scheduler when start()
    // returns true.
    use();

    // Ready once it answers on its port.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // Checked on each turn, so a scheduler that rejects its configuration is reported at once
        // with its own output, not after the full 20 seconds.
        if (FProcess.state() != QProcess::Running) {
            *why = "cupsd stopped at once: " + QString::fromLocal8Bit(FProcess.readAll()) + errorLog();
            return false;
        }
        // A bare connection is enough as proof that it listens, so it is closed again straight
        // away. Each attempt may take 500 ms, and a refused one is followed by a 50 ms pause.
        http_t* http = httpConnect2("127.0.0.1", FPort, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 500, nullptr);
        if (http) {
            httpClose(http);
            return true;
        }
        QThread::msleep(50);
    }
    *why = "cupsd did not answer on " + server();
    return false;
}

void CupsServer::use() const
{
    // The variable reaches programs started later; the libcups call is for this process, where the
    // library may already have settled on a server. libcups keeps that choice per thread, so
    // another thread that queries jobs needs its own call.
    qputenv("CUPS_SERVER", server().toLatin1());
    cupsSetServer(server().toLatin1().constData());
    cupsSetEncryption(HTTP_ENCRYPTION_NEVER);
}

bool CupsServer::signal(int sig, QString* why)
{
    // Also guards the kill() below: without a running process the id is 0, and kill(0, sig) would
    // signal the test program's whole process group.
    if (FProcess.state() != QProcess::Running) {
        *why = "the scheduler is not running";
        return false;
    }
    if (::kill(pid_t(FProcess.processId()), sig) != 0) {
        *why = QStringLiteral("kill(%1) failed").arg(sig);
        return false;
    }
    // Meant for signals that end the scheduler. One it survives, such as a reload signal, counts
    // as a failure after 20 seconds.
    if (!FProcess.waitForFinished(20000)) {
        *why = QStringLiteral("the scheduler outlived signal %1").arg(sig);
        return false;
    }
    return true;
}

void CupsServer::stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // Asks first, so the scheduler can end its filters and close its files, and kills it only if
    // it is still there after 10 seconds. The last wait collects the killed process.
    FProcess.terminate();
    if (!FProcess.waitForFinished(10000)) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool CupsServer::runTool(const QString& program, const QStringList& args, QString* why)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for this tool alone, so it reaches this scheduler even when use() was last called on
    // another one.
    env.insert("CUPS_SERVER", server());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Covers a tool that cannot start, hangs for 60 seconds, crashes or reports an error. The exit
    // status is checked as well because the exit code means nothing after a crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program + " " + args.join(' ') + " failed: " + p.errorString() + " " + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool CupsServer::addQueue(const QString& name, const QString& model, const QStringList& defaults, QString* why,
                          const QString& device)
{
    // The order matters to lpadmin: "-E" after "-p" enables the queue and lets it accept jobs,
    // while before it the same option asks for encryption.
    QStringList args{"-p", name, "-E", "-v", device.isEmpty() ? "file://" + outputFile(name) : device, "-m", model};
    for (const QString& d : defaults)
        args << "-o" << d;
    return runTool("lpadmin", args, why);
}

bool CupsServer::addQueueWithPpd(const QString& name, const QString& ppdPath, const QStringList& defaults, QString* why)
{
    // "-P" hands over a driver file, where addQueue() uses "-m" to name a model from the
    // scheduler's list.
    QStringList args{"-p", name, "-E", "-v", "file://" + outputFile(name), "-P", ppdPath};
    for (const QString& d : defaults)
        args << "-o" << d;
    return runTool("lpadmin", args, why);
}

QByteArray CupsServer::driverFile(const QString& model, QString* why)
{
    // cups-driverd's own answer: "cat" prints the driver file of a model from the list.
    QProcess p;
    p.start("/usr/lib/cups/daemon/cups-driverd", {"cat", model});
    // The channels stay separate here, unlike in runTool(), so that warnings cannot get mixed into
    // the driver file; they are used for the failure text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *why = "cups-driverd cat " + model + " failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return p.readAllStandardOutput();
}

bool CupsServer::waitForJob(const QString& queue, int jobId, QString* why)
{
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        cups_job_t* jobs = nullptr;
        // Asks for jobs of all users and in all states. The default of active jobs alone would
        // lose the job at the moment it completes, and this loop would run until its deadline.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        bool found = false;
        for (int i = 0; i < n; ++i) {
            if (jobs[i].id == jobId) {
                state = jobs[i].state;
                found = true;
            }
        }
        cupsFreeJobs(n, jobs);
        // Has to come before the next test: completed (9) is also above stopped (6), so the other
        // way round a finished job would be reported as failed. A job not listed yet is simply
        // polled again.
        if (found && state == IPP_JSTATE_COMPLETED)
            return true;
        if (found && state >= IPP_JSTATE_STOPPED) {
            *why = QStringLiteral("job %1 on %2 ended in state %3\n%4").arg(jobId).arg(queue).arg(int(state)).arg(errorLog());
            return false;
        }
        QThread::msleep(100);
    }
    *why = QStringLiteral("job %1 on %2 did not finish\n%3").arg(jobId).arg(queue, errorLog());
    return false;
}

bool CupsServer::addSlowQueue(const QString& name, int pages, int intervalMs, int stallMs, QString* why)
{
    // Each wait is short and each tick writes to the scheduler, so the filter ends soon
    // after the scheduler does, even one killed without a word to its filters.
    const QString tick = QString::number(std::max(1, intervalMs / 10) / 1000.0, 'f', 3);   // seconds
    // A filter gets the job as a file in its sixth argument or else on standard input, and this
    // one reads it to the end first. "PAGE:" lines on standard error are what the scheduler counts
    // as printed pages. The stall is made of 0.1 s steps, so 3000 ms is 30 of them and less than
    // 100 ms is none.
    const QByteArray filter = QStringLiteral(
        "#!/bin/sh\n"
        "if [ -n \"$6\" ]; then cat \"$6\" > /dev/null; else cat > /dev/null; fi\n"
        "page=1\n"
        "while [ $page -le %1 ]; do\n"
        "  t=0; while [ $t -lt 10 ]; do sleep %2; echo \"DEBUG: page $page\" >&2; t=$((t+1)); done\n"
        "  echo \"PAGE: $page 1\" >&2\n"
        "  page=$((page+1))\n"
        "done\n"
        "t=0; while [ $t -lt %3 ]; do sleep 0.1; echo \"DEBUG: waiting\" >&2; t=$((t+1)); done\n"
        "echo slow-output\n")
        .arg(pages).arg(tick).arg(stallMs / 100).toUtf8();
    QDir(FDir->path()).mkpath("filters");
    const QString filterPath = FDir->filePath("filters/" + name);
    // The scheduler runs only filters that root owns and nobody else may change.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                      | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!writeFile(filterPath, filter) || !QFile::setPermissions(filterPath, mode)
        || !QFile::setPermissions(FDir->filePath("filters"), mode)) {
        *why = "cannot write the slow filter";
        return false;
    }
    // The cupsFilter2 line names the script by its full path and is what makes the scheduler run
    // it. The sizes are in points: 26 by 252 is about 9 by 89 mm, and custom lengths go up to
    // 10000.
    const QByteArray ppd = QStringLiteral(
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"SLOW.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Slow)\"\n"
        "*ModelName: \"Slow tape printer\"\n*ShortNickName: \"Slow tape printer\"\n*NickName: \"Slow tape printer\"\n"
        "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
        "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*cupsFilter2: \"application/vnd.cups-pdf application/vnd.cups-raster 0 %1\"\n"
        "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: tz-9\n"
        "*PageSize tz-9/9 mm tape: \"<</PageSize[26 252]>>setpagedevice\"\n*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: tz-9\n"
        "*PageRegion tz-9/9 mm tape: \"<</PageSize[26 252]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: tz-9\n*ImageableArea tz-9: \"0 0 26 252\"\n"
        "*DefaultPaperDimension: tz-9\n*PaperDimension tz-9: \"26 252\"\n"
        "*VariablePaperSize: True\n*MaxMediaWidth: \"100\"\n*MaxMediaHeight: \"10000\"\n*HWMargins: 0 0 0 0\n"
        "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]>>setpagedevice\"\n"
        "*ParamCustomPageSize Width: 1 points 20 100\n*ParamCustomPageSize Height: 2 points 36 10000\n"
        "*ParamCustomPageSize WidthOffset: 3 points 0 0\n*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
        "*ParamCustomPageSize Orientation: 5 int 0 0\n"
        "*OpenUI *AutoCut/Auto Cut: Boolean\n*OrderDependency: 20 AnySetup *AutoCut\n*DefaultAutoCut: True\n"
        "*AutoCut True/Yes: \"\"\n*AutoCut False/No: \"\"\n*CloseUI: *AutoCut\n").arg(filterPath).toUtf8();
    const QString ppdPath = FDir->filePath("ppd/" + name + ".ppd");
    if (!writeFile(ppdPath, ppd)) {
        *why = "cannot write the slow driver file";
        return false;
    }
    // With this policy a failed job is aborted, not retried and not left blocking the queue, so
    // waitForJob() sees an end state.
    return addQueueWithPpd(name, ppdPath, {"printer-error-policy=abort-job"}, why);
}

int CupsServer::jobState(int jobId) const
{
    cups_job_t* jobs = nullptr;
    // No queue name means the jobs of all queues. If the query fails the count is not positive,
    // the loop is skipped and the result stays 0.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < n; ++i) {
        if (jobs[i].id == jobId)
            state = int(jobs[i].state);
    }
    cupsFreeJobs(n, jobs);
    return state;
}

QString CupsServer::jobAttribute(int jobId, const QByteArray& name, QStringList* names) const
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI] = "";
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", FPort, "/jobs/%d", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest frees the request itself, so only the response is deleted below.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return {};
    QString value;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* n = ippGetName(a);
        // Separators between attribute groups have no name.
        if (!n)
            continue;
        // The loop does not stop at a match, so `names` gets the complete list even when the value
        // is found early.
        if (names)
            *names << QString::fromUtf8(n);
        if (name == n) {
            char text[1024] = "";
            ippAttributeString(a, text, sizeof text);
            value = QString::fromUtf8(text);
        }
    }
    ippDelete(response);
    return value;
}

int CupsServer::lastJob() const
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int i = 0; i < n; ++i)
        last = std::max(last, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return last;
}

std::vector<int> CupsServer::jobsAfter(const QString& queue, int afterId) const
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        if (jobs[i].id > afterId)
            out.push_back(jobs[i].id);
    }
    cupsFreeJobs(n, jobs);
    // Sorted here so that callers get rising ids whatever order the scheduler lists the jobs in.
    std::sort(out.begin(), out.end());
    return out;
}
