// The curve side of the data view: live drawing from the worker's events, stored pictures,
// navigation, zoom and the read-out.
#include "gui/view/TFormViewDataCollect.h"

#include "gui/app/TProgram.h"
#include "gui/view/TCurveDisplay.h"
#include "gui/view/TZoom.h"

#include "core/app/TConfiguration.h"
#include "core/base/DayNumber.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/LocaleText.h"
#include "core/base/Records.h"
#include "core/livedata/TDataRecorder.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {
// Start stamps before this day (23 July 2001) are no real date: the picture began without one.
constexpr double kEarliestStart = 37095.0;
} // namespace

// Hands the two upper-case direction texts to Curves::DirectionTitle, which builds the title from
// `signals`.
QString TFormViewDataCollect::Direction(std::uint8_t signals) const {
    return Curves::DirectionTitle(signals, Text(Record::UpperCaseUp), Text(Record::UpperCaseDown));
}

// Handles the worker's queued events in the order they are taken, so a picture's start, its points
// and its end reach the display in sequence.
void TFormViewDataCollect::TakeWorkerEvents() {
    for (TViewEvent& event : m_worker->Take()) {
        switch (event.Kind) {
        case TViewEvent::PictureStarted:
            // Set-up runs before Clear, so the reference and cursors are reset while the display
            // is emptied for the new run; both status panels show the worker's picture number as
            // given.
            LivePictureSetUp(event.Picture);
            m_curves->Clear();
            SetStatus(0, Text(112) + QString::number(event.Picture));
            SetStatus(1, Text(113) + QString::number(event.Picture));
            break;
        case TViewEvent::AddPoints:
            m_curves->AppendLive(event.Points);
            break;
        case TViewEvent::LiveAxis:
            // The live time axis spans 0 to the announced length in ms, and the first title line
            // is emptied.
            m_curves->SetBottomRange(0, event.LengthMs);
            m_curves->SetTitleLines(QString(), Direction(event.Signals));
            break;
        case TViewEvent::PictureEnded:
            // The live drawing is cleared; PictureFinished then draws the finished picture from
            // the file.
            m_curves->Clear();
            SetStatus(0, Text(112) + QString::number(event.Picture));
            SetStatus(1, Text(113) + QString::number(event.Picture));
            PictureFinished();
            break;
        case TViewEvent::FileRenewed:
            ShowEmptyFile();
            break;
        case TViewEvent::Finished:
            PictureFinished();
            break;
        }
    }
}

// Marks a live picture as running, so a later PictureFinished is acted on. It empties the picture
// (ApplyReference then aligns against nothing) and disables navigation and the file commands while
// the run lasts.
void TFormViewDataCollect::LivePictureSetUp(int picture) {
    (void)picture;
    m_idle = false;
    m_curves->SetReadOutEnabled(false);
    m_picture = TPictureCurves();
    // A live run is another picture: the cursors go, the reference stays at its start.
    ClearCursors();
    ApplyReference();
    SetEnabled({"ToolButtonFirst", "ToolButtonPrev", "ToolButtonNext", "ToolButtonLast", "ToolButtonMenuViewShow",
                "MenuViewDataFileOpen", "MenuViewDataFileNew", "MenuViewDataFilePrintPage"},
               false);
    m_pictureNumber->setEnabled(false);
}

// Restores the four drawable series from their menu checks, then re-enables the file commands and
// the read-out; ShowPicture has already set the navigation buttons.
void TFormViewDataCollect::StoredPictureSetUp() {
    for (int series : {0, 1, 3, 4}) {
        m_curves->SetSeriesActive(series, m_actions[series == 0   ? "MenuViewViewSignalsSetPoint"
                                                    : series == 1 ? "MenuViewViewSignalsActualValue"
                                                    : series == 3 ? "MenuViewViewSignalsSolenoid"
                                                                  : "MenuViewViewSignalsFrequency"]
                                              ->isChecked());
    }
    SetEnabled({"MenuViewDataFileOpen", "MenuViewDataFileNew", "MenuViewDataFilePrintPage"}, true);
    m_values->show();
    m_curves->SetReadOutEnabled(true);
}

// Ignored before any live picture has started, and while the window closes.
void TFormViewDataCollect::PictureFinished() {
    if (m_idle || m_closing) {
        return;
    }
    const int count = m_recorder->Header().PictureCount;
    // With fewer than two pictures there is nothing to navigate: picture 0 is shown and the
    // navigation buttons stay off.
    if (count < 2) {
        m_currentPicture = 0;
        SetEnabled({"ToolButtonFirst", "ToolButtonPrev", "ToolButtonNext", "ToolButtonLast", "ToolButtonMenuViewShow"},
                   false);
        m_pictureNumber->setEnabled(false);
        ShowPicture(TPictureNavigation::First);
    } else {
        // Stepping Next from count-2 reaches the last picture: with five pictures, index 3 steps
        // to index 4.
        m_currentPicture = count - 2;
        ShowPicture(TPictureNavigation::Next); // the last one
    }
    StoredPictureSetUp();
}

// Reads and draws one stored picture chosen by `mode`. The display, the picture and the cursors
// are cleared first, so a navigation that shows nothing leaves an empty view.
void TFormViewDataCollect::ShowPicture(TPictureNavigation::Mode mode) {
    // Set before drawing so the range fitted below becomes the zoom-all range once
    // SaveRangeIfPending runs at the end.
    m_savedRangePending = true;
    const TDataFileHeader header = m_recorder->Header();
    const int count = header.PictureCount;
    m_curves->Clear();
    m_picture = TPictureCurves();
    ClearCursors();
    const TPictureNavigation n = TPictureNavigation::For(mode, m_currentPicture, m_selectedPicture, count);
    if (!n.Show) {
        return;
    }
    SetEnabled({"ToolButtonFirst"}, n.FirstEnabled);
    SetEnabled({"ToolButtonPrev"}, n.PreviousEnabled);
    SetEnabled({"ToolButtonNext"}, n.NextEnabled);
    SetEnabled({"ToolButtonLast"}, n.LastEnabled);
    if (n.SetsViewAndNumber) {
        SetEnabled({"ToolButtonMenuViewShow"}, n.ViewEnabled);
        m_pictureNumber->setEnabled(n.NumberEnabled);
    }
    m_currentPicture = n.Picture;
    SetStatus(0, Text(112) + QString::number(m_currentPicture + 1));
    SetStatus(1, Text(113) + QString::number(count));
    SetStatus(3, m_recorder->PortNote()); // a port still away stays told

    std::unique_ptr<QFile> reader = m_recorder->OpenReader();
    QString error;
    const std::vector<TDataRecord> records = DataFile::DrawnRecords(*reader, header, m_currentPicture, error);
    m_recorder->CloseReader(std::move(reader));
    // A read error only marks status panel 3; whatever records came back are still drawn.
    if (!error.isEmpty()) {
        SetStatus(3, Text(Record::Error));
    }
    m_picture = TPictureCurves::Build(records);

    QString start = Text(Record::Unknown);
    if (!m_picture.Records.empty()) {
        const TDataRecord& first = m_picture.Records.front();
        // The day number plus StartTime as a fraction of a day: a StartTime of 5,000,000 adds 0.5.
        const double day = first.StartDate + first.StartTime / 10000000.0;
        if (day > kEarliestStart) {
            start = LanguageDateTimeText(DayNumber::ToDateTime(DayNumber::Stamp{first.StartDate, first.StartTime}),
                                         m_configuration.Language().Index());
        }
    }
    SetStatus(2, Text(246) + start);

    m_curves->ShowPicture(m_picture);
    // The reference is realigned to the new picture before the axis is fitted and the range saved.
    ApplyReference();
    m_curves->FitBottomToPoints();
    m_curves->SetTitleLines(QString(), Direction(m_picture.TitleSignals));
    SaveRangeIfPending();
}

// Fills the read-out labels from the record nearest time x; an empty picture leaves them as they
// are.
void TFormViewDataCollect::ShowReadOut(double x) {
    const int index = m_picture.NearestRecord(x);
    if (index < 0) {
        return;
    }
    // What was stored for the record nearest the mouse, never a point filled in between.
    const TDataRecord& r = m_picture.Records[std::size_t(index)];
    const auto values = Curves::AnalogOf(r);
    // The label names pair by index with the five values from Curves::AnalogOf, and ClearReadOut
    // clears the same names.
    const std::array<const char*, 5> labels{"LabelSet", "LabelAct", "LabelContr", "LabelMagVolt", "LabelFreqVolt"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (auto* label = findChild<QLabel*>(QLatin1String(labels[i]))) {
            label->setText(LocaleFixed(values[i], 3));
        }
    }
    for (int k = 0; k < 8; ++k) {
        if (auto* label = findChild<QLabel*>(QStringLiteral("LabelK%1").arg(k + 1))) {
            label->setText(Text(r.Signal(k) ? 148 : 149));
        }
    }
    // The first set signal among K1 to K4, in that order, picks the logic text, so K1 wins over K2
    // when both are set.
    int logic = 146; // Stop
    if (r.Signal(0)) {
        logic = 143;
    } else if (r.Signal(1)) {
        logic = 142;
    } else if (r.Signal(2)) {
        logic = 145;
    } else if (r.Signal(3)) {
        logic = 144;
    }
    if (auto* label = findChild<QLabel*>(QStringLiteral("LabelLogic"))) {
        label->setText(Text(logic));
    }
}

void TFormViewDataCollect::ClearReadOut() {
    for (const char* name : {"LabelSet", "LabelAct", "LabelContr", "LabelMagVolt", "LabelFreqVolt", "LabelLogic"}) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name))) {
            label->clear();
        }
    }
    for (int k = 0; k < 8; ++k) {
        if (auto* label = findChild<QLabel*>(QStringLiteral("LabelK%1").arg(k + 1))) {
            label->clear();
        }
    }
}

// Captures the visible time range as the zoom-all range once per shown picture, only until a zoom
// or range change has taken it.
void TFormViewDataCollect::SaveRangeIfPending() {
    if (m_savedRangePending) {
        m_savedBottom = m_curves->BottomRange();
        m_savedRangePending = false;
    }
}

void TFormViewDataCollect::RangeChanged() {
    SaveRangeIfPending();
    // The remembered vertical range is applied again on each navigation, so a vertical zoom
    // carries over to the next picture.
    m_rememberedLeft = m_curves->LeftRange();
}

void TFormViewDataCollect::ZoomInClick() {
    // Saved before zooming, so zoom all returns to the fitted range rather than a zoomed one.
    SaveRangeIfPending();
    m_curves->ZoomBy(1.05);
}

void TFormViewDataCollect::ZoomOutClick() {
    SaveRangeIfPending();
    m_curves->ZoomBy(0.95);
}

void TFormViewDataCollect::ZoomAllClick() {
    SaveRangeIfPending();
    // Zoom all also resets the remembered vertical range to the configured limits, and later
    // navigation uses it.
    m_rememberedLeft = {m_configuration.GetCurveMinV(), m_configuration.GetCurveMaxV()};
    m_curves->SetLeftRange(m_rememberedLeft.first, m_rememberedLeft.second);
    m_curves->SetBottomRange(m_savedBottom.first, m_savedBottom.second);
}

void TFormViewDataCollect::ZoomSectorClick() {
    SaveRangeIfPending();
    // Without the program windows or their zoom dialog, the command does nothing.
    if (m_windows == nullptr || m_windows->Zoom() == nullptr) {
        return;
    }
    TZoom& zoom = *m_windows->Zoom();
    const auto [minX, maxX] = m_curves->BottomRange();
    const auto [minY, maxY] = m_curves->LeftRange();
    // The dialog takes each maximum before its minimum.
    zoom.SetValues(maxX, minX, maxY, minY);
    ShowZoom(zoom);
    // Confirmed or not: a cancelled dialog hands back the ranges it was given.
    m_curves->SetLeftRange(zoom.MinVoltage(), zoom.MaxVoltage());
    m_curves->SetBottomRange(zoom.MinTimeMs(), zoom.MaxTimeMs());
}

void TFormViewDataCollect::Navigate(TPictureNavigation::Mode mode) {
    m_curves->SetLeftRange(m_rememberedLeft.first, m_rememberedLeft.second);
    ShowPicture(mode);
}

// Text with any non-digit is wiped and selects nothing (-1). Digits select 0-based, so "12" gives
// 11; empty text, or digits too long for an int, fail toInt and give -1.
void TFormViewDataCollect::PictureNumberEdited(const QString& text) {
    const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        m_pictureNumber->clear();
        m_selectedPicture = -1;
        return;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    m_selectedPicture = ok ? number - 1 : -1; // empty, or too long to be a picture
}

void TFormViewDataCollect::ShowSelectedPicture() {
    const int count = m_recorder->Header().PictureCount;
    // The selection must lie within 0 to count-1; otherwise the message shows the 1-based range "1
    // ... count".
    if (m_selectedPicture < 0 || m_selectedPicture >= count) {
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::RangeError),
                               QStringLiteral("1 ... ") + QString::number(count), MessageButtons::Ok);
        return;
    }
    ShowPicture(TPictureNavigation::Selected);
}
