#include "cli/PortsCommand.h"

#include "core/app/TConfiguration.h"
#include "core/link/PortDiagnosis.h"
#include "core/link/PortProbe.h"

void PortsCommand::Parse(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        throw UsageError(QStringLiteral("ports takes no arguments"));
    }
}

int PortsCommand::Run(CliContext& context) {
    // Every serial device with its state: a port that is not available says why, so the
    // technician looks for the right problem.
    for (const QString& device : context.Configuration.DeviceCandidates()) {
        const TPortDiagnosis diagnosis = PortDiagnosis::Diagnose(device);
        // A stable name carries its device beside it: "/dev/serial/by-id/usb-X-port0 (ttyUSB0)".
        const QString beside = PortProbe::ShortName(device);
        context.Out << device << (beside.isEmpty() ? QString() : QStringLiteral(" (") + beside + QLatin1Char(')'))
                    << '\t' << diagnosis.StateWord();
        if (diagnosis.Kind != TPortDiagnosis::State::Available) {
            context.Out << '\t' << diagnosis.Explanation();
        }
        context.Out << '\n';
    }
    return 0;
}
