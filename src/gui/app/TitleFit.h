#pragma once

#include <QBoxLayout>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QWidget>

// A window is at least as wide as its caption needs: window managers cut a caption that
// is wider than its window ("Serielle Sch... telle wählen"). Room is left for the
// window's own buttons.
inline void KeepCaptionWhole(QWidget* window) {
    // Title bars mostly set their caption in bold.
    QFont bold = window->font();
    bold.setBold(true);
    const int wanted = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 160;
    auto* column = qobject_cast<QBoxLayout*>(window->layout());
    if (column != nullptr && column->sizeConstraint() == QLayout::SetFixedSize &&
        (column->direction() == QBoxLayout::TopToBottom || column->direction() == QBoxLayout::BottomToTop)) {
        // A window of fixed size takes its width from its layout, not from its minimum width.
        const QMargins margins = column->contentsMargins();
        column->addSpacerItem(new QSpacerItem(wanted - margins.left() - margins.right(), 0, QSizePolicy::Fixed));
        return;
    }
    if (window->minimumWidth() < wanted) {
        window->setMinimumWidth(wanted);
    }
}
