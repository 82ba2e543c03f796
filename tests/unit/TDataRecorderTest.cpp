/*
 * Unit tests drive a TDataRecorder through scripted lines on a manual clock, then check its
 * in-memory header, the data file on disk, listener events and feedback messages. The fixture
 * queues ScriptedLine objects, and the factory lambda in Start hands the front one to the recorder
 * each time it starts a receiver. Each line's shared state stays in m_shared, so a test can still
 * see whether the line was closed, or resume it after a hang. Events gathers callbacks under a
 * mutex and Eventually polls for them in real time. Test files are built with the header and
 * record encoders and read back with DiskHeader or DataFile::Inspect.
 */
#include "RecordingFeedback.h"
#include "ScriptedLine.h"
#include "TempTree.h"

#include "TLiveDataGenerator.h"
#include "core/base/DayNumber.h"
#include "core/livedata/TDataRecorder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <sys/resource.h>
#include <thread>

namespace {

// Frame i carries 100*i, 90*i and 4*i in its first three values, so Frames(3) gives frames
// starting 0, 100, 200; the other arguments are the same for every frame.
QByteArray Frames(int count, quint8 signals = 0x03) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += TLiveDataGenerator::Frame(qint16(100 * i), qint16(90 * i), qint16(4 * i), 7, 0, signals);
    }
    return bytes;
}

// Waits (briefly, in real time) for what another thread is doing.
template <typename Condition> bool Eventually(Condition condition) {
    // Polls at most 10000 times with 1 ms sleeps, about ten seconds in all. The final call returns
    // the condition as it stands at the end, so a success that arrives on the last wait still
    // counts.
    for (int i = 0; i < 10000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Collects the recorder's listener callbacks. Every member is read and written under m_lock, and
// each getter returns a copy, so a test reads a snapshot while the recorder's thread goes on
// appending.
class Events : public TRecorderListener {
public:
    // Picture numbers and file names are appended together, so Files()[i] names the file in which
    // Completed()[i] was finished.
    void PictureCompleted(int picture, const TDataFileHeader&, const QString& file) override {
        std::lock_guard lock(m_lock);
        m_completed.push_back(picture);
        m_files.push_back(file);
    }
    // Each pair holds the path the full file was saved under and the path in which recording
    // continues.
    void FileFull(const QString& saved, const QString& continuingIn) override {
        std::lock_guard lock(m_lock);
        m_full.emplace_back(saved, continuingIn);
    }
    std::vector<int> Completed() const {
        std::lock_guard lock(m_lock);
        return m_completed;
    }
    std::vector<std::pair<QString, QString>> Full() const {
        std::lock_guard lock(m_lock);
        return m_full;
    }
    QStringList Files() const {
        std::lock_guard lock(m_lock);
        return m_files;
    }

private:
    mutable std::mutex m_lock;
    std::vector<int> m_completed;
    QStringList m_files;
    std::vector<std::pair<QString, QString>> m_full;
};

class TDataRecorderTest : public ::testing::Test {
protected:
    // The default setup records into DataFile.dat in the temp tree and copies full files into the
    // tree's root. FeedView is off here; the test that reads Output() turns it on.
    TRecorderSetup MakeSetup() {
        TRecorderSetup setup;
        setup.DataFilePath = m_dir.Path("DataFile.dat");
        setup.CopyDirectory = m_dir.Path();
        setup.FeedView = false;
        return setup;
    }
    // Each receiver the recorder starts listens on the next scripted line.
    ScriptedLine& AddLine() {
        // The line moves into the recorder when Start's factory pops it, so its shared state is
        // kept separately for later checks such as Closed or Resume.
        m_lines.push_back(std::make_unique<ScriptedLine>(m_clock));
        m_shared.push_back(m_lines.back()->State());
        return *m_lines.back();
    }
    // Every receiver the recorder starts takes one queued line from the front of m_lines. A test
    // must therefore queue one line per start; the StopReceiver test queues two.
    std::unique_ptr<TDataRecorder> Start(TRecorderSetup setup) {
        return std::make_unique<TDataRecorder>(
            std::move(setup), m_feedback, m_clock,
            [this] {
                std::unique_ptr<TLiveLine> line = std::move(m_lines.front());
                m_lines.pop_front();
                return line;
            },
            &m_events);
    }
    // A failed open is reported with the path. Inspect's error text is dropped, and an empty
    // optional means the file was not read as a data file.
    std::optional<TDataFileScan> Scan(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QString error;
        return DataFile::Inspect(file, error);
    }
    // Reads only the header bytes. A file shorter than a header gives a default header, so a test
    // can compare without decoding partial bytes.
    TDataFileHeader DiskHeader(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray raw = file.read(TDataFileHeader::Size);
        return raw.size() == TDataFileHeader::Size
                   ? TDataFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(raw.constData()))
                   : TDataFileHeader();
    }
    // A data file of `pictures` one-record pictures.
    QString WriteFile(const QString& name, int pictures) {
        // Picture k is one RunStart record at OffsetOfRecord(k) with count 1. For pictures = 2 the
        // table is {Offset(0),1},{Offset(1),1} and both counts are 2.
        TDataFileHeader h;
        QByteArray bytes(TDataFileHeader::Size, '\0');
        for (int k = 0; k < pictures; ++k) {
            h.PictureTable[std::size_t(k)] = {int(TDataFileHeader::OffsetOfRecord(k)), 1};
            QByteArray record(TDataRecord::Size, '\0');
            TDataRecord r;
            r.Kind = TDataRecord::RunStart;
            r.Encode(reinterpret_cast<std::uint8_t*>(record.data()));
            bytes += record;
        }
        h.PictureCount = h.RecordCount = pictures;
        // The header goes into the zero-filled leading bytes last, after the table and counts are
        // complete.
        h.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
        return m_dir.Write(name, bytes);
    }

    TempTree m_dir;
    ManualClock m_clock;
    RecordingFeedback m_feedback;
    Events m_events;
    std::deque<std::unique_ptr<ScriptedLine>> m_lines;
    std::vector<std::shared_ptr<ScriptedLine::Shared>> m_shared;
};

TEST_F(TDataRecorderTest, RunsBecomePicturesAndEveryClosedPictureIsOnTheDisk) {
    // The recorder sees a silence, a run of four frames, a silence, a run of three frames, and
    // then a line that hangs, so the second run stays open.
    AddLine().Silence().Bytes(Frames(4)).Silence().Bytes(Frames(3)).Hang();
    auto recorder = Start(MakeSetup());
    const QString path = m_dir.Path("DataFile.dat");
    EXPECT_EQ(recorder->InitialPictureCount(), 0);
    // Listeners are told once the batch is written: wait for both.
    ASSERT_TRUE(Eventually([&] { return recorder->Header().RecordCount == 9 && !m_events.Completed().empty(); }));

    // The gap record of a silent start belongs to no picture; a run of 4 frames is a picture of 5
    // records starting at its kind-1 record; the running third picture is on the disk as started.
    TDataFileHeader expected;
    expected.RecordCount = 9;
    expected.PictureCount = 2;
    // Record 0 is the opening gap. Records 1 to 5 are the four frames and the gap that closed
    // them. Records 6 to 8 are the three frames still running, giving 1 + 5 + 3 = 9 records.
    expected.PictureTable[0] = {int(TDataFileHeader::OffsetOfRecord(1)), 5};
    expected.PictureTable[1] = {int(TDataFileHeader::OffsetOfRecord(6)), 3};
    EXPECT_EQ(recorder->Header(), expected);
    EXPECT_EQ(m_events.Completed(), std::vector<int>{0});
    const TDataFileHeader onDisk = DiskHeader(path);
    EXPECT_EQ(onDisk.PictureCount, 2);
    EXPECT_EQ(onDisk.PictureTable[0], expected.PictureTable[0]);
    // Only the offset of the running picture is compared, because its count on disk is the one
    // written when it began, not the 3 held in memory.
    EXPECT_EQ(onDisk.PictureTable[1].Offset, expected.PictureTable[1].Offset);

    // After Stop the whole disk header, counts of the running picture included, matches memory.
    recorder->Stop();
    EXPECT_EQ(DiskHeader(path), expected);
    // The clock moves on before destruction, so the ClosedAt stamp checked below can only come
    // from the reset, not from Stop.
    m_clock.Advance(60'000);
    const QDateTime closing = m_clock.Now();
    recorder.reset();
    TDataFileHeader closed = DiskHeader(path);
    EXPECT_DOUBLE_EQ(closed.ClosedAt, DayNumber::Of(closing));
    // Zeroing the stamp lets the remaining fields be compared with expected, which matched the
    // disk while ClosedAt was still unset.
    closed.ClosedAt = 0;
    EXPECT_EQ(closed, expected);
    // The file ends exactly after record 9, with no stray bytes past the last whole record.
    EXPECT_EQ(QFileInfo(path).size(), TDataFileHeader::OffsetOfRecord(9));
    EXPECT_TRUE(m_shared[0]->Closed);
}

TEST_F(TDataRecorderTest, TemporaryFileWithoutPicturesIsReusedEmptyUnlessItsRecordsHoldARun) {
    // Builds a zeroed header, one record per kind, and a 5-byte tail that is no whole record.
    const auto fileWith = [&](std::vector<int> kinds) {
        QByteArray bytes(TDataFileHeader::Size, '\0');
        for (int kind : kinds) {
            TDataRecord r;
            r.Kind = kind;
            QByteArray raw(TDataRecord::Size, '\0');
            r.Encode(reinterpret_cast<std::uint8_t*>(raw.data()));
            bytes += raw;
        }
        return bytes + QByteArray(5, '\x01'); // and a partial record
    };
    const struct {
        std::vector<int> Kinds;
        int Pictures;
        qint64 Size;
    } cases[] = {
        {{2, 0}, 0, TDataFileHeader::Size},
        {{2, 1, 0, 2}, 1, TDataFileHeader::OffsetOfRecord(4)},
    };
    for (const auto& c : cases) {
        m_dir.Write("DataFile.dat", fileWith(c.Kinds));
        // Pushed directly rather than through AddLine, since nothing in m_shared is needed for
        // this line.
        m_lines.push_back(std::make_unique<ScriptedLine>(m_clock, false)); // nothing is recorded
        auto recorder = Start(MakeSetup());
        EXPECT_EQ(recorder->InitialPictureCount(), c.Pictures);
        recorder->Stop();
        EXPECT_EQ(QFileInfo(m_dir.Path("DataFile.dat")).size(), c.Size);
        EXPECT_EQ(DiskHeader(m_dir.Path("DataFile.dat")).PictureCount, c.Pictures);
    }
}

TEST_F(TDataRecorderTest, OpenFileOfAMissingFileTellsTheUserAndKeepsTheCurrentFile) {
    AddLine().Bytes(Frames(2)).Silence().Hang();
    auto recorder = Start(MakeSetup());
    ASSERT_TRUE(Eventually([&] { return recorder->Header().RecordCount == 3; }));
    const TDataFileHeader before = recorder->Header();
    // The sentinel -7 shows that a failed OpenFile leaves the out-parameter untouched.
    int pictures = -7;
    const QString missing = m_dir.Path("nowhere/Run.dat");
    EXPECT_FALSE(recorder->OpenFile(missing, pictures));
    EXPECT_EQ(pictures, -7);
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Warning);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Test 1");
    EXPECT_EQ(m_feedback.Messages[0].Text, "Error Open File : \r" + missing + "\r(No such file or directory)");
    // The recorder keeps its current file name and header after the refusal.
    EXPECT_EQ(recorder->FileName(), m_dir.Path("DataFile.dat"));
    EXPECT_EQ(recorder->Header(), before);

    // A file that is not a data file is refused the same way, and left as it was.
    const QString text = m_dir.Write("notes.dat", "hello");
    EXPECT_FALSE(recorder->OpenFile(text, pictures));
    EXPECT_EQ(m_feedback.Messages.back().Text, "File Format is not valid : \r" + text);
    EXPECT_EQ(m_dir.Read("notes.dat"), "hello");
}

TEST_F(TDataRecorderTest, OpenFileWhileCollectingAppendsTheNextRunsToThatFile) {
    const QString other = WriteFile("Earlier.dat", 2);
    // The first run of two frames ends in a silence and completes. The hang holds back the second
    // run until Resume, which comes after OpenFile has switched files.
    AddLine().Bytes(Frames(2)).Silence().Hang().Bytes(Frames(3)).Silence();
    auto recorder = Start(MakeSetup());
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 1; }));
    int pictures = 0;
    ASSERT_TRUE(recorder->OpenFile(other, pictures));
    EXPECT_EQ(pictures, 2);
    ScriptedLine::Resume(*m_shared[0]);
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 2; }));
    // The resumed run is picture 2 because Earlier.dat already holds pictures 0 and 1.
    EXPECT_EQ(m_events.Completed().back(), 2);
    recorder.reset();

    const auto scan = Scan(other);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->RecoveredRecords, 0);
    EXPECT_EQ(scan->Header.PictureCount, 3);
    // The two one-record pictures take records 0 and 1, so the new picture starts at record 2. It
    // has 4 records: three frames and the closing gap.
    EXPECT_EQ(scan->Header.PictureTable[2], (TPictureEntry{int(TDataFileHeader::OffsetOfRecord(2)), 4}));
    // The first run stays behind in DataFile.dat as that file's only picture.
    EXPECT_EQ(Scan(m_dir.Path("DataFile.dat"))->Header.PictureCount, 1);
}

TEST_F(TDataRecorderTest, SaveCopyWhileRecordingCarriesTheHeaderOfWhatWasRecordedSoFar) {
    AddLine().Bytes(Frames(5)).Hang();
    auto recorder = Start(MakeSetup());
    ASSERT_TRUE(Eventually([&] { return recorder->Header().RecordCount == 5; }));
    // Mid-run, the disk knows the picture only as it started.
    EXPECT_EQ(DiskHeader(m_dir.Path("DataFile.dat")).PictureTable[0].Count, 1);
    const QString copy = m_dir.Path("Copy.dat");
    // SaveCopy writes the header from memory, so the copy counts all five records of the open run
    // even though the disk header still says 1.
    ASSERT_TRUE(recorder->SaveCopy(copy));
    const auto scan = Scan(copy);
    ASSERT_TRUE(scan);
    // Zero recovered records means the copy's header accounts for every record in it.
    EXPECT_EQ(scan->RecoveredRecords, 0);
    EXPECT_EQ(scan->Header, recorder->Header());
    EXPECT_EQ(QFileInfo(copy).size(), TDataFileHeader::OffsetOfRecord(5));
}

TEST_F(TDataRecorderTest, StopReceiverRecordsAMarkerAndStartReceiverListensAgain) {
    AddLine().Bytes(Frames(3)).Hang();
    // A second line is queued for StartReceiver; its two frames and silence become picture 1 with
    // 3 records.
    AddLine().Bytes(Frames(2)).Silence().Hang();
    auto recorder = Start(MakeSetup());
    ASSERT_TRUE(Eventually([&] { return recorder->Header().RecordCount == 3; }));
    // Stopping closes the first line while its run of three frames is still open.
    recorder->StopReceiver();
    EXPECT_FALSE(recorder->ReceiverPresent());
    EXPECT_TRUE(m_shared[0]->Closed);
    recorder->StartReceiver();
    EXPECT_TRUE(recorder->ReceiverPresent());
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 1; }));
    recorder->Stop();
    const auto scan = Scan(m_dir.Path("DataFile.dat"));
    ASSERT_TRUE(scan);
    // The marker (time count 0) joins the first picture and ends its drawing.
    EXPECT_EQ(scan->Header.PictureTable[0].Count, 4);
    QFile file(m_dir.Path("DataFile.dat"));
    file.open(QIODevice::ReadOnly);
    QString error;
    // Four records in picture 0 but three drawn: the marker counts toward the picture and is not
    // drawn.
    EXPECT_EQ(DataFile::DrawnRecords(file, scan->Header, 0, error).size(), 3u);
    EXPECT_EQ(scan->Header.PictureTable[1].Count, 3);
}

TEST_F(TDataRecorderTest, AFullFileIsSavedAwayAndTheNextRunGoesIntoAFreshOne) {
    // Found full: copied under the minute's name beside an earlier copy, then emptied, before the
    // next run starts. The copy keeps every picture; the run is the fresh file's first.
    WriteFile("DataFile.dat", TDataFileHeader::MaxPictures);
    const QString taken = m_dir.Write(m_clock.Now().toString("yyMMddHHmm") + ".dat", "earlier copy");
    AddLine().Bytes(Frames(2)).Silence().Hang();
    auto recorder = Start(MakeSetup());
    // The copy is told after the run of the same batch.
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 1 && !m_events.Full().empty(); }));
    // With the minute's name taken, the copy gets the suffix -2.
    const QString copy = m_dir.Path(m_clock.Now().toString("yyMMddHHmm") + "-2.dat");
    EXPECT_EQ(m_events.Full(), (std::vector<std::pair<QString, QString>>{{copy, m_dir.Path("DataFile.dat")}}));
    EXPECT_EQ(m_dir.Read(taken), "earlier copy");
    EXPECT_EQ(Scan(copy)->Header.PictureCount, TDataFileHeader::MaxPictures);
    EXPECT_EQ(recorder->Header().PictureCount, 1);
    // The fresh file's first picture starts right after the header and holds 3 records: two frames
    // and the closing gap.
    EXPECT_EQ(recorder->Header().PictureTable[0], (TPictureEntry{TDataFileHeader::Size, 3}));
    // One status note names the full file and the copy it was moved to.
    EXPECT_EQ(m_feedback.StatusNotes(),
              (std::vector<std::pair<int, QString>>{{3, m_dir.Path("DataFile.dat") + " \u2192 " + copy}}));
}

TEST_F(TDataRecorderTest, AFileHoldingItsPicturesIsCopiedAwayBetweenRunsAndTheViewIsTold) {
    // The same policy for the program and the command line: at the end of the run that fills
    // the file, the copy is made while the line stays open; the next run waits in the queue.
    TRecorderSetup setup = MakeSetup();
    setup.DataFilePath = m_dir.Path("Runs.dat");
    setup.TemporaryFile = false;
    // With two pictures per file, the second run fills Runs.dat, and the third run is the first
    // picture of the fresh file.
    setup.PicturesPerFile = 2;
    setup.FeedView = true;
    // Runs of 2, 3 and 4 frames, each closed by a silence, give pictures of 3, 4 and 5 records.
    AddLine().Bytes(Frames(2)).Silence().Bytes(Frames(3)).Silence().Bytes(Frames(4)).Silence().Hang();
    auto recorder = Start(setup);
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 3 && !m_events.Full().empty(); }));
    const QString copy = m_dir.Path(m_clock.Now().toString("yyMMddHHmm") + ".dat");
    ASSERT_EQ(m_events.Full().size(), 1u);
    EXPECT_EQ(m_events.Full()[0].first, copy);
    const auto saved = Scan(copy);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Header.PictureCount, 2);
    // The copy's second picture is the run of three frames plus its gap.
    EXPECT_EQ(saved->Header.PictureTable[1].Count, 4);
    EXPECT_EQ(recorder->Header().PictureCount, 1);
    EXPECT_EQ(recorder->Header().PictureTable[0].Count, 5);
    // The view learns of the fresh file right after the last record of the full one.
    std::vector<int> kinds;
    TDataRecord r;
    // Drains the view queue until it is empty or Get fails.
    while (!recorder->Output().IsEmpty() && recorder->Output().Get(r)) {
        kinds.push_back(r.Kind);
    }
    // Each run reads as kind 1 for its first frame, kind 0 for each further frame and kind 2 for
    // the closing gap. For example, the 3-frame run gives 1,0,0,2. FileRenewed sits between the
    // last record of the full file and the first of the fresh one.
    EXPECT_EQ(kinds, (std::vector<int>{1, 0, 2, 1, 0, 0, 2, TDataRecord::FileRenewed, 1, 0, 0, 0, 2}));
}

TEST_F(TDataRecorderTest, ACopyThatFailsIsToldOnceAndRecordingGoesOnInTheFullFile) {
    TRecorderSetup setup = MakeSetup();
    setup.PicturesPerFile = 1;
    // A copy directory that does not exist makes each copy attempt fail.
    setup.CopyDirectory = m_dir.Path("missing");
    AddLine().Bytes(Frames(2)).Silence().Bytes(Frames(3)).Silence().Bytes(Frames(2)).Silence().Hang();
    auto recorder = Start(setup);
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 3; }));
    EXPECT_TRUE(m_events.Full().empty());
    // With the copy failing, each of the three runs stays in the one file, beyond PicturesPerFile.
    EXPECT_EQ(recorder->Header().PictureCount, 3);
    const auto notes = m_feedback.StatusNotes();
    ASSERT_EQ(notes.size(), 1u) << "not tried again after every run";
    EXPECT_TRUE(notes[0].second.startsWith("Error Write File : \r" + m_dir.Path("missing/")))
        << notes[0].second.toStdString();
    EXPECT_TRUE(notes[0].second.endsWith("(No such file or directory)")) << notes[0].second.toStdString();
}

TEST_F(TDataRecorderTest, AFullFileThatCannotGoAwayEndsTheRecording) {
    // Its table has no room: a run appended to its last picture could never be shown.
    WriteFile("DataFile.dat", TDataFileHeader::MaxPictures);
    TRecorderSetup setup = MakeSetup();
    setup.CopyDirectory = m_dir.Path("missing");
    AddLine().Bytes(Frames(2)).Silence().Hang();
    auto recorder = Start(setup);
    // Recording ends by itself: waiting for the receiver to go is how the test knows the refusal
    // happened.
    ASSERT_TRUE(Eventually([&] { return !recorder->ReceiverPresent(); }));
    EXPECT_TRUE(recorder->WriteError().value_or("").contains(
        QStringLiteral("it holds %1 pictures and could not be moved aside").arg(TDataFileHeader::MaxPictures)))
        << recorder->WriteError().value_or("").toStdString();
    recorder.reset();
    const auto scan = Scan(m_dir.Path("DataFile.dat"));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->Header.PictureCount, TDataFileHeader::MaxPictures);
    // The last picture keeps its single record; the run was not appended to it.
    EXPECT_EQ(scan->Header.PictureTable[TDataFileHeader::MaxPictures - 1].Count, 1);
}

TEST_F(TDataRecorderTest, APictureCompletedBeforeTheFileWentAwayIsFoundInTheCopy) {
    TRecorderSetup setup = MakeSetup();
    // One picture per file: each run fills the file, and each filled file is copied away.
    setup.PicturesPerFile = 1;
    AddLine().Bytes(Frames(2)).Silence().Bytes(Frames(3)).Silence().Hang();
    auto recorder = Start(setup);
    // The copy of a full file is told after the run of the same batch.
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 2 && m_events.Full().size() == 2; }));
    const auto full = m_events.Full();
    EXPECT_NE(full[0].first, full[1].first) << "the second copy took the first one's name";
    // Each completed picture is reported with the copy that holds it, not the working file.
    EXPECT_EQ(m_events.Files(), (QStringList{full[0].first, full[1].first}));
    EXPECT_EQ(Scan(full[0].first)->Header.PictureTable[0].Count, 3);
    // The copies hold the 2-frame run (3 records) and the 3-frame run (4 records), one each.
    EXPECT_EQ(Scan(full[1].first)->Header.PictureTable[0].Count, 4);
}

TEST_F(TDataRecorderTest, ANewSessionsFirstGapRecordJoinsNoPicture) {
    // The line is silent when the port opens: that gap record is no part of the last run on file.
    WriteFile("Runs.dat", 2);
    TRecorderSetup setup = MakeSetup();
    setup.DataFilePath = m_dir.Path("Runs.dat");
    setup.TemporaryFile = false;
    // The silence at the start yields a gap record before the first run of this session.
    AddLine().Silence().Bytes(Frames(2)).Silence().Hang();
    auto recorder = Start(setup);
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 1; }));
    EXPECT_EQ(recorder->Header().PictureCount, 3);
    // The old last picture keeps its single record, so the opening gap was not added to it.
    EXPECT_EQ(recorder->Header().PictureTable[1].Count, 1);
    EXPECT_EQ(recorder->Header().PictureTable[2].Count, 3);
}

TEST_F(TDataRecorderTest, AnEmptyFileThatCannotTakeItsHeaderStaysEmptyAndANewOneGoesAgain) {
    // With SIGXFSZ ignored, writing past the size limit fails with an error instead of ending the
    // test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // A 10-byte limit is below the size of a header, so no header can be written.
    limit.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    m_dir.Write("Empty.dat", "");
    for (const QString& name : {QStringLiteral("Empty.dat"), QStringLiteral("New.dat")}) {
        TRecorderSetup setup = MakeSetup();
        setup.DataFilePath = m_dir.Path(name);
        setup.TemporaryFile = false;
        // One lineless start per file: the empty existing file and a file that does not exist yet.
        m_lines.push_back(std::make_unique<ScriptedLine>(m_clock, false));
        auto recorder = Start(setup);
        EXPECT_FALSE(recorder->IsFileUsable()) << name.toStdString();
    }
    // The limit is restored before the checks, so a failing assertion cannot leave later tests
    // limited.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(QFileInfo::exists(m_dir.Path("Empty.dat")));
    EXPECT_EQ(QFileInfo(m_dir.Path("Empty.dat")).size(), 0);
    // The new file that could not take its header is not left behind, while the existing empty
    // file stays as it was.
    EXPECT_FALSE(QFileInfo::exists(m_dir.Path("New.dat")));
    ASSERT_EQ(m_feedback.Messages.size(), 2u);
    // One message per file; the first carries the system's reason.
    EXPECT_EQ(m_feedback.Messages[0].Text, "Error Write File : \r" + m_dir.Path("Empty.dat") + "\r(File too large)");
}

TEST_F(TDataRecorderTest, SavingOverTheCurrentFileSavesItInPlaceAndRecordingGoesOnInIt) {
    AddLine().Bytes(Frames(2)).Silence().Hang().Bytes(Frames(3)).Silence();
    auto recorder = Start(MakeSetup());
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 1; }));
    const QString path = recorder->FileName();
    // Saving over the file being recorded must leave it usable, as the second run and the clean
    // scan below show.
    ASSERT_TRUE(recorder->SaveCopy(path));
    ScriptedLine::Resume(*m_shared[0]);
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 2; }));
    recorder.reset();
    const auto scan = Scan(path);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->Header.PictureCount, 2);
    EXPECT_EQ(scan->RecoveredRecords, 0);
}

TEST_F(TDataRecorderTest, AFileBeingRecordedIntoIsRefusedToASecondRecorder) {
    AddLine().Bytes(Frames(2)).Silence().Hang();
    auto first = Start(MakeSetup());
    ASSERT_TRUE(Eventually([&] { return m_events.Completed().size() == 1; }));
    m_lines.push_back(std::make_unique<ScriptedLine>(m_clock, false));
    TRecorderSetup setup = MakeSetup();
    // Not a temporary file, so the second recorder tries to open the same DataFile.dat as a data
    // file of its own.
    setup.TemporaryFile = false;
    auto second = Start(setup);
    EXPECT_FALSE(second->IsFileUsable());
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text,
              "Error Open File : \r" + m_dir.Path("DataFile.dat") + "\r(another recording is writing into it)");
    // Refused, not emptied: the first recording's picture is still there.
    second.reset();
    first.reset();
    // The first recorder's picture survives the second recorder's refusal.
    EXPECT_EQ(Scan(m_dir.Path("DataFile.dat"))->Header.PictureCount, 1);
}

TEST_F(TDataRecorderTest, FilesCutShortOrEmptyOrNoDataFileLoseNothingThatCanBeKept) {
    // A file whose last picture was cut by a power failure: its whole records stay, the header is
    // put right and the user is told.
    WriteFile("Cut.dat", 3);
    // Three one-record pictures cut 11 bytes into record 2, so the third record is partial.
    QFile::resize(m_dir.Path("Cut.dat"), TDataFileHeader::OffsetOfRecord(2) + 11);
    TRecorderSetup cut = MakeSetup();
    cut.DataFilePath = m_dir.Path("Cut.dat");
    cut.TemporaryFile = false;
    m_lines.push_back(std::make_unique<ScriptedLine>(m_clock, false));
    auto recorder = Start(cut);
    EXPECT_EQ(recorder->InitialPictureCount(), 2);
    recorder.reset();
    EXPECT_EQ(DiskHeader(m_dir.Path("Cut.dat")).PictureCount, 2);
    // The partial record is dropped and the file ends after the two whole records.
    EXPECT_EQ(QFileInfo(m_dir.Path("Cut.dat")).size(), TDataFileHeader::OffsetOfRecord(2));
    ASSERT_EQ(m_feedback.StatusNotes().size(), 1u);
    EXPECT_EQ(m_feedback.StatusNotes()[0].second,
              m_dir.Path("Cut.dat") + " was cut short: picture 3 dropped: none of its 1 records is in the file");

    // An empty file (it never got its header) is a new data file.
    m_dir.Write("Empty.dat", "");
    TRecorderSetup empty = MakeSetup();
    empty.DataFilePath = m_dir.Path("Empty.dat");
    empty.TemporaryFile = false;
    m_lines.push_back(std::make_unique<ScriptedLine>(m_clock, false));
    recorder = Start(empty);
    EXPECT_TRUE(recorder->IsFileUsable());
    recorder.reset();
    // The empty file received a header and nothing else.
    EXPECT_EQ(QFileInfo(m_dir.Path("Empty.dat")).size(), TDataFileHeader::Size);

    // The program's scratch file that is no data file any more is kept aside, not emptied.
    m_dir.Write("DataFile.dat", "not a data file");
    m_lines.push_back(std::make_unique<ScriptedLine>(m_clock, false));
    recorder = Start(MakeSetup());
    EXPECT_TRUE(recorder->IsFileUsable());
    recorder.reset();
    // The unreadable scratch file is renamed with .damaged and a fresh one takes its name.
    EXPECT_EQ(m_dir.Read("DataFile.dat.damaged"), "not a data file");
    EXPECT_EQ(QFileInfo(m_dir.Path("DataFile.dat")).size(), TDataFileHeader::Size);
}

TEST_F(TDataRecorderTest, AFailedWriteEndsTheRecordingAndIsReported) {
    // The file may not grow beyond three records.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // The limit allows the header and three records, so the fourth frame's write fails.
    limit.rlim_cur = TDataFileHeader::OffsetOfRecord(3);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    AddLine().Bytes(Frames(6)).Silence().Hang();
    auto recorder = Start(MakeSetup());
    const bool ended = Eventually([&] { return !recorder->ReceiverPresent(); });
    // The limit is restored before the assertion, so a timeout cannot leave it in place.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(ended);
    const QString path = m_dir.Path("DataFile.dat");
    // The file, the system's reason, and the pictures it holds.
    const QString told = "Error Write File : \r" + path + "\r(File too large)\rTotal pictures: 1";
    EXPECT_EQ(recorder->WriteError(), told);
    EXPECT_EQ(m_feedback.StatusNotes(), (std::vector<std::pair<int, QString>>{{3, told}}));
    EXPECT_TRUE(m_shared[0]->Closed);
    // What reached the disk stays readable, with a header that counts it.
    recorder.reset();
    const auto scan = Scan(path);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->RecoveredRecords, 0);
    // The three records that fit form picture 0, and the header written after the failure counts
    // them.
    EXPECT_EQ(scan->Header.PictureTable[0], (TPictureEntry{TDataFileHeader::Size, 3}));
    EXPECT_EQ(QFileInfo(path).size(), TDataFileHeader::OffsetOfRecord(3));
}

TEST_F(TDataRecorderTest, NoPortNoReceiver) {
    // A line built with false gives no receiver, yet the data file is still opened and usable.
    m_lines.push_back(std::make_unique<ScriptedLine>(m_clock, false));
    auto recorder = Start(MakeSetup());
    EXPECT_FALSE(recorder->ReceiverPresent());
    EXPECT_TRUE(recorder->IsFileUsable());
}

} // namespace
