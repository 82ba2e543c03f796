#pragma once

#include "core/view/TPictureCurves.h"
#include "core/view/TViewDataWorker.h"

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QChart;
class QGraphicsSimpleTextItem;
class QGraphicsTextItem;
class QLineSeries;
class QPainter;
class QValueAxis;
class TChartView;

// The two charts of the data view: the command signals K1..K8 as steps above, the analog values
// below. Everything else in the program talks to this class only, so the chart component behind
// it can be replaced without touching the window.
class TCurveDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TCurveDisplay(QWidget* parent = nullptr);

    // Series 0..4 of the analog chart get these titles (the legend's and the printout's).
    void SetSeriesTitles(const std::array<QString, Curves::AnalogValues>& titles);
    // The analog chart's title: the first line is the caller's, the second says which way the car ran.
    void SetTitleLines(const QString& first, const QString& second);
    QString TitleText() const;

    void Clear();
    // A stored picture: every series replaced at once.
    void ShowPicture(const TPictureCurves& curves);
    // Points of a live picture, appended in one go per series.
    void AppendLive(const std::vector<TLivePoint>& points);
    int PointCount(int analogSeries) const;

    void SetSeriesActive(int analogSeries, bool active);
    bool IsSeriesActive(int analogSeries) const;
    void SetLogicVisible(bool visible);
    bool IsLogicVisible() const;

    // Ranges of the analog chart; a range given the wrong way round is swapped.
    void SetLeftRange(double min, double max);
    void SetBottomRange(double min, double max);
    std::pair<double, double> LeftRange() const;
    // The printf format of the left axis's labels (its decimals follow the grid's step).
    QString LeftLabelFormat() const;
    std::pair<double, double> BottomRange() const;
    // Fits the bottom axis to the points shown.
    void FitBottomToPoints();
    // Percentage zoom around the middle: 1.05 zooms in, 0.95 out.
    void ZoomBy(double factor);

    // The read-out: a cross-hair follows the mouse over the plotting area while switched on.
    void SetReadOutEnabled(bool enabled);
    bool IsReadOutEnabled() const { return m_readOut; }
    void HideCrossHair();
    // The pixel of the analog chart at time x (ms) and value y, in this widget's coordinates.
    QPoint PositionOf(double x, double y) const;

    // A reference run (its times already moved to the alignment) drawn under the current one in
    // lighter, dashed lines of the same colours; `mark` follows its titles in the legend. nullptr
    // removes it. It is kept by Clear(): a reference stays while pictures change and runs arrive.
    void SetReference(const TPictureCurves* moved, const QString& mark = {});
    bool HasReference() const { return m_hasReference; }
    int ReferencePointCount(int analogSeries) const;
    // A third title line naming the reference; empty: none.
    void SetReferenceLine(const QString& line);

    // The measuring cursors A (0) and B (1) at times (ms), drawn over both charts; nullopt hides one.
    // Moving a cursor repaints the cached charts with the cursors over them, never the curves.
    void SetCursorTimes(std::optional<double> a, std::optional<double> b);
    std::optional<double> CursorTime(int cursor) const { return m_cursorMs[std::size_t(cursor)]; }
    // Times the cursors are drawn at in this widget's x pixels (tests and the benchmark).
    int CursorPixel(int cursor) const;
    // How often the charts were drawn into their caches (tests: a cursor move draws no curves).
    int CurveRenderCount() const;

    // Both charts drawn into rectangles of a painter (a printer's page): vector output.
    void Render(QPainter& painter, const QRectF& logicArea, const QRectF& analogArea);
    // The share of the two charts' heights the logic chart has on the screen.
    double LogicHeightShare() const;
    // Both charts as one picture at `scale` times the screen's resolution.
    QImage Grab(double scale) const;

Q_SIGNALS:
    // The mouse moved over the analog chart's plotting area (time in ms, value in V).
    void ReadOutAt(double x, double y);
    // Any change of the analog chart's ranges (zoom, rubber band, undo zoom).
    void RangeChanged();
    // A click (cursor A), a shift-click (B) or a drag of a cursor over the analog chart (time in ms).
    void CursorRequested(int cursor, double x);
    // Left or Right over the analog chart: the active cursor by one record.
    void CursorStepRequested(int step);

private:
    void MouseMovedOnAnalog(const QPointF& position);
    void BottomRangeChanged(double min, double max);
    void PlaceDecorations();
    void UpdateCursor(const QPointF& position);
    void PaintAnalogOverlay(QPainter& painter);
    void PaintLogicOverlay(QPainter& painter);
    void PaintCursors(QPainter& painter, QChart* chart, TChartView* view);
    int CursorNear(const QPointF& viewPosition) const;
    void CursorTo(int cursor, const QPointF& viewPosition);
    void UpdateReferenceVisibility();
    void UpdateReferenceDetail();
    void SetReferenceWhole(bool whole);
    void UpdateTitle();

    QChart* m_analog = nullptr;
    QChart* m_logic = nullptr;
    TChartView* m_analogView = nullptr;
    TChartView* m_logicView = nullptr;
    QValueAxis* m_analogX = nullptr;
    QValueAxis* m_analogY = nullptr;
    QValueAxis* m_logicX = nullptr;
    QValueAxis* m_logicY = nullptr;
    std::array<QLineSeries*, Curves::SeriesCount> m_analogSeries{};
    std::array<QLineSeries*, Curves::SeriesCount> m_logicSeries{};
    std::array<QLineSeries*, Curves::AnalogValues> m_referenceSeries{};
    std::array<QLineSeries*, Curves::SignalCount> m_referenceLogic{};
    bool m_hasReference = false;
    // The reference's lines whole; its series hold what the plotting area's pixel columns show of
    // them (all of them while a page is rendered), so a reference costs the screen little.
    std::array<QList<QPointF>, Curves::AnalogValues> m_referenceLines;
    bool m_referenceWhole = false;
    QString m_referenceLine;
    std::array<std::optional<double>, 2> m_cursorMs{};
    std::array<QCursor, Curves::AnalogValues> m_cursors;
    std::array<QGraphicsSimpleTextItem*, Curves::SignalCount> m_signalLabels{};
    QGraphicsTextItem* m_title = nullptr;
    QString m_titleFirst;
    QString m_titleSecond;
    std::optional<QPointF> m_cross; // in the analog chart's coordinates
    bool m_readOut = false;
    std::array<std::uint8_t, Curves::SignalCount> m_lastLevels{};
    bool m_haveLastLevels = false;
};
