/*
 * Shows recorded or live curves in two stacked QtCharts charts: a logic chart of on/off signals
 * above an analog chart of values over time, at a 1:3 height ratio. The logic chart's time axis
 * and plot edges are kept in step with the analog chart's. Each chart sits in a TChartView that
 * caches its rendered picture and paints the A/B cursors and the read-out cross-hair over it, so
 * mouse work never redraws a curve. The view only reports clicks and drags; the display turns them
 * into times and emits CursorRequested, and the owner sets the shown times back with
 * SetCursorTimes. An optional reference run is drawn dashed beneath the current run, thinned to
 * the plot's pixel columns on screen and drawn whole when printing or grabbing.
 */
#include "gui/view/TCurveDisplay.h"
#include "gui/app/SlotGuard.h"

#include "print/TCurveSheet.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>

// A chart view that tells where the mouse is, also while no button is pressed, and draws what
// moves with the mouse (cursors, cross-hair) over a cached picture of the chart: moving them
// repaints no curve. Clicks and drags of the left button place cursors; a drag that starts away
// from a cursor is the chart's rubber band.
class TChartView : public QChartView {
    Q_OBJECT
public:
    // Mouse tracking is turned on for both the view and its viewport, since the viewport is what
    // receives the moves. Without it, MouseMoved would fire only while a button is held.
    TChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        // Any change of the scene draws the chart again; the overlay alone never does.
        connect(chart->scene(), &QGraphicsScene::changed, this, [this] { m_sceneChanged = true; });
    }

    // Called after the cached picture is drawn on every paint; the owning display sets it.
    std::function<void(QPainter&)> Overlay;
    std::function<int(const QPointF&)> CursorNear;     // 0 (A), 1 (B) or -1
    std::function<void(int, const QPointF&)> CursorTo; // place cursor 0 or 1 at a view position
    std::function<void(int)> Step;                     // arrow keys
    // Counts cache rebuilds, that is, real renders of the chart; repaints of the overlay alone
    // leave it unchanged.
    int RenderCount = 0;

    // Only what the overlay draws has changed.
    void UpdateOverlay() { viewport()->update(); }

Q_SIGNALS:
    // Emitted for every move, whatever else the move did (cursor drag, rubber band or nothing).
    void MouseMoved(const QPointF& position);

protected:
    // Replaces QChartView's own painting: the scene is rendered only into m_cache, which is
    // rebuilt when the scene changed or the viewport's pixel size differs. The cache is sized in
    // device pixels and tagged with the ratio. For example, an 800×400 viewport at ratio 1.5 gives
    // a 1200×600 pixmap that still covers 800×400 logical pixels.
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = viewport()->devicePixelRatioF();
        const QSize pixels = viewport()->size() * ratio;
        if (m_sceneChanged || m_cache.size() != pixels) {
            m_cache = QPixmap(pixels);
            m_cache.setDevicePixelRatio(ratio);
            m_cache.fill(Qt::white);
            QPainter cache(&m_cache);
            cache.setRenderHints(renderHints());
            render(&cache, QRectF(QPointF(0, 0), QSizeF(viewport()->size())), viewport()->rect());
            m_sceneChanged = false;
            ++RenderCount;
        }
        QPainter painter(viewport());
        // Only the exposed region is repainted, though the whole pixmap is drawn.
        painter.setClipRegion(event->region());
        painter.drawPixmap(0, 0, m_cache);
        if (Overlay) {
            Overlay(painter);
        }
    }
    // A resize lays the chart out again, so the picture must be rendered again.
    void resizeEvent(QResizeEvent* event) override {
        m_sceneChanged = true;
        QChartView::resizeEvent(event);
    }
    // Handles the left button only, and only once CursorTo is set. Shift places B at once, a press
    // within reach of a cursor starts dragging that cursor, and any other press waits to see
    // whether it becomes a click or a drag. Other buttons go to QChartView.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && CursorTo) {
            if (event->modifiers() & Qt::ShiftModifier) {
                CursorTo(1, event->position());
                event->accept();
                return;
            }
            const int near = CursorNear ? CursorNear(event->position()) : -1;
            if (near >= 0) {
                m_dragging = near;
                event->accept();
                return;
            }
            // A click places A; only a drag that goes on becomes the rubber band.
            m_pressAt = event->position();
            m_pending = true;
            event->accept();
            return;
        }
        QChartView::mousePressEvent(event);
    }
    // A pending press becomes the chart's rubber band once the mouse is more than 4 pixels
    // (Manhattan distance) from the press point; for example, a press at (100, 50) and a move to
    // (103, 52) give 3 + 2 = 5. A synthetic press at the original point goes first, so the band
    // starts where the user pressed. Smaller moves while pending reach nobody.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_dragging >= 0) {
            CursorTo(m_dragging, event->position());
        } else if (m_pending && (event->position() - m_pressAt).manhattanLength() > 4) {
            m_pending = false;
            QMouseEvent press(QEvent::MouseButtonPress, m_pressAt, event->globalPosition(), Qt::LeftButton,
                              Qt::LeftButton, event->modifiers());
            QChartView::mousePressEvent(&press);
            QChartView::mouseMoveEvent(event);
        } else if (!m_pending) {
            QChartView::mouseMoveEvent(event);
        }
        Q_EMIT MouseMoved(event->position());
    }
    // Releasing a drag ends it. Releasing a press that never became a drag counts as a click and
    // places A at the release point. Everything else, including the end of a rubber band, goes to
    // QChartView.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && m_dragging >= 0) {
            m_dragging = -1;
            event->accept();
            return;
        }
        if (event->button() == Qt::LeftButton && m_pending) {
            m_pending = false;
            CursorTo(0, event->position());
            event->accept();
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }
    // Only plain Left and Right go to Step, as -1 or +1. With any modifier, or without Step set,
    // keys go to QChartView.
    void keyPressEvent(QKeyEvent* event) override {
        if (Step && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
            event->modifiers() == Qt::NoModifier) {
            Step(event->key() == Qt::Key_Left ? -1 : 1);
            event->accept();
            return;
        }
        QChartView::keyPressEvent(event);
    }

private:
    // The chart as last rendered, in device pixels.
    QPixmap m_cache;
    // Starts true so that the first paint renders.
    bool m_sceneChanged = true;
    // True from a left press away from the cursors until either the release or the move that
    // starts the rubber band.
    bool m_pending = false;
    QPointF m_pressAt;
    // Index of the cursor being dragged, or -1 when none is.
    int m_dragging = -1;
};

#include "TCurveDisplay.moc"

namespace {

// Grid line colour for every axis of both charts.
const QColor kGrid(128, 128, 128);
// Resource file names of the per-curve mouse cursors, one per analog value in series order;
// UpdateCursor picks a cursor by the same index.
const std::array<const char*, Curves::AnalogValues> kCursorFiles{"CRSETPOINT", "CRACTUALPOINT", "CRCONTROLLER",
                                                                 "CRMAGNET", "CRFREQ"};
// Object names of the analog chart's series, indexed like the data series.
const std::array<const char*, Curves::SeriesCount> kAnalogNames{
    "Series1", "Series2", "Series3",  "Series4",  "Series5",  "Series6", "Series7",
    "Series8", "Series9", "Series11", "Series15", "Series16", "Series17"};
const std::array<const char*, Curves::SeriesCount> kLogicNames{
    "LineSeries1", "LineSeries2", "LineSeries3", "LineSeries4", "LineSeries5", "LineSeries6", "LineSeries7",
    "LineSeries8", "LineSeries9", "Series10",    "Series12",    "Series13",    "Series14"};
// Legend names of the signal series, indexed from Curves::FirstSignal.
const std::array<const char*, Curves::SignalCount> kSignalTitles{"Fast-Up",    "Slow-Up", "Fast-Down", "Slow-Down",
                                                                 "Inspection", "K6",      "K7",        "K8"};

// Uses the curve sheet's step function, so the screen and the sheet choose the same grid spacing.
double NiceStep(double span) {
    return CurveSheet::NiceStep(span);
}

// Anchoring at 0 puts ticks on whole multiples of the step; a step of 5000 gives 0, 5000, 10000
// wherever the range starts. A range of zero width keeps the old step.
void PlaceTicks(QValueAxis* axis) {
    const double span = axis->max() - axis->min();
    if (span > 0) {
        axis->setTickAnchor(0);
        axis->setTickInterval(NiceStep(span));
    }
}

// A short chart gets a coarser grid: QtCharts elides every label of a vertical axis whose labels
// stand closer than their own height, which leaves "..." where the volts should be.
void FitTicksToHeight(QValueAxis* axis, qreal plotHeight) {
    // Starts again from NiceStep and doubles the step until the labels fit. With a span of 13, a
    // step of 1, a label room of 20 px and a plot of 150 px, (13/1 + 1) × 20 = 280 is too tall,
    // while a step of 2 gives 7.5 × 20 = 150, which fits. Doubling stops once the step reaches the
    // span.
    const double span = axis->max() - axis->min();
    double step = axis->tickInterval();
    if (span <= 0 || step <= 0 || plotHeight <= 0) {
        return;
    }
    // One and a half label heights per tick leave a gap between neighbouring labels.
    const qreal room = QFontMetricsF(axis->labelsFont()).height() * 1.5;
    step = NiceStep(span);
    while ((span / step + 1) * room > plotHeight && step < span) {
        step *= 2;
    }
    // The step is set only when it really differs, because every setTickInterval makes the axis
    // lay out its ticks again.
    if (std::abs(step - axis->tickInterval()) > step * 1e-9) {
        axis->setTickInterval(step);
    }
}

// The voltages as "#,##0.0##" writes them: one decimal at least, three at most, as many as the
// grid's step needs, so no two labels of a zoomed axis read the same.
void FormatVoltLabels(QValueAxis* axis) {
    // Decimals are ceil(-log10(step)), held to 1..3: a step of 2 gives 1, 0.05 gives 2 and 0.0001
    // gives 3. The tiny subtraction keeps an exact power of ten from rounding up, so a step of 0.1
    // gives one decimal even when log10 comes out a hair below -1.
    const double step = axis->tickInterval();
    const int decimals = step > 0 ? std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 1, 3) : 1;
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

// A new range with its grid: the axis lays out its ticks at every change, so the step must never
// be the old range's when the range grows (a step of 0.1 ms over 30 s is 300,000 ticks).
void SetAxisRange(QValueAxis* axis, double min, double max) {
    // The step changes on whichever side keeps it in proportion to the range at every moment.
    // Growing from 0–1 with step 0.1 to 0–30000 sets the large step first, then the range;
    // shrinking sets the range first, then the small step. A range of zero width keeps the current
    // step.
    const double span = max - min;
    const double step = span > 0 ? NiceStep(span) : axis->tickInterval();
    if (step >= axis->tickInterval()) {
        axis->setTickInterval(step);
        axis->setRange(min, max);
    } else {
        axis->setRange(min, max);
        axis->setTickInterval(step);
    }
    axis->setTickAnchor(0);
}

// With dynamic ticks, the tick interval and anchor decide where grid lines go, not a tick count.
void StyleAxis(QValueAxis* axis, const char* format) {
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setLabelFormat(QString::fromLatin1(format));
    axis->setGridLineColor(kGrid);
    axis->setMinorGridLineVisible(false);
}

// With no animation, range changes show at once. With no layout margins, the spacing around the
// plot comes only from the chart margins that the caller sets.
QChart* NewChart() {
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    return chart;
}

// A stepped line: a level holds until the next point, where it jumps.
void AppendSteps(QList<QPointF>& out, const QList<QPointF>& levels) {
    // Only the jumps between levels are kept: levels (0, 9), (10, 9), (20, 10), (30, 10) give (0,
    // 9), (20, 9), (20, 10), (30, 10), because the middle point (10, 9) adds nothing. The first
    // and last points are always kept, so an unchanging signal becomes two points and an empty
    // list stays empty.
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (i > 0 && levels[i].y() != levels[i - 1].y()) {
            out.append(QPointF(levels[i].x(), levels[i - 1].y()));
            out.append(levels[i]);
        } else if (i == 0 || i == levels.size() - 1) {
            out.append(levels[i]);
        }
    }
}

} // namespace

// Builds both charts, their series, the views and the layout, then wires the views' callbacks to
// this display. The series are created here once; later calls only replace their points or change
// their visibility.
TCurveDisplay::TCurveDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CurveDisplay"));

    m_analog = NewChart();
    m_analog->setObjectName(QStringLiteral("ChartAnalogValues"));
    m_analogX = new QValueAxis(m_analog);
    m_analogY = new QValueAxis(m_analog);
    StyleAxis(m_analogX, "%.0f");
    StyleAxis(m_analogY, "%.1f");
    // The tick steps are set before SetAxisRange, because it compares the new step with the axis's
    // current one.
    m_analogX->setTickInterval(5000);
    m_analogY->setTickInterval(2);
    SetAxisRange(m_analogX, 0, 30000);
    SetAxisRange(m_analogY, -1, 12);
    m_analog->addAxis(m_analogX, Qt::AlignBottom);
    m_analog->addAxis(m_analogY, Qt::AlignLeft);
    // The reference's series come first: the chart draws them under the current run's.
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        auto* series = new QLineSeries(m_analog);
        series->setObjectName(QStringLiteral("ReferenceSeries%1").arg(s + 1));
        QPen pen(CurveSheet::ReferenceColour(s));
        pen.setWidthF(1.5);
        pen.setStyle(Qt::DashLine);
        series->setPen(pen);
        m_analog->addSeries(series);
        series->attachAxis(m_analogX);
        series->attachAxis(m_analogY);
        // Hidden, together with their legend entries, until SetReference supplies a reference.
        series->setVisible(false);
        m_analog->legend()->markers(series).first()->setVisible(false);
        m_referenceSeries[std::size_t(s)] = series;
    }
    for (int s = 0; s < Curves::SeriesCount; ++s) {
        auto* series = new QLineSeries(m_analog);
        series->setObjectName(QString::fromLatin1(kAnalogNames[std::size_t(s)]));
        // Named "." until SetSeriesTitles gives the first Curves::AnalogValues series their
        // titles.
        series->setName(QStringLiteral("."));
        // Not cosmetic: a printed page draws the curves as thick as the screen shows them.
        QPen pen(s < Curves::AnalogValues ? CurveSheet::SeriesColour(s) : QColor(Qt::black));
        pen.setWidthF(1.5);
        series->setPen(pen);
        m_analog->addSeries(series);
        series->attachAxis(m_analogX);
        series->attachAxis(m_analogY);
        // The time and the signal levels are held for the read-out, never drawn.
        const bool drawn = s < Curves::AnalogValues && s != 2;
        series->setVisible(drawn);
        m_analog->legend()->markers(series).first()->setVisible(drawn);
        m_analogSeries[std::size_t(s)] = series;
    }
    m_analog->legend()->setAlignment(Qt::AlignBottom);
    // A child of the chart, so it is part of the scene and of every render; PlaceDecorations keeps
    // it at the plot's left edge.
    m_title = new QGraphicsTextItem(m_analog);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(10);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setDefaultTextColor(Qt::blue);
    // A top margin of 44 leaves room for two title lines; UpdateTitle widens it to 62 for a third
    // line.
    m_analog->setMargins(QMargins(8, 44, 16, 4));

    m_logic = NewChart();
    m_logic->setObjectName(QStringLiteral("ChartLogic"));
    m_logic->legend()->hide();
    m_logicX = new QValueAxis(m_logic);
    m_logicY = new QValueAxis(m_logic);
    StyleAxis(m_logicX, "%.0f");
    StyleAxis(m_logicY, "%.1f");
    // A fixed range with ten fixed ticks and hidden labels: this axis serves only as horizontal
    // guide lines. The signals' heights come from Curves::SignalLevel, and the K labels name them.
    m_logicY->setRange(8.5, 13);
    m_logicY->setTickType(QValueAxis::TicksFixed);
    m_logicY->setTickCount(10);
    m_logicY->setLabelsVisible(false);
    m_logicX->setLabelsVisible(false);
    m_logicX->setTickInterval(5000);
    // The logic time axis starts with the same range; BottomRangeChanged keeps it following the
    // analog axis from then on.
    SetAxisRange(m_logicX, 0, 30000);
    m_logic->addAxis(m_logicX, Qt::AlignBottom);
    m_logic->addAxis(m_logicY, Qt::AlignLeft);
    for (int k = 0; k < Curves::SignalCount; ++k) {
        auto* series = new QLineSeries(m_logic);
        series->setObjectName(QStringLiteral("ReferenceSignal%1").arg(k + 1));
        QPen pen(QColor(150, 150, 150));
        pen.setWidthF(1.0);
        pen.setStyle(Qt::DashLine);
        series->setPen(pen);
        m_logic->addSeries(series);
        series->attachAxis(m_logicX);
        series->attachAxis(m_logicY);
        series->setVisible(false);
        m_referenceLogic[std::size_t(k)] = series;
    }
    // Series below Curves::FirstSignal exist but stay hidden and unnamed; only the signal series
    // are shown.
    for (int s = 0; s < Curves::SeriesCount; ++s) {
        auto* series = new QLineSeries(m_logic);
        series->setObjectName(QString::fromLatin1(kLogicNames[std::size_t(s)]));
        if (s >= Curves::FirstSignal) {
            series->setName(QString::fromLatin1(kSignalTitles[std::size_t(s - Curves::FirstSignal)]));
        }
        QPen pen(Qt::black);
        pen.setWidthF(1.0); // one pixel everywhere: without antialiasing 1.2 drew some signals twice as thick
        series->setPen(pen);
        m_logic->addSeries(series);
        series->attachAxis(m_logicX);
        series->attachAxis(m_logicY);
        series->setVisible(s >= Curves::FirstSignal);
        m_logicSeries[std::size_t(s)] = series;
    }
    // Labels K1, K2 and so on, one per signal, placed to the left of the plot by PlaceDecorations.
    for (int k = 0; k < Curves::SignalCount; ++k) {
        auto* label = new QGraphicsSimpleTextItem(QStringLiteral("K%1").arg(k + 1), m_logic);
        m_signalLabels[std::size_t(k)] = label;
    }
    // The logic chart's plotting area lines up with the analog chart's.
    m_logic->setMargins(QMargins(8, 4, 16, 4));

    m_analogView = new TChartView(m_analog, this);
    m_analogView->setObjectName(QStringLiteral("ChartAnalogValuesView"));
    // The analog chart drops antialiasing and zooms by rubber band; the band starts only after
    // TChartView's drag threshold.
    m_analogView->setRenderHint(QPainter::Antialiasing, false);
    m_analogView->setRubberBand(QChartView::RectangleRubberBand);
    m_logicView = new TChartView(m_logic, this);
    m_logicView->setObjectName(QStringLiteral("ChartLogicView"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factors 1 and 3, matching the 0.25 share that LogicHeightShare falls back to.
    layout->addWidget(m_logicView, 1);
    layout->addWidget(m_analogView, 3);
    // Below these heights the axis labels are elided and the eight signals run into each other;
    // the panels under the charts give way first.
    m_logicView->setMinimumHeight(150);
    m_analogView->setMinimumHeight(210);

    for (std::size_t s = 0; s < m_cursors.size(); ++s) {
        // The hot spot is at (11, 11) in each cursor picture.
        m_cursors[s] = QCursor(QPixmap(QStringLiteral(":/cursors/%1.xpm").arg(QLatin1String(kCursorFiles[s]))), 11, 11);
    }
    m_analogView->viewport()->setCursor(Qt::CrossCursor);

    // Both views paint overlays over their cached pictures, but only the analog view handles
    // cursor hits, placements and arrow steps; the logic view gets no CursorNear, CursorTo or
    // Step.
    m_analogView->Overlay = [this](QPainter& painter) { PaintAnalogOverlay(painter); };
    m_logicView->Overlay = [this](QPainter& painter) { PaintLogicOverlay(painter); };
    m_analogView->CursorNear = [this](const QPointF& at) { return CursorNear(at); };
    m_analogView->CursorTo = [this](int cursor, const QPointF& at) { CursorTo(cursor, at); };
    m_analogView->Step = [this](int step) { Q_EMIT CursorStepRequested(step); };
    // Strong focus lets the view receive the arrow keys that drive Step.
    m_analogView->setFocusPolicy(Qt::StrongFocus);

    GuardedConnect(m_analogX, &QValueAxis::rangeChanged, this, &TCurveDisplay::BottomRangeChanged);
    // The left axis refits its ticks and label decimals on every range change, whether from
    // SetLeftRange or from zooming.
    GuardedConnect(m_analogY, &QValueAxis::rangeChanged, this, [this] {
        PlaceTicks(m_analogY);
        FitTicksToHeight(m_analogY, m_analog->plotArea().height());
        FormatVoltLabels(m_analogY);
        HideCrossHair();
        Q_EMIT RangeChanged();
    });
    GuardedConnect(m_analogView, &TChartView::MouseMoved, this, &TCurveDisplay::MouseMovedOnAnalog);
    // A new plot area moves the title and labels, realigns the logic chart and changes the pixel
    // columns that the reference is thinned to.
    GuardedConnect(m_analog, &QChart::plotAreaChanged, this, &TCurveDisplay::PlaceDecorations);
    GuardedConnect(m_analog, &QChart::plotAreaChanged, this, &TCurveDisplay::UpdateReferenceDetail);
    GuardedConnect(m_logic, &QChart::plotAreaChanged, this, &TCurveDisplay::PlaceDecorations);
}

// Names only the first titles.size() series, which is Curves::AnalogValues. The reference series
// pick up these names on the next SetReference.
void TCurveDisplay::SetSeriesTitles(const std::array<QString, Curves::AnalogValues>& titles) {
    for (std::size_t s = 0; s < titles.size(); ++s) {
        m_analogSeries[s]->setName(titles[s]);
    }
}

// A null first line keeps the previous first line, while an empty but non-null string clears it.
// The second line is always replaced.
void TCurveDisplay::SetTitleLines(const QString& first, const QString& second) {
    if (!first.isNull()) {
        m_titleFirst = first;
    }
    m_titleSecond = second;
    UpdateTitle();
}

void TCurveDisplay::SetReferenceLine(const QString& line) {
    m_referenceLine = line;
    UpdateTitle();
}

// The margin changes only when the number of title lines changes, since setMargins changes the
// plot area and starts a new layout of the chart.
void TCurveDisplay::UpdateTitle() {
    QString text = m_titleFirst + QLatin1Char('\n') + m_titleSecond;
    if (!m_referenceLine.isEmpty()) {
        text += QLatin1Char('\n') + m_referenceLine;
    }
    m_title->setPlainText(text);
    // Room above the plotting area for every line of the title.
    const int top = m_referenceLine.isEmpty() ? 44 : 62;
    if (m_analog->margins().top() != top) {
        QMargins margins = m_analog->margins();
        margins.setTop(top);
        m_analog->setMargins(margins);
    }
}

// A null moved removes the reference: all stored lines and logic steps become empty and the
// reference series hide. Otherwise, series 2 gets no reference line, each reference series takes
// its live series' name followed by a space and mark, and the logic references are stepped like
// ShowPicture's signals.
void TCurveDisplay::SetReference(const TPictureCurves* moved, const QString& mark) {
    m_hasReference = moved != nullptr;
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        m_referenceLines[std::size_t(s)] =
            moved != nullptr && s != 2 ? moved->Analog[std::size_t(s)] : QList<QPointF>();
        m_referenceSeries[std::size_t(s)]->setName(m_analogSeries[std::size_t(s)]->name() + QLatin1Char(' ') + mark);
    }
    UpdateReferenceDetail();
    for (int k = 0; k < Curves::SignalCount; ++k) {
        QList<QPointF> steps;
        if (moved != nullptr) {
            AppendSteps(steps, moved->Logic[std::size_t(Curves::FirstSignal + k)]);
        }
        m_referenceLogic[std::size_t(k)]->replace(steps);
    }
    UpdateReferenceVisibility();
}

// Counts the stored reference points, not the thinned points drawn on screen.
int TCurveDisplay::ReferencePointCount(int analogSeries) const {
    return int(m_referenceLines[std::size_t(analogSeries)].size());
}

// Recomputes the drawn reference from the stored lines for the current time window. Columns is the
// plot width in pixels on screen, and 0 while m_referenceWhole is set. A series is replaced only
// when its points change, so an unchanged reference causes no scene change and no cache rebuild.
void TCurveDisplay::UpdateReferenceDetail() {
    const auto [min, max] = BottomRange();
    const int columns = m_referenceWhole ? 0 : int(m_analog->plotArea().width());
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        QLineSeries* series = m_referenceSeries[std::size_t(s)];
        const QList<QPointF> drawn = Curves::PointsToDraw(m_referenceLines[std::size_t(s)], min, max, columns);
        if (series->count() != drawn.size() || series->points() != drawn) {
            series->replace(drawn);
        }
    }
}

// A reference curve shows only while its live series is shown. Its legend marker stays visible
// whenever a reference exists, even for a hidden series. Series 2 never shows one.
void TCurveDisplay::UpdateReferenceVisibility() {
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        const bool shown = m_hasReference && s != 2 && m_analogSeries[std::size_t(s)]->isVisible();
        QLineSeries* series = m_referenceSeries[std::size_t(s)];
        series->setVisible(shown);
        m_analog->legend()->markers(series).first()->setVisible(m_hasReference && s != 2);
    }
    for (QLineSeries* series : m_referenceLogic) {
        series->setVisible(m_hasReference);
    }
}

// Equal times skip the repaint. Otherwise only the overlays of both views repaint; the cached
// curve pictures stay as they are.
void TCurveDisplay::SetCursorTimes(std::optional<double> a, std::optional<double> b) {
    if (m_cursorMs[0] == a && m_cursorMs[1] == b) {
        return;
    }
    m_cursorMs = {a, b};
    m_analogView->UpdateOverlay();
    m_logicView->UpdateOverlay();
}

// Returns the cursor's x in this widget's coordinates, or -1 for an unset cursor. The y passed is
// the left axis minimum and does not affect x.
int TCurveDisplay::CursorPixel(int cursor) const {
    const auto& at = m_cursorMs[std::size_t(cursor)];
    if (!at) {
        return -1;
    }
    return PositionOf(*at, m_analogY->min()).x();
}

int TCurveDisplay::CurveRenderCount() const {
    return m_analogView->RenderCount + m_logicView->RenderCount;
}

// Draws each set cursor as a 2-pixel vertical line across the plot area. Each chart maps time
// through its own first series, since the two time axes share one range. A cursor more than half a
// pixel outside the plot, for instance after zooming, is skipped, and only the analog chart labels
// the cursors A and B.
void TCurveDisplay::PaintCursors(QPainter& painter, QChart* chart, TChartView* view) {
    const QRectF area = chart->plotArea();
    const QRectF inView = view->mapFromScene(chart->mapToScene(area)).boundingRect();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (int c = 0; c < 2; ++c) {
        const auto& at = m_cursorMs[std::size_t(c)];
        if (!at) {
            continue;
        }
        QLineSeries* series = chart == m_analog ? m_analogSeries[0] : m_logicSeries[0];
        const QPointF inChart = chart->mapToPosition(QPointF(*at, 0), series);
        const double x = view->mapFromScene(chart->mapToScene(inChart)).x();
        if (x < inView.left() - 0.5 || x > inView.right() + 0.5) {
            continue;
        }
        QPen pen(CurveSheet::CursorColour(c == 1));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, inView.top()), QPointF(x, inView.bottom()));
        if (chart == m_analog) {
            painter.drawText(QPointF(x + 4, inView.top() + 14), c == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        }
    }
}

// The cross-hair is stored in chart coordinates; it is mapped into the view and spans the whole
// plot area both ways.
void TCurveDisplay::PaintAnalogOverlay(QPainter& painter) {
    PaintCursors(painter, m_analog, m_analogView);
    if (m_cross) {
        const QRectF area = m_analog->plotArea();
        // Width 0 is a cosmetic one-pixel pen.
        painter.setPen(QPen(Qt::darkGray, 0));
        const auto toView = [this](const QPointF& p) { return m_analogView->mapFromScene(m_analog->mapToScene(p)); };
        painter.drawLine(toView(QPointF(m_cross->x(), area.top())), toView(QPointF(m_cross->x(), area.bottom())));
        painter.drawLine(toView(QPointF(area.left(), m_cross->y())), toView(QPointF(area.right(), m_cross->y())));
    }
}

void TCurveDisplay::PaintLogicOverlay(QPainter& painter) {
    PaintCursors(painter, m_logic, m_logicView);
}

// A cursor counts as hit within 4 view pixels horizontally. A is tested first, so when both
// cursors are that close, A is taken.
int TCurveDisplay::CursorNear(const QPointF& viewPosition) const {
    for (int c = 0; c < 2; ++c) {
        const auto& at = m_cursorMs[std::size_t(c)];
        if (!at) {
            continue;
        }
        const QPointF inChart = m_analog->mapToPosition(QPointF(*at, 0), m_analogSeries[0]);
        const double x = m_analogView->mapFromScene(m_analog->mapToScene(inChart)).x();
        if (std::abs(x - viewPosition.x()) <= 4) {
            return c;
        }
    }
    return -1;
}

// Clamps the position to the plot area, so a click in the margin lands on the edge time. It then
// emits the time instead of setting it: the cursor moves only when the owner calls SetCursorTimes.
void TCurveDisplay::CursorTo(int cursor, const QPointF& viewPosition) {
    const QPointF inChart = m_analog->mapFromScene(m_analogView->mapToScene(viewPosition.toPoint()));
    const QRectF area = m_analog->plotArea();
    const double x = std::clamp(inChart.x(), area.left(), area.right());
    Q_EMIT CursorRequested(cursor, m_analog->mapToValue(QPointF(x, area.center().y()), m_analogSeries[0]).x());
}

QString TCurveDisplay::TitleText() const {
    return m_title->toPlainText();
}

// Clearing also forgets the last signal levels, so the next AppendLive starts each signal afresh.
// The reference is left untouched.
void TCurveDisplay::Clear() {
    for (QLineSeries* series : m_analogSeries) {
        series->clear();
    }
    for (QLineSeries* series : m_logicSeries) {
        series->clear();
    }
    m_haveLastLevels = false;
    HideCrossHair();
}

// Replaces the run's curves wholesale. Series 2 is emptied, and the signals are stepped by
// AppendSteps. m_haveLastLevels is reset, so a later AppendLive does not continue these steps.
void TCurveDisplay::ShowPicture(const TPictureCurves& curves) {
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        if (s != 2) { // the read-out takes the time from the records
            m_analogSeries[std::size_t(s)]->replace(curves.Analog[std::size_t(s)]);
        } else {
            m_analogSeries[2]->clear();
        }
    }
    for (int s = Curves::FirstSignal; s < Curves::SeriesCount; ++s) {
        QList<QPointF> steps;
        AppendSteps(steps, curves.Logic[std::size_t(s)]);
        m_logicSeries[std::size_t(s)]->replace(steps);
    }
    m_haveLastLevels = false;
}

// Adds a batch of live points, where bit k of Signals is signal k. For each signal, the first
// point after Clear or ShowPicture appends its level. After that, a change of level at time X
// appends both the old and the new level at X, a vertical jump, and unchanged levels append
// nothing.
void TCurveDisplay::AppendLive(const std::vector<TLivePoint>& points) {
    if (points.empty()) {
        return;
    }
    std::array<QList<QPointF>, Curves::AnalogValues> analog;
    for (auto& list : analog) {
        list.reserve(qsizetype(points.size()));
    }
    std::array<QList<QPointF>, Curves::SignalCount> logic;
    for (const TLivePoint& p : points) {
        for (int s = 0; s < Curves::AnalogValues; ++s) {
            if (s != 2) {
                analog[std::size_t(s)].append(QPointF(p.X, p.Values[std::size_t(s)]));
            }
        }
        for (int k = 0; k < Curves::SignalCount; ++k) {
            const std::uint8_t level = (p.Signals >> k) & 1U;
            QList<QPointF>& list = logic[std::size_t(k)];
            if (!m_haveLastLevels) {
                list.append(QPointF(p.X, Curves::SignalLevel(k, level)));
            } else if (level != m_lastLevels[std::size_t(k)]) {
                list.append(QPointF(p.X, Curves::SignalLevel(k, m_lastLevels[std::size_t(k)])));
                list.append(QPointF(p.X, Curves::SignalLevel(k, level)));
            }
            m_lastLevels[std::size_t(k)] = level;
        }
        m_haveLastLevels = true;
    }
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        if (!analog[std::size_t(s)].isEmpty()) {
            m_analogSeries[std::size_t(s)]->append(analog[std::size_t(s)]);
        }
    }
    // A level that holds is carried to the newest time by one moving end point.
    const double end = points.back().X;
    for (int k = 0; k < Curves::SignalCount; ++k) {
        QLineSeries* series = m_logicSeries[std::size_t(Curves::FirstSignal + k)];
        QList<QPointF>& list = logic[std::size_t(k)];
        const QPointF tail(end, Curves::SignalLevel(k, m_lastLevels[std::size_t(k)]));
        // When nothing changed in this batch and the last segment is already at this level, the
        // end point is moved instead of added. For example, a series (0, L), (4, L) becomes (0,
        // L), (9, L) for a batch ending at 9, so a steady signal stays two points.
        if (list.isEmpty() && series->count() >= 2 && series->at(series->count() - 2).y() == tail.y()) {
            series->replace(series->count() - 1, tail);
            continue;
        }
        // Otherwise the batch's points are appended with the level carried to the batch's last
        // time, unless the last jump already sits there.
        if (list.isEmpty() || list.back() != tail) {
            list.append(tail);
        }
        series->append(list);
    }
}

int TCurveDisplay::PointCount(int analogSeries) const {
    return m_analogSeries[std::size_t(analogSeries)]->count();
}

// The legend marker stays visible while the series is hidden, and the reference follows the new
// visibility.
void TCurveDisplay::SetSeriesActive(int analogSeries, bool active) {
    QLineSeries* series = m_analogSeries[std::size_t(analogSeries)];
    series->setVisible(active);
    m_analog->legend()->markers(series).first()->setVisible(true);
    UpdateReferenceVisibility();
}

bool TCurveDisplay::IsSeriesActive(int analogSeries) const {
    return m_analogSeries[std::size_t(analogSeries)]->isVisible();
}

void TCurveDisplay::SetLogicVisible(bool visible) {
    m_logicView->setVisible(visible);
}

// Uses isHidden rather than isVisible: the answer is true while the display itself is not shown,
// as long as the logic view was not hidden explicitly.
bool TCurveDisplay::IsLogicVisible() const {
    return !m_logicView->isHidden();
}

// Accepts the bounds in either order: (12, -1) gives the range -1 to 12.
void TCurveDisplay::SetLeftRange(double min, double max) {
    SetAxisRange(m_analogY, std::min(min, max), std::max(min, max));
    FormatVoltLabels(m_analogY);
}

// The range change fires BottomRangeChanged, which carries it over to the logic chart.
void TCurveDisplay::SetBottomRange(double min, double max) {
    SetAxisRange(m_analogX, std::min(min, max), std::max(min, max));
}

QString TCurveDisplay::LeftLabelFormat() const {
    return m_analogY->labelFormat();
}

std::pair<double, double> TCurveDisplay::LeftRange() const {
    return {m_analogY->min(), m_analogY->max()};
}

std::pair<double, double> TCurveDisplay::BottomRange() const {
    return {m_analogX->min(), m_analogX->max()};
}

// Looks only at the first and last point of each run and reference line, so points are taken to be
// ordered by time. A run over 0–12000 and a reference over 500–15000 give 0 to 15000. No points at
// all give 0 to 1000, and a single time t gives t to t + 1000.
void TCurveDisplay::FitBottomToPoints() {
    double first = 0;
    double last = 0;
    bool any = false;
    std::vector<QList<QPointF>> all;
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        all.push_back(m_analogSeries[std::size_t(s)]->points()); // shared, not copied
        all.push_back(m_referenceLines[std::size_t(s)]);
    }
    for (const QList<QPointF>& points : all) {
        if (!points.isEmpty()) {
            first = any ? std::min(first, points.front().x()) : points.front().x();
            last = any ? std::max(last, points.back().x()) : points.back().x();
            any = true;
        }
    }
    SetBottomRange(first, last > first ? last : first + 1000);
}

// QChart::zoom scales around the plot's centre, and the resulting range changes run the usual
// handlers.
void TCurveDisplay::ZoomBy(double factor) {
    m_analog->zoom(factor);
}

// Turning the read-out off removes the cross-hair and resets the mouse cursor at once, not on the
// next move.
void TCurveDisplay::SetReadOutEnabled(bool enabled) {
    m_readOut = enabled;
    if (!enabled) {
        HideCrossHair();
        m_analogView->viewport()->setCursor(Qt::CrossCursor);
    }
}

void TCurveDisplay::HideCrossHair() {
    if (m_cross) {
        m_cross.reset();
        m_analogView->UpdateOverlay();
    }
}

// Maps a value pair to this widget's coordinates through the chart, the view and the viewport,
// using series 0's axes.
QPoint TCurveDisplay::PositionOf(double x, double y) const {
    const QPointF inChart = m_analog->mapToPosition(QPointF(x, y), m_analogSeries[0]);
    const QPointF inView = m_analogView->mapFromScene(m_analog->mapToScene(inChart));
    return m_analogView->viewport()->mapTo(this, inView.toPoint());
}

// Outside the plot, or with the read-out off, the cross-hair is removed. Inside the plot, it
// follows the mouse, the cursor shape is chosen and the values under the mouse are emitted in the
// axes' units.
void TCurveDisplay::MouseMovedOnAnalog(const QPointF& position) {
    if (!m_readOut) {
        HideCrossHair();
        return;
    }
    const QPointF inChart = m_analog->mapFromScene(m_analogView->mapToScene(position.toPoint()));
    const QRectF area = m_analog->plotArea();
    if (!area.contains(inChart)) {
        HideCrossHair();
        m_analogView->viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    m_cross = inChart;
    m_analogView->UpdateOverlay();
    UpdateCursor(inChart);
    const QPointF value = m_analog->mapToValue(inChart, m_analogSeries[0]);
    Q_EMIT ReadOutAt(value.x(), value.y());
}

// Goes through the visible, non-empty series in index order. For each, it finds the first point at
// or after the mouse's time (or the last point if the mouse is past the end) and stops at the
// first series whose point lies within 5 pixels of the mouse vertically. lower_bound needs points
// ordered by x, and no interpolation between points is done.
void TCurveDisplay::UpdateCursor(const QPointF& inChart) {
    // Over a curve the mouse shows that curve's cursor.
    const double x = m_analog->mapToValue(inChart, m_analogSeries[0]).x();
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        const QLineSeries* series = m_analogSeries[std::size_t(s)];
        if (!series->isVisible() || series->count() == 0) {
            continue;
        }
        const QList<QPointF> points = series->points(); // shared, not copied
        auto at = std::lower_bound(points.begin(), points.end(), x,
                                   [](const QPointF& p, double value) { return p.x() < value; });
        if (at == points.end()) {
            --at;
        }
        const QPointF pixel = m_analog->mapToPosition(*at, m_analogSeries[std::size_t(s)]);
        if (std::abs(pixel.y() - inChart.y()) <= 5) {
            m_analogView->viewport()->setCursor(m_cursors[std::size_t(s)]);
            return;
        }
    }
    m_analogView->viewport()->setCursor(Qt::CrossCursor);
}

// Regrids the analog axis and moves the logic axis to the same range, so times line up. It also
// thins the reference again for the new window and drops the cross-hair, whose chart position no
// longer stands for the same values.
void TCurveDisplay::BottomRangeChanged(double min, double max) {
    PlaceTicks(m_analogX);
    SetAxisRange(m_logicX, min, max);
    UpdateReferenceDetail();
    HideCrossHair();
    Q_EMIT RangeChanged();
}

// Refits the volt ticks to the new height, pins the title to the plot's left, centres each K label
// on its signal and shifts the logic chart's margins until both plot areas share their left and
// right edges. For example, an analog plot left of 60 and a logic plot left of 52 give left = 8,
// so the logic left margin grows by 8. That margin change fires the logic chart's plotAreaChanged
// and brings this method back; the 0.5-pixel test ends the round once the edges match.
void TCurveDisplay::PlaceDecorations() {
    const QRectF analogArea = m_analog->plotArea();
    FitTicksToHeight(m_analogY, analogArea.height());
    FormatVoltLabels(m_analogY);
    m_title->setPos(analogArea.left(), 2);
    const QRectF logicArea = m_logic->plotArea();
    for (int k = 0; k < Curves::SignalCount; ++k) {
        QGraphicsSimpleTextItem* label = m_signalLabels[std::size_t(k)];
        const QPointF at = m_logic->mapToPosition(QPointF(m_logicX->min(), Curves::SignalBase(k) + 0.128),
                                                  m_logicSeries[std::size_t(Curves::FirstSignal + k)]);
        const QRectF box = label->boundingRect();
        label->setPos(logicArea.left() - box.width() - 6, at.y() - box.height() / 2);
    }
    // The logic chart's plotting area spans the analog chart's, so times line up.
    const qreal left = analogArea.left() - logicArea.left();
    const qreal right = logicArea.right() - analogArea.right();
    if (std::abs(left) > 0.5 || std::abs(right) > 0.5) {
        QMargins margins = m_logic->margins();
        margins.setLeft(std::max(0, margins.left() + int(std::lround(left))));
        margins.setRight(std::max(0, margins.right() + int(std::lround(right))));
        m_logic->setMargins(margins);
    }
}

// Returns the logic view's share of the two views' height; 100 and 300 pixels give 0.25. With no
// height yet it returns 0.25, the constructor's 1:3 ratio.
double TCurveDisplay::LogicHeightShare() const {
    const double logic = m_logicView->height();
    const double analog = m_analogView->height();
    return logic + analog > 0 ? logic / (logic + analog) : 0.25;
}

// Draws both charts onto a page or image, each into its target rectangle, with the whole
// reference. The cursors are redrawn at their times, since the overlay is not part of the scene.
// The cross-hair is removed first, because its stored chart position would not match the chart
// while it is resized.
void TCurveDisplay::Render(QPainter& painter, const QRectF& logicArea, const QRectF& analogArea) {
    HideCrossHair();
    // A page is finer than the screen: the reference goes onto it whole.
    SetReferenceWhole(true);
    const auto draw = [&painter, this](QChart* chart, const QRectF& target) {
        if (target.isEmpty()) {
            return;
        }
        // Laid out for the target's proportions, so the text keeps its shape on the page.
        const QSizeF screen = chart->size();
        // A target wider than the screen chart is laid out at target size divided by scale. A
        // 2400-wide target for an 800-wide chart gives scale 3, so the chart is laid out 800 wide
        // and its text comes out three times larger. A narrower target uses scale 1, and the chart
        // is laid out at the target's size.
        const double scale = std::max(1.0, target.width() / std::max(1.0, screen.width()));
        chart->resize(target.size() / scale);
        chart->layout()->activate();
        const QRectF source = chart->sceneBoundingRect();
        chart->scene()->render(&painter, target, source, Qt::IgnoreAspectRatio);
        // The cursors, drawn over the screen's charts, go onto the page at their times.
        const QRectF area = chart->plotArea();
        // Maps a scene point into the target the same way scene()->render stretched the source
        // onto it.
        const auto toPage = [&](const QPointF& p) {
            return QPointF(target.left() + (p.x() - source.left()) * target.width() / source.width(),
                           target.top() + (p.y() - source.top()) * target.height() / source.height());
        };
        painter.save();
        for (int c = 0; c < 2; ++c) {
            const auto& at = m_cursorMs[std::size_t(c)];
            QLineSeries* series = chart == m_analog ? m_analogSeries[0] : m_logicSeries[0];
            const double x = at ? chart->mapToPosition(QPointF(*at, 0), series).x() : -1;
            if (!at || x < area.left() - 0.5 || x > area.right() + 0.5) {
                continue;
            }
            QPen pen(CurveSheet::CursorColour(c == 1));
            // The pen and font grow by the same page factor: 2 and 14 pixels become 6 and 42 at a
            // factor of 3.
            pen.setWidthF(2 * target.width() / source.width());
            painter.setPen(pen);
            const QPointF top = toPage(chart->mapToScene(QPointF(x, area.top())));
            const QPointF bottom = toPage(chart->mapToScene(QPointF(x, area.bottom())));
            painter.drawLine(top, bottom);
            if (chart == m_analog) {
                QFont font(QStringLiteral("Arial"));
                font.setBold(true);
                font.setPixelSize(int(14 * target.width() / source.width()));
                painter.setFont(font);
                painter.drawText(top + QPointF(4 * target.width() / source.width(), font.pixelSize()),
                                 c == 0 ? QStringLiteral("A") : QStringLiteral("B"));
            }
        }
        painter.restore();
        // The screen size is restored and the chart laid out again, so the on-screen views get
        // their own layout back.
        chart->resize(screen);
        chart->layout()->activate();
    };
    // The logic chart goes onto the page only while it is shown on screen.
    if (IsLogicVisible()) {
        draw(m_logic, logicArea);
    }
    draw(m_analog, analogArea);
    SetReferenceWhole(false);
}

void TCurveDisplay::SetReferenceWhole(bool whole) {
    m_referenceWhole = whole;
    UpdateReferenceDetail();
}

// Paints the whole display, views and overlays included, into an image scale times its size. The
// background is filled white because only the children are drawn. SetReferenceWhole changes state,
// hence the const_cast, and the change is undone before returning.
QImage TCurveDisplay::Grab(double scale) const {
    QImage image((QSizeF(size()) * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // The picture is finer than the screen's pixel columns: the reference goes into it whole.
    auto* self = const_cast<TCurveDisplay*>(this);
    self->SetReferenceWhole(true);
    self->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    self->SetReferenceWhole(false);
    return image;
}
