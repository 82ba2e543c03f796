/*
 * Parse checks the arguments and keeps them in members, throwing UsageError on any misuse; Run
 * opens and inspects the file, reads the chosen picture and writes it as CSV or passes it to
 * WritePng. WritePng needs a GUI application, builds the curves, optionally reads a second picture
 * aligned under them, fills a sheet with texts and ranges, draws it at the chosen width and writes
 * the PNG. Both outputs are refused when the target path belongs to a store, and both are written
 * whole or not at all. Any failure returns 1 after a line on the error stream.
 */
#include "cli/ExportRunCommand.h"

#include "cli/DataFileSupport.h"

#include "core/app/TConfiguration.h"
#include "core/base/Language.h"
#include "core/base/LocaleText.h"
#include "core/base/Records.h"
#include "core/base/SaveFile.h"
#include "print/TCurveSheet.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>

#include <tuple>

namespace {
// Inclusive bounds in pixels for --width.
constexpr int kMinWidth = 320;
constexpr int kMaxWidth = 10000;
} // namespace

void ExportRunCommand::Parse(const QStringList& arguments) {
    const CommandArguments parsed(Name(), arguments,
                                  {QStringLiteral("--picture"), QStringLiteral("--csv"), QStringLiteral("--png"),
                                   QStringLiteral("--reference"), QStringLiteral("--width"),
                                   QStringLiteral("--align")});
    const bool csv = parsed.Has(QStringLiteral("--csv"));
    const bool png = parsed.Has(QStringLiteral("--png"));
    // csv == png rejects both outputs at once as well as neither.
    if (parsed.Positional.size() != 1 || !parsed.Has(QStringLiteral("--picture")) || csv == png) {
        throw UsageError(
            QStringLiteral("export-run needs FILE.dat --picture N and either --csv OUT.csv or --png OUT.png"));
    }
    const bool drawing = parsed.Has(QStringLiteral("--reference")) || parsed.Has(QStringLiteral("--width")) ||
                         parsed.Has(QStringLiteral("--align"));
    // The drawing options are refused with --csv rather than ignored.
    if (csv && drawing) {
        throw UsageError(QStringLiteral("--reference, --width and --align belong to --png"));
    }
    m_file = parsed.Positional.first();
    // Counted from 1; the range is checked against the file in Run, where the picture count is
    // known.
    m_picture = ParseIntegerArgument(parsed.Value(QStringLiteral("--picture")), QStringLiteral("--picture"));
    m_csv = parsed.Value(QStringLiteral("--csv"));
    m_png = parsed.Value(QStringLiteral("--png"));
    // Catches an output option given with an empty value.
    if ((csv && m_csv.isEmpty()) || (png && m_png.isEmpty())) {
        throw UsageError(QStringLiteral("export-run needs the name of the file to write"));
    }
    if (parsed.Has(QStringLiteral("--reference")) &&
        !CurveCompare::ParseReferenceArgument(parsed.Value(QStringLiteral("--reference")), m_referenceFile,
                                              m_referencePicture)) {
        throw UsageError(QStringLiteral("--reference needs FILE2.dat:M, M the picture counted from 1"));
    }
    if (parsed.Has(QStringLiteral("--width"))) {
        m_width = ParseIntegerArgument(parsed.Value(QStringLiteral("--width")), QStringLiteral("--width"));
        if (m_width < kMinWidth || m_width > kMaxWidth) {
            throw UsageError(QStringLiteral("--width must be %1 ... %2 pixels").arg(kMinWidth).arg(kMaxWidth));
        }
    }
    if (parsed.Has(QStringLiteral("--align"))) {
        const QString align = parsed.Value(QStringLiteral("--align"));
        if (align != QLatin1String("start") && align != QLatin1String("change")) {
            throw UsageError(QStringLiteral("--align must be start or change"));
        }
        // Only "change" selects FirstChange; "start" keeps the default.
        m_align = align == QLatin1String("change") ? CurveCompare::Align::FirstChange : CurveCompare::Align::Start;
    }
}

int ExportRunCommand::Run(CliContext& context) {
    QFile file(m_file);
    const auto scan = DataFileSupport::Open(context, file);
    if (!scan) {
        return 1;
    }
    const int count = scan->Header.PictureCount;
    // A file with 3 pictures and --picture 4 gives "no picture 4 in FILE (1 ... 3)".
    if (m_picture < 1 || m_picture > count) {
        context.Err << "torvex: no picture " << m_picture << " in " << m_file << " (1 ... " << count << ")" << Qt::endl;
        return 1;
    }
    QString error;
    // The header indexes pictures from 0, the command line from 1.
    const auto picture = CurveCompare::ReadReference(file, scan->Header, m_picture - 1, error);
    if (!picture) {
        context.Err << "torvex: " << m_file << ": " << error << Qt::endl;
        return 1;
    }
    const std::vector<TDataRecord>& drawn = picture->Records;
    // The export never takes the place of a data file: not the one it comes from, not one a recording
    // is writing into (it would go on in a deleted file), not any other; nor of a database file.
    const QString target = m_png.isEmpty() ? m_csv : m_png;
    // StoreAt returns a non-empty description when the path belongs to a store, which stops the
    // export before anything is written.
    const QString store = DataFileSupport::StoreAt(target);
    if (!store.isEmpty()) {
        context.Err << "torvex: " << target << " is " << store << ": the " << (m_png.isEmpty() ? "CSV" : "PNG")
                    << " would replace it; choose another name" << Qt::endl;
        return 1;
    }
    if (!m_png.isEmpty()) {
        return WritePng(context, drawn, picture->Start);
    }
    QString reason;
    // The CSV is built in memory from the drawn records and saved whole.
    if (!SaveWholeFile(m_csv, DataFile::PictureCsv(drawn), reason)) {
        context.Err << "torvex: " << m_csv << " cannot be written: " << reason << Qt::endl;
        return 1;
    }
    return 0;
}

int ExportRunCommand::WritePng(CliContext& context, const std::vector<TDataRecord>& drawn, const QDateTime& start) {
    // A plain QCoreApplication gives null here; drawing the sheet needs QGuiApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        context.Err << "torvex: drawing a PNG needs the program's graphics, which did not start" << Qt::endl;
        return 1;
    }
    const TLanguage& language = context.Configuration.Language();
    // Looks up the configured language's texts by record number.
    const auto text = [&language](int record) { return language.Text(record); };

    const TPictureCurves current = TPictureCurves::Build(drawn);
    std::optional<TPictureCurves> reference;
    QString referenceLine;
    // m_referencePicture is 0 unless --reference was parsed, so no reference is read without it.
    if (m_referencePicture > 0) {
        QString error;
        const auto read = CurveCompare::ReadReference(m_referenceFile, m_referencePicture - 1, error);
        if (!read) {
            context.Err << "torvex: " << error << Qt::endl;
            return 1;
        }
        if (!read->Cuts.isEmpty()) {
            // Laid under as far as it goes, like the file itself; what it lost is said.
            context.Err << "torvex: " << read->Cuts << Qt::endl;
        }
        const TPictureCurves built = TPictureCurves::Build(read->Records);
        // The reference is moved by the offset the chosen alignment gives before it is laid under
        // the current curves.
        reference = CurveCompare::Shifted(built, CurveCompare::AlignmentOffsetMs(current, built, m_align));
        referenceLine =
            text(443) + QFileInfo(m_referenceFile).fileName() + QStringLiteral(" - ") + text(112) +
            QString::number(m_referencePicture) + QStringLiteral(" - ") + text(246) +
            (read->Start.isValid() ? LanguageDateTimeText(read->Start, language.Index()) : text(Record::Unknown));
    }

    TCurveSheet sheet;
    sheet.Current = &current;
    // Points into the optional, which lives until the function returns, so the sheet's pointer
    // stays valid while the image is drawn.
    sheet.Reference = reference ? &*reference : nullptr;
    sheet.Titles = {text(91), text(92), text(141), text(178), text(179)};
    sheet.ReferenceMark = text(444);
    // The time axis spans the current curves and, when there is one, the shifted reference.
    std::tie(sheet.MinX, sheet.MaxX) = CurveSheet::TimeRange(current, sheet.Reference);
    // The value axis comes from the configured curve limits, not from the data.
    sheet.MinY = context.Configuration.GetCurveMinV();
    sheet.MaxY = context.Configuration.GetCurveMaxV();
    sheet.Title = text(188) + QLatin1Char('\n') +
                  Curves::DirectionTitle(current.TitleSignals, text(Record::UpperCaseUp), text(Record::UpperCaseDown));
    if (!referenceLine.isEmpty()) {
        sheet.Title += QLatin1Char('\n') + referenceLine;
    }
    sheet.Footer = text(112) + QString::number(m_picture) + QStringLiteral("    ") + text(246) +
                   (start.isValid() ? LanguageDateTimeText(start, language.Index()) : text(Record::Unknown));

    // Drawn without a display at m_width pixels, 1600 unless --width was given.
    QImage image = CurveSheet::Image(sheet, m_width);
    // Text chunks in the PNG record which picture this is, its start and its reference.
    image.setText(QStringLiteral("Picture"), QString::number(m_picture));
    if (start.isValid()) {
        image.setText(QStringLiteral("Start"), start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    }
    if (m_referencePicture > 0) {
        image.setText(QStringLiteral("Reference"),
                      QFileInfo(m_referenceFile).fileName() + QLatin1Char(':') + QString::number(m_referencePicture));
    }
    // The PNG is encoded into memory first, so a failed encoding leaves the target file untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        context.Err << "torvex: the picture could not be drawn as PNG" << Qt::endl;
        return 1;
    }
    QString reason;
    if (!SaveWholeFile(m_png, bytes, reason)) {
        context.Err << "torvex: " << m_png << " cannot be written: " << reason << Qt::endl;
        return 1;
    }
    return 0;
}
