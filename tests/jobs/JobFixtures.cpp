/*
 * Builds the job that the job tests share: thirteen runs in a fixed order, with a schedule on the
 * first. Each record passes through the local add, which turns it into a run with makeRun, gives
 * it a fixed time and appends it. The tests pick runs by position and replace exact pieces of the
 * serialized text, so the order and many of the values are part of what they check. A run put in
 * the middle would shift those positions, and one at the end still changes the expected count of
 * 13.
 */
#include "JobFixtures.h"

#include <QTimeZone>

using namespace jobs;

TJob everyKindJob()
{
    TJob job;
    const auto add = [&](TJobRecord record) {
        TJobRun run = makeRun(std::move(record));
        // The time depends on how many runs are already in the job, so it has to be set before
        // push_back. The first run gets 05:06:07 UTC and the second 05:07:07, and
        // test_job_file.cpp searches for both as text.
        run.made = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).addSecs(qint64(job.runs.size()) * 60);
        job.runs.push_back(std::move(run));
    };
    TRec_SimpleLabels simple;
    // An umlaut, quotes, a tab, a euro sign and an empty line test the escaping and the encoding.
    // The empty line counts as a label too: the listing test expects 3 labels for this run.
    simple.Lines = {QStringLiteral("P01"), QStringLiteral("Pöl \"2\"\t\u20AC"), QString()};
    simple.PrintEnds = 1;
    simple.TextMargin = 3;
    simple.Code = 0;
    simple.Series = {QStringLiteral("X-7"), 5, -2};
    add(simple);
    TRec_CableWrap wrap;
    wrap.Texts = QStringLiteral("W1\nW2\tSECOND");
    wrap.Diameter = 7.25;
    wrap.Overlap = 4.5;
    wrap.Tape = 1;
    add(wrap);
    TRec_PatchPanel panel;
    panel.Numbered = false;
    panel.PortTexts = QStringLiteral("A\nB\tb\nC");
    panel.Count = 3;
    panel.Pitch = 12.5;
    panel.Group = 2;
    panel.GroupGap = 1.5;
    panel.Lead = 2;
    panel.Tail = 0.25;
    panel.Tape = 1;
    add(panel);
    TCableFlagsRun flags;
    flags.entries.push_back({QStringLiteral("ODF1-01"), QStringLiteral("SW2-48"), QStringLiteral("Both"), 8, 2, true});
    flags.entries.push_back({QStringLiteral("ODF1-02"), QStringLiteral("SW2-47"), QStringLiteral("Point B"), 6, 1, false});
    add(flags);
    TRec_E1sGeneral e1;
    e1.SysName = QStringLiteral("SDH1");
    e1.SysPos = QStringLiteral("R3");
    e1.TotalPorts = 16;
    e1.BlockType = 2;
    add(e1);
    TTieCableRun tie;
    tie.rec.RackA = QStringLiteral("MDF");
    tie.rec.RackB = QStringLiteral("DDF");
    tie.rec.CableName = QStringLiteral("TC7");
    tie.rec.NumTies = 3;
    tie.rec.BlockType = 1;
    tie.firstTie = 4;
    add(tie);
    TRec_MartisSubs martis;
    martis.Node = QStringLiteral("N1");
    martis.MdfPos = QStringLiteral("V12");
    martis.NumTies = 10;
    add(martis);
    TRec_3MDrawer drawer;
    drawer.StacA = QStringLiteral("ST-A");
    drawer.StacB = QStringLiteral("ST-B");
    drawer.RemStac = QStringLiteral("REM");
    drawer.Distance = 123456;
    drawer.EndPointInfo = false;
    add(drawer);
    TRec_IFC ifc;
    ifc.RackA = QStringLiteral("RA");
    ifc.RackB = QStringLiteral("RB");
    ifc.Route = rB;
    ifc.FaceA = 3;
    add(ifc);
    TRec_Tails tails;
    tails.Traffic = QStringLiteral("TRAFFIC");
    tails.SysSys = QStringLiteral("S1");
    tails.SysRem = QStringLiteral("S2");
    tails.Sys3M = QStringLiteral("M1");
    tails.Rem3M = QStringLiteral("M2");
    tails.EquipType = QStringLiteral("ADM");
    tails.FirstPort = 1;
    tails.Swapped = true;
    add(tails);
    TRec_ATN atn;
    atn.NodeID = QStringLiteral("ATN-1");
    atn.NodeIP = QStringLiteral("10.0.0.1");
    add(atn);
    TRec_NG ng;
    ng.NodeID = QStringLiteral("NG-1");
    ng.NodeIP = QStringLiteral("10.0.0.2");
    ng.ManIP = QStringLiteral("10.1.0.2");
    ng.Mask = QStringLiteral("255.255.255.0");
    add(ng);
    TRec_SASD sasd;
    sasd.NodeID = QStringLiteral("SAS-1");
    sasd.NodeIP = QStringLiteral("10.0.0.3");
    sasd.VLAN = 12;
    add(sasd);

    TJobSchedule s;
    s.columns = {QStringLiteral("Label"), QStringLiteral("Note")};
    // A row needs one cell for each column, so the missing note of P02 is an empty cell and is not
    // left out.
    s.rows = {{QStringLiteral("P01"), QStringLiteral("a")}, {QStringLiteral("P02"), QString()}};
    s.mapping = {{QStringLiteral("Labels"), QStringLiteral("Label")}};
    job.runs.front().schedule = s;
    return job;
}
