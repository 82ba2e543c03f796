#include "gui/view/TZoom.h"
#include "gui/app/SlotGuard.h"

#include "gui/app/TitleFit.h"

#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TZoom::TZoom(const TLanguage& language, Feedback& feedback, QWidget* parent)
    : QDialog(parent), m_language(language), m_feedback(feedback) {
    setObjectName(QStringLiteral("Zoom"));
    setWindowTitle(language.Text(161));

    struct FieldSpec {
        TZoomValues::Field Field;
        const char* Edit;
        const char* Label;
        int Record;
    };
    // Tab order: voltages first, then the time from its minimum.
    const FieldSpec specs[] = {{TZoomValues::YMax, "YMax", "ZoomYMax", 164},
                               {TZoomValues::YMin, "YMin", "ZoomYMin", 165},
                               {TZoomValues::XMin, "XMin", "ZoomXMin", 163},
                               {TZoomValues::XMax, "XMax", "ZoomXMax", 162}};
    auto* form = new QFormLayout;
    for (const FieldSpec& spec : specs) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(spec.Edit));
        edit->setAlignment(Qt::AlignRight);
        auto* label = new QLabel(language.Text(spec.Record), this);
        label->setObjectName(QString::fromLatin1(spec.Label));
        label->setBuddy(edit);
        form->addRow(label, edit);
        m_fields[std::size_t(spec.Field)] = edit;
    }

    auto* ok = new QPushButton(language.Text(Record::ButtonOk), this);
    ok->setObjectName(QStringLiteral("ZoomOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(language.Text(Record::ButtonCancel), this);
    cancel->setObjectName(QStringLiteral("ZoomCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    KeepCaptionWhole(this);

    GuardedConnect(ok, &QPushButton::clicked, this, &TZoom::ZoomOKClick);
    GuardedConnect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TZoom::SetValues(double maxTimeMs, double minTimeMs, double maxVoltage, double minVoltage) {
    m_values.Set(maxTimeMs, minTimeMs, maxVoltage, minVoltage);
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        m_fields[f]->setText(m_values.Text(TZoomValues::Field(f)));
    }
}

void TZoom::ZoomOKClick() {
    // A field that is not a number is never passed over in silence: the dialog stays open on
    // it, and no field is taken until all four are numbers.
    TZoomValues typed = m_values;
    // In the tab order, so the first field refused is the one the eye reaches first.
    for (const TZoomValues::Field f : {TZoomValues::YMax, TZoomValues::YMin, TZoomValues::XMin, TZoomValues::XMax}) {
        QLineEdit* field = m_fields[std::size_t(f)];
        // A field left as it was shown keeps its value: its two decimals would round a range
        // zoomed in closer than that down to nothing.
        if (field->text() == m_values.Text(f)) {
            continue;
        }
        if (!typed.Accept(f, field->text())) {
            m_feedback.ShowMessage(MessageKind::Warning, m_language.Text(Record::Remark),
                                   m_language.Text(Record::NotANumber) + field->text(), MessageButtons::Ok);
            field->setFocus();
            field->selectAll();
            return;
        }
    }
    // A range the chart cannot draw is refused too: one of no width shows no curve, and one
    // wider than a double holds leaves the grid laying out ticks without end.
    struct Range {
        TZoomValues::Field Min, Max, First; // First: the one the tab order reaches first
        double From, To;
    };
    for (const Range& r :
         {Range{TZoomValues::YMin, TZoomValues::YMax, TZoomValues::YMax, typed.MinVoltage(), typed.MaxVoltage()},
          Range{TZoomValues::XMin, TZoomValues::XMax, TZoomValues::XMin, typed.MinTimeMs(), typed.MaxTimeMs()}}) {
        if (r.From != r.To && std::isfinite(r.To - r.From)) {
            continue;
        }
        QLineEdit* first = m_fields[std::size_t(r.First)];
        m_feedback.ShowMessage(MessageKind::Warning, m_language.Text(Record::Remark),
                               m_language.Text(Record::RangeError) + QLatin1Char(' ') +
                                   m_fields[std::size_t(r.Min)]->text().trimmed() + QStringLiteral(" ... ") +
                                   m_fields[std::size_t(r.Max)]->text().trimmed(),
                               MessageButtons::Ok);
        first->setFocus();
        first->selectAll();
        return;
    }
    m_values = typed;
    accept();
}
