/*
 * Exercises TSetFiles, which exports a family's parameter sets as set, all-sets and text files and
 * imports set and all-sets files, against the database of a TestInstallation. Each test fills the
 * family's set table through AddSet and compares the bytes written, or builds older-style files
 * from the metadata with DefaultLines and LegacyFile and checks what an import leaves in the
 * table. A successful read leaves the imported record in Insert state until the test posts or
 * cancels it, while a failed read must leave the table in Browse with no new record.
 * RecordingFeedback collects every message shown, so tests check their number, caption and text.
 */
#include "core/params/TSetFiles.h"

#include "core/app/TConfiguration.h"
#include "core/base/Language.h"
#include "core/params/TParameterDatabase.h"

#include "EnglishText.h"
#include "FileSizeLimit.h"
#include "TestInstallation.h"

#include <QRandomGenerator>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class SetFilesTest : public ::testing::Test {
protected:
    // Every test needs the database, and an assertion in SetUp stops the test before its body runs
    // when there is none.
    void SetUp() override { ASSERT_TRUE(m_configuration->DatabaseAvailable); }

    // Returns the table by reference, so its cursor and state carry over between calls; the tests
    // rely on the cursor staying on the record just inserted or imported.
    TTable& Sets(Family family) { return m_database->SetTable(family); }
    // The family's metadata rows: address and field name, in order.
    std::vector<std::pair<int, QString>> Rows(Family family) {
        // The family is selected before the metadata table is fetched, as in each helper here, so
        // the rows iterated below belong to that family.
        m_database->SetParameterFamily(family);
        TTable& metadata = m_database->TableParameterDBSettings();
        std::vector<std::pair<int, QString>> rows;
        for (metadata.First(); !metadata.Eof(); metadata.Next()) {
            rows.emplace_back(static_cast<int>(metadata.FieldAsInteger("EpromAddress")),
                              metadata.FieldAsText("FieldName"));
        }
        return rows;
    }
    std::map<QString, double> WithDefaults(Family family, std::map<QString, double> values) {
        // std::map::merge moves over only keys that values lacks, so given entries keep their
        // value: {FastUp: 1.5} stays 1.5 and every other field gets its default.
        values.merge(Defaults(family)); // the given values win
        return values;
    }
    std::map<QString, double> Defaults(Family family) {
        m_database->SetParameterFamily(family);
        TTable& metadata = m_database->TableParameterDBSettings();
        std::map<QString, double> values;
        for (metadata.First(); !metadata.Eof(); metadata.Next()) {
            // Keyed by field name: should two rows share a name, the later row's default is the
            // one kept.
            values[metadata.FieldAsText("FieldName")] = metadata.FieldAsFloat("Default");
        }
        return values;
    }
    // One line per metadata row, each with its default value unless given.
    QList<QByteArray> DefaultLines(Family family, const std::map<QString, QByteArray>& values = {}) {
        m_database->SetParameterFamily(family);
        TTable& metadata = m_database->TableParameterDBSettings();
        QList<QByteArray> lines;
        for (metadata.First(); !metadata.Eof(); metadata.Next()) {
            const QString field = metadata.FieldAsText("FieldName");
            const auto given = values.find(field);
            // The address is right-justified to four columns (16 becomes "  16") and a default is
            // written unpadded as "0.00", whereas the writer pads values to eight characters, so
            // imports built from these lines also show that the reader accepts unpadded values.
            lines << QByteArray::number(metadata.FieldAsInteger("EpromAddress")).rightJustified(4, ' ') + '\t' +
                         field.toLatin1() + '\t' +
                         (given != values.end() ? given->second
                                                : QByteArray::number(metadata.FieldAsFloat("Default"), 'f', 2));
        }
        return lines;
    }
    void AddSet(Family family, const QString& name, const std::map<QString, QString>& texts = {},
                const std::map<QString, double>& values = {}) {
        TTable& sets = Sets(family);
        // Insert and Post append and commit one record; fields not listed in texts or values keep
        // what the table gives a new record.
        sets.Insert();
        sets.SetFieldText("Name", name);
        for (const auto& [field, text] : texts) {
            sets.SetFieldText(field, text);
        }
        for (const auto& [field, value] : values) {
            sets.SetFieldFloat(field, value);
        }
        sets.Post();
    }
    // A set file as an older installation wrote it, with the lines it had.
    QByteArray LegacyFile(const QByteArray& header, const QList<QByteArray>& parameterLines, int count) {
        // The name goes on the address-0 header line, and callers add a family marker such as
        // "{TKX---}" themselves, so a header without one can be tested.
        QByteArray file = "   0\t" + header + "\t    0.00\r\n";
        for (const QByteArray& line : parameterLines) {
            file += line + "\r\n";
        }
        // The 9999 line carries count in the eight-character value column: 55 becomes "   55.00",
        // which lets a test give a count that does not match the lines.
        file += "9997\tinfo\t    0.00\r\n9998\terrors\t    0.00\r\n9999\tdesc\t" +
                QByteArray::number(count).rightJustified(5, ' ') + ".00\r\n";
        return file;
    }

    TestInstallation m_installation;
    TempTree& m_tree = m_installation.Tree;
    RecordingFeedback& m_feedback = m_installation.Ui;
    std::unique_ptr<TConfiguration>& m_configuration = m_installation.Configuration;
    std::unique_ptr<TParameterDatabase>& m_database = m_installation.Database;
};

TEST_F(SetFilesTest, ASetFileIsWrittenByteForByte) {
    AddSet(Family::Tkx, "Lift 3",
           {{"InfoMemo", "a\tb\rc\r"}, {"ErrorMemo", "E1\r"}, {"Description", "first\r\nsecond"}},
           {{"StartSpeedUp", 0.3}, {"FastUp", 8.123}, {"HWZero", 12345.678}});
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    ASSERT_EQ(files.WriteSetFile(m_tree.Path("lift3.set")), TSetFiles::Ok);

    // The exported header puts the family marker in front of the set's name.
    QByteArray expected = "   0\t{TKX---}Lift 3\t    0.00\r\n";
    for (const auto& [address, field] : Rows(Family::Tkx)) {
        // Values are rounded to two decimals in an eight-character column: 8.123 gives "    8.12"
        // and 12345.678 gives "12345.68", which fills the column without padding.
        const QByteArray value = field == "StartSpeedUp" ? "    0.30"
                                 : field == "FastUp"     ? "    8.12"
                                 : field == "HWZero"     ? "12345.68"
                                                         : "    0.00";
        expected +=
            QByteArray::number(address).rightJustified(4, ' ') + '\t' + field.toLatin1() + '\t' + value + "\r\n";
    }
    // Inside a memo each TAB is written as '{' and each CR except the last as '[', so "a\tb\rc\r"
    // becomes "a{b[c\r".
    expected += "9997\ta{b[c\r\t   70.00\r\n"; // the memo's last character is written as it is
    expected += "9998\tE1\r\t   70.00\r\n";
    // In the description each CRLF becomes "[]", and the family marker is appended after the text.
    expected += "9999\tfirst[]second[]{TKX---}\t   56.00\r\n";
    EXPECT_EQ(m_tree.Read("lift3.set"), expected);
}

TEST_F(SetFilesTest, ARoundTripGivesBackValuesMemosNameAndDescription) {
    const QString description = QString::fromUtf8("Shaft B\r\nafter service\tby K. Müller");
    AddSet(Family::VfTkx, "VF lift",
           {{"InfoMemo", "Software version:\t2.142\t\r"},
            {"ErrorMemo", "Error 1:\t12 h \t\r"},
            {"Description", description}},
           WithDefaults(Family::VfTkx, {{"FastUp", 7.5}, {"K7Accel", 1.25}, {"TKXOpDn", 1}}));
    TSetFiles files(*m_database, m_feedback, Family::VfTkx);
    ASSERT_EQ(files.WriteSetFile(m_tree.Path("vf.set")), TSetFiles::Ok);
    // The second round reads a file that was written from an imported set, so a description that
    // grew (for example by a second marker) or lost its TAB would show up here.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(files.ReadSetFile(m_tree.Path("vf.set")), TSetFiles::Ok);
        TTable& sets = Sets(Family::VfTkx);
        // ReadSetFile leaves the imported record in Insert state; Post commits it so the fields
        // below are read as stored.
        EXPECT_EQ(sets.GetState(), TTable::State::Insert); // shown, not yet saved
        sets.Post();
        EXPECT_EQ(sets.FieldAsText("Name"), "VF lift");
        EXPECT_DOUBLE_EQ(sets.FieldAsFloat("FastUp"), 7.5);
        EXPECT_DOUBLE_EQ(sets.FieldAsFloat("K7Accel"), 1.25);
        EXPECT_EQ(sets.FieldAsText("InfoMemo"), "Software version:\t2.142\t\r");
        EXPECT_EQ(sets.FieldAsText("ErrorMemo"), "Error 1:\t12 h \t\r");
        // The description neither grows on a round trip nor loses its TAB.
        EXPECT_EQ(sets.FieldAsText("Description"), description);
        ASSERT_EQ(files.WriteSetFile(m_tree.Path("vf.set")), TSetFiles::Ok);
    }
    // A clean round trip shows no message at all.
    EXPECT_TRUE(m_feedback.Messages.empty());
}

TEST_F(SetFilesTest, AllSetsFilesCountOnAcrossTheSets) {
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    // Even with no sets, the all-sets file has a header carrying the marker and exactly one 9999
    // line.
    ASSERT_EQ(files.WriteAllSetsFile(m_tree.Path("empty.prm")), TSetFiles::Ok);
    const QByteArray empty = m_tree.Read("empty.prm");
    EXPECT_TRUE(empty.startsWith("   0\t{TKX---}\t    0.00\r\n"));
    EXPECT_EQ(empty.count("9999\t"), 1);

    // The sets are inserted as C, a, B, and the checks below expect the file in the order a, B, C,
    // so letter case does not decide the order.
    for (const char* name : {"C", "a", "B"}) {
        AddSet(Family::Tkx, name, {}, WithDefaults(Family::Tkx, {{"FastUp", 1.5}}));
    }
    ASSERT_EQ(files.WriteAllSetsFile(m_tree.Path("all.prm")), TSetFiles::Ok);
    const QByteArray all = m_tree.Read("all.prm");
    // Each set's header follows the previous set's 9999 line, whose count keeps running (56, 112,
    // 168); only the first header and the last description carry the marker.
    EXPECT_TRUE(all.contains("\t   56.00\r\n   0\tB\t    0.00\r\n"));
    EXPECT_TRUE(all.contains("\t  112.00\r\n   0\tC\t    0.00\r\n"));
    EXPECT_TRUE(all.endsWith("[]{TKX---}\t  168.00\r\n"));
    EXPECT_TRUE(all.startsWith("   0\t{TKX---}a\t"));

    // Three deletes from the first record remove all three sets, so the import below starts from
    // an empty table.
    Sets(Family::Tkx).First();
    for (int i = 0; i < 3; ++i) {
        Sets(Family::Tkx).Delete();
    }
    ASSERT_EQ(files.ReadAllSetsFile(m_tree.Path("all.prm")), TSetFiles::Ok);
    TTable& sets = Sets(Family::Tkx);
    // As with a single set, the last imported set is still being inserted; Post commits it before
    // the count.
    sets.Post();
    ASSERT_EQ(sets.RecordCount(), 3);
    QStringList names;
    for (sets.First(); !sets.Eof(); sets.Next()) {
        names << sets.FieldAsText("Name");
        EXPECT_DOUBLE_EQ(sets.FieldAsFloat("FastUp"), 1.5);
    }
    EXPECT_EQ(names, QStringList({"a", "B", "C"}));
}

TEST_F(SetFilesTest, TheOtherFamilysFileIsRefusedAndAMissingMarkerIsANameOfItsOwn) {
    AddSet(Family::VfTkx, "inverter");
    TSetFiles vf(*m_database, m_feedback, Family::VfTkx);
    ASSERT_EQ(vf.WriteSetFile(m_tree.Path("vf.set")), TSetFiles::Ok);
    TSetFiles tkx(*m_database, m_feedback, Family::Tkx);
    // A file of the other family is refused before any record is inserted.
    EXPECT_EQ(tkx.ReadSetFile(m_tree.Path("vf.set")), TSetFiles::OtherFamily);
    EXPECT_EQ(Sets(Family::Tkx).RecordCount(), 0);
    EXPECT_EQ(tkx.ReadSetFile(m_tree.Path("nothing-here.set")), TSetFiles::CannotOpen);

    const QList<QByteArray> lines = DefaultLines(Family::Tkx);
    // A header without a family marker is taken whole as the set's name.
    m_tree.Write("plain.set", LegacyFile("Plain name", lines, static_cast<int>(lines.size())));
    EXPECT_EQ(tkx.ReadSetFile(m_tree.Path("plain.set")), TSetFiles::Ok);
    EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Name"), "Plain name");
}

TEST_F(SetFilesTest, OlderFilesGetTheirMissingValuesAndLegacyNames) {
    // Windows-1252 bytes as an older installation wrote them, without the newer parameters.
    QList<QByteArray> lines;
    // These fields are left out to match an older file; the reader fills them and lists the
    // missing ones in one message.
    const QStringList newer{"FlowCalUp",    "FlowCalDn",     "EdgeDetect", "StartDelay",
                            "CommandInput", "RelayFunction", "AuxCurve"};
    for (const QByteArray& line : DefaultLines(Family::Tkx, {{"FastUp", "3.00"}})) {
        if (!newer.contains(QString::fromLatin1(line.split('\t')[1]))) {
            lines << line;
        }
    }
    // Names that the current metadata does not list; the import still succeeds.
    lines << "  79\tLivTkxType\t    1.00"
          << "  80\tCmdInputType\t    2.00"
          << "  82\tCompatibility\t    3.00";
    m_tree.Write("old.set", LegacyFile("{TKX---}Aufzug M\xfcller", lines, static_cast<int>(lines.size())));

    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    ASSERT_EQ(files.ReadSetFile(m_tree.Path("old.set")), TSetFiles::Ok);
    TTable& sets = Sets(Family::Tkx);
    EXPECT_EQ(sets.FieldAsText("Name"), QString::fromUtf8("Aufzug Müller"));
    // None of these fields is in the file, so the values checked here come from the reader, while
    // FastUp's 3 comes from the file.
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("StartDelay"), 4);
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("CommandInput"), 2);
    // "Compatibility" gives a value but counts as no relay function: the defaults win.
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("RelayFunction"), 1);
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("AuxCurve"), 0);
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("FlowCalUp"), 1);
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("EdgeDetect"), 2);
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("FastUp"), 3);
    // Exactly one message, captioned "Remark", lists the missing parameters by label, each after
    // "\r- ".
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Remark");
    EXPECT_EQ(m_feedback.Messages[0].Text,
              Text(258) +
                  "\r- Calibration Factor UP\r- Calibration Factor DOWN\r- Aux. curve\r- Relay function\r"
                  "- Edge detection\r\r" +
                  Text(255) + "\r" + Text(257) + ".\r");
}

TEST_F(SetFilesTest, BrokenFilesEndTheImportAndLeaveNoHalfSetBehind) {
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    const QList<QByteArray> lines = DefaultLines(Family::Tkx);
    const QByteArray good = LegacyFile("{TKX---}x", lines, static_cast<int>(lines.size()));
    struct Case {
        const char* name;
        QByteArray bytes;
        TSetFiles::Result result;
    } cases[] = {
        {"wrong count", LegacyFile("{TKX---}x", lines, 55), TSetFiles::WrongCount},
        {"cut inside a line", good.left(good.size() / 2) + "  12\tStartSp", TSetFiles::WrongCount},
        {"no end line", good.left(good.indexOf("9997")), TSetFiles::WrongCount},
        {"not a number", good.left(200) + "\r\nabc\tFastUp\t1.00\r\n", TSetFiles::BadContent},
        {"value not a number", good.left(200) + "\r\n  16\tFastUp\tfast\r\n", TSetFiles::BadContent},
        {"unknown field", good.left(200) + "\r\n  16\tNoSuchField\t1.00\r\n", TSetFiles::BadContent},
        {"empty", QByteArray(), TSetFiles::WrongCount},
    };
    // Each broken file must fail with its own result and leave the table in Browse with no record,
    // so a failed import never leaves a half-filled set; a cut file, a missing end line and an
    // empty file all count as WrongCount.
    for (const Case& c : cases) {
        m_feedback.Messages.clear();
        m_tree.Write("broken.set", c.bytes);
        EXPECT_EQ(files.ReadSetFile(m_tree.Path("broken.set")), c.result) << c.name;
        EXPECT_EQ(Sets(Family::Tkx).GetState(), TTable::State::Browse) << c.name;
        EXPECT_EQ(Sets(Family::Tkx).RecordCount(), 0) << c.name;
    }
    // Arbitrary bytes: never a crash or a hang, never a set left behind.
    auto* random = QRandomGenerator::global();
    // Fifty rounds of up to 1999 random bytes; every other round starts with a random-length
    // prefix of a good file, so the parser gets past the header before it meets the noise.
    for (int round = 0; round < 50; ++round) {
        QByteArray noise(static_cast<qsizetype>(random->bounded(2000)), '\0');
        for (char& byte : noise) {
            byte = static_cast<char>(random->bounded(256));
        }
        if (round % 2 == 0) {
            noise.prepend(good.left(random->bounded(static_cast<int>(good.size()))));
        }
        m_tree.Write("noise.prm", noise);
        const TSetFiles::Result result = files.ReadAllSetsFile(m_tree.Path("noise.prm"));
        // Random bytes are not expected to form a valid file, so any Ok here counts as a failure.
        EXPECT_NE(result, TSetFiles::Ok) << round;
        EXPECT_EQ(Sets(Family::Tkx).GetState(), TTable::State::Browse) << round;
    }
}

TEST_F(SetFilesTest, TheTextFileIsForPeople) {
    AddSet(Family::Tkx, "Lift 3",
           {{"InfoMemo", "Software version:\t2.107\t\r"},
            {"ErrorMemo", "Error 1:\t12 h \t\r"},
            {"Description", "one\r\ntwo"}},
           {{"FastUp", 8}});
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    ASSERT_EQ(files.WriteTextFile(m_tree.Path("lift3.txt")), TSetFiles::Ok);
    // The file is read as Latin-1 so that its bytes compare one to one with the expected texts.
    const QString text = QString::fromLatin1(m_tree.Read("lift3.txt"));
    EXPECT_TRUE(text.startsWith("Saved: \t"));
    EXPECT_TRUE(text.contains("\r\nRecord name: \tLift 3\r\n\r\n"));
    // A parameter line carries its label, an eight-character value and its unit, each after a TAB.
    EXPECT_TRUE(text.contains("\tFast UP\t    8.00\tV\r\n"));
    EXPECT_TRUE(text.contains("\tMin. pressure UP\t    0.00\tpsi\r\n"));
    EXPECT_TRUE(text.contains("\r\nDescription:\r\n\tone\r\n\ttwo\r\n"));
    EXPECT_TRUE(text.contains("\r\nInformation:\r\n\tSoftware version:\t2.107\t\r\n"));
    // Each memo line gets its own TAB-indented line; the memo's last CR is dropped, so the file
    // ends without a line break.
    EXPECT_TRUE(text.endsWith("\r\nError list:\r\n\tError 1:\t12 h \t"));
}

TEST_F(SetFilesTest, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft) {
    AddSet(Family::Tkx, "x");
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    // Writing into a directory that does not exist fails with CannotOpen, and the check below
    // shows that no directory is created on the way.
    EXPECT_EQ(files.WriteSetFile(m_tree.Path("no/such/dir/x.set")), TSetFiles::CannotOpen);
    EXPECT_EQ(files.WriteAllSetsFile(m_tree.Path("no/such/dir/x.prm")), TSetFiles::CannotOpen);
    EXPECT_FALSE(QFileInfo::exists(m_tree.Path("no/such/dir")));
}

TEST_F(SetFilesTest, ImportRefusesValuesOutsideTheRangeAndDuplicatedNames) {
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    const QList<QByteArray> good = DefaultLines(Family::Tkx); // StartSpeedUp is the first row: line 2 of the file
    const struct {
        const char* name;
        QList<QByteArray> lines;
        QString shown; // a part of the message
    } cases[] = {
        {"huge", DefaultLines(Family::Tkx, {{"StartSpeedUp", "99999999.00"}}),
         "(StartSpeedUp): 99999999.00  [0.00 .. 2.00] (line 2)"},
        {"beyond any integer", DefaultLines(Family::Tkx, {{"StartSpeedUp", "1e300"}}),
         "(StartSpeedUp): 1e+300  [0.00 .. 2.00]"},
        {"below", DefaultLines(Family::Tkx, {{"OffsetSolUp", "4.94"}}), "(OffsetSolUp): 4.94  [5.00 .. 60.00]"},
        {"duplicated", QList<QByteArray>(good) << "  12\tStartSpeedUp\t    0.50",
         QStringLiteral("(StartSpeedUp): 0.50  (given twice) (line %1)").arg(good.size() + 2)},
    };
    // A set that already exists; a refused import must leave it as the only record.
    AddSet(Family::Tkx, "kept", {}, {});
    // While the message is up, the window behind it shows the table: already as it was.
    int countShown = -1;
    TTable::State stateShown = TTable::State::Insert;
    // Runs while the message is shown and records the table as it is at that moment, proving the
    // import was rolled back before the user sees the message.
    m_feedback.OnMessage = [&] {
        countShown = Sets(Family::Tkx).RecordCount();
        stateShown = Sets(Family::Tkx).GetState();
    };
    for (const auto& c : cases) {
        m_feedback.Messages.clear();
        // Each case writes a complete, well-formed file, so only the value range or the duplicate
        // can cause the refusal.
        m_tree.Write("unsafe.set", LegacyFile("{TKX---}x", c.lines, static_cast<int>(c.lines.size())));
        EXPECT_EQ(files.ReadSetFile(m_tree.Path("unsafe.set")), TSetFiles::BadContent) << c.name;
        EXPECT_EQ(Sets(Family::Tkx).RecordCount(), 1) << c.name;
        EXPECT_EQ(Sets(Family::Tkx).GetState(), TTable::State::Browse) << c.name;
        EXPECT_EQ(countShown, 1) << c.name;
        EXPECT_EQ(stateShown, TTable::State::Browse) << c.name;
        EXPECT_TRUE(m_feedback.Messages.back().Text.endsWith("\rNothing was imported.")) << c.name;
        ASSERT_EQ(m_feedback.Messages.size(), 1u) << c.name;
        EXPECT_EQ(m_feedback.Messages[0].Caption, Text(173));
        const QString text = m_feedback.Messages[0].Text;
        // The message opens with the path, two CRs and Text(307), then lists each refused value
        // after "\r- ".
        EXPECT_TRUE(text.startsWith(m_tree.Path("unsafe.set") + "\r\r" + Text(307) + "\r- ")) << text.toStdString();
        // The value is shown as parsed, so "1e300" appears as "1e+300", together with its allowed
        // range and its line.
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
    }
    m_feedback.OnMessage = nullptr;
    m_tree.Write("good.set", LegacyFile("{TKX---}x", good, static_cast<int>(good.size())));
    // With OnMessage cleared, the unchanged default lines import without complaint, so the
    // refusals above came from the changed values alone.
    EXPECT_EQ(files.ReadSetFile(m_tree.Path("good.set")), TSetFiles::Ok);
}

TEST_F(SetFilesTest, ImportRefusesWhatCannotBeASetFile) {
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    QFile huge(m_tree.Path("huge.set"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A 16 MiB sparse file, /dev/zero, a directory and a FIFO are all refused with CannotOpen and
    // a reason, by both readers.
    ASSERT_TRUE(huge.resize(16 * 1024 * 1024)); // sparse: costs no disk
    huge.close();
    QDir().mkpath(m_tree.Path("folder.set"));
    // Opening a FIFO for reading blocks until a writer appears, so a reader that opened it without
    // checking would hang the test.
    ASSERT_EQ(::mkfifo(m_tree.Path("pipe.set").toLocal8Bit().constData(), 0600), 0);
    for (const QString& path :
         {QStringLiteral("/dev/zero"), m_tree.Path("huge.set"), m_tree.Path("folder.set"), m_tree.Path("pipe.set")}) {
        EXPECT_EQ(files.ReadSetFile(path), TSetFiles::CannotOpen) << path.toStdString();
        EXPECT_FALSE(files.ErrorReason().isEmpty()) << path.toStdString();
        // For a read (false) the failure text is Text(197), the path and the reason in parentheses
        // on a new line.
        EXPECT_EQ(TSetFiles::FailureText(TSetFiles::CannotOpen, false, path, m_configuration->Language(),
                                         files.ErrorReason()),
                  Text(197) + path + "\r(" + files.ErrorReason() + ")");
        EXPECT_EQ(files.ReadAllSetsFile(path), TSetFiles::CannotOpen) << path.toStdString();
    }
    EXPECT_EQ(Sets(Family::Tkx).RecordCount(), 0);
}

TEST_F(SetFilesTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    AddSet(Family::Tkx, "Lift 3", {}, {{"FastUp", 8}});
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    for (const char* name : {"lift.set", "lift.prm", "lift.txt"}) {
        // The export kind follows each file's extension.
        const TSetFiles::Kind kind = QByteArray(name).endsWith("set")   ? TSetFiles::Kind::Set
                                     : QByteArray(name).endsWith("prm") ? TSetFiles::Kind::AllSets
                                                                        : TSetFiles::Kind::Text;
        const QByteArray before = "a good file from yesterday";
        m_tree.Write(name, before);
        {
            // The new file needs more than the disk has left: the failure shows only when the buffer is flushed.
            FileSizeLimit full(512);
            // The 512-byte limit applies only inside this block, so the checks after it read the
            // file freely.
            EXPECT_EQ(files.Export(kind, m_tree.Path(name)), TSetFiles::CannotOpen) << name;
        }
        // The old file survives the failed save byte for byte.
        EXPECT_EQ(m_tree.Read(name), before) << name;
        // Only the original file matches the name, so no temporary file is left behind.
        EXPECT_EQ(QDir(m_tree.Path()).entryList(QDir::Files).filter(name).size(), 1) << "no temporary left";
        EXPECT_EQ(files.ErrorReason(), "File too large") << name;
    }
    // A directory under the target name makes the write fail; for a write (true) the text starts
    // with Text(196), followed by the system's reason.
    QDir().mkpath(m_tree.Path("taken.set"));
    EXPECT_EQ(files.WriteSetFile(m_tree.Path("taken.set")), TSetFiles::CannotOpen);
    EXPECT_EQ(TSetFiles::FailureText(TSetFiles::CannotOpen, true, m_tree.Path("taken.set"), m_configuration->Language(),
                                     files.ErrorReason()),
              Text(196) + m_tree.Path("taken.set") + "\r(Is a directory)");
}

// Names and descriptions as users type them come back exactly: older installations read the
// 8-bit files as Windows-1252, so a text that fits there is written so, unless those bytes
// would read back as UTF-8; everything else is written as UTF-8.
TEST_F(SetFilesTest, TypedTextSurvivesARoundTrip) {
    // For a name that the table marks windows1252, the file must not contain its UTF-8 bytes,
    // because each letter is written as a single byte.
    const struct {
        QString name;
        bool windows1252; // the bytes an older installation reads correctly
    } cases[] = {
        {QString::fromUtf8("Aufzug Müller"), true},
        {QString::fromUtf8("Fuß“"), false}, // "ß“" in Windows-1252 is valid UTF-8 for another letter
        {QString::fromUtf8("Winda Zażółć gęślą jaźń"), false},
        {QString::fromUtf8("升降機 3 號"), false},
    };
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    for (const auto& c : cases) {
        AddSet(Family::Tkx, c.name, {{"Description", c.name + "\r\nsecond line"}}, Defaults(Family::Tkx));
        ASSERT_EQ(files.WriteSetFile(m_tree.Path("typed.set")), TSetFiles::Ok);
        const QByteArray bytes = m_tree.Read("typed.set");
        // Checks the encoding chosen for each name by looking for its UTF-8 bytes in the file.
        EXPECT_EQ(bytes.contains(c.name.toUtf8()), !c.windows1252) << c.name.toStdString();
        ASSERT_EQ(files.ReadSetFile(m_tree.Path("typed.set")), TSetFiles::Ok) << c.name.toStdString();
        Sets(Family::Tkx).Post();
        EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Name"), c.name);
        EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Description"), c.name + "\r\nsecond line");
        // After Post the imported name is found again through FindName.
        EXPECT_TRUE(Sets(Family::Tkx).FindName(c.name)) << c.name.toStdString();
    }
    // A file from an older installation (Windows-1252) and one a text editor saved as UTF-8 with a mark.
    const QList<QByteArray> lines = DefaultLines(Family::Tkx);
    const struct {
        QByteArray bytes;
        QString name;
    } foreign[] = {
        {LegacyFile("{TKX---}M\xfcller \x93"
                    "B\x94 \x80",
                    lines, static_cast<int>(lines.size())),
         QString::fromUtf8("Müller “B” €")},
        {"\xef\xbb\xbf" +
             LegacyFile(QString::fromUtf8("{TKX---}Zażółć 升降機").toUtf8(), lines, static_cast<int>(lines.size())),
         QString::fromUtf8("Zażółć 升降機")},
    };
    for (const auto& f : foreign) {
        m_tree.Write("foreign.set", f.bytes);
        ASSERT_EQ(files.ReadSetFile(m_tree.Path("foreign.set")), TSetFiles::Ok);
        EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Name"), f.name);
        // Cancel drops the set still being inserted, so the next file imports onto a clean table.
        Sets(Family::Tkx).Cancel();
    }
}

TEST_F(SetFilesTest, ABrokenAllSetsFileSaysWhatWasStoredAndWhere) {
    AddSet(Family::Tkx, "a", {}, {});
    TSetFiles files(*m_database, m_feedback, Family::Tkx);
    QByteArray file;
    const QList<QByteArray> lines = DefaultLines(Family::Tkx);
    for (const char* name : {"one", "two"}) {
        file += LegacyFile(QByteArray("{TKX---}") + name, lines, static_cast<int>(lines.size()));
    }
    // badLine counts the two good sets' lines, one more for the third header and one for the bad
    // value: if the two sets take N lines, the bad value is on line N + 2.
    const int badLine = static_cast<int>(file.count('\n')) + 2;
    file += "   0\tthree\t    0.00\r\n  12\tStartSpeedUp\tfast\r\n";
    m_tree.Write("broken.prm", file);
    m_feedback.Messages.clear();
    const int before = Sets(Family::Tkx).RecordCount();
    EXPECT_EQ(files.ReadAllSetsFile(m_tree.Path("broken.prm")), TSetFiles::BadContent);
    // Unlike a single set file, an all-sets import keeps the sets it finished before the error and
    // drops only the broken third one.
    EXPECT_EQ(Sets(Family::Tkx).RecordCount(), before + 2);
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    // The message gives Text(194), the path, the line and how many sets were stored before it.
    EXPECT_EQ(m_feedback.Messages[0].Text,
              Text(194) + m_tree.Path("broken.prm") +
                  QStringLiteral(" (line %1)\r2 sets stored before line %1.").arg(badLine));
}

} // namespace

// KindOf matches only the lowercase extension at the end of the name: ".SET", ".set.bak" and a
// bare "set" give no kind, while a dot in a directory name does not matter.
TEST(SetFileKinds, NamesFiltersAndFilterPositionsComeFromOneTable) {
    const struct {
        const char* Name;
        std::optional<TSetFiles::Kind> Kind;
    } names[] = {{"a.set", TSetFiles::Kind::Set},     {"dir.x/all.prm", TSetFiles::Kind::AllSets},
                 {"lift.txt", TSetFiles::Kind::Text}, {"lift.SET", std::nullopt},
                 {"lift.set.bak", std::nullopt},      {"set", std::nullopt}};
    for (const auto& name : names) {
        EXPECT_EQ(TSetFiles::KindOf(name.Name), name.Kind) << name.Name;
    }
    EXPECT_EQ(TSetFiles::Filters(true, Language::English),
              (QStringList{"Current parameter set (*.set)", "All parameter sets (*.prm)", "Textfile (*.txt)",
                           "All files (*)"}));
    // In the language shown; without the text file a text export opens on "All files".
    const QStringList plain = TSetFiles::Filters(false, 1);
    // Language 1 gives these texts; without the text file there are three entries.
    EXPECT_EQ(plain,
              (QStringList{"Aktueller Parametersatz (*.set)", "Alle Parametersätze (*.prm)", "Alle Dateien (*)"}));
    EXPECT_EQ(plain[TSetFiles::FilterIndex(TSetFiles::Kind::AllSets) - 1], "Alle Parametersätze (*.prm)");
    // FilterIndex is 1-based and does not depend on the list: Text's position, 3, falls on "All
    // files" once the text entry is missing.
    EXPECT_EQ(plain[TSetFiles::FilterIndex(TSetFiles::Kind::Text) - 1], "Alle Dateien (*)");
    // A text file can be written but not imported.
    EXPECT_FALSE(TSetFiles::Info(TSetFiles::Kind::Text).Importable);
}
