/*
 * Tests the curve comparison helpers on pictures built from hand-made records. It checks how a
 * reference run is aligned to the current run and shifted, and how cursor readings and differences
 * are taken between stored records. It also checks how a reference picture is read from another
 * data file, or refused with a reason, and how a file:picture argument is parsed. Curves come from
 * TPictureCurves::Build and files from DataFileOf, so every expected number follows from the
 * records alone.
 */
#include "core/livedata/TDataFile.h"
#include "core/view/TCurveCompare.h"

#include "DataFileBytes.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Values are chosen to be traceable: ActualValue lies 200 below the set point and SolenoidValue
// equals the time count. A record at count 38 with set point 800 therefore reads 0.8 and 0.6, and
// its solenoid value is 38.
TDataRecord Rec(int runTime, quint8 signals = 0, int setPoint = 0, int kind = TDataRecord::Sample) {
    TDataRecord r;
    r.Kind = kind;
    r.RunTime = static_cast<std::int16_t>(runTime);
    r.Signals = signals;
    r.SetPoint = static_cast<std::int16_t>(setPoint);
    r.ActualValue = static_cast<std::int16_t>(setPoint - 200);
    r.SolenoidValue = static_cast<std::int16_t>(runTime);
    r.InverterValue = 7;
    return r;
}

using CurveCompare::Align;

// The current run starts its travel at 1 s; references start at 0.5 s, never, or not at time 0.
TEST(CurveCompareTest, AReferenceLinesUpAtItsStartOrAtItsFirstChangeOfTheTravelSignals) {
    // The current run's travel signals first change at count 180, and 180 / 180 s is 1000 ms, so
    // every FirstChange case must land its own first change there.
    const TPictureCurves current =
        TPictureCurves::Build({Rec(0, 0x00), Rec(90, 0x00), Rec(180, 0x01), Rec(360, 0x02), Rec(540, 0x00)});
    struct Case {
        const char* name;
        std::vector<TDataRecord> reference;
        Align align;
        double offsetMs;
    };
    // Worked offsets: the first reference changes at count 90 (500 ms), so it moves by 1000 - 500
    // = 500. The inspection run first changes K1..K4 at count 36 (200 ms), giving 800. The late
    // reference's first record, at count 36 (200 ms), is brought back to the current start by
    // -200.
    const Case cases[] = {
        {"start", {Rec(0, 0x00), Rec(90, 0x04), Rec(270, 0x00)}, Align::Start, 0},
        {"first change 0.5 s later in the current run",
         {Rec(0, 0x00), Rec(90, 0x04), Rec(270, 0x00)},
         Align::FirstChange,
         500},
        // K5..K8 are no travel command: the change of K1..K4 counts.
        {"inspection before travel",
         {Rec(0, 0x10), Rec(18, 0x10), Rec(36, 0x11), Rec(72, 0x00)},
         Align::FirstChange,
         800},
        {"a reference that never changes lies at its start", {Rec(0, 0x01), Rec(180, 0x01)}, Align::FirstChange, 0},
        {"a reference that starts late", {Rec(36, 0x00), Rec(90, 0x01)}, Align::Start, -200},
        {"an empty reference", {}, Align::FirstChange, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPictureCurves reference = TPictureCurves::Build(c.reference);
        const double offset = CurveCompare::AlignmentOffsetMs(current, reference, c.align);
        EXPECT_DOUBLE_EQ(offset, c.offsetMs);
        // Every point of the reference moves by the offset, stored records and filled points alike.
        const TPictureCurves moved = CurveCompare::Shifted(reference, offset);
        ASSERT_EQ(moved.RecordX.size(), reference.RecordX.size());
        for (std::size_t i = 0; i < moved.RecordX.size(); ++i) {
            EXPECT_DOUBLE_EQ(moved.RecordX[i], reference.RecordX[i] + c.offsetMs);
        }
        for (int s = 0; s < Curves::SeriesCount; ++s) {
            ASSERT_EQ(moved.Analog[std::size_t(s)].size(), reference.Analog[std::size_t(s)].size());
            for (qsizetype i = 0; i < moved.Analog[std::size_t(s)].size(); ++i) {
                EXPECT_DOUBLE_EQ(moved.Analog[std::size_t(s)][i].x(), reference.Analog[std::size_t(s)][i].x() + offset);
                EXPECT_EQ(moved.Analog[std::size_t(s)][i].y(), reference.Analog[std::size_t(s)][i].y());
            }
        }
        // The check applies only when the reference has a travel change at all, shown by a
        // non-negative record index; that record must then sit at 1000 ms, on the current run's
        // first change.
        if (c.align == Align::FirstChange && CurveCompare::FirstTravelChange(reference) >= 0) {
            EXPECT_DOUBLE_EQ(moved.RecordX[std::size_t(CurveCompare::FirstTravelChange(reference))], 1000);
        }
    }
}

// Counts 0, 1, 2 and 38: a gap of 200 ms the curves fill, but cursors step over records only.
TEST(CurveCompareTest, CursorsStandOnRecordsAndMeasureRecordsSecondsAndValuesBetweenThem) {
    // Count 38 is 36 counts (200 ms) after count 2, so Build fills that gap with points, but
    // Records keeps only the four stored records, and these are what the cursors index.
    const TPictureCurves run =
        TPictureCurves::Build({Rec(0, 0x01, 1000), Rec(1, 0x01, 1500), Rec(2, 0x03, 2000), Rec(38, 0x02, 800)});
    ASSERT_EQ(run.Records.size(), 4u);

    const auto b = CurveCompare::ReadingAt(run, 3);
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->TimeS, 38 / 180.0);
    EXPECT_DOUBLE_EQ(b->Values[0], 0.8);
    EXPECT_DOUBLE_EQ(b->Values[1], 0.6);
    EXPECT_EQ(b->Signals, 0x02);

    // From record 1 to record 3 the records lie two apart and 37 counts apart (37/180 s). The set
    // point falls from 1500 to 800 mV, and the solenoid value, which equals the count, rises by 38
    // - 1.
    const auto between = CurveCompare::Difference(run, 1, 3);
    ASSERT_TRUE(between);
    EXPECT_EQ(between->Records, 2);
    EXPECT_DOUBLE_EQ(between->Seconds, 37 / 180.0);
    EXPECT_DOUBLE_EQ(between->Differences[0], 0.8 - 1.5);
    EXPECT_DOUBLE_EQ(between->Differences[3], (38 - 1) / 1000.0);
    // B before A reads the other way round.
    EXPECT_EQ(CurveCompare::Difference(run, 3, 1)->Records, -2);
    EXPECT_DOUBLE_EQ(CurveCompare::Difference(run, 3, 1)->Seconds, -37 / 180.0);

    // Arrow keys: one record a step, held inside the run; nothing to stand on in an empty run.
    EXPECT_EQ(CurveCompare::Moved(run, 2, 1), 3);
    EXPECT_EQ(CurveCompare::Moved(run, 3, 1), 3);
    EXPECT_EQ(CurveCompare::Moved(run, 0, -1), 0);
    EXPECT_EQ(CurveCompare::Moved(run, -1, 1), 1);
    // Even a step of the largest int ends on the last record, index 3, rather than past the end.
    EXPECT_EQ(CurveCompare::Moved(run, 1, 2147483647), 3);
    // An empty picture has no record to stand on, so the result is -1 whatever the start and step.
    EXPECT_EQ(CurveCompare::Moved(TPictureCurves(), 0, 1), -1);
    EXPECT_FALSE(CurveCompare::ReadingAt(run, 4));
    EXPECT_FALSE(CurveCompare::Difference(run, -1, 2));
}

TEST(CurveCompareTest, AReferenceIsReadFromAnotherDataFileOrRefusedWithAReason) {
    TempTree tree;
    std::vector<TDataRecord> second{Rec(0, 0x01, 3000, TDataRecord::RunStart), Rec(180, 0x02, 5000), Rec(360, 0x00, 0)};
    second[0].StartDate = 46366; // 10 December 2026
    second[0].StartTime = 5000000;
    // The file holds two pictures: index 0 is a lone RunStart record without a start stamp, and
    // index 1 holds the three records. ReadReference takes the index from zero, while its messages
    // count from one, so index 2 reads "no picture 3 (1 ... 2)".
    const QString file = tree.Write("other.dat", DataFileOf({{Rec(0, 0x04, 0, TDataRecord::RunStart)}, second}));
    QString error;
    const auto reference = CurveCompare::ReadReference(file, 1, error);
    ASSERT_TRUE(reference) << error.toStdString();
    EXPECT_EQ(reference->FileName, file);
    EXPECT_EQ(reference->Picture, 1);
    EXPECT_EQ(reference->Records.size(), 3u);
    EXPECT_EQ(reference->Start.date(), QDate(2026, 12, 10));
    EXPECT_EQ(DataFile::Figures(reference->Records).PeakDemandV, 5.0);
    // The first picture has no start stamp: no date is made up for it.
    EXPECT_FALSE(CurveCompare::ReadReference(file, 0, error)->Start.isValid());

    // A file that begins with the SQLite header and is padded to 6000 bytes gets its name and ": "
    // pinned only; the folder named like a data file and the missing path give their own reasons.
    tree.Write("sets.db", QByteArray("SQLite format 3\0", 16) + QByteArray(6000, '\0'));
    QDir().mkpath(tree.Path("folder.dat"));
    const struct {
        QString fileName;
        int picture;
        QString message;
    } refusals[] = {
        {file, 2, file + ": no picture 3 (1 ... 2)"},
        {file, -1, file + ": no picture 0 (1 ... 2)"},
        {tree.Path("sets.db"), 0, tree.Path("sets.db") + ": "},
        {tree.Path("folder.dat"), 0, tree.Path("folder.dat") + " is not a regular file"},
        {tree.Path("missing.dat"), 0, tree.Path("missing.dat") + " cannot be opened"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.fileName.toStdString());
        error.clear();
        EXPECT_FALSE(CurveCompare::ReadReference(r.fileName, r.picture, error));
        // Only the start of the message is fixed, so the reason that follows may be worded freely.
        EXPECT_TRUE(error.startsWith(r.message)) << error.toStdString();
    }
}

TEST(CurveCompareTest, AReferenceArgumentNamesAFileAndAPictureCountedFromOne) {
    const struct {
        const char* text;
        bool ok;
        const char* file;
        int picture;
    } cases[] = {
        {"runs.dat:2", true, "runs.dat", 2},
        {"C:/lift/old:runs.dat:12", true, "C:/lift/old:runs.dat", 12},
        {"runs.dat", false, "", 0},
        {"runs.dat:", false, "", 0},
        {"runs.dat:0", false, "", 0},
        {"runs.dat:-1", false, "", 0},
        {"runs.dat:2x", false, "", 0},
        {":3", false, "", 0},
        {"runs.dat:99999999999", false, "", 0},
    };
    // The split is at the last colon, so a drive letter or a colon inside the name stays with the
    // file. The picture must be a whole number of at least 1 that fits an int, and the file part
    // must not be empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString file;
        int picture = 0;
        EXPECT_EQ(CurveCompare::ParseReferenceArgument(QString::fromLatin1(c.text), file, picture), c.ok);
        if (c.ok) {
            EXPECT_EQ(file, QString::fromLatin1(c.file));
            EXPECT_EQ(picture, c.picture);
        }
    }
}

} // namespace
