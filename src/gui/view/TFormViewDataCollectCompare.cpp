// The tuning side of the data view: a reference run laid under the pictures, two measuring
// cursors and the figures of each run.
#include "gui/view/TFormViewDataCollect.h"

#include "gui/app/SlotGuard.h"
#include "gui/view/TCurveDisplay.h"

#include "core/app/TConfiguration.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/LocaleText.h"
#include "core/base/Records.h"
#include "core/livedata/TDataRecorder.h"
#include "print/TCurveSheet.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <tuple>

namespace {

// The text numbers used by the reference, cursor and figure panels, passed to Text(); each is used
// only through these names in this file.
constexpr int kLayUnder = 440;
constexpr int kRemoveReference = 441;
constexpr int kAlignAtChange = 442;
constexpr int kReferencePrefix = 443;
constexpr int kReferenceMark = 444;
constexpr int kCursorHint = 445;
constexpr int kFigures = 446;
constexpr int kFigureNames = 447; // 447 ... 454: duration ... largest deviation at
constexpr int kCurrent = 455;
constexpr int kDifference = 456;
constexpr int kThisFile = 457;
constexpr int kOtherFile = 458;
constexpr int kPictureRange = 459;
constexpr int kRecords = 460;
constexpr int kReferenceUnreadable = 461;

// Formats to three places with a leading "+" only when the value is positive and does not round to
// zero: 0.25 gives "+0.250", while 0.0004 prints as the zero text with no sign, and negatives
// carry their own minus.
QString Signed(double value) {
    const QString text = LocaleFixed(value, 3);
    return value > 0 && text != LocaleFixed(0, 3) ? QStringLiteral("+") + text : text;
}

// The signals that are set, "K1 K5", or "-" for none.
QString SetSignals(std::uint8_t signals) {
    // Bit k of the mask names signal K(k+1), so a mask of 0x11 sets bits 0 and 4; only the first
    // Curves::SignalCount bits are looked at.
    QStringList set;
    for (int k = 0; k < Curves::SignalCount; ++k) {
        if ((signals >> k) & 1U) {
            set << QStringLiteral("K%1").arg(k + 1);
        }
    }
    return set.isEmpty() ? QStringLiteral("-") : set.join(QLatin1Char(' '));
}

} // namespace

// Builds the lay-under and remove buttons and the align check box into `controls`, takes over the
// two given labels as the figures and cursor panels, connects the display's cursor requests, and
// installs the default reference and picture dialogs.
void TFormViewDataCollect::BuildComparePanels(QWidget* controls, QLabel* cursors, QLabel* figures) {
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* layUnder = new QPushButton(Text(kLayUnder), controls);
    layUnder->setObjectName(QStringLiteral("ButtonLayUnder"));
    GuardedConnect(layUnder, &QPushButton::clicked, this, &TFormViewDataCollect::LayUnderClick);
    auto* remove = new QPushButton(Text(kRemoveReference), controls);
    // ApplyReference looks this button up by this object name to enable it, so the name must stay
    // the same in both places.
    remove->setObjectName(QStringLiteral("ButtonRemoveReference"));
    // Starts disabled because there is no reference yet; ApplyReference enables it once one is
    // laid under.
    remove->setEnabled(false);
    GuardedConnect(remove, &QPushButton::clicked, this, &TFormViewDataCollect::RemoveReferenceClick);
    // Return belongs to the picture number field: no button of the window takes it as its default.
    for (QPushButton* button : {layUnder, remove}) {
        button->setAutoDefault(false);
    }
    m_alignChange = new QCheckBox(Text(kAlignAtChange), controls);
    m_alignChange->setObjectName(QStringLiteral("CheckBoxAlignChange"));
    // A toggle realigns the reference against the shown picture. It saves the new range only when
    // both a reference and a picture exist, so zoom all returns to it, but it leaves the visible
    // range as it is.
    GuardedConnect(m_alignChange, &QCheckBox::toggled, this, [this] {
        ApplyReference();
        if (m_reference && !m_picture.Records.empty()) {
            SaveRangeWithReference();
        }
        ShowCursors();
    });
    layout->addWidget(layUnder);
    layout->addWidget(remove);
    layout->addWidget(m_alignChange);

    m_figuresPanel = figures;
    m_figuresPanel->setObjectName(QStringLiteral("LabelFigures"));
    m_figuresPanel->setTextFormat(Qt::RichText);
    m_figuresPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_cursorPanel = cursors;
    m_cursorPanel->setObjectName(QStringLiteral("LabelCursors"));
    m_cursorPanel->setTextFormat(Qt::RichText);
    m_cursorPanel->setText(Text(kCursorHint));

    GuardedConnect(m_curves, &TCurveDisplay::CursorRequested, this, &TFormViewDataCollect::PlaceCursor);
    GuardedConnect(m_curves, &TCurveDisplay::CursorStepRequested, this, &TFormViewDataCollect::StepCursor);

    // The index of the chosen item is 0 for this file and 1 for another file; a cancelled dialog
    // gives -1.
    ChooseReferenceSource = [this] {
        bool ok = false;
        const QStringList items{Text(kThisFile), Text(kOtherFile)};
        const QString item = QInputDialog::getItem(this, Text(kLayUnder), QString(), items, 0, false, &ok);
        return ok ? int(items.indexOf(item)) : -1;
    };
    // The dialog proposes the shown picture in 1-based numbering, or 1 while none is shown
    // (m_currentPicture -1 gives max(1, 0) = 1). It allows 1 to count and returns 0 on cancel.
    ChoosePicture = [this](int count) {
        bool ok = false;
        const int picture = QInputDialog::getInt(this, Text(kLayUnder), Text(kPictureRange).arg(count),
                                                 std::max(1, m_currentPicture + 1), 1, count, 1, &ok);
        return ok ? picture : 0;
    };
}

// Reads one picture of this or another data file as the reference, builds its curves once as read,
// aligns them under the shown picture and fits the time axis to both. A cancel at any dialog
// returns without a message; every read failure ends in one error message that carries the
// collected `error` text.
void TFormViewDataCollect::LayUnderClick() {
    const int source = ChooseReferenceSource ? ChooseReferenceSource() : -1;
    if (source < 0) {
        return;
    }
    std::optional<CurveCompare::Reference> reference;
    QString error;
    if (source == 0) {
        // The recorder's own file: a zero picture count is reported at once, before any picture is
        // asked for.
        const TDataFileHeader header = m_recorder->Header();
        if (header.PictureCount == 0) {
            m_feedback.ShowMessage(MessageKind::Error, Text(Record::RangeError), QStringLiteral("1 ... 0"),
                                   MessageButtons::Ok);
            return;
        }
        // ChoosePicture answers 1-based and ReadReference takes 0-based, so picture 3 reads index
        // 2.
        const int picture = ChoosePicture(header.PictureCount);
        if (picture <= 0) {
            return;
        }
        // Each reader the recorder hands out is handed back to it as soon as the read is done.
        std::unique_ptr<QFile> reader = m_recorder->OpenReader();
        reference = CurveCompare::ReadReference(*reader, header, picture - 1, error);
        m_recorder->CloseReader(std::move(reader));
        if (reference) {
            reference->FileName = m_recorder->FileName();
        }
    } else {
        TFileRequest request;
        request.Title = Text(kLayUnder);
        request.Directory = m_configuration.GetWorkDirectory();
        request.ProposedName = QStringLiteral("*.dat");
        request.Filters = {QStringLiteral("Data Files (*.dat)"), QStringLiteral("Any Files (*)")};
        const QString name = ChooseFile(request);
        if (name.isEmpty()) {
            return;
        }
        // The header first: the picture is chosen from what the file holds.
        QFile file(name);
        std::optional<TDataFileScan> scan;
        // Errors from opening and inspecting land in `error` and are shown by the common message
        // below; an inspect failure gets the file name put in front.
        if (DataFile::OpenRegularFile(file, error)) {
            scan = DataFile::Inspect(file, error);
            if (!scan) {
                error = name + QStringLiteral(": ") + error;
            }
        }
        if (scan) {
            // A file with no pictures is reported through the same common message, with the file
            // name and the empty range "1 ... 0".
            if (scan->Header.PictureCount == 0) {
                error = name + QStringLiteral(": ") + Text(Record::RangeError) + QStringLiteral(" 1 ... 0");
            } else {
                const int picture = ChoosePicture(scan->Header.PictureCount);
                if (picture <= 0) {
                    return;
                }
                reference = CurveCompare::ReadReference(file, scan->Header, picture - 1, error);
                if (reference) {
                    reference->FileName = name;
                }
            }
        }
    }
    if (!reference) {
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error), Text(kReferenceUnreadable) + error,
                               MessageButtons::Ok);
        return;
    }
    m_reference = std::move(reference);
    // m_referenceCurves keeps the unshifted curves, so each later alignment starts from them and
    // offsets never add up.
    m_referenceCurves = TPictureCurves::Build(m_reference->Records);
    ApplyReference();
    // With no picture shown there is nothing to fit against; the range is then fitted when a
    // picture is next shown.
    if (!m_picture.Records.empty()) {
        const auto [from, to] = SaveRangeWithReference();
        m_curves->SetBottomRange(from, to);
    }
    ShowCursors();
}

// Computes the time range covering the shown picture and the aligned reference, stores it as the
// zoom-all range, and clears the pending flag. Clearing the flag stops the next zoom from
// overwriting this range with the range it zooms from.
std::pair<double, double> TFormViewDataCollect::SaveRangeWithReference() {
    // As a picture shown with the reference already under it would be fitted.
    m_savedBottom = CurveSheet::TimeRange(m_picture, m_reference ? &m_referenceMoved : nullptr);
    m_savedRangePending = false;
    return m_savedBottom;
}

// Drops the reference and its curves. The visible range and the cursors stay as they are; only the
// zoom-all range shrinks back to the picture.
void TFormViewDataCollect::RemoveReferenceClick() {
    m_reference.reset();
    m_referenceCurves = TPictureCurves();
    ApplyReference();
    // Zoom all comes back to the picture's own range, not to the one that held the reference.
    if (!m_picture.Records.empty()) {
        SaveRangeWithReference();
    }
}

// Lays the reference, shifted to match the shown picture, on the display with its title line, and
// refreshes the figures; with no reference it clears all three. Callers invoke it after each
// change of picture, reference or alignment.
void TFormViewDataCollect::ApplyReference() {
    if (auto* remove = findChild<QPushButton*>(QStringLiteral("ButtonRemoveReference"))) {
        remove->setEnabled(m_reference.has_value());
    }
    if (!m_reference) {
        m_referenceMoved = TPictureCurves();
        m_curves->SetReference(nullptr);
        m_curves->SetReferenceLine(QString());
        ShowFigures();
        return;
    }
    // The check box picks the alignment: at the picture's first change, or both runs from their
    // start.
    const auto align = m_alignChange->isChecked() ? CurveCompare::Align::FirstChange : CurveCompare::Align::Start;
    // The offset is computed against m_picture, so the shown picture must already be built.
    // Against an empty picture the result depends on AlignmentOffsetMs.
    m_referenceMoved =
        CurveCompare::Shifted(m_referenceCurves, CurveCompare::AlignmentOffsetMs(m_picture, m_referenceCurves, align));
    m_curves->SetReference(&m_referenceMoved, Text(kReferenceMark));
    const QString start = m_reference->Start.isValid()
                              ? LanguageDateTimeText(m_reference->Start, m_configuration.Language().Index())
                              : Text(Record::Unknown);
    // The title line shows only the file name without its directory, the picture numbered from 1,
    // and the start time, or the unknown text when the reference has no valid start.
    m_curves->SetReferenceLine(Text(kReferencePrefix) + QFileInfo(m_reference->FileName).fileName() +
                               QStringLiteral(" - ") + Text(112) + QString::number(m_reference->Picture + 1) +
                               QStringLiteral(" - ") + Text(246) + start);
    ShowFigures();
}

// Both cursors become unset (-1), A becomes the active cursor again, and the display drops both
// cursor marks.
void TFormViewDataCollect::ClearCursors() {
    m_cursorRecords = {-1, -1};
    m_activeCursor = 0;
    m_curves->SetCursorTimes(std::nullopt, std::nullopt);
    ShowCursors();
}

// Snaps to the record nearest time x. An empty picture (record -1) or a cursor index other than 0
// or 1 changes nothing; a placed cursor becomes the one that StepCursor moves.
void TFormViewDataCollect::PlaceCursor(int cursor, double x) {
    const int record = m_picture.NearestRecord(x);
    if (record < 0 || cursor < 0 || cursor > 1) {
        return;
    }
    m_cursorRecords[std::size_t(cursor)] = record;
    m_activeCursor = cursor;
    ShowCursors();
}

// Only a cursor that is already placed can be stepped; CurveCompare::Moved gives the record `step`
// records away within the picture.
void TFormViewDataCollect::StepCursor(int step) {
    int& record = m_cursorRecords[std::size_t(m_activeCursor)];
    if (record < 0) {
        return;
    }
    record = CurveCompare::Moved(m_picture, record, step);
    ShowCursors();
}

// Marks both cursors on the display and fills the cursor table. It shows only records inside the
// shown picture's range, and falls back to the hint text when neither cursor is on a record.
void TFormViewDataCollect::ShowCursors() {
    std::array<std::optional<double>, 2> times;
    for (std::size_t c = 0; c < 2; ++c) {
        const int record = m_cursorRecords[c];
        if (record >= 0 && std::size_t(record) < m_picture.RecordX.size()) {
            times[c] = m_picture.RecordX[std::size_t(record)];
        }
    }
    m_curves->SetCursorTimes(times[0], times[1]);
    if (!times[0] && !times[1]) {
        m_cursorPanel->setText(Text(kCursorHint));
        return;
    }
    // Series 2 has no column; each title number pairs by position with the series beside it. The
    // header cells and the row cells use the same IsSeriesActive test, so the columns line up.
    const std::array<int, 4> series{0, 1, 3, 4};
    const std::array<int, 4> titles{91, 92, 178, 179};
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\"><tr><th></th><th align=\"right\">") +
                   Text(141).toHtmlEscaped() + QStringLiteral(" [s]</th>");
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (m_curves->IsSeriesActive(series[i])) {
            html += QStringLiteral("<th align=\"right\">&nbsp;&nbsp;") + Text(titles[i]).toHtmlEscaped() +
                    QStringLiteral(" [V]</th>");
        }
    }
    html += QStringLiteral("<th align=\"left\">&nbsp;&nbsp;K1..K8</th></tr>");
    // A cursor that gives no reading has no row; the other cursor's row still shows.
    for (int c = 0; c < 2; ++c) {
        const auto reading = CurveCompare::ReadingAt(m_picture, m_cursorRecords[std::size_t(c)]);
        if (!reading) {
            continue;
        }
        html += QStringLiteral("<tr><td><b><font color=\"%1\">%2</font></b></td><td align=\"right\">%3</td>")
                    .arg(CurveSheet::CursorColour(c == 1).name(), c == 0 ? QStringLiteral("A") : QStringLiteral("B"),
                         LocaleFixed(reading->TimeS, 3));
        for (const int s : series) {
            if (m_curves->IsSeriesActive(s)) {
                html += QStringLiteral("<td align=\"right\">") + LocaleFixed(reading->Values[std::size_t(s)], 3) +
                        QStringLiteral("</td>");
            }
        }
        html += QStringLiteral("<td>&nbsp;&nbsp;") + SetSignals(reading->Signals) + QStringLiteral("</td></tr>");
    }
    // The B−A row needs both cursors to give a difference; its time and values are signed, so B
    // before A shows a negative Δt.
    if (const auto between = CurveCompare::Difference(m_picture, m_cursorRecords[0], m_cursorRecords[1])) {
        html += QStringLiteral("<tr><td><b>B&minus;A</b></td><td align=\"right\">&Delta;t %1</td>")
                    .arg(Signed(between->Seconds));
        for (const int s : series) {
            if (m_curves->IsSeriesActive(s)) {
                html += QStringLiteral("<td align=\"right\">") + Signed(between->Differences[std::size_t(s)]) +
                        QStringLiteral("</td>");
            }
        }
        html +=
            QStringLiteral("<td>&nbsp;&nbsp;%1 %2</td></tr>").arg(between->Records).arg(Text(kRecords).toHtmlEscaped());
    }
    html += QStringLiteral("</table>");
    m_cursorPanel->setText(html);
}

// Shows eight run figures for the shown picture, plus the reference figures and the signed
// differences when a reference exists; with neither, the panel is emptied.
void TFormViewDataCollect::ShowFigures() {
    const bool current = !m_picture.Records.empty();
    if (!current && !m_reference) {
        m_figuresPanel->clear();
        return;
    }
    const DataFile::RunFigures here = DataFile::Figures(m_picture.Records);
    // Without a reference the difference is still computed against default figures, but that
    // column is never shown.
    const DataFile::RunFigures there = m_reference ? DataFile::Figures(m_reference->Records) : DataFile::RunFigures();
    const DataFile::RunFigures difference = CurveCompare::FigureDifferences(here, there);
    const auto fields = [](const DataFile::RunFigures& f) {
        return std::array<double, 8>{f.DurationS,   f.FastS,         f.SlowS,         f.LevellingS,
                                     f.PeakDemandV, f.PeakFeedbackV, f.MaxDeviationV, f.MaxDeviationAtS};
    };
    // The units, the field order and the names kFigureNames+0 to +7 correspond by index, so all
    // three must change together.
    const std::array<const char*, 8> units{"s", "s", "s", "s", "V", "V", "V", "s"};
    QString html = QStringLiteral("<b>") + Text(kFigures).toHtmlEscaped() +
                   QStringLiteral("</b><table cellspacing=\"0\" cellpadding=\"1\"><tr><th></th>");
    html += QStringLiteral("<th align=\"right\">&nbsp;") + Text(kCurrent).toHtmlEscaped() + QStringLiteral("</th>");
    if (m_reference) {
        html += QStringLiteral("<th align=\"right\">&nbsp;") + Text(kReferenceMark).toHtmlEscaped() +
                QStringLiteral("</th><th align=\"right\">&nbsp;") + Text(kDifference).toHtmlEscaped() +
                QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    const auto a = fields(here);
    const auto b = fields(there);
    const auto d = fields(difference);
    for (std::size_t i = 0; i < a.size(); ++i) {
        html += QStringLiteral("<tr><td>%1 [%2]</td><td align=\"right\">&nbsp;&nbsp;%3</td>")
                    .arg(Text(kFigureNames + int(i)).toHtmlEscaped(), QLatin1String(units[i]),
                         current ? LocaleFixed(a[i], 3) : QStringLiteral("-"));
        if (m_reference) {
            html += QStringLiteral("<td align=\"right\">&nbsp;&nbsp;%1</td><td align=\"right\">&nbsp;&nbsp;%2</td>")
                        .arg(LocaleFixed(b[i], 3), current ? Signed(d[i]) : QStringLiteral("-"));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    m_figuresPanel->setText(html);
}

// The sheet points at m_picture and m_referenceMoved rather than holding copies, so it must be
// used before either member changes. It copies the current zoom, titles and status texts, so the
// printed page matches the screen.
TCurveSheet TFormViewDataCollect::CurrentSheet() const {
    TCurveSheet sheet;
    sheet.Current = &m_picture;
    sheet.Reference = m_reference ? &m_referenceMoved : nullptr;
    sheet.Titles = {Text(91), Text(92), Text(141), Text(178), Text(179)};
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        // Series 2 is never drawn on the sheet, whatever the display's setting.
        sheet.Active[std::size_t(s)] = s != 2 && m_curves->IsSeriesActive(s);
    }
    sheet.ReferenceMark = Text(kReferenceMark);
    sheet.LogicVisible = m_curves->IsLogicVisible();
    std::tie(sheet.MinX, sheet.MaxX) = m_curves->BottomRange();
    std::tie(sheet.MinY, sheet.MaxY) = m_curves->LeftRange();
    sheet.Title = m_curves->TitleText();
    sheet.Footer = StatusText(0) + QStringLiteral("    ") + StatusText(2);
    sheet.CursorA = m_cursorRecords[0];
    sheet.CursorB = m_cursorRecords[1];
    return sheet;
}
