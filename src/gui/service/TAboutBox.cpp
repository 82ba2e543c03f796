/*
 * Builds a fixed-size about dialog with these parts: an optional logo from the data directory, the
 * program name in a large bold font, the version text with the build time, contact labels taken
 * from the language texts, and a centred OK button that accepts the dialog. The constructor calls
 * the static VersionText to fill the version label.
 */
#include "gui/service/TAboutBox.h"
#include "gui/app/SlotGuard.h"

#include "core/app/TConfiguration.h"
#include "core/base/Language.h"
#include "core/base/Records.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

QString TAboutBox::VersionText(const TLanguage& language) {
    // The build date and time come from the compiler, in the form dd.MM.yyyy/hh:mm.
    const QDateTime built = QLocale::c().toDateTime(QStringLiteral(__DATE__ " " __TIME__).simplified(),
                                                    QStringLiteral("MMM d yyyy hh:mm:ss"));
    return language.Text(Record::Version) + QLatin1Char(' ') + TConfiguration::ProgramVersion + QLatin1Char('\n') +
           built.toString(QStringLiteral("dd.MM.yyyy/hh:mm"));
}

TAboutBox::TAboutBox(const TLanguage& language, const QString& dataDirectory, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(language.Text(136));

    auto* logo = new QSvgWidget(this);
    logo->setObjectName(QStringLiteral("AboutLogo"));
    logo->setFixedSize(142, 60);
    // The directory is joined without a separator, so it must already end in one.
    const QString logoPath = dataDirectory + QStringLiteral("Logo.svg");
    // If the file is missing, the widget stays blank but keeps its fixed size, so the layout does
    // not shift.
    if (QFileInfo::exists(logoPath)) {
        logo->load(logoPath);
    }

    // Each label is parented to the dialog and is selectable by mouse, so its text can be copied.
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    QLabel* program = label("AboutLabelProgram", QStringLiteral("WinTorvex32"));
    QFont big = program->font();
    big.setPixelSize(29);
    big.setBold(true);
    big.setFamily(QStringLiteral("Sans Serif"));
    program->setFont(big);

    auto* ok = new QPushButton(language.Text(Record::ButtonOk), this);
    ok->setObjectName(QStringLiteral("AboutButtonOK"));
    // Default button, so Enter accepts the dialog.
    ok->setDefault(true);
    GuardedConnect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(program, 0, Qt::AlignHCenter);
    layout->addWidget(label("AboutLabelVersion", VersionText(language)), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(label("AboutLabelCompany", language.Text(213)));
    layout->addWidget(label("AboutLabelAddress1", language.Text(214)));
    layout->addWidget(label("AboutLabelAddress2", language.Text(215)));
    layout->addWidget(label("AboutLabelTelefon", language.Text(216)));
    layout->addWidget(label("AboutLabelTelefax", QString()));
    layout->addWidget(label("AboutLabelEmailAdress", language.Text(218)));
    layout->addWidget(label("AboutLabelWebAdress", language.Text(219)));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
