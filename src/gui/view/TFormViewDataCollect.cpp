/*
 * Runs a data collection from one serial port in a dialog and shows its pictures. The constructor
 * builds the controls, then a TDataRecorder that records from the port, then a TViewDataWorker
 * that reads the recorder's output. A repeating timer pulls the worker's events every 40 ms, and a
 * single-shot timer shows the last picture after opening, restarting or reading a file. File,
 * print and export commands ask for targets through the replaceable ChooseFile and ChoosePrinter
 * functions. StopChain stops the timers, the recorder and the worker once, whichever of done,
 * closeEvent or the destructor comes first, and the port reservation is released whenever
 * collection stops.
 */
#include "gui/view/TFormViewDataCollect.h"

#include "gui/app/SlotGuard.h"

#include "gui/app/TProgram.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"
#include "gui/view/TCurveDisplay.h"
#include "gui/view/TCurvePrinting.h"
#include "gui/view/TZoom.h"

#include "core/app/TConfiguration.h"
#include "core/base/Clock.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/LocaleText.h"
#include "core/base/Records.h"
#include "core/base/SaveFile.h"
#include "core/link/PortDiagnosis.h"
#include "core/link/PortProbe.h"
#include "core/livedata/TDataRecorder.h"
#include "gui/app/TFormMain.h"
#include "print/TCurveSheet.h"
#include "print/TPagePainter.h"

#include <QAction>
#include <QActionEvent>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// A scroll area that asks for its content's whole height, also after the content changed: a plain
// one keeps the size its content had when it was set, and the read-outs start hidden.
class TReadingsScroll : public QScrollArea {
public:
    // Reports the content's current hint plus the frame on both sides, so the surrounding layout
    // sees the panel's full height. For example, content of 400x120 with a 1-pixel frame gives
    // 402x122.
    QSize sizeHint() const override {
        const QSize content = widget() != nullptr ? widget()->sizeHint() : QSize();
        return content + QSize(2 * frameWidth(), 2 * frameWidth());
    }

protected:
    // QScrollArea already watches its content widget. A LayoutRequest on the content, such as
    // read-outs being shown, calls updateGeometry so the parent layout asks sizeHint again. The
    // event is still passed to the base class for its own handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
};

// What the recorder tells the user: messages as the program shows them, status notes in this
// window's panel (they come from the recorder's thread and are handed to the window's).
class TViewFeedback : public Feedback {
public:
    // Messages and the port choice go to the program's feedback unchanged. Only status notes are
    // rerouted.
    TViewFeedback(Feedback& ui, QObject* window, std::function<void(int, QString)> status)
        : m_ui(ui), m_window(window), m_status(std::move(status)) {}
    MessageAnswer ShowMessage(MessageKind kind, const QString& caption, const QString& text,
                              MessageButtons buttons) override {
        return m_ui.ShowMessage(kind, caption, text, buttons);
    }
    std::optional<QString> ChoosePort(const QStringList& names) override { return m_ui.ChoosePort(names); }
    // Called on the recorder's thread. The queued invocation with m_window as context runs the
    // status function on the window's thread, and Qt drops it if the window is gone. Panel and
    // text are captured by value because the caller's string may no longer exist when the call
    // runs.
    void ShowStatus(int panel, const QString& text) override {
        QMetaObject::invokeMethod(
            m_window, [this, panel, text] { m_status(panel, text); }, Qt::QueuedConnection);
    }

private:
    Feedback& m_ui;
    QObject* m_window;
    std::function<void(int, QString)> m_status;
};

// The delay in ms of the single-shot m_firstDraw timer before the last picture is shown.
constexpr int kFirstDrawMs = 666;
// 25 redraws a second move a 30 s live axis by about a pixel each: smooth to the eye, and the
// drawing is most of what a 720 frames/s stream costs the program.
constexpr int kDrawIntervalMs = 40;

} // namespace

// The order inside the body matters. Controls first, because m_curves and the timers are used
// below. Then the recorder, whose Output() the worker is built on. Then the picture count read
// from the recorder, which decides what is enabled and whether a picture is drawn.
TFormViewDataCollect::TFormViewDataCollect(TConfiguration& configuration, Feedback& feedback, Clock& clock,
                                           PortReservation port, TProgramWindows* windows, QWidget* parent)
    : QDialog(parent), m_configuration(configuration), m_feedback(feedback), m_clock(clock), m_port(*port),
      m_reservation(std::move(port)), m_windows(windows), m_portName(m_port.Name) {
    setObjectName(QStringLiteral("FormViewDataCollect"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Program caption, record 221 and the port's display name.
    setWindowTitle(TFormMain::Caption(m_configuration.Language()) + Text(221) + QStringLiteral(" : ") +
                   PortProbe::DisplayName(m_portName));
    BuildControls();
    // Collection starts right away, so a file can be opened but saving a copy and restarting are
    // not offered yet.
    SetEnabled({"MenuViewDataFileOpen"}, true);
    SetEnabled({"MenuViewDataFileSaveAs", "MenuViewDataFileRestartCollectingData"}, false);

    // What the recording tells while it runs (a full file copied away, a file found cut short, a
    // failed write) goes into status panel 3 and the log.
    m_recorderFeedback = std::make_unique<TViewFeedback>(m_feedback, this, [this](int panel, const QString& text) {
        // Messages use '\r' as a line break, as the ShowMessage calls in this file do. The status
        // panel and the log take one line, so the breaks become spaces.
        SetStatus(panel, QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        m_configuration.Log(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    });
    // The recorder's and the receiver's threads get a clock of their own: the window's pauses to
    // paint, which only its own thread may do.
    m_recorder =
        std::make_unique<TDataRecorder>(TRecorderSetup::FromConfiguration(m_configuration), *m_recorderFeedback,
                                        m_lineClock, SerialLineFactory(m_port, m_configuration.Ports()));
    // The pictures the recorder finds at start. The worker is told this count, and
    // m_currentPicture is set to count - 1, so -1 means no picture, which NewClick and OpenClick
    // test.
    const int count = m_recorder->InitialPictureCount();
    TViewWorkerSettings settings;
    settings.DrawSpeed = m_configuration.GetDrawSpeed();
    settings.LengthOfPicture = m_configuration.GetLengthOfPicture();
    // The worker reads the recorder's output queue with the draw speed and picture length from the
    // configuration.
    m_worker = std::make_unique<TViewDataWorker>(m_recorder->Output(), settings, count);

    setWindowState(windowState() | Qt::WindowMaximized);
    m_currentPicture = count - 1;
    // A single stored picture gets its read-out as well as many do.
    if (count > 0) {
        // Sets up navigation and read-outs for the stored pictures before any of them is drawn.
        StoredPictureSetUp();
    }
    // The analog chart's left range comes from the configured volts and is kept in
    // m_rememberedLeft. The bottom range is the picture length in seconds turned into ms: 30 s
    // gives 0..30000.
    m_rememberedLeft = {m_configuration.GetCurveMinV(), m_configuration.GetCurveMaxV()};
    m_curves->SetLeftRange(m_rememberedLeft.first, m_rememberedLeft.second);
    m_curves->SetBottomRange(0, m_configuration.GetLengthOfPicture() * 1000.0);

    SetCaptions();
    m_idle = true;
    SetEnabled({"ToolButtonMenuViewShow"}, count > 0);
    m_pictureNumber->setEnabled(count > 0);
    // All four navigation buttons start disabled, whatever the count. Only the show button and the
    // number field depend on it.
    for (const char* name : {"ToolButtonFirst", "ToolButtonPrev", "ToolButtonNext", "ToolButtonLast"}) {
        SetEnabled({name}, false);
    }
    // Status panels 0 and 1 get their record prefixes without a number, panel 2 shows the unknown
    // value and panel 3 is empty. Later code appends the counts, such as "0".
    SetStatus(0, Text(112));
    SetStatus(1, Text(113));
    SetStatus(2, Text(246) + Text(Record::Unknown));
    SetStatus(3, QString());
    m_curves->SetTitleLines(Text(188), QString());
    // With stored pictures, the last one is drawn after kFirstDrawMs. The worker events are taken
    // every kDrawIntervalMs in any case.
    if (count > 0) {
        m_firstDraw->start();
    }
    m_drawTimer->start();
    // Only a TApplication routes this window's handler exceptions to ShowUnhandledError. The
    // handle is stored in m_errorScope for the window's life.
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        m_errorScope = application->HandleFor(this, [this](const std::exception& error) { ShowUnhandledError(error); });
    }
    // A port that did not open is reported from the constructor. The window opens stopped, with
    // Open, Save and Restart enabled.
    if (!m_recorder->ReceiverPresent()) {
        CollectingFailed();
    }
}

// Leaves the window stopped and shows an error. Record 189 comes first, then on the next line the
// reason. The reason is the device diagnosis in the current language. If that is empty, the
// receiver's error is used, and if that is empty too, the port name.
void TFormViewDataCollect::CollectingFailed() {
    // A port that does not open leaves the window stopped, and says why.
    EnterStoppedState();
    // Why the device refused (no permission, held, missing) before what the port layer said.
    QString why = PortDiagnosis::RefusalText(m_portName, m_configuration.Language().Index());
    if (why.isEmpty()) {
        why = m_recorder->ReceiverError().isEmpty() ? m_portName : m_recorder->ReceiverError();
    }
    m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error), Text(189) + QStringLiteral("\r") + why,
                           MessageButtons::Ok);
}

// StopChain does nothing if done or closeEvent already ran. The recorder is then released
// explicitly before the worker rather than in member order.
TFormViewDataCollect::~TFormViewDataCollect() {
    StopChain();
    m_recorder.reset(); // stamps and closes the data file, closes the port
    m_worker.reset();
}

// Looks up a numbered text record in the current language.
QString TFormViewDataCollect::Text(int record) const {
    return m_configuration.Language().Text(record);
}

// Creates an action owned by the dialog and registers it in m_actions under its object name, which
// is how SetEnabled and the tool buttons find it. A null menu gives an action reached only from a
// button. A null slot leaves the connection to the caller. A repeated name replaces the earlier
// map entry.
QAction* TFormViewDataCollect::AddAction(QMenu* menu, const char* name, const QString& text,
                                         void (TFormViewDataCollect::*slot)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    if (menu != nullptr) {
        menu->addAction(action);
    }
    if (slot != nullptr) {
        GuardedConnect(action, &QAction::triggered, this, slot);
    }
    m_actions[action->objectName()] = action;
    return action;
}

namespace {
// A tool button keeps its own hint: a button takes its action's tooltip again at every change of
// the action (enabled or not), which would replace the hint the language records give it.
class THintedToolButton : public QToolButton {
public:
    THintedToolButton(QWidget* parent, QString hint) : QToolButton(parent), m_hint(std::move(hint)) {}

protected:
    // The base class copies the action's tooltip on each action change, so the stored hint is set
    // again after it.
    void actionEvent(QActionEvent* event) override {
        QToolButton::actionEvent(event);
        setToolTip(m_hint);
    }

private:
    QString m_hint;
};
} // namespace

// setDefaultAction copies the action's tooltip onto the button. Setting the hint after it lets the
// hint win from the start, and THintedToolButton keeps it on later changes.
QToolButton* TFormViewDataCollect::AddToolButton(QToolBar* bar, const char* name, QAction* action,
                                                 const QString& hint) {
    auto* button = new THintedToolButton(bar, hint);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

// Builds everything the window shows: a tool bar of menu buttons, the standard and curve tool
// bars, the curve display, the value panel, the status bar and the layout, plus the two timers and
// the default dialog functions. The tool bars reuse the menu actions by name, so the menus must be
// built first. Enabling an action by name then affects its menu item and button together.
void TFormViewDataCollect::BuildControls() {
    QStyle* style = this->style();
    auto* menuBar = new QToolBar(this);
    menuBar->setObjectName(QStringLiteral("MenuViewData"));
    menuBar->setMovable(false);

    auto* file = new QMenu(this);
    file->setObjectName(QStringLiteral("MenuViewDataFile"));
    AddAction(file, "MenuViewDataFileNew", Text(77), &TFormViewDataCollect::NewClick);
    AddAction(file, "MenuViewDataFileOpen", Text(78), &TFormViewDataCollect::OpenClick)
        ->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    AddAction(file, "MenuViewDataFileSaveAs", Text(80), &TFormViewDataCollect::SaveAsClick)
        ->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    AddAction(file, "MenuViewDataFilePrintPage", Text(81), &TFormViewDataCollect::PrintPageClick);
    AddAction(file, "MenuViewDataFileExportPng", WithoutMnemonic(Text(32)) + QStringLiteral(" PNG ..."),
              &TFormViewDataCollect::ExportPngClick);
    AddAction(file, "MenuViewDataFileExportCsv", WithoutMnemonic(Text(32)) + QStringLiteral(" CSV ..."),
              &TFormViewDataCollect::ExportCsvClick);
    file->addSeparator();
    AddAction(file, "MenuViewDataFileRestartCollectingData", Text(82), &TFormViewDataCollect::StartClick)
        ->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    AddAction(file, "MenuViewDataFileStop", Text(83), &TFormViewDataCollect::StopClick)
        ->setIcon(style->standardIcon(QStyle::SP_MediaStop));
    file->addSeparator();
    AddAction(file, "MenuViewDataFileExit", Text(6), &TFormViewDataCollect::ExitClick);

    auto* view = new QMenu(this);
    view->setObjectName(QStringLiteral("MenuViewDataView"));
    auto* toolbars = view->addMenu(Text(86));
    toolbars->setObjectName(QStringLiteral("MenuViewViewToolbar"));
    QAction* standardItem = AddAction(toolbars, "MenuViewViewToolbarStandard", Text(87), nullptr);
    QAction* curvesItem = AddAction(toolbars, "MenuViewViewToolbarGraphics", Text(88), nullptr);
    QAction* statusItem = AddAction(view, "MenuViewViewStatusBar", Text(89), nullptr);
    auto* signalsMenu = view->addMenu(Text(90));
    signalsMenu->setObjectName(QStringLiteral("MenuViewViewSignals"));
    // Five checkable items for the set point, actual value, solenoid, frequency and logic. All
    // start checked because every series is shown at first. The first four are connected to series
    // below, and the fifth to the logic chart.
    const std::array<const char*, 5> seriesItems{"MenuViewViewSignalsSetPoint", "MenuViewViewSignalsActualValue",
                                                 "MenuViewViewSignalsSolenoid", "MenuViewViewSignalsFrequency",
                                                 "MenuViewViewSignalsLogic"};
    const std::array<int, 5> seriesRecords{91, 92, 93, 94, 150};
    for (std::size_t i = 0; i < seriesItems.size(); ++i) {
        QAction* item = AddAction(signalsMenu, seriesItems[i], Text(seriesRecords[i]), nullptr);
        item->setCheckable(true);
        item->setChecked(true);
    }

    auto* graphics = new QMenu(this);
    graphics->setObjectName(QStringLiteral("MenuViewDataGraphics"));
    AddAction(graphics, "MenuViewDataGraphicsZoomIn", Text(97), &TFormViewDataCollect::ZoomInClick)
        ->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
    AddAction(graphics, "MenuViewDataGraphicsZoomOut", Text(98), &TFormViewDataCollect::ZoomOutClick)
        ->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
    AddAction(graphics, "MenuViewDataGraphicsNormal", Text(99), &TFormViewDataCollect::ZoomAllClick)
        ->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    AddAction(graphics, "MenuViewDataGraphicsZoomDetail", Text(105), &TFormViewDataCollect::ZoomSectorClick)
        ->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));

    auto* parameters = new QMenu(this);
    parameters->setObjectName(QStringLiteral("MenuViewDataParameter"));
    // The same handler opens the TKX window for false and the VFTKX window for true.
    GuardedConnect(AddAction(parameters, "CollectTKX", Text(8), nullptr), &QAction::triggered, this,
                   [this] { ParameterClick(false); });
    GuardedConnect(AddAction(parameters, "CollectVFTKX", Text(9), nullptr), &QAction::triggered, this,
                   [this] { ParameterClick(true); });

    // Instant-popup text buttons on a fixed tool bar stand in for a menu bar. Each opens its menu
    // on the first click.
    const auto menuButton = [&](const char* name, const QString& text, QMenu* menu) {
        auto* button = new QToolButton(menuBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        menuBar->addWidget(button);
    };
    menuButton("ToolButtonMenuViewDataFile", Text(5), file);
    menuButton("ToolButtonMenuViewDataView", Text(85), view);
    menuButton("ToolButtonMenuViewDataGraphics", Text(96), graphics);
    menuButton("ToolButtonParameter", Text(7), parameters);

    auto* standard = new QToolBar(this);
    standard->setObjectName(QStringLiteral("ToolBarViewDataStandard"));
    AddToolButton(standard, "ToolButtonDataFileStop", m_actions["MenuViewDataFileStop"], Text(100));
    AddToolButton(standard, "ToolButtonDataFileStart", m_actions["MenuViewDataFileRestartCollectingData"], Text(101));
    AddToolButton(standard, "ToolButtonMenuViewDataFileOpen", m_actions["MenuViewDataFileOpen"], Text(102));
    AddToolButton(standard, "ToolButtonMenuViewDataFileSave", m_actions["MenuViewDataFileSaveAs"], Text(103));

    auto* curveBar = new QToolBar(this);
    curveBar->setObjectName(QStringLiteral("ToolBarMenuViewDataGraphics"));
    AddToolButton(curveBar, "ToolButtonMenuViewDataGraphicsZoomIn", m_actions["MenuViewDataGraphicsZoomIn"], Text(106));
    AddToolButton(curveBar, "ToolButtonMenuViewDataGraphicsZoomOut", m_actions["MenuViewDataGraphicsZoomOut"],
                  Text(107));
    AddToolButton(curveBar, "ToolButtonMenuViewDataGraphicsNormal", m_actions["MenuViewDataGraphicsNormal"], Text(104));
    AddToolButton(curveBar, "ToolButtonZoom", m_actions["MenuViewDataGraphicsZoomDetail"], Text(105));
    curveBar->addSeparator();
    // Each navigation action captures its mode, so one handler, Navigate, serves all four buttons.
    // These actions belong to no menu.
    const struct {
        const char* Name;
        QStyle::StandardPixmap Icon;
        TPictureNavigation::Mode Mode;
        int Hint;
    } navigation[] = {{"ToolButtonFirst", QStyle::SP_MediaSkipBackward, TPictureNavigation::First, 108},
                      {"ToolButtonPrev", QStyle::SP_MediaSeekBackward, TPictureNavigation::Previous, 109},
                      {"ToolButtonNext", QStyle::SP_MediaSeekForward, TPictureNavigation::Next, 110},
                      {"ToolButtonLast", QStyle::SP_MediaSkipForward, TPictureNavigation::Last, 111}};
    for (const auto& n : navigation) {
        QAction* action = AddAction(nullptr, n.Name, QString(), nullptr);
        action->setIcon(style->standardIcon(n.Icon));
        const TPictureNavigation::Mode mode = n.Mode;
        GuardedConnect(action, &QAction::triggered, this, [this, mode] { Navigate(mode); });
        AddToolButton(curveBar, n.Name, action, Text(n.Hint));
    }
    // The user types a picture number here. The show button or Return displays it.
    m_pictureNumber = new QLineEdit(curveBar);
    m_pictureNumber->setObjectName(QStringLiteral("EditNbParaSet"));
    m_pictureNumber->setToolTip(Text(235));
    m_pictureNumber->setMaximumWidth(70);
    curveBar->addWidget(m_pictureNumber);
    QAction* show = AddAction(nullptr, "ToolButtonMenuViewShow", Text(234), &TFormViewDataCollect::ShowSelectedPicture);
    AddToolButton(curveBar, "ToolButtonMenuViewShow", show, Text(183))->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Checked at every change of its text and when the field is entered.
    GuardedConnect(m_pictureNumber, &QLineEdit::textChanged, this, &TFormViewDataCollect::PictureNumberEdited);
    // The focus-in check runs in eventFilter below.
    m_pictureNumber->installEventFilter(this);
    // Return checks the text, shows the picture and then empties the field. Clearing non-empty
    // text emits textChanged, so PictureNumberEdited runs once more with an empty string.
    GuardedConnect(m_pictureNumber, &QLineEdit::returnPressed, this, [this] {
        PictureNumberEdited(m_pictureNumber->text());
        ShowSelectedPicture();
        m_pictureNumber->clear();
    });

    m_curves = new TCurveDisplay(this);
    // The five analog series titles, in series order 0..4: records 91, 92, 141, 178 and 179.
    m_curves->SetSeriesTitles({Text(91), Text(92), Text(141), Text(178), Text(179)});
    // Only the time of the mouse position is passed on. The value in V is ignored here.
    GuardedConnect(m_curves, &TCurveDisplay::ReadOutAt, this, [this](double x, double) { ShowReadOut(x); });
    GuardedConnect(m_curves, &TCurveDisplay::RangeChanged, this, &TFormViewDataCollect::RangeChanged);

    // The value panel: one row per reading with an optional check box, a caption and a
    // right-aligned value, and to the right the logic label and K1..K8 states.
    m_values = new QWidget(this);
    m_values->setObjectName(QStringLiteral("PanelValues"));
    auto* grid = new QGridLayout(m_values);
    grid->setContentsMargins(6, 2, 6, 2);
    const struct {
        const char* Box;
        const char* Caption;
        const char* Value;
        int Record;
    } rows[] = {{"CheckBoxSetPoint", "LabelSetText", "LabelSet", 91},
                {"CheckBoxActValue", "LabelActText", "LabelAct", 92},
                {"CheckBoxMagnet", "LabelMagVoltText", "LabelMagVolt", 93},
                {"CheckBoxFrequency", "LabelFreqVoltText", "LabelFreqVolt", 94},
                {nullptr, "LabelContrText", "LabelContr", 141}};
    // Rows 0..3 with a box toggle series 0, 1, 3 and 4. For example, the solenoid row (row 2)
    // toggles series 3. Series 2 has no box, and row 4, the controller value, has none either.
    const std::array<int, 4> seriesOfRow{0, 1, 3, 4};
    int row = 0;
    for (const auto& r : rows) {
        if (r.Box != nullptr) {
            auto* box = new QCheckBox(m_values);
            box->setObjectName(QString::fromLatin1(r.Box));
            box->setChecked(true);
            const int series = seriesOfRow[std::size_t(row)];
            GuardedConnect(box, &QCheckBox::clicked, this, [this, series] { ToggleSeries(series); });
            // m_seriesBoxes[0..3] follow the rows. Index 4 is the logic box set below, which is
            // the index ToggleSeries and ToggleLogic use.
            m_seriesBoxes[std::size_t(row)] = box;
            grid->addWidget(box, row, 0);
        }
        auto* caption = new QLabel(Text(r.Record), m_values);
        caption->setObjectName(QString::fromLatin1(r.Caption));
        auto* value = new QLabel(QStringLiteral("-"), m_values);
        value->setObjectName(QString::fromLatin1(r.Value));
        value->setMinimumWidth(70);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, row, 1);
        grid->addWidget(value, row, 2);
        ++row;
    }
    auto* logicBox = new QCheckBox(m_values);
    logicBox->setObjectName(QStringLiteral("CheckBoxLogik"));
    logicBox->setChecked(true);
    GuardedConnect(logicBox, &QCheckBox::clicked, this, &TFormViewDataCollect::ToggleLogic);
    m_seriesBoxes[4] = logicBox;
    grid->addWidget(logicBox, 0, 4);
    auto* logicTitle = new QLabel(Text(150) + QLatin1Char(':'), m_values);
    logicTitle->setObjectName(QStringLiteral("LabelLogicTitle"));
    grid->addWidget(logicTitle, 0, 5);
    auto* logic = new QLabel(QStringLiteral("-"), m_values);
    logic->setObjectName(QStringLiteral("LabelLogic"));
    grid->addWidget(logic, 0, 6, 1, 2);
    // K1..K8 fill two blocks of four rows. K6 (k = 5) goes to row 1 + 5 % 4 = 2, with its name in
    // column 5 + 2 * 1 = 7 and its state in column 8.
    for (int k = 0; k < 8; ++k) {
        auto* name = new QLabel(QStringLiteral("K%1").arg(k + 1), m_values);
        auto* state = new QLabel(QStringLiteral("-"), m_values);
        state->setObjectName(QStringLiteral("LabelK%1").arg(k + 1));
        grid->addWidget(name, 1 + k % 4, 5 + 2 * (k / 4));
        grid->addWidget(state, 1 + k % 4, 6 + 2 * (k / 4));
    }
    // Column 3 separates the values from the logic labels. Column 9, right of K5..K8, takes three
    // times as much of the spare width.
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(9, 3);
    // The value panel starts hidden.
    m_values->hide();

    // The menu items toggle the same series as the boxes. ToggleSeries flips the display's state,
    // so a click on either one updates both.
    const std::array<std::pair<const char*, int>, 4> seriesAction{{{"MenuViewViewSignalsSetPoint", 0},
                                                                   {"MenuViewViewSignalsActualValue", 1},
                                                                   {"MenuViewViewSignalsSolenoid", 3},
                                                                   {"MenuViewViewSignalsFrequency", 4}}};
    for (const auto& [name, series] : seriesAction) {
        const int s = series;
        GuardedConnect(m_actions[QString::fromLatin1(name)], &QAction::triggered, this, [this, s] { ToggleSeries(s); });
    }
    GuardedConnect(m_actions["MenuViewViewSignalsLogic"], &QAction::triggered, this,
                   &TFormViewDataCollect::ToggleLogic);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBarViewData"));
    m_statusBar->setSizeGripEnabled(false);
    // One label per status panel. Panel 3, which holds recorder notes, takes the stretch, and
    // panel 2 is given twice the minimum width of the others.
    for (std::size_t p = 0; p < m_panels.size(); ++p) {
        m_panels[p] = new QLabel(m_statusBar);
        m_panels[p]->setObjectName(QStringLiteral("StatusPanel%1").arg(p));
        m_statusBar->addWidget(m_panels[p], p == 3 ? 1 : 0);
        m_panels[p]->setMinimumWidth(p == 2 ? 280 : 140);
    }

    // Tool bars and status bar are shown and hidden by their menu items and their pop-up menu.
    const auto toggler = [this](QAction* item, QWidget* target) {
        item->setCheckable(true);
        item->setChecked(true);
        GuardedConnect(item, &QAction::toggled, target, &QWidget::setVisible);
    };
    toggler(standardItem, standard);
    toggler(curvesItem, curveBar);
    toggler(statusItem, m_statusBar);
    // A right click on either tool bar offers the same three show/hide items in a menu that lives
    // only while exec runs.
    for (QToolBar* bar : {standard, curveBar}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        GuardedConnect(bar, &QWidget::customContextMenuRequested, this,
                       [this, bar, standardItem, curvesItem, statusItem](const QPoint& at) {
                           QMenu popup(this);
                           popup.addAction(standardItem);
                           popup.addAction(curvesItem);
                           popup.addAction(statusItem);
                           popup.exec(bar->mapToGlobal(at));
                       });
    }

    // BuildComparePanels fills the compare panel and the cursor and figures labels. The compare
    // panel sits beside the tool bars, and the two labels go below the charts.
    auto* compare = new QWidget(this);
    compare->setObjectName(QStringLiteral("PanelCompare"));
    auto* cursors = new QLabel(this);
    auto* figures = new QLabel(this);
    BuildComparePanels(compare, cursors, figures);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(12);
    bars->addWidget(standard);
    bars->addWidget(curveBar);
    bars->addWidget(compare);
    bars->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(menuBar);
    layout->addLayout(bars);
    // Below the charts: what the cursors and the mouse read on the left, the run's figures beside them.
    auto* readings = new QVBoxLayout;
    readings->setSpacing(2);
    readings->addWidget(cursors);
    readings->addWidget(m_values);
    readings->addStretch();
    auto* belowPanel = new QWidget;
    auto* below = new QHBoxLayout(belowPanel);
    below->setContentsMargins(0, 0, 0, 0);
    below->setSpacing(12);
    below->addLayout(readings, 1);
    below->addWidget(figures, 0, Qt::AlignTop);
    // On a small screen the read-outs give way and scroll, so the charts keep their height; with
    // room to spare they stand whole and the charts take the rest.
    auto* belowScroll = new TReadingsScroll;
    belowScroll->setObjectName(QStringLiteral("ScrollBoxReadings"));
    belowScroll->setWidget(belowPanel);
    belowScroll->setWidgetResizable(true);
    belowScroll->setFrameShape(QFrame::NoFrame);
    belowScroll->setMinimumHeight(40);
    belowScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The charts' height is what the read-outs leave, but never below what keeps them readable.
    m_curves->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_curves->setMinimumHeight(m_curves->minimumSizeHint().height());
    layout->addWidget(m_curves, 1);
    layout->addWidget(belowScroll, 0);
    layout->addWidget(m_statusBar);
    // The starting size before the constructor maximizes the window.
    resize(1100, 760);

    // m_firstDraw fires once, kFirstDrawMs after each start, and shows the last picture.
    // m_drawTimer repeats every kDrawIntervalMs and hands the worker's events to TakeWorkerEvents.
    m_firstDraw = new QTimer(this);
    m_firstDraw->setObjectName(QStringLiteral("TimerFirstDraw"));
    m_firstDraw->setSingleShot(true);
    m_firstDraw->setInterval(kFirstDrawMs);
    GuardedConnect(m_firstDraw, &QTimer::timeout, this, [this] { ShowPicture(TPictureNavigation::Last); });
    m_drawTimer = new QTimer(this);
    m_drawTimer->setInterval(kDrawIntervalMs);
    GuardedConnect(m_drawTimer, &QTimer::timeout, this, &TFormViewDataCollect::TakeWorkerEvents);

    // The default file chooser. The default suffix comes from the proposed name: "*.dat" gives
    // "dat" and "picture-3.png" gives "png". It returns an empty string when the dialog is
    // cancelled or nothing is selected, which every caller treats as no file.
    ChooseFile = [this](const TFileRequest& request) {
        QFileDialog dialog(this, request.Title, request.Directory);
        dialog.setObjectName(request.Save ? QStringLiteral("SaveDialog") : QStringLiteral("FileOpenDialog"));
        dialog.setNameFilters(request.Filters);
        dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QFileInfo(request.ProposedName).suffix());
        dialog.selectFile(request.ProposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // True only when the print dialog is accepted. ShowZoom just runs the zoom dialog modally.
    ChoosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrintDialogCurve"));
        return dialog.exec() == QDialog::Accepted;
    };
    ShowZoom = [](TZoom& zoom) { zoom.exec(); };
}

// Sets the tooltips of the stop and start actions, which their buttons keep through
// THintedToolButton.
void TFormViewDataCollect::SetCaptions() {
    // The captions above come from the language records; here only what depends on the state.
    m_actions["MenuViewDataFileStop"]->setToolTip(Text(100));
    m_actions["MenuViewDataFileRestartCollectingData"]->setToolTip(Text(101));
}

// panel must be an index of m_panels.
void TFormViewDataCollect::SetStatus(int panel, const QString& text) {
    m_panels[std::size_t(panel)]->setText(text);
}

QString TFormViewDataCollect::StatusText(int panel) const {
    return m_panels[std::size_t(panel)]->text();
}

// Names are looked up with find, so a name with no action is skipped without adding an entry to
// m_actions.
void TFormViewDataCollect::SetEnabled(std::initializer_list<const char*> names, bool enabled) {
    for (const char* name : names) {
        const auto found = m_actions.find(QString::fromLatin1(name));
        if (found != m_actions.end()) {
            found->second->setEnabled(enabled);
        }
    }
}

// Sets the first title line and clears the second.
void TFormViewDataCollect::SetChartTitle(const QString& text) {
    m_curves->SetTitleLines(text, QString());
}

// Only series 0, 1, 3 and 4 are listed, each with its menu item and box index. Any other series
// makes at() throw std::out_of_range. ShowCursors runs afterwards with the changed set of series.
void TFormViewDataCollect::ToggleSeries(int series) {
    static const std::map<int, std::pair<const char*, int>> items{{0, {"MenuViewViewSignalsSetPoint", 0}},
                                                                  {1, {"MenuViewViewSignalsActualValue", 1}},
                                                                  {3, {"MenuViewViewSignalsSolenoid", 2}},
                                                                  {4, {"MenuViewViewSignalsFrequency", 3}}};
    const auto& [name, box] = items.at(series);
    // The menu item's mark decides; a click on the box or the item both flip it.
    QAction* item = m_actions[QString::fromLatin1(name)];
    const bool active = !m_curves->IsSeriesActive(series);
    item->setChecked(active);
    m_seriesBoxes[std::size_t(box)]->setChecked(active);
    m_curves->SetSeriesActive(series, active);
    ShowCursors();
}

// Like ToggleSeries, the new state is the opposite of the display's, applied to the menu item, box
// 4 and the logic chart.
void TFormViewDataCollect::ToggleLogic() {
    const bool visible = !m_curves->IsLogicVisible();
    m_actions["MenuViewViewSignalsLogic"]->setChecked(visible);
    m_seriesBoxes[4]->setChecked(visible);
    m_curves->SetLogicVisible(visible);
}

// Enables the file actions and disables Stop. Releasing the reservation frees the port for other
// windows, and ParameterClick tests it. m_collecting false lets Esc close the window again.
void TFormViewDataCollect::EnterStoppedState() {
    SetEnabled({"MenuViewDataFileSaveAs", "MenuViewDataFileRestartCollectingData", "MenuViewDataFileOpen",
                "MenuViewDataFileNew", "MenuViewDataFilePrintPage"},
               true);
    SetEnabled({"MenuViewDataFileStop"}, false);
    m_reservation.Release();
    m_collecting = false;
}

// The receiver is stopped before the state changes. The window then pauses 1000 ms on its own
// clock.
void TFormViewDataCollect::StopCollecting() {
    m_recorder->StopReceiver();
    EnterStoppedState();
    m_clock.Sleep(1000);
}

// The actions are set for collecting before the receiver starts. If the receiver fails,
// CollectingFailed puts back the stopped state. The port is reserved again only if it is not
// already marked in use. Resetting the worker's time position and restarting m_firstDraw make the
// live picture start fresh.
void TFormViewDataCollect::RestartCollecting() {
    SetEnabled({"MenuViewDataFileOpen", "MenuViewDataFileStop"}, true);
    SetEnabled({"MenuViewDataFileSaveAs", "MenuViewDataFileRestartCollectingData"}, false);
    m_recorder->StartReceiver();
    if (!m_recorder->ReceiverPresent()) {
        CollectingFailed();
        return;
    }
    if (!m_port.InUse) {
        m_reservation = PortReservation(m_port);
    }
    m_collecting = true;
    if (isVisible()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    m_worker->ResetTimePosition();
    m_firstDraw->start();
}

// Only when the recorder started a new file are the worker's picture count and the screen emptied.
// Open is enabled either way.
void TFormViewDataCollect::ResetDataFile() {
    if (m_recorder->NewFile()) {
        m_worker->SetPictureCount(0);
        ShowEmptyFile();
    }
    SetEnabled({"MenuViewDataFileOpen"}, true);
}

// Clears the shown picture, cursors and curves. The reference is applied again, the live picture
// is set up as number 0, and the counts and title show an empty file on the port.
void TFormViewDataCollect::ShowEmptyFile() {
    m_currentPicture = -1;
    m_picture = TPictureCurves();
    ClearCursors();
    ApplyReference();
    LivePictureSetUp(0);
    m_curves->Clear();
    ClearReadOut();
    SetStatus(0, Text(112) + QStringLiteral("0"));
    SetStatus(1, Text(113) + QStringLiteral("0"));
    setWindowTitle(QStringLiteral("WinTorvex32 - ") + Text(221) + QStringLiteral(" : ") +
                   PortProbe::DisplayName(m_portName));
    SetEnabled({"MenuViewDataFileOpen"}, true);
}

void TFormViewDataCollect::NewClick() {
    // Asks only while a picture is shown. Any answer but Yes keeps the current file.
    if (m_currentPicture >= 0 && m_feedback.ShowMessage(MessageKind::Warning, windowTitle(), Text(193),
                                                        MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    ResetDataFile();
}

void TFormViewDataCollect::OpenClick() {
    if (m_currentPicture >= 0 && m_feedback.ShowMessage(MessageKind::Warning, windowTitle(), Text(193),
                                                        MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    TFileRequest request;
    request.Title = Text(102);
    request.Directory = m_configuration.GetWorkDirectory();
    request.ProposedName = m_fileName.isEmpty() ? QStringLiteral("*.dat") : m_fileName;
    request.Filters = {Text(Record::DataFilesFilter), Text(Record::AllFilesFilter)};
    const QString chosen = ChooseFile(request);
    if (!chosen.isEmpty()) {
        m_fileName = chosen;
    }
    // Cancelled: the file used last is opened again.
    const QString name = m_fileName;
    // Reached when nothing was chosen and no file was used before.
    if (name.isEmpty()) {
        m_feedback.ShowMessage(MessageKind::Error, windowTitle(), Text(Record::FileNameNotValid), MessageButtons::Ok);
        return;
    }
    // Only the last dot of the file name counts, and the comparison is case-sensitive. "run.DAT"
    // is refused as ".DAT", and a name without a dot shows just "   *".
    const QString fileOnly = QFileInfo(name).fileName();
    const qsizetype dot = fileOnly.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? fileOnly.mid(dot) : QString();
    if (extension != QLatin1String(".dat")) {
        m_feedback.ShowMessage(MessageKind::Error, windowTitle(),
                               Text(Record::FileFormatNotValid) + QStringLiteral("   *") + extension,
                               MessageButtons::Ok);
        return;
    }
    setWindowTitle(QStringLiteral("WinTorvex32 - ") + Text(222) + QStringLiteral(" : ") + fileOnly);
    int count = 0;
    // If the recorder cannot open the file, the worker is left with no pictures and
    // m_currentPicture with -1.
    if (!m_recorder->OpenFile(name, count)) {
        m_currentPicture = -1;
        m_worker->SetPictureCount(0);
        return;
    }
    m_worker->SetPictureCount(count);
    if (count == 0) {
        // Nothing of the file shown before may stay on the screen.
        m_currentPicture = -1;
        m_picture = TPictureCurves();
        m_curves->Clear();
        ClearReadOut();
        ClearCursors();
        ApplyReference();
        SetEnabled({"ToolButtonFirst", "ToolButtonPrev", "ToolButtonNext", "ToolButtonLast", "ToolButtonMenuViewShow"},
                   false);
        m_pictureNumber->setEnabled(false);
        SetStatus(0, Text(112) + QStringLiteral("0"));
        SetStatus(1, Text(113) + QStringLiteral("0"));
        return;
    }
    // The last picture becomes current and is drawn after kFirstDrawMs. Both status panels show
    // the count.
    m_currentPicture = count - 1;
    StoredPictureSetUp();
    SetStatus(0, Text(112) + QString::number(count));
    SetStatus(1, Text(113) + QString::number(count));
    m_firstDraw->start();
}

void TFormViewDataCollect::SaveAsClick() {
    TFileRequest request;
    request.Save = true;
    request.Title = Text(103);
    request.Directory = m_configuration.GetWorkDirectory();
    request.ProposedName = m_fileName.isEmpty() ? QStringLiteral("*.dat") : m_fileName;
    request.Filters = {Text(Record::DataFilesFilter), Text(Record::AllFilesFilter)};
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty()) {
        return;
    }
    // The chosen name is kept before the copy is tried, so the next Open or Save proposes it
    // whether or not the copy succeeded.
    m_fileName = chosen;
    // A copy that did not reach the disk must not pass for saved.
    QString why;
    if (!m_recorder->SaveCopy(chosen, &why)) {
        m_feedback.ShowMessage(MessageKind::Error, windowTitle(),
                               Text(Record::WriteFileError) + chosen + QStringLiteral("\r(") + why + QLatin1Char(')'),
                               MessageButtons::Ok);
    }
}

void TFormViewDataCollect::PrintPageClick() {
    // A high-resolution landscape page. SetBusy(true) covers the print dialog and the printing,
    // and each way out turns it off again.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    m_feedback.SetBusy(true);
    // An unset chooser and a cancelled dialog both end here without printing.
    if (!ChoosePrinter || !ChoosePrinter(printer)) {
        m_feedback.SetBusy(false);
        return;
    }
    TCurvePrinting::Texts texts;
    texts.Header = Text(213) + QStringLiteral(" - ") + Text(215) + QStringLiteral(" - ") + Text(216) +
                   QStringLiteral(" - ") + Text(217);
    texts.Contact = Text(218) + QStringLiteral("    ") + Text(219);
    // The footer repeats status panels 0 and 2 and adds the current date and time in the window's
    // language.
    texts.Footer = StatusText(0) + QStringLiteral("    ") + StatusText(2) + QStringLiteral("    ") + Text(206) +
                   LanguageDateTimeText(m_clock.Now(), m_configuration.Language().Index());
    const QString logo = m_configuration.DataDirectory + QStringLiteral("Logo.svg");
    // A PDF is made in memory and saved whole: a full disk keeps the old file and says why.
    const QString pdf = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    TCurvePrinting::Outcome outcome;
    QString reason;
    bool saved = true;
    if (pdf.isEmpty()) {
        outcome = TCurvePrinting::Print(printer, *m_curves, texts, logo);
    } else {
        // For PDF output, the page is drawn into the device SavePdf gives. The lambda's return,
        // outcome.Printed, tells SavePdf whether there is a page to write, and reason receives why
        // saving failed.
        saved = TPagePainter::SavePdf(
            pdf, printer.pageLayout(), printer.resolution(),
            [&](QPagedPaintDevice& device) {
                outcome = TCurvePrinting::Print(device, *m_curves, texts, logo);
                return outcome.Printed;
            },
            reason);
    }
    m_feedback.SetBusy(false);
    // A failed print or save names the printer or the PDF, with the reason in parentheses when
    // there is one. A logo problem is reported only after a successful print.
    if (!outcome.Printed || !saved) {
        const QString why = reason.isEmpty() ? QString() : QStringLiteral("\r(") + reason + QLatin1Char(')');
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error),
                               Text(Record::WriteFileError) + (pdf.isEmpty() ? printer.printerName() : pdf) + why,
                               MessageButtons::Ok);
    } else if (!outcome.LogoError.isEmpty()) {
        m_feedback.ShowMessage(MessageKind::Error, Text(248), outcome.LogoError, MessageButtons::Ok);
    }
}

// StoreAt gives a non-empty name when the target would replace a run file or stored set. It is
// shown in parentheses and the export stops. With an empty result, the export goes ahead.
bool TFormViewDataCollect::RefusedAsStore(const QString& target) {
    // An export never takes the place of runs or stored sets, the file being recorded into least of all.
    const QString store = DataFile::StoreAt(target);
    if (store.isEmpty()) {
        return false;
    }
    m_feedback.ShowMessage(MessageKind::Error, windowTitle(),
                           Text(Record::WriteFileError) + target + QStringLiteral("\r(") + store + QLatin1Char(')'),
                           MessageButtons::Ok);
    return true;
}

void TFormViewDataCollect::ExportPngClick() {
    TFileRequest request;
    request.Save = true;
    request.Title = WithoutMnemonic(Text(32)) + QStringLiteral(" PNG");
    request.Directory = m_configuration.GetExportDirectory();
    // The proposed number is m_currentPicture + 1: the fifth picture, index 4, proposes
    // picture-5.png. With no picture it is picture-0.png.
    request.ProposedName = QDir(request.Directory).filePath(QStringLiteral("picture-%1.png").arg(m_currentPicture + 1));
    request.Filters = {Text(Record::PngFilter)};
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty() || RefusedAsStore(chosen)) {
        return;
    }
    // The export directory is remembered as soon as a target is accepted, before the file is
    // written.
    m_configuration.SetExportDirectory(QFileInfo(chosen).absolutePath());
    // The image is encoded into memory first, so SaveWholeFile writes the file in one go and
    // reports a failure with its reason.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A stored picture is drawn as the command line draws it; a live one is taken from the screen.
    const QImage image =
        m_picture.Records.empty() ? m_curves->Grab(2.0) : CurveSheet::Image(CurrentSheet(), 2 * m_curves->width());
    image.save(&buffer, "PNG");
    QString reason;
    if (!SaveWholeFile(chosen, bytes, reason)) {
        m_feedback.ShowMessage(MessageKind::Error, windowTitle(),
                               Text(Record::WriteFileError) + chosen + QStringLiteral("\r") + reason,
                               MessageButtons::Ok);
    }
}

void TFormViewDataCollect::ExportCsvClick() {
    // Only a stored picture has records, so a live picture exports no CSV.
    if (m_picture.Records.empty()) {
        return;
    }
    TFileRequest request;
    request.Save = true;
    request.Title = WithoutMnemonic(Text(32)) + QStringLiteral(" CSV");
    request.Directory = m_configuration.GetExportDirectory();
    request.ProposedName = QDir(request.Directory).filePath(QStringLiteral("picture-%1.csv").arg(m_currentPicture + 1));
    request.Filters = {Text(Record::CsvFilter)};
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty() || RefusedAsStore(chosen)) {
        return;
    }
    m_configuration.SetExportDirectory(QFileInfo(chosen).absolutePath());
    QString reason;
    if (!SaveWholeFile(chosen, DataFile::PictureCsv(m_picture.Records), reason)) {
        m_feedback.ShowMessage(MessageKind::Error, windowTitle(),
                               Text(Record::WriteFileError) + chosen + QStringLiteral("\r") + reason,
                               MessageButtons::Ok);
    }
}

void TFormViewDataCollect::StartClick() {
    RestartCollecting();
}

void TFormViewDataCollect::StopClick() {
    // After stopping, the last picture of the file is shown.
    StopCollecting();
    ShowPicture(TPictureNavigation::Last);
}

void TFormViewDataCollect::ExitClick() {
    close();
}

void TFormViewDataCollect::ParameterClick(bool vfTkx) {
    if (!m_configuration.DatabaseAvailable) {
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error), Text(Record::DatabaseNotAvailable),
                               MessageButtons::Ok);
        return;
    }
    // Without the program's window set, the command does nothing.
    if (m_windows == nullptr) {
        return;
    }
    TViewParameter* window = vfTkx ? static_cast<TViewParameter*>(m_windows->ViewITKXParameter())
                                   : static_cast<TViewParameter*>(m_windows->ViewTKXParameter());
    // While this window holds its port, the parameter window uses that port and is attached to
    // this view. Otherwise a port is selected from the configuration and kept in the local
    // reservation until this function returns, which covers the whole modal run.
    PortReservation port;
    if (m_reservation) {
        // Our own port: the window pauses the collection around each use of it.
        window->SetPort(&m_port);
        window->SetAttachedView(this);
    } else {
        port = m_configuration.SelectPort();
        window->SetPort(port.Get());
        window->SetAttachedView(nullptr);
    }
    window->PrepareWindow();
    // Modal like this window, or it could not take input while this one runs.
    window->exec();
    // Detached again once the parameter window closes, so it does not keep this view.
    window->SetAttachedView(nullptr);
}

// Receives exceptions from this window's handlers through m_errorScope. Other errors are shown
// with their message and then record 174 followed by "0".
void TFormViewDataCollect::ShowUnhandledError(const std::exception& error) {
    // An index beyond a series (a read-out at the very edge) is no news to the technician; it is logged.
    if (dynamic_cast<const std::out_of_range*>(&error) != nullptr) {
        return;
    }
    m_feedback.ShowMessage(MessageKind::Error, Text(175),
                           QString::fromUtf8(error.what()) + QStringLiteral("\r") + Text(174) + QStringLiteral("0"),
                           MessageButtons::Ok);
}

// m_closing makes this run once across done, closeEvent and the destructor. The timers stop first,
// so neither TakeWorkerEvents nor ShowPicture runs again. Then the recorder stops, and then the
// worker that reads its output.
void TFormViewDataCollect::StopChain() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_firstDraw->stop();
    m_drawTimer->stop();
    m_recorder->Stop();
    m_worker->Stop();
}

bool TFormViewDataCollect::eventFilter(QObject* watched, QEvent* event) {
    // Entering the number field checks its current text, as textChanged does for each change.
    if (watched == m_pictureNumber && event->type() == QEvent::FocusIn) {
        PictureNumberEdited(m_pictureNumber->text());
    }
    return QDialog::eventFilter(watched, event);
}

void TFormViewDataCollect::keyPressEvent(QKeyEvent* event) {
    // Esc would close the window and end a collection without a word: while collecting it does
    // nothing; Stop, Exit or the window's close button end it.
    if (event->key() == Qt::Key_Escape && m_collecting) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// accept, reject and Esc end here. The chain is stopped before the dialog closes.
void TFormViewDataCollect::done(int result) {
    StopChain();
    QDialog::done(result);
}

// The close button and ExitClick's close() end here. If done already ran, StopChain returns at
// once.
void TFormViewDataCollect::closeEvent(QCloseEvent* event) {
    StopChain();
    QDialog::closeEvent(event);
}
