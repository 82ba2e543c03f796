/*
 * Prints either a set printout or a service report for one family. Both read the metadata and set
 * tables into a page document laid out for the printer's page, which is then painted to the
 * printer or written as a PDF. A table error while collecting stops the job with an error box
 * before anything is printed. The progress callback goes to 90 once the layout is done and back to
 * 0 at every exit.
 */
#include "gui/params/TSetPrinting.h"

#include "core/base/Clock.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/LocaleText.h"
#include "core/base/Records.h"
#include "core/params/TParameterDatabase.h"
#include "core/params/TServiceReport.h"
#include "core/params/TSetPrintout.h"
#include "print/TPagePainter.h"

#include <QPrinter>

namespace TSetPrinting {

void Print(Pages pages, TParameterDatabase& database, Family family, QPrinter& printer, const QString& logoPath,
           Feedback& ui, const Clock& clock, const std::function<void(int)>& progress) {
    const TLanguage& language = database.Language();
    const QDateTime now = clock.Now();
    const TPrintSettings settings = TPrintSettings::ForLocale(language.Index(), language.StoredValue(), now);
    // Geometry comes from the printer's page size in device pixels, so the layout follows the
    // resolution of the printer chosen.
    const TPageGeometry geometry = TPageGeometry::ForPage(printer.width(), printer.height());
    TPageDocument document;
    try {
        TTable& metadata = database.TableParameterDBSettings();
        TTable& sets = database.SetTable(family);
        if (pages == Pages::Printout) {
            TPrintSet set = TSetPrintout::ReadCurrentSet(metadata, sets, family, progress);
            TSetPrintout::TakeOptionTexts(database, set, language.Index()); // as the window's lists show them
            document = TSetPrintout::Layout(set, geometry, settings);
        } else {
            TServiceReportData report = TServiceReport::Collect(metadata, sets, family, language.StoredValue());
            // Changes are taken from the logbook only for the clock's current date.
            TServiceReport::TakeChangesToday(report, database.Logbook(), now.date());
            document =
                TServiceReport::Layout(report, geometry, settings, LanguageDateText(now.date(), language.Index()));
        }
    } catch (const TableError& error) {
        progress(0);
        ui.ShowMessage(MessageKind::Error, language.Text(Record::Error), error.Message(), MessageButtons::Ok);
        return;
    }
    progress(90);
    // PDF output with a file name is written by TPagePainter itself; any other printer, PDF
    // without a file name included, is painted through the printer. The page callback given to
    // WritePdf ignores both arguments and returns the same document every time.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const TPagePainter::Outcome outcome =
        toFile ? TPagePainter::WritePdf(
                     printer.outputFileName(), printer.pageLayout(), printer.resolution(),
                     [&document](int, int) { return document; }, logoPath)
               : TPagePainter::Paint(printer, document, logoPath);
    // A logo failure gets its own box; the pages may still have been written, so both boxes can
    // appear for one job.
    if (!outcome.LogoError.isEmpty()) {
        ui.ShowMessage(MessageKind::Error, language.Text(248), outcome.LogoError, MessageButtons::Ok);
    }
    if (!outcome.Written) {
        ui.ShowMessage(MessageKind::Error, language.Text(Record::Error), outcome.Error, MessageButtons::Ok);
    }
    progress(0);
}

} // namespace TSetPrinting
