/*
 * Tests the parameter database and the caption and conversion helpers that go with it. SetUp
 * writes a template file for each catalogue table into prog/DataBase and creates an empty database
 * folder under docs. It then builds a TConfiguration from an environment whose executable and
 * documents paths lie in the temp tree, and a TParameterDatabase on it. Opening the database is
 * expected to fill the folder from the templates and open every table. The free tests check
 * open-error texts, parameter captions in several languages, the information memo translation and
 * rounding in unit conversion.
 */
#include "core/params/TParameterDatabase.h"
#include "core/app/TConfiguration.h"
#include "core/base/Language.h"
#include "core/params/ParameterCatalogue.h"

#include "EnglishText.h"
#include "RecordingFeedback.h"
#include "TableFiles.h"
#include "TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class TParameterDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each catalogue table gets a template file, so opening has a complete set to copy from.
        for (const TableDef& table : Schema::Catalogue()) {
            CreateTableFile(table, Templates());
        }
        // The folder exists but is empty, so every table file has to come from the templates.
        QDir().mkpath(DatabaseDir());
        TConfigurationEnvironment environment;
        // The templates sit in DataBase beside this executable path.
        environment.ExecutablePath = m_tree.Path("prog/WinTorvex32");
        environment.DocumentsFolder = m_tree.Path("docs");
        m_configuration = std::make_unique<TConfiguration>(environment, m_feedback);
        m_database = std::make_unique<TParameterDatabase>(*m_configuration, m_feedback);
    }

    QString Templates() const { return m_tree.Path("prog/DataBase"); }
    QString DatabaseDir() const { return m_tree.Path("docs/Faldmark/WinTorvex32/1.45/DataBase"); }

    TempTree m_tree;
    RecordingFeedback m_feedback;
    std::unique_ptr<TConfiguration> m_configuration;
    std::unique_ptr<TParameterDatabase> m_database;
};

TEST_F(TParameterDatabaseTest, OpeningCopiesOnlyMissingFilesAndOpensEveryTable) {
    const QString own = DatabaseDir() + "/Tkx.DB";
    // The user's own Tkx.DB is there before opening, marked with a row, so an overwrite would be
    // noticed.
    QFile::copy(Templates() + "/Tkx.DB", own);
    ExecOnTableFile(own, "INSERT INTO Tkx (Name) VALUES ('kept')");

    ASSERT_TRUE(m_database->OpenDatabase());
    EXPECT_TRUE(m_configuration->DatabaseAvailable);
    EXPECT_TRUE(m_feedback.Messages.empty());
    // The folder ends up holding 64 files: the one already there plus the copies.
    EXPECT_EQ(QDir(DatabaseDir()).entryList(QDir::Files).size(), 64);
    EXPECT_TRUE(m_database->TableTKX().FindName("kept")); // the user's file was not replaced
    for (const TableDef& table : Schema::Catalogue()) {
        EXPECT_TRUE(m_database->Table(table.ObjectName).IsOpen()) << table.ObjectName.toStdString();
    }

    m_database->CloseDatabase();
    EXPECT_FALSE(m_configuration->DatabaseAvailable);
    EXPECT_FALSE(m_database->TableTKX().IsOpen());
}

TEST_F(TParameterDatabaseTest, InstallingCopiesWhatTheTemplateHoldsAndKeepsWhatIsThere) {
    // A file that is no table is copied as well: installing takes whatever the template folder
    // holds.
    m_tree.Write("prog/DataBase/notes.txt", "from the template");
    const QString kept = m_tree.Write("docs/Faldmark/WinTorvex32/1.45/DataBase/ValveType.db", "the user's own");
    m_database->InstallDatabaseFiles();
    EXPECT_EQ(QDir(DatabaseDir()).entryList(QDir::Files), QDir(m_tree.Path("prog/DataBase")).entryList(QDir::Files));
    EXPECT_EQ(m_tree.Read(DatabaseDir() + "/notes.txt"), "from the template");
    EXPECT_EQ(m_tree.Read(kept), "the user's own");
}

TEST_F(TParameterDatabaseTest, ABrokenTableLeavesTheDatabaseUnavailableWithAClearMessage) {
    // 512 bytes of one repeated value, which the database rejects as not a database.
    const QByteArray garbage(512, '\x7f');
    const QString broken = m_tree.Write("docs/Faldmark/WinTorvex32/1.45/DataBase/ValveType.db", garbage);
    EXPECT_FALSE(m_database->OpenDatabase());
    EXPECT_FALSE(m_configuration->DatabaseAvailable);
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    const auto& message = m_feedback.Messages[0];
    EXPECT_EQ(message.Kind, MessageKind::Error);
    EXPECT_EQ(message.Caption, Text(166));
    const QString reason = broken + ": file is not a database";
    // The text follows the OpenErrorText form checked below: the reason after the dots and again
    // after a blank line.
    EXPECT_EQ(message.Text, Text(198) + ".." + reason + "\r\r" + reason);
    // The broken file is reported and left unchanged.
    EXPECT_EQ(m_tree.Read(broken), garbage);
    EXPECT_FALSE(m_database->TableTKX().IsOpen());
}

TEST(TParameterDatabase, OpenErrorTexts) {
    const TLanguage english;
    // With a reason that names no file, the slot after the dots is empty and the reason appears
    // only after the blank line. With a path-prefixed reason, it fills both places.
    EXPECT_EQ(TParameterDatabase::OpenErrorText("disk full", english), "Error Open File : \r..\r\rdisk full");
    EXPECT_EQ(TParameterDatabase::OpenErrorText("/db/Tkx.DB: locked", english),
              "Error Open File : \r../db/Tkx.DB: locked\r\r/db/Tkx.DB: locked");
}

TEST_F(TParameterDatabaseTest, FamiliesAndLanguageVariants) {
    ASSERT_TRUE(m_database->OpenDatabase());
    // Two metadata rows are added through a separate connection: one typed TKX, one typed ITKX.
    ExecOnTableFile(
        DatabaseDir() + "/ParameterDBSettings.DB",
        "INSERT INTO ParameterDBSettings (ControllerType, FieldName) VALUES ('TKX','FastUp'),('ITKX','FastDn')");
    TTable& metadata = m_database->TableParameterDBSettings();
    // Refresh lets the table see rows inserted outside it.
    metadata.Refresh();
    m_database->SetParameterFamily(Family::Tkx);
    metadata.First();
    EXPECT_EQ(metadata.FieldAsText("FieldName"), "FastUp");
    m_database->SetParameterFamily(Family::VfTkx); // the VF-TKX window after the TKX one
    // The VfTkx family selects the ITKX row only, even right after the TKX filter.
    EXPECT_EQ(metadata.RecordCount(), 1);
    EXPECT_EQ(metadata.FieldAsText("FieldName"), "FastDn");
    m_database->SetParameterFamily(Family::None);
    // Family None lifts the filter, so both rows show.
    EXPECT_EQ(metadata.RecordCount(), 2);

    // Each language index maps to a table suffix; 8 and 55 also give EN, and 9 gives ZH.
    const std::pair<int, const char*> variants[] = {{1, "DE"}, {2, "EN"}, {3, "FR"}, {4, "IT"}, {5, "SP"},
                                                    {6, "PL"}, {7, "ZH"}, {8, "EN"}, {9, "ZH"}, {55, "EN"}};
    for (const auto& [index, suffix] : variants) {
        EXPECT_EQ(m_database->LanguageTable("RelayFunction", index).Definition().SqlName(),
                  QString("RelayFunction_") + suffix);
    }
}

TEST(ParameterCaption, LabelsUnitsAndInformationNames) {
    // Index 0 asks for the label and index 1 for the unit; a parameter without a unit, such as
    // ValveType, gives an empty string.
    EXPECT_EQ(ParameterCaption("StartSpeedUp", 0, Language::English), "Start speed UP");
    EXPECT_EQ(ParameterCaption("StartSpeedUp", 1, Language::English), "V");
    EXPECT_EQ(ParameterCaption("OffsetSolUpInPsi", 1, Language::English), "psi");
    EXPECT_EQ(ParameterCaption("ValveType", 0, Language::English), "Valve type");
    EXPECT_EQ(ParameterCaption("ValveType", 1, Language::English), "");
    EXPECT_EQ(ParameterCaption("Operation hour", 1, Language::English), "Operation hours");
    // Lookup is by exact name: the lower-case form of a known name, unknown names and the empty
    // string all give Not found.
    for (const char* name : {"CheckNo1", "startspeedup", "Language", ""}) {
        EXPECT_EQ(ParameterCaption(name, 0, Language::English), "Not found") << name;
        EXPECT_EQ(ParameterCaption(name, 1, Language::English), "Not found") << name;
    }
    // The language can be passed as an index; this caption is built from two texts joined by a
    // space.
    EXPECT_EQ(ParameterCaption("FastDn", 0, 1), Text(37, 1) + " " + Text(115, 1));
    EXPECT_EQ(ParameterCaption("HWZero", 0, 1), "HW-Nullpunkt");
    EXPECT_EQ(ParameterCaption("UFactor", 0, Language::Chinese), "U 係數");
    EXPECT_EQ(ParameterCaption("Software version", 0, 1), Text(236, 1));
}

// A set read in English (or by a newer controller, which names its information in English) shows
// its information in the language chosen; unknown names and the values stay as they are.
TEST(ParameterCaption, InformationMemosShowInTheLanguageChosen) {
    const QString memo = "Software version:\t2.220\t\r" + Text(238, 1) + ":\t000004711\t\rOil temperature:\t41\tC\r";
    // Names known in English are replaced, and the value and unit columns pass through. Oil
    // temperature has no entry and stays as sent.
    EXPECT_EQ(ParameterCatalogue::InformationInLanguage(memo, Language::Chinese),
              Text(236, Language::Chinese) + ":\t2.220\t\r" + Text(238, Language::Chinese) +
                  ":\t000004711\t\rOil temperature:\t41\tC\r");
    EXPECT_EQ(ParameterCatalogue::InformationInLanguage(memo, 1).section('\r', 0, 0), Text(236, 1) + ":\t2.220\t");
}

TEST(Conversion, RoundsHalvesToEvenAndConvertsPressures) {
    // Halves round to even: 0.125 * 100 = 12.5 becomes 12, while 37.5 becomes 38.
    EXPECT_EQ(Conversion::ToController(0.125, 100), 12);
    EXPECT_EQ(Conversion::ToController(0.375, 100), 38);
    // 2.5 rounds down to 2 and 3.5 up to 4, as round-half-to-even requires.
    EXPECT_EQ(Conversion::ToController(2.5, 1), 2);
    EXPECT_EQ(Conversion::ToController(3.5, 1), 4);
    EXPECT_EQ(Conversion::ToController(7.0, 10), 70);
    EXPECT_DOUBLE_EQ(Conversion::ToDisplay(850, 100), 8.5);
    // Pressure conversions are rounded: 7 bar comes back as a whole 102 psi, and 102 psi as 7.0
    // bar.
    EXPECT_DOUBLE_EQ(Conversion::BarToPsi(7.0), 102);
    EXPECT_DOUBLE_EQ(Conversion::PsiToBar(145), 10.0);
    EXPECT_DOUBLE_EQ(Conversion::PsiToBar(102), 7.0);
    EXPECT_DOUBLE_EQ(Conversion::BarToPsi(0), 0);
}

} // namespace
