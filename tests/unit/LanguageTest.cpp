/*
 * Checks the program's table of translated texts, read through Text(record, column) and through a
 * TLanguage object that holds the chosen language. The first test walks every record up to
 * RecordCount and compares each language column with the English one: both must be present or both
 * empty, and they must have the same count of "\r" breaks and "&" accelerators and the same
 * leading and trailing space. Parameterised rows and direct expectations pin exact texts. Later
 * tests check how TLanguage maps a choice to a column and falls back to English, and that
 * simplified Chinese keeps the ASCII layout of the traditional column.
 */
#include "core/base/Language.h"
#include "EnglishText.h"
#include "core/params/TServiceReport.h"
#include "core/params/TransferRemarks.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Records whose English text must be empty; the walk below also treats record 220 this way. For
// these records the per-column checks are skipped, so their other columns may hold text.
const std::set<int> kEmptyEverywhere{285, 286, 320, 322, 326, 327, 328, 329, 330};

// Empty fixture that only groups the TEST_F cases under one name.
class LanguageTest : public ::testing::Test {};

TEST_F(LanguageTest, EveryRecordIsThereAndEveryEnglishTextIsTranslated) {
    for (int record = 0; record < Language::RecordCount; ++record) {
        const QString english = Text(record, Language::English);
        // The gap is half-open: OriginalRecordCount itself lies in it and FirstAddedRecord does
        // not. Only the English text is checked there.
        const bool gap = record >= Language::OriginalRecordCount && record < Language::FirstAddedRecord;
        if (gap) {
            EXPECT_TRUE(english.isEmpty()) << "record " << record;
            continue;
        }
        // Added records come in ranges, whole: a number with no text in any column is not given out yet.
        bool unassigned = record >= Language::FirstAddedRecord;
        // The loop stops at the first column with text, which leaves unassigned false. Records
        // before FirstAddedRecord start false, so only added records can be skipped this way.
        for (int column = 1; column <= 8 && unassigned; ++column) {
            unassigned = Text(record, column).isEmpty();
        }
        if (unassigned) {
            continue;
        }
        // The EXPECT_EQ fails both ways: on a missing English text for a normal record, and on an
        // English text for a record listed as empty.
        const bool empty = kEmptyEverywhere.count(record) > 0 || record == 220;
        EXPECT_EQ(english.isEmpty(), empty) << "record " << record;
        // The range 1 to 7 includes the English column itself, which trivially matches its own
        // counts. Column 8 is checked after this loop.
        for (int column = 1; column <= 7; ++column) {
            const QString text = Text(record, column);
            // For records meant to be empty no column is examined, so record 220 can keep a text
            // in column 1 while its English is blank.
            if (empty) {
                continue;
            }
            EXPECT_FALSE(text.isEmpty()) << "record " << record << " column " << column;
            // Messages are joined at their "\r" breaks and menus need their accelerator.
            EXPECT_EQ(text.count(QLatin1Char('\r')), english.count(QLatin1Char('\r')))
                << "record " << record << " column " << column;
            EXPECT_EQ(text.count(QLatin1Char('&')), english.count(QLatin1Char('&')))
                << "record " << record << " column " << column;
            // Only whether the first and last character is a space is compared, so a text starting
            // with two spaces still matches an English one starting with one.
            EXPECT_EQ(text.startsWith(QLatin1Char(' ')), english.startsWith(QLatin1Char(' '))) << "record " << record;
            EXPECT_EQ(text.endsWith(QLatin1Char(' ')), english.endsWith(QLatin1Char(' '))) << "record " << record;
        }
        // Column 8 must hold text for records 213 to 219 and be empty for every other checked
        // record. This includes the empty records, which reach this line after their column loop.
        // Example: 213 needs text there, while 212 and 220 must have none.
        EXPECT_EQ(Text(record, 8).isEmpty(), record < 213 || record > 219) << "record " << record;
    }
}

// Expected text for columns 1 to 8 of one record, where columns[0] is column 1. An empty literal
// expects an empty text.
struct TellingRow {
    int record;
    std::array<const char*, 8> columns;
};

// gtest finds this overload and prints a failing parameter as its record number instead of the raw
// bytes of the struct.
void PrintTo(const TellingRow& row, std::ostream* os) {
    *os << "record " << row.record;
}

class TellingRows : public ::testing::TestWithParam<TellingRow> {};

// All eight columns are compared, so a row must also state where a text is empty. The literals are
// decoded as UTF-8 before the comparison.
TEST_P(TellingRows, MatchInEveryColumn) {
    const TellingRow& row = GetParam();
    for (int column = 1; column <= 8; ++column) {
        EXPECT_EQ(Text(row.record, column), QString::fromUtf8(row.columns[column - 1]))
            << "record " << row.record << " column " << column;
    }
}

// The name generator turns each row into a test name such as Record317, so the names do not depend
// on the order of the rows.
INSTANTIATE_TEST_SUITE_P(
    Language, TellingRows,
    ::testing::Values(TellingRow{0,
                                 {"Deutsch", "German (Deutsch)", "Allemand (Deutsch)", "Tedesco (Deutsch)",
                                  "Alemán (Deutsch)", "NIemiecki", "德文", ""}},
                      TellingRow{1,
                                 {"Englisch (English)", "English", "Anglais (English)", "Inglese (English)",
                                  "Inglés (English)", "Angielski", "英文", ""}},
                      // The old single-byte Polish column stored "J?zyk"; the letter is real here.
                      TellingRow{4, {"Sprache", "Language", "Langue", "Lingua", "Idioma", "Język", "語言", ""}},
                      TellingRow{317,
                                 {"Englisch (US amerik. Einheiten", "English (US imperial units)",
                                  "Anglais (US imperial units)", "Inglese (US imperial units)",
                                  "Inglés (US imperial units", "Angielski (US imperial units)", "English (英制單位)",
                                  ""}},
                      TellingRow{213,
                                 {"FALDMARK AG", "FALDMARK AG", "FALDMARK AG", "FALDMARK AG", "FALDMARK AG",
                                  "FALDMARK AG", "FALDMARK AG", "FALDMARK AG"}}),
    [](const ::testing::TestParamInfo<TellingRow>& info) { return "Record" + std::to_string(info.param.record); });

// The test holds these texts character for character, including spaces and "\r" breaks, so a
// change to spacing or line breaks fails here. Record 220 is empty in English but not in column 1.
TEST_F(LanguageTest, EnglishTextsAreExactlyAsTheProgramNeedsThem) {
    EXPECT_EQ(Text(191, 2), "Directory: ");
    EXPECT_EQ(Text(310, 2), " not found!\rShould it be created?");
    EXPECT_EQ(Text(193, 2), "Current File is not empty!\r\rOverwrite this File ?");
    EXPECT_EQ(Text(16, 2), QString::fromUtf8("Chinese (中文)"));
    EXPECT_EQ(Text(306, 2), "Polish ()");
    EXPECT_EQ(Text(288, 2), QString::fromUtf8("Spanish (Espagñol)"));
    EXPECT_EQ(Text(220, 2), "");
    EXPECT_FALSE(Text(220, 1).isEmpty());
}

// Wherever the English text has no '?', the Polish column must have none either, so a letter that
// was replaced by '?' is caught. Records whose English text contains a '?' are not checked.
TEST_F(LanguageTest, PolishUsesItsOwnLetters) {
    for (int record = 0; record < Language::RecordCount; ++record) {
        if (!Text(record, 2).contains(QLatin1Char('?'))) {
            EXPECT_FALSE(Text(record, 6).contains(QLatin1Char('?'))) << "record " << record;
        }
    }
}

TEST_F(LanguageTest, TextFollowsTheChosenLanguageAndFallsBackToEnglish) {
    TLanguage language;
    // A new TLanguage answers in English before any choice is made.
    EXPECT_EQ(language.Text(4), "Language");
    language.Choose(3);
    EXPECT_EQ(language.Text(4), "Langue");
    // 0, 10, 55 and -1 are not text columns for Text and fall back to English.
    for (int index : {0, 10, 55, -1}) {
        language.SetIndex(index);
        EXPECT_EQ(language.Text(4), "Language") << "index " << index;
    }
    // Index 8 is accepted: record 166 is empty there and record 213 has its column-8 text.
    language.SetIndex(8);
    EXPECT_EQ(language.Text(166), "");
    EXPECT_EQ(language.Text(213), "FALDMARK AG");
    // Record numbers outside the table, below zero or past the end, give an empty string.
    EXPECT_EQ(language.Text(-1), "");
    EXPECT_EQ(language.Text(331), "");
}

// Choose takes more than column numbers. UsImperialValue selects the English column and sets the
// US-units flag, and choosing Chinese afterwards clears that flag again.
TEST_F(LanguageTest, UsUnitsAndChineseAreReadFromTheChoice) {
    TLanguage language;
    language.Choose(Language::UsImperialValue);
    EXPECT_EQ(language.Index(), Language::English);
    EXPECT_TRUE(language.UsImperial());
    EXPECT_FALSE(language.IsChinese());
    language.Choose(Language::Chinese);
    EXPECT_FALSE(language.UsImperial());
    EXPECT_TRUE(language.IsChinese());
    EXPECT_EQ(language.Text(4), QString::fromUtf8("語言"));
}

// A converted text is usable where its traditional one is: the same length, and every ASCII
// character (placeholder, "\r" break, "&" accelerator, number, Latin word) in the same place.
::testing::AssertionResult SameShape(const QString& traditional, const QString& simplified) {
    // Comparing the lengths first lets the loop below index both strings at every i.
    if (traditional.size() != simplified.size()) {
        return ::testing::AssertionFailure() << "length differs";
    }
    for (qsizetype i = 0; i < traditional.size(); ++i) {
        // A position counts as ASCII if either side is below 128, so an ASCII character turned
        // into a Chinese one, or the reverse, also fails. Two non-ASCII characters may differ
        // freely.
        const bool ascii = traditional[i].unicode() < 128 || simplified[i].unicode() < 128;
        if (ascii && traditional[i] != simplified[i]) {
            return ::testing::AssertionFailure() << "ASCII differs at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LanguageTest, SimplifiedChineseIsTheChineseColumnInSimplifiedCharacters) {
    TLanguage language;
    language.Choose(Language::SimplifiedChinese);
    // Unlike the US-units choice, which reports English, this choice reports its own index.
    EXPECT_EQ(language.Index(), Language::SimplifiedChinese);
    EXPECT_TRUE(language.IsChinese());
    EXPECT_FALSE(language.UsImperial());
    EXPECT_EQ(language.Text(4), QString::fromUtf8("语言"));
    EXPECT_EQ(language.Text(6), QString::fromUtf8("结束(&X)"));
    EXPECT_EQ(language.Text(166), QString::fromUtf8("错误"));
    EXPECT_EQ(language.Text(213), "FALDMARK AG");
    // RecordCount is one past the last record and gives an empty string.
    EXPECT_EQ(language.Text(Language::RecordCount), "");
    int converted = 0;
    for (int record = 0; record < Language::RecordCount; ++record) {
        const QString traditional = Text(record, Language::Chinese);
        const QString simplified = Text(record, Language::SimplifiedChinese);
        EXPECT_TRUE(SameShape(traditional, simplified)) << "record " << record;
        // The bool adds 0 or 1, so converted counts the records whose simplified text differs from
        // the traditional one.
        converted += simplified != traditional;
    }
    EXPECT_GT(converted, 200); // the converted file is there, not the traditional fallback
}

// The few texts kept beside the code (status remarks, service report headings) carry their
// simplified Chinese as well, in the column of that language.
TEST_F(LanguageTest, TextsBesideTheRecordsHaveTheirSimplifiedChinese) {
    TLanguage traditional;
    traditional.Choose(Language::Chinese);
    TLanguage simplified;
    simplified.Choose(Language::SimplifiedChinese);
    // Both counts are 64, so the summaries contain a number, and the expected simplified summary
    // shows where it stands.
    TTransferCounts counts;
    counts.Read = 64;
    counts.Written = 64;
    std::vector<std::pair<QString, QString>> pairs{{VerifyCheckText(traditional), VerifyCheckText(simplified)},
                                                   {VerifyCheckHint(traditional), VerifyCheckHint(simplified)},
                                                   {ReceiveSummary(TTransferOutcome::Saved, counts, traditional),
                                                    ReceiveSummary(TTransferOutcome::Saved, counts, simplified)},
                                                   {SendSummary(TTransferOutcome::Stopped, counts, traditional),
                                                    SendSummary(TTransferOutcome::Stopped, counts, simplified)}};
    for (TTransferBlock block : {TTransferBlock::Busy, TTransferBlock::NoPort, TTransferBlock::NoSet}) {
        pairs.emplace_back(TransferBlockText(block, traditional), TransferBlockText(block, simplified));
    }
    // The loop runs from 0 up to and including Heading::None, so it relies on the enum being
    // numbered without gaps from 0, with None last.
    for (int heading = 0; heading <= static_cast<int>(TServiceReport::Heading::None); ++heading) {
        const auto h = static_cast<TServiceReport::Heading>(heading);
        pairs.emplace_back(TServiceReport::HeadingText(h, Language::Chinese),
                           TServiceReport::HeadingText(h, Language::SimplifiedChinese));
    }
    for (const auto& [tw, cn] : pairs) {
        // Both texts are printed, so a failing pair can be found among the collected ones.
        EXPECT_TRUE(SameShape(tw, cn)) << tw.toStdString() << " / " << cn.toStdString();
    }
    EXPECT_EQ(VerifyCheckText(simplified), QString::fromUtf8("验证"));
    EXPECT_EQ(ReceiveSummary(TTransferOutcome::Saved, counts, simplified), QString::fromUtf8("接收：已读取 64 个参数"));
    EXPECT_EQ(TServiceReport::HeadingText(TServiceReport::Heading::Title, Language::SimplifiedChinese),
              QString::fromUtf8("服务报告"));
}

TEST_F(LanguageTest, SlotZeroIsTheRightAlignedNumber) {
    // In these cases the number gets one leading space unless it has three digits: 0 gives " 0",
    // 42 gives " 42" and 330 gives "330". Any other column passes through to Text.
    EXPECT_EQ(RecordSlot(0, 0), " 0");
    EXPECT_EQ(RecordSlot(42, 0), " 42");
    EXPECT_EQ(RecordSlot(330, 0), "330");
    EXPECT_EQ(RecordSlot(166, 1), Text(166, 1));
}

} // namespace
